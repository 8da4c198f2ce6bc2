#pragma once
// The coordinator of the ads layer: the start-up sequence (splash video, first-run page,
// opening the title screen), the session count, the settings that the remote documents
// fill, the media lists that the loader downloads into, the page reports with their
// interstitial turns, and the rewarded videos.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/trace.hpp"
#include "engine/core/texture.hpp"
#include "game/ads/ad_types.hpp"
#include "game/ads/reward_types.hpp"

namespace engine {
class GameObject;
class Scene;
class VideoPlayer;
}  // namespace engine

namespace game::ads {

// The first-run page as the start-up sequence reaches it; the page itself is a screen of
// the game, which registers itself here when it wakes.
class FirstRunPage {
 public:
  static FirstRunPage* instance;
  virtual ~FirstRunPage() = default;
  virtual void Open() = 0;
  virtual bool isOpen() const = 0;
};

class AdManager : public engine::Component {
 public:
  static AdManager* instance;
  static void resetStatics() { instance = nullptr; }

  engine::GameObject* Loading = nullptr;
  GameCategory Game_Category = GameCategory::Driving;
  GameResolution Game_Resolution = GameResolution::LandScape;
  float menuAdDelay = 1.0f;
  std::string AllCommonUrl;
  std::string MenuAdUrl;
  float PopUpDelayTime = 1.0f;
  int SessionCount = 0;
  int AdIndexAtRAdsList = -1;
  int AdIndexAtVideoRAdsList = -1;
  int GameAdIndex = -1;
  std::array<int, 6> AdInPages{1, 0, 0, 4, 0, 6};
  std::array<int, 5> MenuAdInPages{1, 0, 0, 0, 0};
  int AdsStartFromSession = 0;
  std::vector<int> RotationAdsList{1, 2, 3};
  std::vector<int> RotationVideoAdsList{1, 2, 3};
  int AdDelay = 90;
  int AdStartdelay = 60;
  float LcAdDelay = 0.0f;
  float LfAdDelay = 0.0f;
  float PreLfAdDelay = 0.0f;
  float LsAdDelay = 0.0f;
  float AdCallDelay = 0.5f;
  float LastAdShownTime = -90.0f;
  int IsMenuAdOnlyOnce = 1;
  bool IsMenuAdOpenedInMenu = false;
  bool IsMenuAdOpenedInLvlSelection = false;
  bool IsMenuAdOpenedInUpgrade = false;
  bool IsMenuAdOpenedInLC = false;
  bool IsMenuAdOpenedInLF = false;
  int CurrentMenuAdIndex = -1;
  bool IsMenuLoaded = false;
  bool IsMenuadloaded = false;
  bool Sessionpopupopened = false;
  std::string CurrentPageName;
  engine::GameObject* Canvasobj = nullptr;
  std::vector<engine::GameObject*> Allpopups;
  std::string Privacypolicyurl = "https://www.example.net/trainsim/privacy";
  std::string Termofserviceurl = "https://www.example.net/trainsim/terms";
  // The packed start-up video, played full screen on black; empty for none.
  std::string SplashVideoFile = "video/SplashVideo.mp4";

  // Filled from the common document.
  std::vector<int> RatingPopInLevels;
  std::vector<int> SharingPopInLevels;
  std::vector<int> Watchvideoupgradelevelcomplete;
  int RateCoins = 0;
  int ShareCoins = 0;
  int IsAppReviewOn = 0;
  std::string RateDesc;
  std::string ShareDesc;
  std::string ShareUrl = "https://share.example.net/trainsim";
  int IsMoreGamesOn = 0;
  std::vector<std::string> GameAdsVidoLinkList;
  std::vector<std::string> GameAdsLinkToList;
  std::vector<std::string> MiniGameAdsVidoLinkList;
  std::vector<std::string> MiniGameAdsLinkToList;
  int MiniAdStartFrmSession = 0;
  int MiniAdStartFrmTime = 0;

  // Filled from the menu-ad document.
  std::vector<std::string> MenuAdImgLink;
  std::vector<std::string> MenuAdLinkTo;
  std::string MgLink;
  std::string ExitLink;
  std::vector<std::string> MgImgLinkList;
  std::vector<std::string> MgLinkToList;

  // Media, paired by position with the address lists above; a null entry is "not there yet".
  std::vector<engine::TextureRef> MenuAdTextures;
  std::vector<engine::TextureRef> MgImgList;
  std::vector<int> MiniGameAdsDownloadedIndexList;

  // Every request of OpenMenuScene in this run, for the loader's checks.
  struct MenuSceneRequest {
    float waitTime;
    bool IsFromXml;
  };
  std::vector<MenuSceneRequest> menuSceneRequests;

  void awake() override;
  void start() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

