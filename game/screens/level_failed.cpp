/*
 * Tells the player why the level was lost and offers the ways on. start draws a random number,
 * fits the background, starts the button tweens and has showReason turn the stored fail condition
 * into a headline and advice. From then on update passes the pointer position to MouseClicked,
 * which loads the loading scene or the menu, or opens a link. The ad request follows 0.2 s after
 * start.
 */
#include "game/screens/level_failed.hpp"

#include "engine/platform/system_bridge.hpp"
#include "engine/store/store_module.hpp"
#include "engine/tween/tween.hpp"
#include "game/ads/ad_manager.hpp"
#include "game/screens/level_selection.hpp"
#include "game/screens/screen_support.hpp"
#include "game/shell/shell.hpp"

namespace game::screens {

void LevelFailed::declareOperations(engine::OperationTable& ops) { ops.add("ShowAd", &LevelFailed::ShowAd); }

void LevelFailed::awake() {
  // A level lost while paused or slowed down leaves normal time behind.
  engine().time().setTimeScale(1.0f);
}

void LevelFailed::start() {
  invoke("ShowAd", 0.2f);
  // Drawn before showReason runs, which uses it to choose between the advice lines: 0 and 1 select
  // the first two, any other value the third.
  RanDomNumber = engine().random().range(0, 3);
  const int w = engine().screenWidth();
  const int h = engine().screenHeight();
  if (bg) bg->pixelInset = {0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h)};
  SetUIResolution();
  UiTween();
  // Font sizes follow the screen width through integer division: 1280 pixels give 1280 / 15 = 85.
  if (failtextmain) failtextmain->fontSize = w / 15;
  showReason();
}

void LevelFailed::SetUIResolution() {
  allTextures = game::shell::SetUIResolution(gameObject(), ScreenWidth, ScreenHeight);
  // The background covers the screen whatever the reference size.
  const int w = engine().screenWidth();
  const int h = engine().screenHeight();
  if (bg) bg->pixelInset = {0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h)};
}

// Brings the buttons in one after another: home slides at once, mgBtn after 0.3 s, and retry
// starts to fade in after 0.8 s. The slides last 0.12 s and end at the heights in homePos and
// mgPos.
void LevelFailed::UiTween() {
  engine::TweenOptions fade;
  fade.delay = 0.8f;
  if (retryBtn) engine::tween::alphaTo(retryBtn->gameObject(), 1.0f, fade);
  engine::TweenOptions slide;
  slide.duration = 0.12f;
  if (homeBtn) engine::tween::moveY(homeBtn->gameObject(), homePos.y, slide);
  slide.delay = 0.3f;
  if (mgBtn) engine::tween::moveY(mgBtn->gameObject(), mgPos.y, slide);
}

void LevelFailed::showReason() {
  const int w = engine().screenWidth();
  const int reason = engine::prefs().getInt(game::keys::LevelFailCondition);
  const char* headline = nullptr;
  const char* advice = nullptr;
  // A divisor of the screen width, so a larger number means smaller text: at 1280 pixels 45 gives
  // 28 and 60 gives 21. Longer lines use larger divisors in the crash case. Every case that
  // reaches the division below must set it, since zero would divide by zero; the default case
  // returns first.
  int adviceFont = 0;
  switch (reason) {
    case 2:
      headline = "CRASH";
      adviceFont = 45;
      if (RanDomNumber == 0) advice = "5 Quellins Crashed, Drive safe!";
      else if (RanDomNumber == 1) advice = "Quellins Crashed, Drive Carefully!";
      else {
        adviceFont = 60;
        advice = "Brake before the curves and stop gently at the platforms!";
      }
      break;
    case 3:
      headline = "TIME-UP";
      adviceFont = 55;
      if (RanDomNumber == 0) advice = "You ran out of time, Reach within time!";
      else if (RanDomNumber == 1) advice = "Rise up and reach your destination before time-up!";
      else {
        adviceFont = 50;
        advice = "Accelerate and reach faster to avoid charges.";
      }
      break;
    case 4:
      headline = "Level Fail";
      adviceFont = 60;
      advice = "Keep an eye on train speed,Maintain Minimun XP";
      break;
    default:
      return;  // no reason stored: the scene's own texts stay
  }
  if (failtextmain) {
    failtextmain->text = headline;
    failtextmain->transform().setPosition({0.5f, 0.65f, 4.0f});
  }
  if (failtext) {
    failtext->text = advice;
    failtext->fontSize = w / adviceFont;
    failtext->transform().setPosition({0.5f, 0.5f, 4.0f});
  }
}

void LevelFailed::update() {
  if (const engine::Input* in = engine().service<engine::Input>()) MouseClicked(in->pointerPosition());
}

// Runs every frame through update, so the press test comes first and a pointer merely resting on a
// button does nothing.
void LevelFailed::MouseClicked(glm::vec2 pointer) {
  const engine::Input* in = engine().service<engine::Input>();
  if (!in || !in->pointerPressed()) return;
  if (retryBtn && retryBtn->hit(pointer)) engine().scenes().loadScene(game::scenes::Loading);
  if (homeBtn && homeBtn->hit(pointer)) engine().scenes().loadScene(game::scenes::Menu);
  if (mgBtn && mgBtn->hit(pointer)) engine::openLink(kPublisherSearch);
}

// Passes 0 as the last argument, where the level complete screen passes its stored score. Without
// an ad manager nothing happens.
void LevelFailed::ShowAd() {
  if (game::ads::AdManager* ads = game::ads::AdManager::instance)
    ads->RunActions(game::ads::PageType::LF, LevelSelection1::level, 0);
}

}  // namespace game::screens
