#include "game/ads/all_ads_handler.hpp"

#include "engine/core/log.hpp"

namespace game::ads {

AllAdsHandler* AllAdsHandler::instance = nullptr;

void AllAdsHandler::awake() {
  instance = this;
  ThirdNetworkOn = 0;
  VideoNetworkInterstitialEnabled = false;
  VideoNetworkRewardedEnabled = false;
}

void AllAdsHandler::onDestroy() {
  if (instance == this) instance = nullptr;
}

void AllAdsHandler::InitVideoNetwork() {
  ++videoNetworkInitCount;
  engine::log::info("video network initialised with game id ", engine::log::printable(VideoNetworkGameId));
}

}  // namespace game::ads