  void SetInitialAdIndex(bool IsGotXmlData);
  void SetCurrentMenuAdIndex();
  // The first-run check: the welcome page until its terms are accepted, then (once per
  // run) the title screen after the wait that the menu-ad picture needs.
  void LoadFirstScene();
  // Opens the title screen (build position 1) after waitTime seconds, at most once per run
  // and never while the splash video still plays. Every request is also kept in
  // menuSceneRequests, for the loader's checks.
  void OpenMenuScene(float waitTime, bool IsFromXml);
  bool isFirstRunPageShowing() const { return FirstRunPage::instance && FirstRunPage::instance->isOpen(); }
  // True until the splash video has played to its end (or could not be played).
  bool isSplashPlaying() const;

  // ---- Page reports, interstitial turns and pre-loads (ad_manager_pages.cpp) ----
  // The makers' developer page in the application store, and the makers' social pages.
  std::string MoreGamesUrl = "market://search?q=pub:Example+Rail+Studio";
  std::string YoutubeUrl = "https://www.youtube.com/@example-rail-studio";
  std::string TwitterUrl = "https://twitter.com/example_rail";
  std::string FacebookUrl = "https://www.facebook.com/example.rail.studio";
  std::string InstagramUrl = "https://www.instagram.com/example.rail.studio";

  void RunActions(PageType CurrentPage, int LvlNo, int score);
  void ShowAd();
  void RequestAd();
  void RequestAdWithDelay();
  void setNextInterstitialAdIndex();
  void setNextVideoAdIndex();
  void setNextGameAdIndex();
  bool isWifi_OR_Data_Availble() const;
  void ShowToast(const std::string& msg);
  void Privacypolicybuttonfunction();
  void Termsofserviceuttonfunction();
  void CloseAllactivepopups();
  bool Checkanyactivepopupmethod() const;
  void ShowLCMoreGames();
  void HideLCMoreGames();
  void ShowSocialBtns();
  void HideSocialBtns();
  void ShowMoreGames();
  // Pop-ups that follow the session count: the rotating session reward, once in a run of
  // every SessionRewardEvery-th session from the third on, when nothing else is on the menu.
  int SessionRewardEvery = 3;
  void Opensessionbasedpopups();
  // What runs when the upgrade pop-up closes (the screen that opened it goes on); run once.
  std::function<void()> UpgradeUnlockCallback;
  void UpgradeUnlockPopupCheckDone();
  // Registers the children of Canvasobj as the pop-up pages (leaving out the last three)
  // and the trace values of the turns and outcomes.
  void registerPopups();

  // ---- Rewarded videos, rewards and social actions (rewarded.cpp) ----
  RewardVideoCallback RewardSuccessEvent;
  RatePopupCallback RateSuccessEvent;
  int VideoRewardCoins = 0;
  RewardType VideoRewardType = RewardType::WelcomeGift;
  int WelcomeGiftReward = 500;
  int RewardToWatchAnotherVideo = 100;

  void RequestRewardVideo();
  void ShowRewardVideoWithCallback(RewardVideoCallback SuccessCallback);
  void ShowRewardVideo(int coins, RewardType type);
  void VideoWatchedSuccessfully(bool isRewarded);
  bool CheckAndDisplayPopUp(int LvlNo);
  void ShowRatePopWithCallback(int LvlNo, RatePopupCallback SuccessCallback);
  bool CheckAndDisplayRatePopUp(int LvlNo);
  void RatePopupCheckDone();
  void ShowRatePopUp();
  void ShowSharePopUp();
  void FacebookShare(int rewardCoins);
  // The same, saying whether the share went out (the share pop-up pays only then).
  bool tryFacebookShare(int rewardCoins);
  void ShareIT();
  void YoutubeSubscribe(int rewardCoins);
  void TwitterFollow(int rewardCoins);
  void FBLike(int rewardCoins);
  void InstagramFollow(int rewardCoins);
  void AddCoinsWithDelay(float waitTime, int coins, RewardDescType TypeofDesc);

  // What a run did, for the trace and --dump-config: each interstitial turn and each
  // rewarded outcome, counted, the last one with its game time.
  int interstitialTurns = 0;
  std::string lastInterstitialTurn;
  int rewardedOutcomes = 0;
  std::string lastRewardedOutcome;

 protected:
  void declareOperations(engine::OperationTable& ops) override;

 private:
  void menuAdStep(int position, bool& flag, bool onlyOnceApplies);
  void levelMarker(int LvlNo, const char* suffix);
  void followAction(const std::string& url, std::string_view usedKey, int rewardCoins);
  engine::Routine openMenuAfter(float waitTime);
  engine::Routine firstSceneAfterSplash();
  void showLoading(bool shown);

  engine::VideoPlayer* splash_ = nullptr;
  int sceneListener_ = 0;
  engine::TracedValue traceTurns_, traceTurn_, traceOutcomes_, traceOutcome_;
};

}  // namespace game::ads
