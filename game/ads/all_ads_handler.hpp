#pragma once
// The ad network settings that the remote documents fill. The networks themselves (loads,
// shows, fall-backs, SDK events) are a later piece of work; this holds their switches and ids.
#include <string>

#include "engine/core/component.hpp"

namespace game::ads {

class AllAdsHandler : public engine::Component {
 public:
  static AllAdsHandler* instance;
  static void resetStatics() { instance = nullptr; }

  std::string PrimaryInterstitialUnitId = "primary-interstitial-unit";
  std::string PrimaryRewardedUnitId = "primary-rewarded-unit";
  std::string VideoNetworkGameId = "trainsim-video-game";
  std::string VideoNetworkRewardedPlacement = "rewardedVideo";
  bool VideoInterstitialShowing = false;
  bool VideoRewardedShowing = false;
  bool PrimaryRewardedRequested = false;
  bool IsRewardVideoRequested = false;
  bool IsVideoRewarded = false;
  bool VideoNetworkInterstitialEnabled = false;
  bool VideoNetworkRewardedEnabled = false;
  int ThirdNetworkOn = 0;
  std::string ThirdNetworkInterstitialId = "third-interstitial";
  std::string ThirdNetworkRewardedId = "third-rewarded";
  int RequestCount = 0;

  // How often the video network was initialised, for the first-version checks.
  int videoNetworkInitCount = 0;

  void awake() override;
  void onDestroy() override;

  // First version: logs the game id it would hand to the video SDK.
  void InitVideoNetwork();
};

}  // namespace game::ads
