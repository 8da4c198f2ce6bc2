/*
 * Lets the player look through the trains, buy one and go on to the level page. The static trainno
 * is the shown train, counted from 1; after it changes, CheckTrainNo moves the camera and the
 * labels, and CheckLocks sets play, buy and price. Ownership and money are kept in the preferences
 * and read again when needed, so a purchase must be stored before the display is refreshed. The
 * picture in cost has a second role: update reads it to tell whether play may be used.
 */
#include "game/screens/train_selection.hpp"

#include "game/screens/video_unlocks.hpp"

#include "engine/store/store_module.hpp"
#include "engine/platform/system_bridge.hpp"
#include "engine/tween/tween.hpp"
#include "game/ads/ad_manager.hpp"
#include "game/screens/screen_support.hpp"
#include "game/shell/shell.hpp"

namespace game::screens {

std::int32_t TrainSelection::trainno = 1;

namespace {

// Two levels make one step after the first: 2 and 3 give "1", 4 and 5 give "2". From 10 on the
// result is empty, and start then leaves the label as it was.
std::string skillLevelText(int unlocked) {
  if (unlocked <= 1) return "0";
  if (unlocked <= 3) return "1";
  if (unlocked <= 5) return "2";
  if (unlocked <= 7) return "3";
  if (unlocked <= 9) return "4";
  return {};
}

}  // namespace

void TrainSelection::declareOperations(engine::OperationTable& ops) {
  ops.add("PreviousPage", &TrainSelection::PreviousPage);
  ops.add("addCoins", &TrainSelection::addCoins);
}

void TrainSelection::start() {
  engine::PrefsStore& store = engine::prefs();
  if (!store.hasKey(game::keys::subscribed)) store.setInt(game::keys::subscribed, 0);
  const bool subscribed = store.getInt(game::keys::subscribed) == 1;
  // Exactly one of the two buttons is meant to show. The component is switched along with its
  // object because update asks enabled() before it takes a press.
  for (auto [button, shown] : {std::pair{watchVideoBtn, subscribed}, std::pair{YouTubeBtn, !subscribed}}) {
    if (!button) continue;
    button->gameObject().setActive(shown);
    button->setEnabled(shown);
  }
  SetUIResolution();
  for (engine::ScreenText* t : {skilltext, totalcoins})
    if (t) t->fontSize = fontFromWidth(engine(), 0.022f);
  showBalance();
  CheckTrainNo();
  CheckLocks();
  if (skilltext) {
    const std::string skill = skillLevelText(store.getInt(game::keys::unlockLevels));
    if (!skill.empty()) skilltext->text = skill;
  }
}

void TrainSelection::SetUIResolution() {
  allTextures = game::shell::SetUIResolution(gameObject(), ScreenWidth, ScreenHeight);
}

void TrainSelection::showBalance() {
  if (totalcoins) totalcoins->text = std::to_string(engine::prefs().getInt(game::keys::TotalMoney));
}

// Train 1 is owned from the beginning and needs no stored entry; the others need a stored 1.
bool TrainSelection::owned(int n) const { return n == 1 || engine::prefs().getInt(game::keys::train(n)) == 1; }

void TrainSelection::CheckTrainNo() {
  const int n = trainno;
  // Train 1 has index 0. A trainno of 0 would wrap to a huge unsigned number, which the size tests
  // below turn away.
  const auto index = static_cast<std::size_t>(n - 1);
  if (cam && index < points.size() && points[index]) {
    const engine::Transform& point = points[index]->transform();
    engine::TweenOptions glide;
    glide.ease = engine::Ease::EaseOutSine;
    const glm::vec3 to = point.position();
    engine::tween::moveX(*cam, to.x, glide);
    engine::tween::moveY(*cam, to.y, glide);
    engine::tween::moveZ(*cam, to.z, glide);
    // A turn lasts about a second, so another arrow press can come in the middle of it. The old
    // routine is stopped first, or two of them would set the camera's rotation in turn; the new
    // one starts from the rotation reached so far.
    if (turning_) stopRoutine(turning_);
    turning_ = startRoutine(MoveObject(&cam->transform(), cam->transform().rotation(), point.rotation()));
  }
  if (Trainimage && index < trainimg.size()) Trainimage->texture = trainimg[index];
  if (trainname && index < trainnames.size()) trainname->text = trainnames[index];
  // Trains run from 1 to 8. The same limits stand in update, where the arrows change trainno, and
  // must be changed together with these.
  if (left) left->setEnabled(n != 1);
  if (right) right->setEnabled(n != 8);
}

engine::Routine TrainSelection::MoveObject(engine::Transform* target, glm::quat from, glm::quat to) {
  float t = 0.0f;
  // The shorter way round: nlerp between opposite signs would swing the long way.
  if (glm::dot(from, to) < 0.0f) to = -to;
  while (t < 1.0f) {
    // Adds seconds directly, so the turn takes 1 s. The cap makes the last step land on the
    // target, and the break after it saves waiting one more frame.
    t = std::min(1.0f, t + engine().time().deltaTime());
    target->setRotation(glm::normalize(glm::mix(from, to, t)));
    if (t >= 1.0f) break;
    co_await engine::NextFrame{};
  }
}

void TrainSelection::CheckLocks() {
  const int n = trainno;
  if (watchUnlock) {
    // The video offer belongs to one train, the one in GunNum, and is hidden for the others and
    // once that train is owned.
    watchUnlock->gameObject().setActive(watchUnlock->GunNum == n && !owned(n));
    // Runs this whole check again when called, so play, buy and price follow the new ownership.
    watchUnlock->unlocked = [this] { CheckLocks(); };
  }
  const auto index = static_cast<std::size_t>(n - 1);
  engine::TweenOptions fade;
  if (owned(n)) {
    if (play) engine::tween::alphaTo(play->gameObject(), 1.0f, fade);
    if (buy) buy->gameObject().setActive(false);
    // Entry 0 is the owned tag, and update compares with it before play works. It is never needed
    // as a price picture, since train 1, the one with index 0, is always owned.
    if (cost && !traincosts.empty()) cost->texture = traincosts[0];
    if (costtext) costtext->text.clear();  // the owned tag says so itself
  } else {
    if (cost && index < traincosts.size()) cost->texture = traincosts[index];
    if (buy) buy->gameObject().setActive(true);
    if (play) engine::tween::alphaTo(play->gameObject(), 0.3f, fade);
    if (costtext && index < buyprices.size()) costtext->text = std::to_string(buyprices[index]);
  }
}

void TrainSelection::update() {
  const engine::Input* in = engine().service<engine::Input>();
  if (!in || !in->pointerPressed()) return;
  using game::shell::pressedOn;
  using game::shell::pressFeedback;
  if (Backbtn && pressedOn(*Backbtn)) {
    PlayButtonSound();
    invoke("PreviousPage", 0.1f);
  }
  if (YouTubeBtn && YouTubeBtn->enabled() && pressedOn(*YouTubeBtn)) {
    engine::log::info("utube");
    engine::openLink(channelPage);
    invoke("addCoins", 0.05f);
  }
  if (watchVideoBtn && watchVideoBtn->enabled() && pressedOn(*watchVideoBtn)) {
    // The coins are added in the store by the helper; the callback just brings the label up to
    // date.
    offerVideoForCoins(500, [this] { showBalance(); });
  }
  if (left && pressedOn(*left)) {
    PlayNextBtnSound();
    pressFeedback(*left);
    if (trainno > 1) {
      --trainno;
      CheckTrainNo();
      CheckLocks();
    }
  }
  if (right && pressedOn(*right)) {
    PlayNextBtnSound();
    pressFeedback(*right);
    // The last step is from 7 to 8; at 8 the click and the feedback still happen but the train
    // stays.
    if (trainno <= 7) {
      ++trainno;
      CheckTrainNo();
      CheckLocks();
    }
  }
  if (buy && buy->gameObject().activeInHierarchy() && pressedOn(*buy)) {
    pressFeedback(*buy);
    buyShownTrain();
  }
  // The faded play button can still be hit, so the owned tag set by CheckLocks decides whether the
  // press counts.
  if (play && cost && !traincosts.empty() && cost->texture == traincosts[0] && pressedOn(*play)) {
    PlayButtonSound();
    pressFeedback(*play);
    engine::log::info("train ", trainno);
    engine().scenes().loadScene(game::scenes::LevelSelection);
  }
}

void TrainSelection::buyShownTrain() {
  const int n = trainno;
  const auto index = static_cast<std::size_t>(n - 1);
  engine::PrefsStore& store = engine::prefs();
  const int balance = store.getInt(game::keys::TotalMoney);
  PlayButtonSound();
  // A price equal to the balance is accepted and leaves 0. With 900 coins and a price of 1000
  // nothing is stored, though the click has already sounded.
  if (index >= buyprices.size() || balance < buyprices[index]) return;
  store.setInt(game::keys::TotalMoney, balance - buyprices[index]);
  store.setInt(game::keys::train(n), 1);
  // owned reads the store, so this must come after the train's entry is written.
  CheckLocks();
  showBalance();
}

// Adds 500 coins and stores subscribed as 1, so that a later start shows the video button straight
// away. The button swap below does the same for the screen that is open now.
void TrainSelection::addCoins() {
  engine::PrefsStore& store = engine::prefs();
  store.setInt(game::keys::subscribed, 1);
  engine::log::info("working");
  store.setInt(game::keys::TotalMoney, store.getInt(game::keys::TotalMoney) + 500);
  showBalance();
  if (YouTubeBtn) {
    YouTubeBtn->setEnabled(false);
    YouTubeBtn->gameObject().setActive(false);
  }
  if (watchVideoBtn) {
    watchVideoBtn->gameObject().setActive(true);
    watchVideoBtn->setEnabled(true);
  }
}

void TrainSelection::PreviousPage() { engine().scenes().loadScene(game::scenes::Menu); }
void TrainSelection::PlayButtonSound() { playOn(btnSnd, buttonsound); }
void TrainSelection::PlayNextBtnSound() { playOn(nxtBtnSound, nextButtonSound); }

}  // namespace game::screens
