// AdManager's side of the screens: their page reports, the interstitial turns with their
// session, start-delay and spacing rules, the pre-loads, and the small services the
// screens call (toasts, links, the pop-up registry).
#include <exception>

#include "engine/core/core.hpp"
#include "engine/net/net.hpp"
#include "engine/store/store_module.hpp"
#include "game/ads/ad_manager.hpp"
#include "game/ads/all_ads_handler.hpp"
#include "game/ads/links.hpp"
#include "game/ads/popups.hpp"
#include "game/ads/promotion.hpp"
#include "game/ads/reward_popups.hpp"
#include "game/shell/prefs_keys.hpp"

namespace game::ads {
namespace {

double gameClock() { return engine::Engine::current().time().time(); }

// Writes the key only the first time, so later visits to the same page leave the stored value
// alone.
void marker(const std::string& key) {
  engine::PrefsStore& store = engine::prefs();
  if (!store.hasKey(key)) store.setInt(key, 1);
}

std::string fixed2(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

}  // namespace

// These names must match the strings that RunActions and RequestAd pass to invoke and
// cancelInvoke; rename both sides together.
void AdManager::declareOperations(engine::OperationTable& ops) {
  ops.add("ShowAd", &AdManager::ShowAd);
  ops.add("RequestAd", &AdManager::RequestAd);
  ops.add("RequestAdWithDelay", &AdManager::RequestAdWithDelay);
  ops.add("ShowRatePopUp", &AdManager::ShowRatePopUp);
  ops.add("ShowSharePopUp", &AdManager::ShowSharePopUp);
  ops.add("Opensessionbasedpopups", &AdManager::Opensessionbasedpopups);
}

void AdManager::registerPopups() {
  Allpopups.clear();
  if (Canvasobj) {
    const auto& children = Canvasobj->transform().children();
    // Adding 3 to i instead of subtracting it from the unsigned size avoids a wrap-around on short
    // lists. Five children register the first two; three or fewer register none.
    for (std::size_t i = 0; i + 3 < children.size(); ++i) Allpopups.push_back(&children[i]->gameObject());
  }
  engine::Trace& trace = engine().trace();
  traceTurns_ = {trace, "adInterstitialTurns", [this] { return engine::TraceValue(static_cast<long long>(interstitialTurns)); }};
  traceTurn_ = {trace, "adLastInterstitialTurn", [this] { return engine::TraceValue(lastInterstitialTurn); }};
  traceOutcomes_ = {trace, "adRewardedOutcomes", [this] { return engine::TraceValue(static_cast<long long>(rewardedOutcomes)); }};
  traceOutcome_ = {trace, "adLastRewardedOutcome", [this] { return engine::TraceValue(lastRewardedOutcome); }};
}

bool AdManager::isWifi_OR_Data_Availble() const {
  return engine::internetReachability() != engine::NetworkReachability::NotReachable;
}

// Opens the menu-ad page if this position is switched on, the current picture has arrived and the
// flag is still clear. position indexes MenuAdInPages, so it must be 0 to 4.
void AdManager::menuAdStep(int position, bool& flag, bool onlyOnceApplies) {
  const int index = CurrentMenuAdIndex;
  const bool pictureThere = index >= 0 && static_cast<std::size_t>(index) < MenuAdTextures.size() &&
                            MenuAdTextures[static_cast<std::size_t>(index)] != nullptr;
  if (MenuAdInPages[static_cast<std::size_t>(position)] == 1 && pictureThere && !flag) {
    if (MenuAdPageHandler* page = MenuAdPageHandler::instance) page->Open(MenuAdTextures[static_cast<std::size_t>(index)], index);
  }
  // The flag is set even if no page opened above. With onlyOnceApplies true and IsMenuAdOnlyOnce
  // other than 1 it is left as it was, so the ad may return on later visits.
  if (!onlyOnceApplies || IsMenuAdOnlyOnce == 1) flag = true;
}

void AdManager::levelMarker(int LvlNo, const char* suffix) {
  // Levels up to 9 get a key each, such as "7_Start"; from 10 on they share one key per kind, so
  // level 10 and level 25 both mark "StartEvent".
  if (LvlNo <= 9) {
    marker(std::to_string(LvlNo) + suffix);
    return;
  }
  const std::string_view s(suffix);
  marker(s == "_Start" ? "StartEvent" : s == "_Complete" ? "CompleteEvent" : "FailEvent");
}

void AdManager::RunActions(PageType CurrentPage, int LvlNo, int score) {
  (void)score;
  // A slot is on when it holds its own index plus one. The default list {1, 0, 0, 4, 0, 6} turns
  // on slots 3 and 5, the complete and fail turns, while slot 1 would need a 2.
  auto on = [this](int k) { return AdInPages[static_cast<std::size_t>(k)] == k + 1; };
  engine::log::info("RunActions page=", static_cast<int>(CurrentPage), " level=", LvlNo);
  switch (CurrentPage) {
    case PageType::Menu:
      menuAdStep(0, IsMenuAdOpenedInMenu, true);
      // Pre-loads here for the turns that the level selection (slot 1) and upgrade (slot 2) pages
      // take later.
      if (on(1) || on(2)) RequestAd();
      invoke("Opensessionbasedpopups", PopUpDelayTime);
      RequestRewardVideo();
      marker("MenuEvent");
      break;
    case PageType::LvlSelection:
      CurrentPageName = "LevelSelection";
      RequestRewardVideo();
      if (on(1)) invoke("ShowAd", LsAdDelay);
      menuAdStep(1, IsMenuAdOpenedInLvlSelection, true);
      marker("LevelSelectionEvent");
      break;
    case PageType::Upgrade:
      RequestRewardVideo();
      if (on(2)) invoke("ShowAd", LsAdDelay);
      menuAdStep(2, IsMenuAdOpenedInUpgrade, true);
      marker("UpgradeEvent");
      break;
    case PageType::InGame:
      RequestRewardVideo();
      // Pre-loads during play for the turns at level complete (3), before the fail page (4) and at
      // fail (5).
      if (on(3) || on(4) || on(5)) invoke("RequestAd", AdCallDelay);
      levelMarker(LvlNo, "_Start");
      break;
    case PageType::LC:
      CurrentPageName = "Complete";
      CheckAndDisplayPopUp(LvlNo);
      if (on(3)) invoke("ShowAd", LcAdDelay);
      break;
    case PageType::LF:
      CurrentPageName = "Fail";
      if (on(5)) invoke("ShowAd", LfAdDelay);
      break;
    case PageType::PreLF:
      if (on(4)) invoke("ShowAd", PreLfAdDelay);
      break;
    case PageType::PLFToLF:
    case PageType::PLFToGame:
    case PageType::PauseReset:
      break;
    case PageType::LCPage:
      CurrentPageName = "Complete";
      levelMarker(LvlNo, "_Complete");
      menuAdStep(3, IsMenuAdOpenedInLC, false);
      break;
    case PageType::LFPage:
      CurrentPageName = "Fail";
      levelMarker(LvlNo, "_Fail");
      menuAdStep(4, IsMenuAdOpenedInLF, false);
      break;
  }
}

void AdManager::ShowAd() {
  SessionCount = engine::prefs().getInt(keys::SessionCount, 1);
  if (SessionCount < AdsStartFromSession) return;
  const double clock = gameClock();
  // The start delay holds back the first session only: with AdStartdelay 60, a call at 45 seconds
  // is refused in session 1 but passes this test in session 2.
  if (SessionCount == 1 && clock < AdStartdelay) return;
  // The refusals up to here return before the position moves, so the same entry is still next.
  // After a turn at 100 seconds with AdDelay 90, calls are refused until 190.
  if (AdIndexAtRAdsList < 0 || RotationAdsList.empty() || clock < LastAdShownTime + AdDelay) {
    engine::log::info("------- Wait for addelay or Ads Not Activated");
    return;
  }
  // A list made shorter under a running position starts again from its first entry.
  if (static_cast<std::size_t>(AdIndexAtRAdsList) >= RotationAdsList.size()) AdIndexAtRAdsList = 0;
  const int code = RotationAdsList[static_cast<std::size_t>(AdIndexAtRAdsList)];
  AllAdsHandler* ads = AllAdsHandler::instance;
  switch (code) {
    case static_cast<int>(AdSource::PrimaryNetwork):
      if (ads) ads->ShowPrimaryInterstitial();
      break;
    case static_cast<int>(AdSource::VideoNetwork):
      if (ads) ads->ShowVideoNetworkInterstitial();
      break;
    case static_cast<int>(AdSource::HouseVideo):
      if (ads) ads->ShowGameAd();
      break;
    case static_cast<int>(AdSource::ThirdNetwork):
      break;
    default:
      engine::log::info("----------- Ads Not Activated");
      break;
  }
  // The turn is spent whatever the switch did, also for a code with no action or a null ads
  // handler: the spacing starts anew and the position moves on.
  LastAdShownTime = static_cast<float>(clock);
  ++interstitialTurns;
  // Built before the position advances, so the text names the entry just used.
  lastInterstitialTurn = fixed2(clock) + " s: position " + std::to_string(AdIndexAtRAdsList) + ", code " +
                         std::to_string(code) + " on " + (CurrentPageName.empty() ? "Menu" : CurrentPageName);
  engine::log::info("interstitial turn at ", lastInterstitialTurn);
  setNextInterstitialAdIndex();
}

void AdManager::RequestAd() {
  if (!isWifi_OR_Data_Availble()) return;
  // Drops a pre-load still waiting, so repeated page reports do not pile up. The offline return
  // comes first and leaves a waiting one in place.
  cancelInvoke("RequestAdWithDelay");
  const double clock = gameClock();
  const double due = LastAdShownTime + AdDelay;
  if (clock < due) {
    // Waits half of the time left, so the load starts before the next turn is allowed: last turn
    // at 100, AdDelay 90 and clock 130 make it due at 190, and the load runs after 30 seconds.
    invoke("RequestAdWithDelay", static_cast<float>((due - clock) * 0.5));
    return;
  }
  RequestAdWithDelay();
}

void AdManager::RequestAdWithDelay() {
  try {
    if (engine::prefs().getInt(keys::SessionCount, 1) < AdsStartFromSession) return;
    // Reads the current entry without moving it, so ShowAd finds the same one later. A position
    // past the end just returns here; ShowAd is what resets it to 0.
    if (AdIndexAtRAdsList < 0 || static_cast<std::size_t>(AdIndexAtRAdsList) >= RotationAdsList.size()) return;
    const int code = RotationAdsList[static_cast<std::size_t>(AdIndexAtRAdsList)];
    if (code == static_cast<int>(AdSource::PrimaryNetwork)) {
      if (AllAdsHandler::instance) AllAdsHandler::instance->RequestPrimaryInterstitial();
    } else if (code == static_cast<int>(AdSource::HouseVideo)) {
      if (!GameAdsVidoLinkList.empty() && VideoController::instance) VideoController::instance->LoadGameAd();
    }
  } catch (const std::exception& e) {
    engine::log::warn("Request Ad With Delay exception=", e.what());
  }
}

namespace {

int nextIndex(int index, std::size_t count) {
  if (count == 0) return 0;
  // With three entries 0 goes to 1, 1 to 2 and 2 back to 0; a negative index also gives 0. The
  // cast keeps the comparison signed, so -1 is not turned into a huge number.
  return index + 1 >= static_cast<int>(count) || index < 0 ? 0 : index + 1;
}

}  // namespace

void AdManager::setNextInterstitialAdIndex() { AdIndexAtRAdsList = nextIndex(AdIndexAtRAdsList, RotationAdsList.size()); }
void AdManager::setNextVideoAdIndex() { AdIndexAtVideoRAdsList = nextIndex(AdIndexAtVideoRAdsList, RotationVideoAdsList.size()); }
void AdManager::setNextGameAdIndex() { GameAdIndex = nextIndex(GameAdIndex, GameAdsVidoLinkList.size()); }

void AdManager::ShowToast(const std::string& msg) {
  if (WebViewController* web = WebViewController::instance) {
    web->ShowToastMsg(msg);
  } else {
    engine::log::info("toast (no web view bridge): ", msg);
  }
}

void AdManager::Privacypolicybuttonfunction() {
  engine::log::info("privacypolicy button click url=", Privacypolicyurl);
  openLink(Privacypolicyurl);
}

void AdManager::Termsofserviceuttonfunction() {
  engine::log::info("Termsofservice button click url=", Termofserviceurl);
  openLink(Termofserviceurl);
}

void AdManager::CloseAllactivepopups() {
  for (engine::GameObject* page : Allpopups) {
    if (!page || !page->activeSelf()) continue;
    // The first handler found closes the page its own way; an exit pop-up is answered with
    // NoClick. The page is then switched off in any case, also when it has none of these handlers.
    if (auto* rate = page->getComponent<RatePopHandler>()) {
      rate->Close();
    } else if (auto* social = page->getComponent<SocialBtnsController>()) {
      social->Close();
    } else if (auto* exitPop = page->getComponent<ExitPopHandler>()) {
      exitPop->NoClick();
    } else if (auto* share = page->getComponent<SharePopHandler>()) {
      share->Close();
    }
    page->setActive(false);
  }
}

bool AdManager::Checkanyactivepopupmethod() const {
  for (const engine::GameObject* page : Allpopups)
    if (page && page->activeSelf()) return true;
  return false;
}

void AdManager::ShowLCMoreGames() {
  if (MoreGamesHandler* mg = MoreGamesHandler::instance) mg->Open();
}

void AdManager::HideLCMoreGames() {
  if (MoreGamesHandler* mg = MoreGamesHandler::instance) mg->Close();
}

void AdManager::Opensessionbasedpopups() {
  Dailyrewardscript* pop = Dailyrewardscript::Obj;
  const int sessions = engine::prefs().getInt(keys::SessionCount);
  // With SessionRewardEvery 3 this lets sessions 3, 6 and 9 through and stops 4 and 5. The test
  // for zero or less must stay ahead of the remainder, which would otherwise divide by zero.
  if (!pop || Sessionpopupopened || sessions < 3 || SessionRewardEvery <= 0 || sessions % SessionRewardEvery != 0)
    return;
  // Not over the daily reward panel, the menu-ad page or another pop-up.
  if (IsMenuadloaded || Checkanyactivepopupmethod() || engine().find("daily")) return;
  pop->EnableDailyrewardpopup();
}

void AdManager::UpgradeUnlockPopupCheckDone() {
  if (std::function<void()> pending = std::move(UpgradeUnlockCallback)) {
    // Cleared before the call, because a moved-from function has no specified content, and so that
    // a callback which sets a new one does not have it wiped afterwards.
    UpgradeUnlockCallback = nullptr;
    pending();
  }
}

void AdManager::ShowSocialBtns() {
  if (SocialBtnsController* panel = SocialBtnsController::instance) panel->Open();
}

void AdManager::HideSocialBtns() {
  if (SocialBtnsController* panel = SocialBtnsController::instance) panel->Close();
}

void AdManager::ShowMoreGames() { openLink(MoreGamesUrl); }

}  // namespace game::ads
