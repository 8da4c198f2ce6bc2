/*
 * Turns the outcome of a rewarded video into coins and keeps the stored balance.
 * VideoRewardCallback acts on the type and amount that AdManager::ShowRewardVideo left in
 * AdManager, and its coin case goes through AddCoins, which other grants call directly. AddCoins
 * writes the balance first and then announces it, through coinClaimPopup if that is installed and
 * otherwise as a toast.
 */
#include "game/ads/reward_callbacks_handler.hpp"

#include <limits>

#include "engine/core/core.hpp"
#include "engine/store/store_module.hpp"
#include "game/ads/ad_manager.hpp"
#include "game/shell/prefs_keys.hpp"

namespace game::ads {

RewardCallbacksHandler* RewardCallbacksHandler::instance = nullptr;

std::string_view toString(RewardDescType type) {
  switch (type) {
    case RewardDescType::WelcomeGift: return "WelcomeGift";
    case RewardDescType::WatchVideo: return "WatchVideo";
    case RewardDescType::Sharing: return "Sharing";
    case RewardDescType::Rating: return "Rating";
    case RewardDescType::Notification: return "Notification";
    case RewardDescType::Other: return "Other";
  }
  return "Other";
}

void RewardCallbacksHandler::onDestroy() {
  if (instance == this) instance = nullptr;
}

void RewardCallbacksHandler::VideoRewardCallback(bool isRewarded) {
  if (!isRewarded) return;
  AdManager* ads = AdManager::instance;
  if (!ads) return;
  switch (ads->VideoRewardType) {
    case RewardType::Coins:
      engine::log::info("------ Give coins as reward");
      AddCoins(ads->VideoRewardCoins, RewardDescType::WatchVideo, RewardType::Coins);
      break;
    case RewardType::DoubleCoins:
      engine::log::info("----- Give Double coins as reward");
      break;
    case RewardType::Resume:
      engine::log::info("----- Resume Game play");
      break;
    default:
      break;
  }
}

// A WelcomeGift changes nothing at all. WatchVideoAgain is credited but leaves the claim fields
// and the pop-up alone, because its caller shows a toast of its own.
void RewardCallbacksHandler::AddCoins(int coins, RewardDescType rewardDescType, RewardType rewardType) {
  if (rewardType == RewardType::WelcomeGift) return;
  engine::PrefsStore& store = engine::prefs();
  // The balance saturates: a huge configured reward must not wrap it negative.
  const long long sum = static_cast<long long>(store.getInt(keys::TotalMoney)) + coins;
  // The sum is taken in long long so that it can pass the int range before it is cut back:
  // 2147483600 + 100 gives 2147483700, which is stored as 2147483647.
  const int balance = static_cast<int>(std::clamp<long long>(sum, std::numeric_limits<int>::min(),
                                                             std::numeric_limits<int>::max()));
  store.setInt(keys::TotalMoney, balance);
  engine::log::info("coins added: ", coins, " (", toString(rewardDescType), "), balance ", balance);
  if (rewardType == RewardType::WatchVideoAgain) return;
  lastClaimCoins = coins;
  lastClaimDesc = rewardDescType;
  ++claimPopups;
  if (coinClaimPopup) {
    coinClaimPopup(coins, rewardDescType);
  } else if (AdManager* ads = AdManager::instance) {
    ads->ShowToast("You got " + std::to_string(coins) + " coins!");
  }
}

}  // namespace game::ads
