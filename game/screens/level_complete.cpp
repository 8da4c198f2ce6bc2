/*
 * Settles a won level and leads the player on. start animates the screen, pays the reward into the
 * player store and sets off a chain of timed calls: first the ad, then the offer of a train for a
 * video. After that update handles presses; home and next go through leaveFor, which either
 * schedules the scene change or puts up the rate or share pop-up and remembers the destination in
 * nextlevel. The store carries the state between the steps, so the payment has to come before any
 * reading of the balance or the unlocked level.
 */
#include "game/screens/level_complete.hpp"

#include <algorithm>

#include "engine/platform/system_bridge.hpp"
#include "engine/store/store_module.hpp"
#include "engine/tween/tween.hpp"
#include "game/ads/ad_manager.hpp"
#include "game/ads/reward_popups.hpp"
#include "game/screens/level_selection.hpp"
#include "game/screens/screen_support.hpp"
#include "game/shell/shell.hpp"

namespace game::screens {
namespace {

template <std::size_t N>
bool among(const std::array<int, N>& moments, int u) {
  return std::find(moments.begin(), moments.end(), u) != moments.end();
}

}  // namespace

// The strings given to invoke and leaveFor in this class are these names, so renaming one means
// changing both places.
void LevelComplete::declareOperations(engine::OperationTable& ops) {
  ops.add("OfferUpgrade", &LevelComplete::OfferUpgrade);
  ops.add("ShowAd", &LevelComplete::ShowAd);
  ops.add("HomePage", &LevelComplete::HomePage);
  ops.add("NextPage", &LevelComplete::NextPage);
  ops.add("ShowNextLevel", &LevelComplete::ShowNextLevel);
}

void LevelComplete::awake() {
  engine::PrefsStore& store = engine::prefs();
  // Any value of zero or below becomes exactly 0, because leaveFor compares with 0 and 1 and would
  // match neither for a negative number.
  if (store.getInt(game::keys::RateClicked) <= 0) store.setInt(game::keys::RateClicked, 0);
  if (store.getInt(game::keys::ShareFriends) <= 0) store.setInt(game::keys::ShareFriends, 0);
}

void LevelComplete::start() {
  SetUIResolution();
  if (ratepopup) ratepopup->setActive(false);
  if (friendspopup) friendspopup->setActive(false);
  for (engine::ScreenText* t : {coinstext, xptext, scoretext})
    if (t) t->fontSize = fontFromWidth(engine(), 0.025f);
  entrance();
  payReward();
  invoke("ShowAd", 0.2f);
}

void LevelComplete::SetUIResolution() {
  allTextures = game::shell::SetUIResolution(gameObject(), ScreenWidth, ScreenHeight);
}

void LevelComplete::entrance() {
  struct Star {
    engine::ScreenImage* star;
    float delay, fadeDelay;
  };
  // The stars scale in over 0.4 s each, starting at 0, 0.4 and 0.6 s, and each fade begins 0.1 or
  // 0.2 s after its star has started to scale.
  for (const Star& s : {Star{star1, 0.0f, 0.1f}, Star{star2, 0.4f, 0.5f}, Star{star3, 0.6f, 0.8f}}) {
    if (!s.star) continue;
    engine::TweenOptions stamp;
    stamp.duration = 0.4f;
    stamp.delay = s.delay;
    stamp.ease = engine::Ease::EaseInBack;
    imageScaleFrom(*s.star, {1.0f, 1.0f}, stamp);
    engine::TweenOptions fade;
    fade.delay = s.fadeDelay;
    fade.ease = engine::Ease::Linear;
    engine::tween::alphaTo(s.star->gameObject(), 1.0f, fade);
  }
  engine::TweenOptions rise;
  rise.ease = engine::Ease::EaseInExpo;
  if (home) engine::tween::moveY(home->gameObject(), 0.25f, rise);
  if (moregames) engine::tween::moveY(moregames->gameObject(), 0.25f, rise);
  // Only next gets this delay; home and moregames were started above without one.
  rise.delay = 0.3f;
  if (next) engine::tween::moveY(next->gameObject(), 0.32f, rise);
}

void LevelComplete::payReward() {
  engine::PrefsStore& store = engine::prefs();
  const int L = LevelSelection1::level;
  const int U = store.getInt(game::keys::unlockLevels);
  tcoins = store.getInt(game::keys::TotalMoney);
  xpoints = store.getInt(game::keys::XPoints);
  // XP is added to the running total before the level is checked, so replays and levels without a
  // coin entry earn it as well.
  totalxpoints = xpoints + store.getInt(game::keys::TotalXP);
  store.setInt(game::keys::TotalXP, totalxpoints);
  if (L < 1 || static_cast<std::size_t>(L) > levelscores.size()) {
    // No coin value for this level: nothing is paid and the balance stays as it is.
    engine::log::error("level complete: level ", L, " has no entry in levelscores; no reward");
    totalscore = tcoins;
  } else {
    // With the default table level 3 has S = 600. With 50 XP points a first win adds 2 * 50 + 600
    // = 700 coins, and a replay adds 100 + 300 = 400.
    const int S = levelscores[static_cast<std::size_t>(L - 1)];
    if (L == U) {
      store.setInt(game::keys::unlockLevels, U + 1);
      totalscore = tcoins + 2 * xpoints + S;
    } else {
      // A replay (and a level above the unlocked ones, which level selection never
      // offers) pays half the level's coins and unlocks nothing.
      totalscore = tcoins + 2 * xpoints + S / 2;
    }
    if (coinstext) coinstext->text = std::to_string(S / 4);
  }
  store.setInt(game::keys::TotalMoney, totalscore);
  if (xptext) xptext->text = std::to_string(store.getInt(game::keys::LevelXp));
  if (scoretext) scoretext->text = std::to_string(store.getInt(game::keys::TotalMoney));
}

void LevelComplete::ShowAd() {
  engine::log::info("call add in level ", LevelSelection1::level);
  if (game::ads::AdManager* ads = game::ads::AdManager::instance)
    ads->RunActions(game::ads::PageType::LC, LevelSelection1::level,
                    engine::prefs().getInt(game::keys::totalScore, 0));
  // Scheduled with or without an ad manager, as OfferUpgrade makes its own checks. Together with
  // the 0.2 s wait in start, the offer comes about 1.7 s after the screen opens.
  invoke("OfferUpgrade", 1.5f);
}

void LevelComplete::OfferUpgrade() {
  game::ads::AdManager* ads = game::ads::AdManager::instance;
  game::ads::Watchvideoupgradescript* pop = game::ads::Watchvideoupgradescript::Obj;
  // Without an ad manager the list is empty, the search fails and the function returns before ads
  // is dereferenced further down. The const reference keeps the temporary vector alive until the
  // function ends.
  const std::vector<int>& levels = ads ? ads->Watchvideoupgradelevelcomplete : std::vector<int>{};
  if (!pop || std::find(levels.begin(), levels.end(), LevelSelection1::level) == levels.end()) return;
  // Not over the rate or share pop-up, and only while a train is still to be had.
  if (ads->Checkanyactivepopupmethod() || (ratepopup && ratepopup->activeInHierarchy()) ||
      (friendspopup && friendspopup->activeInHierarchy()))
    return;
  // Zero means no train found. The loop stops at the lowest number from 2 to 8 that is not owned:
  // with trains 2 and 3 owned it picks 4. Train 1 is not considered.
  int train = 0;
  for (int n = 2; n <= 8 && !train; ++n)
    if (engine::prefs().getInt(game::keys::train(n)) != 1) train = n;
  if (!train) return;
  pop->Currentpopuptype = game::ads::Watchvideoupgradescript::PopupKind::Levelcompeltebased;
  pop->Upgradeindex = train;
  // Captures the train number by value and not this, so the grant does not depend on the screen
  // still existing. The ad manager is looked up again for the same reason.
  pop->upgradeGranted = [train] {
    engine::prefs().setInt(game::keys::train(train), 1);
    if (game::ads::AdManager* a = game::ads::AdManager::instance)
      a->ShowToast("Train " + std::to_string(train) + " is yours!");
  };
  pop->EnableWatchvideoupgradepopup();
}

void LevelComplete::HomePage() { engine().scenes().loadScene(game::scenes::Menu); }
void LevelComplete::NextPage() { engine().scenes().loadScene(game::scenes::TrainSelection); }
void LevelComplete::ShowNextLevel() { engine().scenes().loadScene(nextlevel); }
void LevelComplete::PlayButtonSound() { playOn(buttonSource, buttonsound); }
void LevelComplete::ShowRatePopup() {
  if (ratepopup) ratepopup->setActive(true);
}
void LevelComplete::ShowFriendsPopup() {
  if (friendspopup) friendspopup->setActive(true);
}

// Decides on the unlocked level as it stands after payReward: a first win of level 2 has already
// raised it to 3, which is a rate moment. The two lists share no number, so at most one of the
// pop-ups is due at a time. The continuation must be a name registered in declareOperations.
void LevelComplete::leaveFor(const std::string& target, const char* continuation) {
  engine::PrefsStore& store = engine::prefs();
  const int U = store.getInt(game::keys::unlockLevels);
  const int rated = store.getInt(game::keys::RateClicked);
  const int shared = store.getInt(game::keys::ShareFriends);
  if (rated == 1 && among(kRateMoments, U)) invoke(continuation, 0.3f);
  if (shared == 1 && among(kShareMoments, U)) invoke(continuation, 0.3f);
  if (rated == 0 && among(kRateMoments, U)) {
    // Stored before the pop-up opens, because its close button leads to ShowNextLevel, which loads
    // whatever scene is named here.
    nextlevel = target;
    ShowRatePopup();
  }
  if (shared == 0 && among(kShareMoments, U)) {
    nextlevel = target;
    ShowFriendsPopup();
  } else if (!(ratepopup && ratepopup->activeSelf())) {
    // Reached when no prompt has opened. An active rate pop-up holds the screen back until it is
    // closed, while a scene that has no ratepopup object still moves on.
    invoke(continuation, 0.3f);
  }
}

void LevelComplete::update() {
  const engine::Input* in = engine().service<engine::Input>();
  if (!in || !in->pointerPressed()) return;
  using game::shell::pressedOn;
  using game::shell::pressFeedback;
  // Both states are read before any press is handled. A pop-up opened by a press on home or next
  // therefore does not react to that same press in the blocks below.
  const bool rateOpen = ratepopup && ratepopup->activeSelf();
  const bool shareOpen = friendspopup && friendspopup->activeSelf();
  if (!rateOpen) {
    if (watchVideoBtn && pressedOn(*watchVideoBtn)) {
      // The callback adds no coins itself; it only refreshes the balance on screen from the store.
      offerVideoForCoins(500, [this] {
        if (scoretext) scoretext->text = std::to_string(engine::prefs().getInt(game::keys::TotalMoney));
      });
    }
    if (home && pressedOn(*home)) {
      PlayButtonSound();
      pressFeedback(*home);
      leaveFor(std::string(game::scenes::Menu), "HomePage");
    }
    if (next && pressedOn(*next)) {
      PlayButtonSound();
      pressFeedback(*next);
      leaveFor(std::string(game::scenes::TrainSelection), "NextPage");
    }
    if (moregames && pressedOn(*moregames)) {
      PlayButtonSound();
      pressFeedback(*moregames);
      engine::openLink(kPublisherSearch);
    }
  } else {
    if (rateit && pressedOn(*rateit)) {
      PlayButtonSound();
      engine::prefs().setInt(game::keys::RateClicked, 1);
      engine::openLink(storePageOfThisGame());
    }
    if (rateclose && pressedOn(*rateclose)) {
      PlayButtonSound();
      // No null check is needed, as this branch is entered only when ratepopup exists and is
      // active.
      ratepopup->setActive(false);
      invoke("ShowNextLevel", 0.5f);
    }
  }
  if (shareOpen) {
    if (share && pressedOn(*share)) {
      PlayButtonSound();
      engine::prefs().setInt(game::keys::ShareFriends, 1);
    }
    if (shareclose && pressedOn(*shareclose)) {
      PlayButtonSound();
      friendspopup->setActive(false);
      invoke("ShowNextLevel", 0.5f);
    }
  }
}

}  // namespace game::screens
