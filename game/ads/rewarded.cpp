// AdManager's side of the rewards: rewarded videos by rotation with their outcome handed
// back once, the rate-or-share check of level complete, and the social actions with their
// delayed coin grants.
#include <algorithm>
#include <exception>

#include "engine/core/core.hpp"
#include "engine/platform/web_view_plugin.hpp"
#include "engine/store/store_module.hpp"
#include "game/ads/ad_manager.hpp"
#include "game/ads/all_ads_handler.hpp"
#include "game/ads/links.hpp"
#include "game/ads/popups.hpp"
#include "game/ads/reward_callbacks_handler.hpp"
#include "game/shell/prefs_keys.hpp"

namespace game::ads {
namespace {

bool contains(const std::vector<int>& list, int value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// Flags are stored as the text "true"; a missing key or any other text counts as false.
bool isTrue(std::string_view key) { return engine::prefs().getString(key, "false") == "true"; }

}  // namespace

void AdManager::RequestRewardVideo() {
  try {
    // Only entries of the primary network are requested. The video network loads its placements by
    // itself once initialised and again after a show.
    for (int code : RotationVideoAdsList)
      if (code == static_cast<int>(AdSource::PrimaryNetwork) && AllAdsHandler::instance)
        AllAdsHandler::instance->RequestPrimaryRewarded();
  } catch (const std::exception& e) {
    engine::log::warn("Request Ad With Delay exception=", e.what());
  }
}

// Only stores the callback and starts the video; VideoWatchedSuccessfully delivers the outcome
// later. A new callback replaces one that is still waiting.
void AdManager::ShowRewardVideoWithCallback(RewardVideoCallback SuccessCallback) {
  RewardSuccessEvent = std::move(SuccessCallback);
  if (AdIndexAtVideoRAdsList < 0 || RotationVideoAdsList.empty()) return;
  // A position past the end, left by a list that has since become shorter, starts over at 0. A
  // negative position means that no video is offered.
  if (static_cast<std::size_t>(AdIndexAtVideoRAdsList) >= RotationVideoAdsList.size()) AdIndexAtVideoRAdsList = 0;
  const int code = RotationVideoAdsList[static_cast<std::size_t>(AdIndexAtVideoRAdsList)];
  engine::log::info("rewarded offer: position ", AdIndexAtVideoRAdsList, ", code ", code);
  if (AllAdsHandler* ads = AllAdsHandler::instance) {
    if (code == static_cast<int>(AdSource::PrimaryNetwork)) ads->ShowPrimaryRewarded();
    else if (code == static_cast<int>(AdSource::VideoNetwork)) ads->ShowVideoNetworkRewarded();
  }
  // The rotation moves on whether or not the chosen network had a video to show, so the next offer
  // is not tied to the same one.
  setNextVideoAdIndex();
}

// Sets the default reward, which VideoRewardCallback pays only when no callback is waiting at the
// end of the video.
void AdManager::ShowRewardVideo(int coins, RewardType type) {
  VideoRewardCoins = coins;
  VideoRewardType = type;
  // The rest is the same offer; the stored callback (if any) is left as it is.
  RewardVideoCallback keep = std::move(RewardSuccessEvent);
  // The callback is taken out and passed back in, because the call overwrites RewardSuccessEvent
  // with its argument; an empty one would erase it.
  ShowRewardVideoWithCallback(std::move(keep));
}

void AdManager::VideoWatchedSuccessfully(bool isRewarded) {
  ++rewardedOutcomes;
  char clock[32];
  std::snprintf(clock, sizeof clock, "%.2f", engine().time().time());
  lastRewardedOutcome = std::string(clock) + " s: " + (isRewarded ? "rewarded" : "not rewarded");
  engine::log::info("rewarded video outcome at ", lastRewardedOutcome);
  if (RewardSuccessEvent) {
    // Cleared before the call, so a callback that offers another video keeps its own.
    RewardVideoCallback callback = std::move(RewardSuccessEvent);
    // A moved-from std::function has no specified content, so it is emptied explicitly. The next
    // outcome then reaches the default grant unless a new callback has been set.
    RewardSuccessEvent = nullptr;
    callback(isRewarded);
  } else if (RewardCallbacksHandler* grants = RewardCallbacksHandler::instance) {
    grants->VideoRewardCallback(isRewarded);
  }
}

// Rating goes before sharing. For a level in both lists the rate pop-up is chosen until IsRated is
// "true", and only then the share pop-up. True means that one was scheduled after PopUpDelayTime,
// not that it is already open.
bool AdManager::CheckAndDisplayPopUp(int LvlNo) {
  const bool online = isWifi_OR_Data_Availble();
  if (IsAppReviewOn == 0 && online && contains(RatingPopInLevels, LvlNo) && !isTrue(keys::IsRated)) {
    invoke("ShowRatePopUp", PopUpDelayTime);
    return true;
  }
  if (online && contains(SharingPopInLevels, LvlNo) && !isTrue(keys::IsFBShared)) {
    invoke("ShowSharePopUp", PopUpDelayTime);
    return true;
  }
  return false;
}

void AdManager::ShowRatePopWithCallback(int LvlNo, RatePopupCallback SuccessCallback) {
  RateSuccessEvent = std::move(SuccessCallback);
  CheckAndDisplayRatePopUp(LvlNo);
}

bool AdManager::CheckAndDisplayRatePopUp(int LvlNo) {
  if (isWifi_OR_Data_Availble() && contains(RatingPopInLevels, LvlNo) && !isTrue(keys::IsRated) &&
      IsAppReviewOn == 0) {
    invoke("ShowRatePopUp", PopUpDelayTime);
    return true;
  }
  // With no rate pop-up to wait for, the caller's callback runs at once, inside this call.
  // Otherwise it stays stored until RatePopupCheckDone is called.
  RatePopupCheckDone();
  return false;
}

void AdManager::RatePopupCheckDone() {
  if (!RateSuccessEvent) return;
  // Taken out before the call, so it runs once and may itself register a new callback.
  RatePopupCallback callback = std::move(RateSuccessEvent);
  RateSuccessEvent = nullptr;
  callback();
}

void AdManager::ShowRatePopUp() {
  if (RatePopHandler* pop = RatePopHandler::instance) pop->Open();
  else engine::log::warn("no rate pop-up to open");
}

void AdManager::ShowSharePopUp() {
  if (SharePopHandler* pop = SharePopHandler::instance) pop->Open();
  else engine::log::warn("no share pop-up to open");
}

void AdManager::FacebookShare(int rewardCoins) { tryFacebookShare(rewardCoins); }

bool AdManager::tryFacebookShare(int rewardCoins) {
  bool shared = false;
  try {
    const engine::PluginArg args[] = {ShareUrl};
    engine::WebViewPlugin::callStatic("FBShare", args);
    // Reached only if the plugin call did not throw. It says that sharing was started, not that
    // the player finished it.
    shared = true;
  } catch (const std::exception& e) {
    engine::log::warn("FBShare failed: ", e.what());
  }
  // An amount of 0 or less shares without a grant, and the return value still tells whether the
  // call went through.
  if (rewardCoins > 0 && shared) AddCoinsWithDelay(2.0f, rewardCoins, RewardDescType::Sharing);
  return shared;
}

void AdManager::ShareIT() {
  try {
    // Passes the enum's number, here 2, so reordering RewardDescType would change what the plugin
    // receives.
    const engine::PluginArg args[] = {static_cast<int>(RewardDescType::Sharing)};
    engine::WebViewPlugin::callStatic("shareIt", args);
  } catch (const std::exception& e) {
    engine::log::warn("shareIt failed: ", e.what());
  }
}

void AdManager::followAction(const std::string& url, std::string_view usedKey, int rewardCoins) {
  const bool opened = openLink(url);
  // The key is written for every attempt, while the coins also need the link to have opened. The
  // key is not read here, so a caller that wants to offer the action once has to check it.
  engine::prefs().setString(usedKey, "true");
  if (rewardCoins > 0 && opened) AddCoinsWithDelay(2.0f, rewardCoins, RewardDescType::Sharing);
}

void AdManager::YoutubeSubscribe(int rewardCoins) { followAction(YoutubeUrl, keys::YoutubeUsed, rewardCoins); }
void AdManager::TwitterFollow(int rewardCoins) { followAction(TwitterUrl, keys::TwitterUsed, rewardCoins); }
void AdManager::FBLike(int rewardCoins) { followAction(FacebookUrl, keys::FacebookUsed, rewardCoins); }
void AdManager::InstagramFollow(int rewardCoins) { followAction(InstagramUrl, keys::InstagramUsed, rewardCoins); }

void AdManager::AddCoinsWithDelay(float waitTime, int coins, RewardDescType TypeofDesc) {
  // The amount and wording are copied into the task, and the dispatch is looked up when the delay
  // has passed, because it may have been destroyed by then.
  engine().scheduler().schedule(this, "AddCoinsWithDelay", [coins, TypeofDesc] {
    if (RewardCallbacksHandler* grants = RewardCallbacksHandler::instance)
      grants->AddCoins(coins, TypeofDesc, RewardType::Coins);
  }, waitTime);
}

}  // namespace game::ads
