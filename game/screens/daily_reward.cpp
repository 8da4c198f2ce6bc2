/*
 * Runs the daily reward panel from the stored streak to the claim. At start checkStreak ages the
 * streak; if today's coins are already taken the panel hides itself at once, otherwise GiveGift
 * draws the calendar for the current day. A press on the claim button pays that day's coins,
 * stamps the day and hides the panel 3 s later. The tile, the coins and the stamp position are all
 * picked by totaldays, which GiveGift sets.
 */
#include "game/screens/daily_reward.hpp"

#include "engine/platform/system_bridge.hpp"
#include "engine/store/store_module.hpp"
#include "engine/tween/tween.hpp"
#include "game/screens/screen_support.hpp"
#include "game/shell/shell.hpp"

namespace game::screens {

void DailyReward::declareOperations(engine::OperationTable& ops) { ops.add("Check", &DailyReward::Check); }

void DailyReward::onEnable() { floor_.raise(engine(), gameObject().transform().position().z); }
void DailyReward::onDisable() { floor_.lower(engine()); }
void DailyReward::onDestroy() { floor_.lower(engine()); }

void DailyReward::start() {
  if (engine::SystemBridge* bridge = engine::systemBridge()) bridge->keepScreenOn();
  SetUIResolution();
  if (blackbg) backgroundInset(*blackbg, 1.0f);
  dayCheck();
}

void DailyReward::SetUIResolution() { allTextures = shell::SetUIResolution(gameObject(), ScreenWidth, ScreenHeight); }

void DailyReward::dayCheck() {
  const StreakDay day = checkStreak(engine::prefs(), engine::wallNow());
  if (!day.showPanel) {
    Check();
    return;
  }
  GiveGift();
}

void DailyReward::GiveGift() {
  engine::PrefsStore& store = engine::prefs();
  totaldays = store.getInt(keys::TotalDays);
  // Keeps totaldays - 1 a valid index into the seven-entry arrays daytex, totalcoinsadded and pos.
  if (totaldays > 7 || totaldays < 1) {
    totaldays = 1;
    store.setInt(keys::TotalDays, 1);
  }
  // The days behind the player show as taken.
  for (int d = 1; d < totaldays; ++d)
    if (engine::ScreenImage* tile = daytex[static_cast<std::size_t>(d - 1)]) {
      if (pastDayTile) tile->texture = pastDayTile;
      tile->color.a = 0.85f;
    }
  // On day 3, for example, the loop above has dimmed entries 0 and 1, and entry 2 fades to full
  // opacity here.
  if (engine::ScreenImage* tile = daytex[static_cast<std::size_t>(totaldays - 1)]) {
    engine::TweenOptions o;
    o.duration = 0.1f;
    engine::tween::alphaTo(tile->gameObject(), 1.0f, o);
  }
}

void DailyReward::update() {
  if (!claim || testing || !claim->isDrawn() || !shell::pressedOn(*claim)) return;
  // Set before the payment and not cleared again, so more presses during the 3 s until the panel
  // hides pay nothing.
  testing = true;
  shell::pressFeedback(*claim);
  claimStreakDay(engine::prefs(), totalcoinsadded[static_cast<std::size_t>(totaldays - 1)]);
  ShowPointsEarned();
}

void DailyReward::ShowPointsEarned() {
  if (today) {
    glm::vec3 at = today->gameObject().transform().position();
    today->gameObject().transform().setPosition({pos[static_cast<std::size_t>(totaldays - 1)], 0.5f, at.z});
    engine::TweenOptions o;
    o.duration = 0.5f;
    engine::tween::punchScale(today->gameObject(), {0.3f, 0.3f, 0.0f}, o);
  }
  if (engine::GameObject* readout = engine().find("totalcoins"))
    if (auto* text = readout->getComponent<engine::ScreenText>())
      text->text = std::to_string(engine::prefs().getInt(keys::TotalMoney));
  invoke("Check", 3.0f);
}

void DailyReward::Check() { gameObject().setActive(false); }

}  // namespace game::screens
