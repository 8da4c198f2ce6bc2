/*
 * Builds the reward pop-ups and runs them from their opening to the grant. Each one polls its
 * buttons in update; a claim pays through RewardCallbacksHandler::AddCoins, and a video offer goes
 * to AdManager, whose callback finds the pop-up again through its static instance when the video
 * ends. AddCoins in turn calls coinClaimPopup, which buildRewardPopups points at the coin-claim
 * pop-up, so claiming in the session pop-up leads on to that one. The two rotating pop-ups share
 * RotatingPopup, which stores the next design's index and delays the claim buttons.
 */
#include "game/ads/reward_popups.hpp"

#include <algorithm>

#include "engine/core/core.hpp"
#include "engine/gui/gui.hpp"
#include "engine/store/store_module.hpp"
#include "engine/tween/tween.hpp"
#include "game/ads/ad_manager.hpp"
#include "game/ads/page_layout.hpp"
#include "game/ads/reward_callbacks_handler.hpp"
#include "game/shell/prefs_keys.hpp"

namespace game::ads {

Dailyrewardscript* Dailyrewardscript::Obj = nullptr;
Watchvideoupgradescript* Watchvideoupgradescript::Obj = nullptr;

namespace {

using engine::Color;
using engine::GameObject;
using engine::ScreenImage;
using engine::ScreenText;
using namespace layout;

constexpr Color kLight{0.9f, 0.93f, 0.97f, 1.0f};
constexpr Color kGoldText{1.0f, 0.84f, 0.25f, 1.0f};

void setActive(GameObject* o, bool on) {
  if (o) o->setActive(on);
}

// The font follows the screen width but never drops below 11: a width of 1280 with divisor 40
// gives 32, while 600 with divisor 58 would give 10 and is raised to 11.
ScreenText& line(GameObject& parent, const char* name, glm::vec2 at, const std::string& text, int divisor,
                 Color color = kLight) {
  ScreenText& t = words(parent, name, {at.x, at.y, 2.0f}, color);
  t.text = text;
  t.fontSize = std::max(11, parent.engine().screenWidth() / divisor);
  return t;
}

}  // namespace

// --- Coin-claim pop-up ---------------------------------------------------------------------

void CoinsClaimPopHandler::Open(int amount, RewardDescType desc) {
  // The page is activated before its parts are animated. Any part may be null and is then left
  // out.
  gameObject().setActive(true);
  if (Desc) {
    switch (desc) {
      case RewardDescType::WatchVideo: Desc->text = "Thank you for Watching!"; break;
      case RewardDescType::Sharing: Desc->text = "Thank you for Sharing!"; break;
      case RewardDescType::Rating: Desc->text = "Thank you for Rating!"; break;
      case RewardDescType::Notification:
      case RewardDescType::Other: Desc->text.clear(); break;
      // No wording is set for this kind, so Desc keeps the text it had before.
      case RewardDescType::WelcomeGift: break;
    }
  }
  if (RewardDesc) RewardDesc->text = "Your reward " + std::to_string(amount) + " Coins";
  if (PopUp) enter(*PopUp);
  // The way out comes late, so the offer of another video is seen first.
  if (CloseBtn) scaleIn(*CloseBtn, 2.5f, 0.5f);
}

void CoinsClaimPopHandler::Close() { gameObject().setActive(false); }

void CoinsClaimPopHandler::WatchVideoClick() {
  AdManager* ads = AdManager::instance;
  if (!ads) return;
  // The lambda captures nothing and looks up each object when the video ends, since the pop-up or
  // the manager may be gone by then. An unrewarded video leaves the pop-up open, so the player can
  // try again or close it.
  ads->ShowRewardVideoWithCallback([](bool isRewarded) {
    AdManager* a = AdManager::instance;
    if (!isRewarded || !a) return;
    // The amount is read when the video ends, not when the button was tapped. Granting it as
    // WatchVideoAgain keeps AddCoins from opening this same pop-up again, which would repeat the
    // offer without end.
    const int coins = a->RewardToWatchAnotherVideo;
    if (RewardCallbacksHandler* grants = RewardCallbacksHandler::instance)
      grants->AddCoins(coins, RewardDescType::WatchVideo, RewardType::WatchVideoAgain);
    // One toast: the same words twice over would only stack on the screen.
    a->ShowToast(std::to_string(coins) + " coins added successfully");
    if (CoinsClaimPopHandler* pop = instance) pop->Close();
  });
}

void CoinsClaimPopHandler::update() {
  // The close button counts only once its scale has passed 0.5, so a tap on the spot where it is
  // still growing in does nothing. One action at most runs in a frame.
  if (tapped(WatchBtn)) WatchVideoClick();
  else if (CloseBtn && CloseBtn->transform().localScale.x > 0.5f && tappedObject(CloseBtn)) Close();
}

// --- Rotating pop-ups ---------------------------------------------------------------------

void RotatingPopup::wake(std::string_view key) {
  // The stored index may come from a build with more designs, so anything outside the list falls
  // back to 0. Rewardpopuptypes must be filled before this runs, or a valid stored index is lost
  // and no design gets hidden.
  Popuptype = engine::prefs().getInt(key, 0);
  if (Popuptype < 0 || static_cast<std::size_t>(Popuptype) >= Rewardpopuptypes.size()) Popuptype = 0;
  for (GameObject* d : Rewardpopuptypes) setActive(d, false);
  hideOwnObject(*this);
}

// Activating the object comes first, so that onEnable can mark the pop-up as opened and lateUpdate
// can start counting. The key must be the one given to wake, because the rotation is carried on
// under it.
void RotatingPopup::openDesign(std::string_view key, bool hideAllDesigns) {
  gameObject().setActive(true);
  timervalue = 0.0f;
  // Without designs the page is shown bare, and neither the stored index nor the session flag
  // changes. This also keeps the modulo below from dividing by zero.
  if (Rewardpopuptypes.empty()) return;
  if (Popuptype < 0 || static_cast<std::size_t>(Popuptype) >= Rewardpopuptypes.size()) Popuptype = 0;
  if (hideAllDesigns)
    for (GameObject* d : Rewardpopuptypes) setActive(d, false);
  if (GameObject* design = Rewardpopuptypes[static_cast<std::size_t>(Popuptype)]) {
    design->setActive(true);
    enter(*design);
  }
  // Kept apart from Popuptype, which a few lines on already names the design of the next opening.
  shownDesign_ = Popuptype;
  for (GameObject* b : Allclaimsbuttons) {
    if (!b) continue;
    // The buttons are hidden at each opening, so lateUpdate has to bring them back after its wait;
    // the scale is reset in case an earlier animation left it elsewhere.
    b->setActive(false);
    b->transform().localScale = {1.0f, 1.0f, 1.0f};
  }
  // Steps to the next design and wraps: with three designs, 0, 1 and 2 lead to 1, 2 and 0. It is
  // stored at opening, not at closing, so the rotation moves on even if the game quits while the
  // pop-up is up.
  Popuptype = (Popuptype + 1) % static_cast<int>(Rewardpopuptypes.size());
  engine::prefs().setInt(key, Popuptype);
  if (AdManager* ads = AdManager::instance) ads->Sessionpopupopened = true;
}

void RotatingPopup::lateUpdate() {
  if (!Popupopened) return;
  // The menu-ad page over the pop-up holds the buttons back.
  if (const AdManager* ads = AdManager::instance; ads && ads->IsMenuadloaded) return;
  // Unscaled time lets the buttons appear even while the game's time scale is zero. The menu-ad
  // page pauses the count without resetting it: after 2 s counted and any length of ad, 1 s more
  // is enough.
  timervalue += engine().time().unscaledDeltaTime();
  if (timervalue >= 3.0f) {
    EnableAllcalimsbuttons();
    // The count starts over, so this fires every 3 s while the pop-up is open. Later rounds find
    // the buttons active and do nothing.
    timervalue = 0.0f;
  }
}

void RotatingPopup::EnableAllcalimsbuttons() {
  for (GameObject* b : Allclaimsbuttons) {
    // Skipping active buttons keeps the repeated calls from restarting the grow-in animation on a
    // button the player may be about to tap.
    if (!b || b->activeSelf()) continue;
    b->setActive(true);
    scaleIn(*b, 0.0f, 0.4f);
  }
}

void RotatingPopup::onEnable() {
  Popupopened = true;
  // Raises the modal floor to this pop-up's depth for as long as it is enabled; onDisable lowers
  // it again.
  floor_.raise(engine(), kPopupDepth);
}

void RotatingPopup::onDisable() {
  Popupopened = false;
  shownDesign_ = -1;
  floor_.lower(engine());
}

// The derived classes override onDestroy and must call this one, or the floor would not be lowered
// here.
void RotatingPopup::onDestroy() { floor_.lower(engine()); }

// The claim buttons of a design: the first pays at once, the second after a video.
namespace {

// An index past the end counts as not tapped, so a pop-up may have fewer than two claim buttons.
bool tappedButton(const std::vector<GameObject*>& buttons, std::size_t i) {
  return i < buttons.size() && tappedObject(buttons[i]);
}

}  // namespace

void Dailyrewardscript::awake() {
  Obj = this;
  wake(keys::Dailyrewardpopup);
}

void Dailyrewardscript::onDestroy() {
  RotatingPopup::onDestroy();
  if (Obj == this) Obj = nullptr;
}

void Dailyrewardscript::EnableDailyrewardpopup() {
  Sessioncount = engine::prefs().getInt(keys::SessionCount);
  Open();
}

void Dailyrewardscript::Open() {
  engine::log::info("DailyReward popuptype=", Popuptype);
  openDesign(keys::Dailyrewardpopup, false);
}

// The page goes away before the grant, because AddCoins may open the coin-claim pop-up straight
// from this call.
void Dailyrewardscript::ClaimRewardbuttonfunction() {
  gameObject().setActive(false);
  if (RewardCallbacksHandler* grants = RewardCallbacksHandler::instance)
    grants->AddCoins(ClaimCoins, RewardDescType::Other, RewardType::Coins);
}

void Dailyrewardscript::Watchvideorewardbuttonfunction() {
  AdManager* ads = AdManager::instance;
  if (!ads) return;
  // The pop-up stays up with its buttons if the video was not rewarded. After a rewarded one it
  // closes first and then pays VideoCoins, 150 by default, with the wording for a watched video.
  ads->ShowRewardVideoWithCallback([](bool isRewarded) {
    Dailyrewardscript* self = Obj;
    if (!isRewarded || !self) return;
    self->gameObject().setActive(false);
    if (RewardCallbacksHandler* grants = RewardCallbacksHandler::instance)
      grants->AddCoins(self->VideoCoins, RewardDescType::WatchVideo, RewardType::Coins);
  });
}

void Dailyrewardscript::update() {
  if (tappedButton(Allclaimsbuttons, 0)) ClaimRewardbuttonfunction();
  else if (tappedButton(Allclaimsbuttons, 1)) Watchvideorewardbuttonfunction();
}

void Watchvideoupgradescript::awake() {
  Obj = this;
  wake(keys::Watchvideoupgradepopup);
}

void Watchvideoupgradescript::onDestroy() {
  RotatingPopup::onDestroy();
  if (Obj == this) Obj = nullptr;
}

void Watchvideoupgradescript::EnableWatchvideoupgradepopup() { Open(); }

bool Watchvideoupgradescript::Open() {
  openDesign(keys::Watchvideoupgradepopup, true);
  return true;
}

void Watchvideoupgradescript::Closebuttonfunction() {
  gameObject().setActive(false);
  // The grant belongs to one opening. Dropping it here keeps a declined upgrade from being paid
  // out by a video watched in a later opening.
  upgradeGranted = nullptr;
  // Reported on both ways out, since a rewarded video also ends in this method.
  if (AdManager* ads = AdManager::instance) ads->UpgradeUnlockPopupCheckDone();
}

void Watchvideoupgradescript::WatchvideoUpgradebuttonfunction() {
  AdManager* ads = AdManager::instance;
  if (!ads) return;
  ads->ShowRewardVideoWithCallback([](bool isRewarded) {
    Watchvideoupgradescript* self = Obj;
    if (!isRewarded || !self) return;
    // The grant is moved out before it is called, so it can run once only. Whatever it puts into
    // upgradeGranted is cleared by the close that follows, so a grant must not prepare the next
    // offer there.
    if (std::function<void()> grant = std::move(self->upgradeGranted)) grant();
    self->Closebuttonfunction();
  });
}

void Watchvideoupgradescript::update() {
  // The first claim button closes, the second watches the video for the upgrade.
  if (tappedButton(Allclaimsbuttons, 0)) Closebuttonfunction();
  else if (tappedButton(Allclaimsbuttons, 1)) WatchvideoUpgradebuttonfunction();
}

// --- Reminder reward pop-up ------------------------------------------------------------------

void NotificationRewardHandler::Open() {
  gameObject().setActive(true);
  if (PopUp) enter(*PopUp);
  // The continue button stays active but at scale zero, where update ignores it, until the claim
  // button has been tapped.
  if (ContinueBtn) ContinueBtn->transform().localScale = {0.0f, 0.0f, 0.0f};
  if (ClaimBtn) scaleIn(*ClaimBtn, 0.4f, 0.4f);
}

// Pays nothing; it only swaps the claim button for the continue button. Running animations are
// stopped first, so that the grow-in from Open does not pull against the shrinking.
void NotificationRewardHandler::ClaimBtnClick() {
  if (ClaimBtn) {
    engine::tween::stopAll(*ClaimBtn);
    engine::tween::scaleTo(*ClaimBtn, {0.0f, 0.0f, 0.0f},
                           {.duration = 0.4f, .delay = 0.4f, .ease = engine::Ease::EaseInBack, .realTime = true});
  }
  if (ContinueBtn) scaleIn(*ContinueBtn, 0.4f, 0.4f);
}

void NotificationRewardHandler::ContinueBtnClick() { gameObject().setActive(false); }

void NotificationRewardHandler::update() {
  // Both buttons are built at the same spot, so the scale decides which of them may take the tap;
  // above 0.5 the claim button goes first.
  if (ClaimBtn && ClaimBtn->transform().localScale.x > 0.5f && tappedObject(ClaimBtn)) ClaimBtnClick();
  else if (ContinueBtn && ContinueBtn->transform().localScale.x > 0.5f && tappedObject(ContinueBtn))
    ContinueBtnClick();
}

// --- Building ------------------------------------------------------------------------------

namespace {

struct Design {
  const char* title;
  const char* line;
  const char* picture;
};

// A rotating pop-up: its designs, each a panel of its own, and two claim buttons.
template <typename T>
T& rotating(GameObject& canvas, const char* name, const std::vector<Design>& designs, const char* first,
            const char* second) {
  GameObject& page = child(canvas, name, {0.0f, 0.0f, kPopupDepth});
  auto& dim = picture(page, "AlphaImg", {0.5f, 0.5f, 0.0f}, "ui/dim");
  dim.scale = {1.0f, 1.0f};
  std::vector<GameObject*> made;
  for (std::size_t i = 0; i < designs.size(); ++i) {
    // The names derive from the pop-up and a count from 1, such as SessionRewardPopDesign1 and
    // SessionRewardPopDesign1Title, which keeps them distinct between the pop-ups.
    const std::string n = std::string(name) + "Design" + std::to_string(i + 1);
    GameObject& d = child(page, n.c_str(), {0.0f, 0.0f, 1.0f});
    size(picture(d, (n + "Panel").c_str(), {0.5f, 0.5f, 0.0f}, "ui/panel_plain"), 640.0f, 400.0f);
    line(d, (n + "Title").c_str(), {0.5f, 0.705f}, designs[i].title, 40);
    size(picture(d, (n + "Picture").c_str(), {0.5f, 0.53f, 2.0f}, designs[i].picture), 120.0f, 120.0f);
    line(d, (n + "Line").c_str(), {0.5f, 0.415f}, designs[i].line, 58);
    made.push_back(&d);
  }
  std::vector<GameObject*> buttons;
  GameObject& claim = button(page, (std::string(name) + "ClaimBtn").c_str(), {0.41f, 0.31f}, "ui/btn_wide_orange",
                             200.0f, 72.0f, first).gameObject();
  GameObject& video = button(page, (std::string(name) + "VideoBtn").c_str(), {0.59f, 0.31f}, "ui/btn_wide_green",
                             200.0f, 72.0f, second).gameObject();
  // The buttons are shared by all designs. A design sits at depth 1 and its parts at up to 2, so 5
  // keeps the buttons in front.
  claim.transform().localPosition.z = 5.0f;
  video.transform().localPosition.z = 5.0f;
  // The order is fixed by the update methods: index 0 claims or closes, index 1 plays the video.
  buttons = {&claim, &video};
  // The component reads the designs when it wakes, so it is added last and hides the page.
  page.setActive(false);
  T& c = page.addComponent<T>();
  c.Rewardpopuptypes = made;
  c.Allclaimsbuttons = buttons;
  // Activated only after both lists are set, so that the waking component can check the stored
  // index against the designs and hide them.
  page.setActive(true);
  return c;
}

}  // namespace

void buildRewardPopups(GameObject& canvas) {
  {  // Coin claim.
    Panel p = panel(canvas, "CoinsClaimPop", "CoinsClaimPopUp", "ui/panel_reward", 640.0f, 380.0f);
    auto& coins = p.page->addComponent<CoinsClaimPopHandler>();
    coins.PopUp = p.popUp;
    size(picture(*p.popUp, "CoinsClaimCoin", {0.5f, 0.53f, 2.0f}, "ui/coin"), 72.0f, 72.0f);
    coins.Desc = &line(*p.popUp, "CoinsClaimDesc", {0.5f, 0.615f}, "", 50);
    coins.RewardDesc = &line(*p.popUp, "CoinsClaimAmount", {0.5f, 0.445f}, "", 44, kGoldText);
    coins.WatchBtn = &button(*p.popUp, "CoinsClaimWatchBtn", {0.5f, 0.34f}, "ui/btn_watch_wide", 248.0f, 84.0f);
    coins.CloseBtn = &button(*p.popUp, "CoinsClaimClose", {0.735f, 0.715f}, "ui/btn_close", 72.0f, 72.0f).gameObject();
  }
  // The amounts in the button labels are plain text and must be kept equal to ClaimCoins and
  // VideoCoins. Adding or removing a design needs no other change, as the rotation uses the list's
  // size.
  rotating<Dailyrewardscript>(canvas, "SessionRewardPop",
                              {{"A GIFT FOR YOU", "Thanks for driving with us today!", "ui/gift"},
                               {"BONUS COINS", "Your coins are ready at the depot.", "ui/coin"},
                               {"WELCOME BACK", "A little extra for the next route.", "ui/gift"}},
                              "CLAIM 50", "VIDEO: 150");
  rotating<Watchvideoupgradescript>(canvas, "UpgradePop",
                                    {{"NEW TRAIN TO TRY", "Watch a video to unlock the next train.", "ui/btn_shop"},
                                     {"UPGRADE YOUR YARD", "One video, and the next train is yours.", "ui/btn_shop"}},
                                    "NO THANKS", "WATCH");
  {  // Came back through a reminder.
    Panel p = panel(canvas, "NotificationRewardPop", "NotificationRewardPopUp", "ui/panel_reward", 640.0f, 380.0f);
    auto& back = p.page->addComponent<NotificationRewardHandler>();
    back.PopUp = p.popUp;
    size(picture(*p.popUp, "NotificationRewardGift", {0.5f, 0.535f, 2.0f}, "ui/gift"), 80.0f, 80.0f);
    line(*p.popUp, "NotificationRewardTitle", {0.5f, 0.62f}, "Welcome back, driver!", 46);
    line(*p.popUp, "NotificationRewardLine", {0.5f, 0.45f}, "Your daily reward is waiting in the menu.", 58);
    back.ClaimBtn = &button(*p.popUp, "NotificationClaimBtn", {0.5f, 0.34f}, "ui/btn_claim", 248.0f, 84.0f).gameObject();
    back.ContinueBtn =
        &button(*p.popUp, "NotificationContinueBtn", {0.5f, 0.34f}, "ui/btn_continue", 248.0f, 84.0f).gameObject();
  }
  // The dispatch must be awake before this runs; otherwise no opener is installed and grants are
  // announced by toast. The pop-up is looked up at each call, so the lambda holds no pointer to
  // it.
  if (RewardCallbacksHandler* grants = RewardCallbacksHandler::instance)
    grants->coinClaimPopup = [](int coins, RewardDescType desc) {
      if (CoinsClaimPopHandler* pop = CoinsClaimPopHandler::instance) pop->Open(coins, desc);
    };
}

}  // namespace game::ads
