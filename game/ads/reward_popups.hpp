#pragma once
// The reward pop-ups on the ads layer's canvas: the coin-claim pop-up that every coin grant
// of the reward dispatch opens, the rotating session reward pop-up, the upgrade-for-a-video
// pop-up, and the pop-up of a player who came back through a reminder notification.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "game/ads/popups.hpp"
#include "game/ads/reward_types.hpp"

namespace engine {
class GameObject;
class ScreenImage;
class ScreenText;
}  // namespace engine

namespace game::ads {

class CoinsClaimPopHandler : public PopupPage<CoinsClaimPopHandler> {
 public:
  engine::GameObject* PopUp = nullptr;
  engine::GameObject* CloseBtn = nullptr;
  engine::ScreenText* Desc = nullptr;
  engine::ScreenText* RewardDesc = nullptr;
  // The "watch another video" offer.
  engine::ScreenImage* WatchBtn = nullptr;

  void update() override;

  void Open(int amount, RewardDescType desc);
  void Close();
  void WatchVideoClick();
};

// One of several designs per opening, its claim buttons shown after 3 s (held back while
// the menu-ad page shows). Shared by the session reward and the upgrade pop-ups.
class RotatingPopup : public engine::Component {
 public:
  std::vector<engine::GameObject*> Rewardpopuptypes;
  std::vector<engine::GameObject*> Allclaimsbuttons;
  int Popuptype = 0;
  bool Popupopened = false;
  float timervalue = 0.0f;

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
  void lateUpdate() override;
  void EnableAllcalimsbuttons();

 protected:
  // Reads the design to show next from the store; hides every design and the pop-up.
  void wake(std::string_view key);
  // Shows design Popuptype, hides the claim buttons and stores the next design.
  void openDesign(std::string_view key, bool hideAllDesigns);
  // The design on screen now, -1 when hidden.
  int shownDesign_ = -1;

 private:
  ModalFloor floor_;

 public:
  int shownDesign() const { return shownDesign_; }
};

class Dailyrewardscript : public RotatingPopup {
 public:
  static Dailyrewardscript* Obj;
  static void resetStatics() { Obj = nullptr; }

  int Sessioncount = 0;
  // What the two kinds of claim button pay (decided by us: the component only closes).
  int ClaimCoins = 50;
  int VideoCoins = 150;

  void awake() override;
  void onDestroy() override;
  void update() override;

  void EnableDailyrewardpopup();
  void Open();
  void ClaimRewardbuttonfunction();
  void Watchvideorewardbuttonfunction();
};

class Watchvideoupgradescript : public RotatingPopup {
 public:
  static Watchvideoupgradescript* Obj;
  static void resetStatics() { Obj = nullptr; }

  enum class PopupKind { None = 0, Sessionbased = 1, Levelcompeltebased = 2 };
  std::vector<engine::GameObject*> Allweaponsimgs;
  std::vector<engine::ScreenImage*> Allgunimagesinpopup;
  PopupKind Currentpopuptype = PopupKind::None;
  int Sessioncount = 0;
  int Upgradeindex = 0;
  // What a watched video grants; set by the screen that opens the pop-up.
  std::function<void()> upgradeGranted;

  void awake() override;
  void onDestroy() override;
  void update() override;

  void EnableWatchvideoupgradepopup();
  bool Open();
  void Closebuttonfunction();
  void WatchvideoUpgradebuttonfunction();
};

class NotificationRewardHandler : public PopupPage<NotificationRewardHandler> {
 public:
  engine::GameObject* PopUp = nullptr;
  engine::GameObject* ClaimBtn = nullptr;
  engine::GameObject* ContinueBtn = nullptr;

  void update() override;

  void Open();
  void ClaimBtnClick();
  void ContinueBtnClick();
  void Close() {}
};

// Builds the four pop-ups under the canvas (before its holders that are not pop-ups) and
// lets the reward dispatch open the coin-claim pop-up.
void buildRewardPopups(engine::GameObject& canvas);

}  // namespace game::ads
