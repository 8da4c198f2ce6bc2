#pragma once
// The adapters between AdManager and the ad networks: loads, shows, the fall-backs from
// one network to the other, and the end of a rewarded video reported back once. The
// networks are our stand-ins (standin_networks.hpp); ThirdNetwork keeps only its switch
// and ids, and HouseVideo is our own cached promotion video.
#include <memory>
#include <string>

#include "engine/core/component.hpp"
#include "game/ads/standin_networks.hpp"

namespace game::ads {

class AllAdsHandler : public engine::Component {
 public:
  static AllAdsHandler* instance;
  static void resetStatics() { instance = nullptr; }

  std::shared_ptr<PrimaryNetwork::Interstitial> PrimaryInterstitial;
  PrimaryNetwork::RewardBasedVideo* PrimaryRewardedVideo = nullptr;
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

  // How often the video network was asked to initialise.
  int videoNetworkInitCount = 0;

  void awake() override;
  void start() override;
  void onDestroy() override;

  void InitVideoNetwork();
  AdRequest CreateAdRequest() const { return {}; }

  void RequestPrimaryInterstitial();
  void RequestPrimaryRewarded();
  void ShowPrimaryInterstitial();
  void ShowVideoNetworkInterstitial();
  void ShowGameAd();
  void ShowPrimaryRewarded();
  void ShowVideoNetworkRewarded();

  // Interstitial events of PrimaryNetwork.
  void HandleOnAdLoaded();
  void HandleOnAdFailedToLoad(const std::string& message);
  void HandleOnAdOpened();
  void HandleOnAdClosed();
  void HandleOnAdLeftApplication();
  // Rewarded events of PrimaryNetwork.
  void HandleRewardBasedVideoLoaded();
  void HandleRewardBasedVideoFailedToLoad(const std::string& message);
  void HandleRewardBasedVideoOpened();
  void HandleRewardBasedVideoStarted();
  void HandleRewardBasedVideoRewarded();
  void HandleRewardBasedVideoClosed();
  void HandleRewardBasedVideoLeftApplication();
  // Show results of VideoNetwork.
  void AdCallbackhandler(VideoNetwork::ShowResult result);
  void VideoAdCallbackhandler(VideoNetwork::ShowResult result);

 private:
  bool primaryInterstitialLoaded() const { return PrimaryInterstitial && PrimaryInterstitial->IsLoaded(); }
  bool primaryRewardedLoaded() const { return PrimaryRewardedVideo && PrimaryRewardedVideo->IsLoaded(); }
  void showLoadedPrimaryInterstitial(bool writeMark);
  void subscribeRewarded();
};

}  // namespace game::ads
