#include "game/ads/ad_manager.hpp"

#include <algorithm>

#include "engine/core/log.hpp"
#include "game/ads/all_ads_handler.hpp"
#include "game/ads/remote_config.hpp"

namespace game::ads {

AdManager* AdManager::instance = nullptr;

void AdManager::awake() {
  instance = this;
  CurrentMenuAdIndex = -1;
  IsMoreGamesOn = 0;
  LastAdShownTime = -static_cast<float>(AdDelay);
  const RemoteConfig& remote = RemoteConfig::current();
  AllCommonUrl = remote.commonHost + "/ads2018/allcomman.xml";
  MenuAdUrl = remote.menuAdHost + std::string(menuAdPath(Game_Category));
}

void AdManager::start() {
  SetInitialAdIndex(false);
  registerPopups();
}

void AdManager::onDestroy() {
  if (instance == this) instance = nullptr;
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
  if (!anyPresent) return;
  const int count = static_cast<int>(MenuAdTextures.size());
  do {
    CurrentMenuAdIndex = (CurrentMenuAdIndex + 1 >= count || CurrentMenuAdIndex < -1) ? 0 : CurrentMenuAdIndex + 1;
    if (!MenuAdTextures[static_cast<std::size_t>(CurrentMenuAdIndex)]) engine::log::info("MenuAdTexture null");
  } while (!MenuAdTextures[static_cast<std::size_t>(CurrentMenuAdIndex)]);
}

void AdManager::OpenMenuScene(float waitTime, bool IsFromXml) {
  menuSceneRequests.push_back({waitTime, IsFromXml});
  engine::log::info("OpenMenuScene wait=", waitTime, " fromXml=", IsFromXml ? "true" : "false");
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
