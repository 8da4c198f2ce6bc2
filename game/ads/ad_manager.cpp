/*
 * Brings the game from launch to the title screen. awake builds the document addresses and starts
 * the splash video; start counts the session and launches a routine that waits for the splash,
 * then reaches LoadFirstScene, which opens the first-run page or asks OpenMenuScene for the title.
 * Requests may overlap, and IsMenuLoaded lets just one of them load the scene. The rest picks
 * positions in the ad lists and maps enum values to names and paths.
 */
#include "game/ads/ad_manager.hpp"

#include <algorithm>

#include "engine/core/core.hpp"
#include "engine/platform/system_bridge.hpp"
#include "engine/store/store_module.hpp"
#include "engine/video/video.hpp"
#include "game/ads/all_ads_handler.hpp"
#include "game/ads/promotion.hpp"
#include "game/ads/remote_config.hpp"
#include "game/ads/xml_load_handler.hpp"
#include "game/shell/prefs_keys.hpp"
#include "game/shell/scene_catalogue.hpp"

namespace game::ads {

AdManager* AdManager::instance = nullptr;
FirstRunPage* FirstRunPage::instance = nullptr;

void AdManager::awake() {
  instance = this;
  CurrentMenuAdIndex = -1;
  IsMoreGamesOn = 0;
  // Puts the last turn one full spacing in the past, so the spacing rule does not hold back the
  // first turn: with AdDelay 90 this is -90, and at clock 0 the test 0 < -90 + 90 is false.
  LastAdShownTime = -static_cast<float>(AdDelay);
  const RemoteConfig& remote = RemoteConfig::current();
  AllCommonUrl = remote.commonHost + "/ads2018/allcomman.xml";
  MenuAdUrl = remote.menuAdHost + std::string(menuAdPath(Game_Category));
  if (!SplashVideoFile.empty()) {
    engine::GameObject& holder = gameObject().scene().createObject("SplashVideo", &transform());
    splash_ = &holder.addComponent<engine::VideoPlayer>();
    splash_->url = SplashVideoFile;
    splash_->fullScreen = true;
    splash_->play();
  }
  if (engine::SystemBridge* bridge = engine::systemBridge()) bridge->keepScreenOn();
}

void AdManager::start() {
  // The splash holds the start-up back; what follows only waits for it to end.
  startRoutine(firstSceneAfterSplash());
  // Sessions: the first run is session 1.
  engine::PrefsStore& store = engine::prefs();
  store.setInt(game::keys::SessionCount, store.getInt(game::keys::SessionCount, 0) + 1);
  SessionCount = store.getInt(game::keys::SessionCount);
  gameObject().setName("AdManager");
  // Moves the three list positions from -1 to 0; ShowAd refuses to take a turn while its position
  // is negative.
  SetInitialAdIndex(false);
  if (AllAdsHandler* networks = AllAdsHandler::instance) networks->ThirdNetworkOn = 0;
  registerPopups();
  store.setInt(game::keys::LevelsPageNavigationCount, 0);
  store.setInt(game::keys::UpgradePageNavigationCount, 0);
}

void AdManager::onEnable() {
  sceneListener_ = engine().scenes().addSceneLoadedListener([this](engine::Scene& scene) {
    if (scene.buildIndex() == game::scenes::TitleBuildIndex) showLoading(false);
  });
}

void AdManager::onDisable() {
  if (sceneListener_) engine().scenes().removeSceneLoadedListener(sceneListener_);
  sceneListener_ = 0;
}

void AdManager::onDestroy() {
  if (instance == this) instance = nullptr;
}

bool AdManager::isSplashPlaying() const { return splash_ && splash_->isPlaying(); }

engine::Routine AdManager::firstSceneAfterSplash() {
  if (isSplashPlaying()) {
    engine::WaitUntil splashDone{[this] { return !isSplashPlaying(); }};
    co_await splashDone;
  }
  if (splash_) {
    engine().destroy(splash_->gameObject());
    // openMenuAfter asks isSplashPlaying again later, so the pointer must not outlive the
    // destroyed player.
    splash_ = nullptr;
  }
  showLoading(true);
  LoadFirstScene();
}

void AdManager::showLoading(bool shown) {
  if (Loading) Loading->setActive(shown);
}

void AdManager::LoadFirstScene() {
  showLoading(false);
  // Without the welcome key nothing here schedules the title; this method has to run again once
  // the key is stored.
  if (!engine::prefs().hasKey(game::keys::IsGotWelcomeGift)) {
    if (FirstRunPage::instance)
      FirstRunPage::instance->Open();
    else
      engine::log::warn("AdManager: no first-run page in this scene; the start-up waits for it");
    return;
  }
  if (IsMenuLoaded) return;
  showLoading(true);
  float wait = 4.0f;
  const XMLLoadHandler* xml = XMLLoadHandler::Instance;
  // No wait when the document is loaded and gives the menu no ad (entry 0 is 0); otherwise the
  // wait is 0 if a menu-ad picture is already there and 4 seconds if not.
  if (xml && xml->IsXmlDataLoaded && MenuAdInPages[0] == 0) {
    wait = 0.0f;
  } else {
    const MenuAdPageHandler* page = MenuAdPageHandler::instance;
    wait = page && page->MenuAdImgNew ? 0.0f : 4.0f;
  }
  OpenMenuScene(wait, false);
}

void AdManager::SetInitialAdIndex(bool IsGotXmlData) {
  AdIndexAtRAdsList = 0;
  AdIndexAtVideoRAdsList = 0;
  GameAdIndex = 0;
  auto has3 = [](const std::vector<int>& list) {
    return std::find(list.begin(), list.end(), static_cast<int>(AdSource::VideoNetwork)) != list.end();
  };
  const bool interstitial = has3(RotationAdsList);
  const bool rewarded = has3(RotationVideoAdsList);
  if (AllAdsHandler* ads = AllAdsHandler::instance) {
    ads->VideoNetworkInterstitialEnabled = interstitial;
    ads->VideoNetworkRewardedEnabled = rewarded;
    if (IsGotXmlData && (interstitial || rewarded)) ads->InitVideoNetwork();
  }
}

void AdManager::SetCurrentMenuAdIndex() {
  const bool anyPresent =
      std::any_of(MenuAdTextures.begin(), MenuAdTextures.end(), [](const engine::TextureRef& t) { return t != nullptr; });
  // Without this return the loop below would run forever on a list of nulls, and would index into
  // an empty one.
  if (!anyPresent) return;
  const int count = static_cast<int>(MenuAdTextures.size());
  do {
    // Steps round the list past null entries: with pictures at 0 and 2 of three, 0 goes to 1,
    // which is null, then to 2, and the next call wraps to 0. The start value -1 also goes to 0.
    CurrentMenuAdIndex = (CurrentMenuAdIndex + 1 >= count || CurrentMenuAdIndex < -1) ? 0 : CurrentMenuAdIndex + 1;
    if (!MenuAdTextures[static_cast<std::size_t>(CurrentMenuAdIndex)]) engine::log::info("MenuAdTexture null");
  } while (!MenuAdTextures[static_cast<std::size_t>(CurrentMenuAdIndex)]);
}

void AdManager::OpenMenuScene(float waitTime, bool IsFromXml) {
  menuSceneRequests.push_back({waitTime, IsFromXml});
  engine::log::info("OpenMenuScene wait=", waitTime, " fromXml=", IsFromXml ? "true" : "false");
  startRoutine(openMenuAfter(waitTime));
}

engine::Routine AdManager::openMenuAfter(float waitTime) {
  if (waitTime > 0.0f) co_await engine::WaitForSeconds{waitTime};
  if (isSplashPlaying()) {
    engine::WaitUntil splashDone{[this] { return !isSplashPlaying(); }};
    co_await splashDone;
  }
  // Tested after the waits, since another request may have loaded the title meanwhile: of a
  // 4-second and a 0-second request, the first to arrive here sets the flag and the other returns.
  if (IsMenuLoaded) co_return;
  IsMenuLoaded = true;
  engine().scenes().loadScene(game::scenes::TitleBuildIndex);
}

std::string_view pageName(PageType page) {
  static constexpr std::string_view names[] = {"Menu",      "LvlSelection", "Upgrade",    "InGame",
                                               "LC",        "LF",           "PreLF",      "PLFToLF",
                                               "PLFToGame", "PauseReset",   "LCPage",     "LFPage"};
  // The enum value is the index, so the names must keep the order of PageType; a value past the
  // end gives "unknown".
  const auto i = static_cast<std::size_t>(page);
  return i < std::size(names) ? names[i] : "unknown";
}

std::string_view menuAdPath(GameCategory category) {
  switch (category) {
    case GameCategory::Driving: return "/ads2018/Driving.xml";
    case GameCategory::Simulation: return "/ads2018/Simulation.xml";
    case GameCategory::Action: return "/ads2018/Action.xml";
    case GameCategory::Racing: return "/ads2018/Racing.xml";
    case GameCategory::Casual: return "/ads2018/Casual.xml";
    case GameCategory::Tapping: return "/ads2018/Tapping.xml";
    case GameCategory::Match3: return "/ads2018/Match3.xml";
    case GameCategory::Other: return "/ads2018/Innovative.xml";
  }
  return "/ads2018/Innovative.xml";
}

std::string_view resolutionElement(GameResolution resolution) {
  return resolution == GameResolution::Portrait ? "Portrait" : "LandScape";
}

}  // namespace game::ads
