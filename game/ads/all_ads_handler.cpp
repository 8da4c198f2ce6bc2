/*
 * Chooses which network shows an interstitial or a rewarded video and turns the networks' events
 * into one outcome for AdManager. Interstitials try the primary network first and then the video
 * network if it is enabled; house videos come before both when cached. The primary interstitial is
 * a new object for each request, while its rewarded video is one lasting object that start()
 * subscribes to once. Rewarded offers are guarded by IsRewardVideoRequested, which stays set while
 * a video is up, and the result reaches AdManager through VideoWatchedSuccessfully().
 */
#include "game/ads/all_ads_handler.hpp"

#include "engine/core/core.hpp"
#include "engine/store/store_module.hpp"
#include "game/ads/ad_manager.hpp"
#include "game/ads/promotion.hpp"

namespace game::ads {

AllAdsHandler* AllAdsHandler::instance = nullptr;

namespace {

// Writes the key only when it is missing, so it records that something happened at least once and
// a value already stored is kept.
void markOnce(const std::string& key) {
  engine::PrefsStore& store = engine::prefs();
  if (!store.hasKey(key)) store.setInt(key, 1);
}

}  // namespace

// The optional networks begin switched off; until their switches are set, only the primary network
// and cached house videos can show.
void AllAdsHandler::awake() {
  instance = this;
  ThirdNetworkOn = 0;
  VideoNetworkInterstitialEnabled = false;
  VideoNetworkRewardedEnabled = false;
}

void AllAdsHandler::start() {
  PrimaryRewardedRequested = false;
  IsRewardVideoRequested = false;
  if (PrimaryNetwork* net = PrimaryNetwork::instance) {
    net->Initialize(PrimaryInterstitialUnitId);
    // Stays null when there is no PrimaryNetwork, which is why RequestPrimaryRewarded() checks it.
    PrimaryRewardedVideo = &net->rewardBasedVideo();
    subscribeRewarded();
  } else {
    engine::log::warn("AllAdsHandler: no PrimaryNetwork; its ads never show");
  }
}

void AllAdsHandler::onDestroy() {
  if (instance == this) instance = nullptr;
}

// Needs PrimaryRewardedVideo to be set, as it is dereferenced unchecked. The handlers stay on the
// object, so later loads do not subscribe again.
void AllAdsHandler::subscribeRewarded() {
  PrimaryNetwork::RewardBasedVideo& v = *PrimaryRewardedVideo;
  v.OnAdLoaded = [this] { HandleRewardBasedVideoLoaded(); };
  v.OnAdFailedToLoad = [this](const std::string& m) { HandleRewardBasedVideoFailedToLoad(m); };
  v.OnAdOpening = [this] { HandleRewardBasedVideoOpened(); };
  v.OnAdStarted = [this] { HandleRewardBasedVideoStarted(); };
  v.OnAdRewarded = [this] { HandleRewardBasedVideoRewarded(); };
  v.OnAdClosed = [this] { HandleRewardBasedVideoClosed(); };
  v.OnAdLeavingApplication = [this] { HandleRewardBasedVideoLeftApplication(); };
}

void AllAdsHandler::InitVideoNetwork() {
  // Counts every call, including those that stop below because the network is not supported.
  ++videoNetworkInitCount;
  VideoNetwork* net = VideoNetwork::instance;
  if (!net || !net->isSupported()) {
    engine::log::info("VideoNetwork not supported here; not initialised");
    return;
  }
  net->Initialize(VideoNetworkGameId);
}

// --- interstitials ----------------------------------------------------------------------

void AllAdsHandler::RequestPrimaryInterstitial() {
  // A loaded ad is kept and not requested again. One that is still loading is dropped and
  // replaced.
  if (primaryInterstitialLoaded()) return;
  PrimaryNetwork* net = PrimaryNetwork::instance;
  if (!net) return;
  // A new ad replaces the reference to an earlier one, which then answers nothing.
  if (PrimaryInterstitial) PrimaryInterstitial->Destroy();
  // The handlers are set before LoadAd(), so an answer that comes at once is not lost.
  PrimaryInterstitial = net->CreateInterstitial(PrimaryInterstitialUnitId);
  PrimaryInterstitial->OnAdLoaded = [this] { HandleOnAdLoaded(); };
  PrimaryInterstitial->OnAdFailedToLoad = [this](const std::string& m) { HandleOnAdFailedToLoad(m); };
  PrimaryInterstitial->OnAdOpening = [this] { HandleOnAdOpened(); };
  PrimaryInterstitial->OnAdClosed = [this] { HandleOnAdClosed(); };
  PrimaryInterstitial->OnAdLeavingApplication = [this] { HandleOnAdLeftApplication(); };
  PrimaryInterstitial->LoadAd(CreateAdRequest());
}

void AllAdsHandler::HandleOnAdLoaded() { engine::log::info("HandleOnAdLoaded event received"); }

void AllAdsHandler::HandleOnAdFailedToLoad(const std::string& message) {
  engine::log::info("HandleOnAdFailedToLoad event received with message: ", engine::log::printable(message));
  if (PrimaryInterstitial) PrimaryInterstitial->Destroy();
  // Dropping the ad lets the next request start afresh; unlike the rewarded video, a failed
  // interstitial is not retried here.
  PrimaryInterstitial.reset();
}

void AllAdsHandler::HandleOnAdOpened() { engine::log::info("HandleOnAdOpened event received"); }

void AllAdsHandler::HandleOnAdClosed() {
  engine::log::info("HandleOnAdClosed event received");
  if (PrimaryInterstitial) PrimaryInterstitial->Destroy();
  // An interstitial serves one show. Nothing is requested here, so the next one waits for a call
  // to RequestPrimaryInterstitial().
  PrimaryInterstitial.reset();
}

void AllAdsHandler::HandleOnAdLeftApplication() { engine::log::info("HandleOnAdLeftApplication event received"); }

// The caller must have checked primaryInterstitialLoaded(), since the pointer is used unchecked.
// The mark is kept per page: with CurrentPageName "LC" the key is "Pexo_Normal_LC". Only
// ShowPrimaryInterstitial() asks for it; the fallback paths pass false.
void AllAdsHandler::showLoadedPrimaryInterstitial(bool writeMark) {
  PrimaryInterstitial->Show();
  if (writeMark) {
    const std::string page = AdManager::instance ? AdManager::instance->CurrentPageName : std::string();
    markOnce("Pexo_Normal_" + page);
  }
}

void AllAdsHandler::ShowPrimaryInterstitial() {
  if (primaryInterstitialLoaded()) {
    showLoadedPrimaryInterstitial(true);
  } else if (VideoNetworkInterstitialEnabled) {
    ShowVideoNetworkInterstitial();
  } else {
    engine::log::info("PrimaryNetwork interstitial not loaded; no ad this turn");
  }
}

void AllAdsHandler::ShowVideoNetworkInterstitial() {
  VideoNetwork* net = VideoNetwork::instance;
  // The flag keeps a second interstitial from starting until AdCallbackhandler() has reported on
  // the first.
  if (VideoInterstitialShowing || !net || !net->IsReady()) {
    engine::log::info("VideoNetwork interstitial not ready; no ad this turn");
    return;
  }
  net->Show({}, [this](VideoNetwork::ShowResult r) { AdCallbackhandler(r); });
  VideoInterstitialShowing = true;
}

void AllAdsHandler::AdCallbackhandler(VideoNetwork::ShowResult result) {
  engine::log::info("VideoNetwork interstitial result ", toString(result));
  VideoInterstitialShowing = false;
  // Only a failure falls back to the primary network; a skipped ad was seen and ends the turn. The
  // fallback never leads back to the video network, so the two cannot call each other in a loop.
  if (result == VideoNetwork::ShowResult::Failed && primaryInterstitialLoaded()) showLoadedPrimaryInterstitial(false);
}

void AllAdsHandler::ShowGameAd() {
  // Without a controller the first slot is checked. Slots count from 0, while the log line at the
  // end counts from 1.
  const int slot = GameAdController::instance ? GameAdController::instance->CurrentGameAdIndex : 0;
  if (VideoController::IsGameAdCached(slot)) {
    engine::log::info("----Show Game Ad Path exists");
    if (VideoController::instance) VideoController::instance->Start_VideoClip();
    // The index moves on only when the house video's turn was used; a network ad shown instead
    // leaves the same slot for next time.
    if (AdManager::instance) AdManager::instance->setNextGameAdIndex();
  } else if (primaryInterstitialLoaded()) {
    showLoadedPrimaryInterstitial(false);
  } else if (VideoNetworkInterstitialEnabled) {
    ShowVideoNetworkInterstitial();
  } else {
    engine::log::info("house video ", slot + 1, " is not cached and no network ad is loaded; no ad this turn");
  }
}

// --- rewarded videos --------------------------------------------------------------------

void AllAdsHandler::RequestPrimaryRewarded() {
  // The flag stays set after a successful load too, so repeated page reports do not load again
  // until a failure, a reward or a close clears it.
  if (PrimaryRewardedRequested || !PrimaryRewardedVideo) return;
  PrimaryRewardedRequested = true;
  PrimaryRewardedVideo->LoadAd(CreateAdRequest(), PrimaryRewardedUnitId);
}

void AllAdsHandler::HandleRewardBasedVideoLoaded() { engine::log::info("HandleRewardBasedVideoLoaded event received"); }

void AllAdsHandler::HandleRewardBasedVideoFailedToLoad(const std::string& message) {
  engine::log::info("HandleRewardBasedVideoFailedToLoad event received with message: ", engine::log::printable(message));
  // Has to be cleared before the retry, or RequestPrimaryRewarded() would return at once.
  PrimaryRewardedRequested = false;
  // One automatic retry between two closes; the next page report asks again after that.
  if (RequestCount == 0) {
    // Raised before the request, so a second failure finds 1 and stops. The sequence is: fail,
    // count 0 to 1, load again, fail, wait.
    RequestCount = 1;
    RequestPrimaryRewarded();
  }
}

void AllAdsHandler::HandleRewardBasedVideoOpened() {
  engine::log::info("HandleRewardBasedVideoOpened event received");
  IsVideoRewarded = false;
}

void AllAdsHandler::HandleRewardBasedVideoStarted() {
  engine::log::info("HandleRewardBasedVideoStarted event received");
  IsVideoRewarded = false;
}

void AllAdsHandler::HandleRewardBasedVideoRewarded() {
  engine::log::info("HandleRewardBasedVideoRewarded event received");
  // The reward is only noted here; AdManager hears of it when the video closes, so it gets one
  // report per video.
  IsVideoRewarded = true;
  RequestCount = 0;
  PrimaryRewardedRequested = false;
  IsRewardVideoRequested = false;
}

void AllAdsHandler::HandleRewardBasedVideoClosed() {
  engine::log::info("HandleRewardBasedVideoClosed event received");
  // Copied first because the flags are cleared before AdManager is told. Code that runs from that
  // report already sees the handler ready for another video.
  const bool rewarded = IsVideoRewarded;
  RequestCount = 0;
  PrimaryRewardedRequested = false;
  IsRewardVideoRequested = false;
  IsVideoRewarded = false;
  if (AdManager::instance) AdManager::instance->VideoWatchedSuccessfully(rewarded);
  // Loads the next video right away, which works only because PrimaryRewardedRequested was cleared
  // above.
  RequestPrimaryRewarded();
}

void AllAdsHandler::HandleRewardBasedVideoLeftApplication() {
  engine::log::info("HandleRewardBasedVideoLeftApplication event received");
}

void AllAdsHandler::ShowPrimaryRewarded() {
  // A second offer while one is running is dropped, so one video cannot answer two offers.
  if (IsRewardVideoRequested) {
    engine::log::info("a rewarded video is already on screen; this offer shows nothing");
    return;
  }
  if (primaryRewardedLoaded()) {
    // Set before Show(), so a close event that arrives during the call has the last word on the
    // flag.
    IsRewardVideoRequested = true;
    PrimaryRewardedVideo->Show();
    markOnce("Pexo_Reward");
  } else if (VideoNetworkRewardedEnabled) {
    ShowVideoNetworkRewarded();
  } else if (AdManager::instance) {
    AdManager::instance->ShowToast("--------- Video not ready to display");
  }
}

void AllAdsHandler::ShowVideoNetworkRewarded() {
  if (IsRewardVideoRequested || VideoRewardedShowing) {
    engine::log::info("a rewarded video is already on screen; this offer shows nothing");
    return;
  }
  VideoNetwork* net = VideoNetwork::instance;
  if (!net) return;
  // Readiness is not asked first; a Failed result is dealt with in VideoAdCallbackhandler().
  net->Show(VideoNetworkRewardedPlacement, [this](VideoNetwork::ShowResult r) { VideoAdCallbackhandler(r); });
  VideoRewardedShowing = true;
  IsRewardVideoRequested = true;
}

void AllAdsHandler::VideoAdCallbackhandler(VideoNetwork::ShowResult result) {
  engine::log::info("VideoNetwork rewarded result ", toString(result));
  VideoRewardedShowing = false;
  // Both flags are cleared before the result is handled, so AdManager may start another offer from
  // its report.
  IsRewardVideoRequested = false;
  switch (result) {
    case VideoNetwork::ShowResult::Finished:
      if (AdManager::instance) AdManager::instance->VideoWatchedSuccessfully(true);
      break;
    case VideoNetwork::ShowResult::Skipped:
      if (AdManager::instance) AdManager::instance->VideoWatchedSuccessfully(false);
      break;
    case VideoNetwork::ShowResult::Failed:
      if (primaryRewardedLoaded()) {
        // Its close event reports the outcome.
        IsRewardVideoRequested = true;
        PrimaryRewardedVideo->Show();
      } else if (AdManager::instance) {
        AdManager::instance->ShowToast("Video not ready to display");
      }
      break;
  }
}

}  // namespace game::ads
