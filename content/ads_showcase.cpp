/*
 * Builds a scene with a background and a title, and puts in it a component that turns key presses
 * into calls on the ads layer. Most keys open their page at once through the layer's instance
 * pointers, which are looked up again on each update. The interstitial and the rewarded video take
 * two stages: the key sends a request and sets a flag, and a later update shows the ad once it
 * reports itself loaded.
 */
#include "content/ads_showcase.hpp"

#include "engine/gui/gui.hpp"
#include "engine/input/input.hpp"
#include "game/ads/ads.hpp"

namespace content {
namespace {

class AdsShowcase : public engine::Component {
 public:
  void update() override {
    using namespace game::ads;
    const engine::Input& in = engine::input();
    AdManager* ads = AdManager::instance;
    AllAdsHandler* nets = AllAdsHandler::instance;
    // Without both objects the whole update is skipped, keys included, so the branches below may
    // use ads and nets unchecked. The other instance pointers are tested where they are used.
    if (!ads || !nets) return;
    // A network ad shows once it has loaded.
    if (wantInterstitial_ && nets->PrimaryInterstitial && nets->PrimaryInterstitial->IsLoaded()) {
      wantInterstitial_ = false;
      nets->ShowPrimaryInterstitial();
    }
    if (wantRewarded_ && nets->PrimaryRewardedVideo && nets->PrimaryRewardedVideo->IsLoaded()) {
      wantRewarded_ = false;
      // The callback keeps a plain pointer to the manager, which therefore has to be alive still
      // when the video ends.
      ads->ShowRewardVideoWithCallback([ads](bool rewarded) {
        ads->ShowToast(rewarded ? "You earned 500 coins" : "No reward: the video was skipped");
      });
    }
    // One chain handles all the keys, so if several go down in the same frame only the first in
    // this order acts.
    if (in.keyPressed("1")) {
      nets->RequestPrimaryInterstitial();
      wantInterstitial_ = true;
    } else if (in.keyPressed("2")) {
      // The rotation is replaced by a single entry before the index is set and the video
      // requested; the change stays in the manager afterwards.
      ads->RotationVideoAdsList = {2};
      ads->SetInitialAdIndex(false);
      nets->RequestPrimaryRewarded();
      wantRewarded_ = true;
    } else if (in.keyPressed("3")) {
      ads->ShowRatePopUp();
    } else if (in.keyPressed("4")) {
      ads->ShowSharePopUp();
    } else if (in.keyPressed("6")) {
      ads->ShowSocialBtns();
    } else if (in.keyPressed("7")) {
      ads->ShowToast("You got 50 coins!");
    } else if (in.keyPressed("8")) {
      if (ads->MgLink.empty()) ads->MgLink = "https://games.example.net/rail";
      if (WebViewController::instance) WebViewController::instance->ShowMoreGames();
    } else if (in.keyPressed("c")) {
      if (RewardCallbacksHandler* grants = RewardCallbacksHandler::instance)
        grants->AddCoins(100, RewardDescType::WatchVideo, RewardType::Coins);
    } else if (in.keyPressed("d")) {
      if (Dailyrewardscript::Obj) Dailyrewardscript::Obj->EnableDailyrewardpopup();
    } else if (in.keyPressed("u")) {
      if (Watchvideoupgradescript::Obj) Watchvideoupgradescript::Obj->EnableWatchvideoupgradepopup();
    } else if (in.keyPressed("n")) {
      if (NotificationRewardHandler::instance) NotificationRewardHandler::instance->Open();
    } else if (in.keyPressed("m")) {
      // Our own title picture stands in for a promoted game's.
      if (MenuAdPageHandler::instance) MenuAdPageHandler::instance->Open(engine::Texture::named("ui/title_logo"), 0);
    } else if (in.keyPressed("h")) {
      if (VideoController::instance) VideoController::instance->Start_VideoClip("video/SplashVideo.mp4");
    } else if (in.keyPressed("9")) {
      if (ads->ExitLink.empty()) ads->ExitLink = "https://games.example.net/rail/exit";
      if (WebViewController::instance) WebViewController::instance->BackPressedAction();
    }
  }

 private:
  bool wantInterstitial_ = false;
  bool wantRewarded_ = false;
};

}  // namespace

void buildAdsShowcase(engine::SceneBuild& build) {
  engine::Scene& scene = build.scene();
  game::ads::createAdsObject(build.engine());
  engine::GameObject& bg = scene.createObject("Background");
  bg.transform().localPosition = {0.5f, 0.5f, 0.0f};
  auto& img = bg.addComponent<engine::ScreenImage>();
  img.texture = engine::Texture::named("ui/bg_menu");
  img.scale = {1.0f, 1.0f};
  engine::GameObject& label = scene.createObject("ShowcaseTitle");
  label.transform().localPosition = {0.5f, 0.9f, 1.0f};
  auto& text = label.addComponent<engine::ScreenText>();
  text.text = "Ads layer showcase";
  // Scales with the window: a width of 1280 gives a size of 42, the fraction dropped.
  text.fontSize = build.engine().screenWidth() / 30;
  scene.createObject("AdsShowcase").addComponent<AdsShowcase>();
}

}  // namespace content
