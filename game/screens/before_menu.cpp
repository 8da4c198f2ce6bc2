/*
 * Shows the title for a second and then loads the menu. awake restores normal time and hides tap;
 * start lays out the screen, starts the title's tweens and schedules Check, which shows tap and
 * requests the menu. A press while tap is drawn schedules NextLevel, which loads the same scene
 * half a second later.
 */
#include "game/screens/before_menu.hpp"

#include "engine/input/input.hpp"
#include "engine/tween/tween.hpp"
#include "game/screens/screen_support.hpp"
#include "game/shell/shell.hpp"

namespace game::screens {

void BeforeMenu::declareOperations(engine::OperationTable& ops) {
  ops.add("Check", &BeforeMenu::Check);
  ops.add("NextLevel", &BeforeMenu::NextLevel);
}

void BeforeMenu::awake() {
  engine().time().setTimeScale(1.0f);
  if (tap) tap->setEnabled(false);
}

void BeforeMenu::start() {
  allTextures = game::shell::SetUIResolution(gameObject(), ScreenWidth, ScreenHeight);
  if (title) {
    engine::TweenOptions zoom;
    zoom.ease = engine::Ease::Linear;
    engine::tween::scaleFrom(title->gameObject(), {10.0f, 10.0f, 1.0f}, zoom);
    engine::TweenOptions fade;
    fade.ease = engine::Ease::Linear;
    // The fade begins 0.2 s before Check loads the menu at the one-second mark.
    fade.delay = 0.8f;
    engine::tween::alphaTo(title->gameObject(), 1.0f, fade);
  }
  if (bg) backgroundInset(*bg, 1.1f);
  invoke("Check", 1.0f);
}

void BeforeMenu::Check() {
  if (tap) tap->setEnabled(true);
  engine().scenes().loadScene(game::scenes::Menu);
}

void BeforeMenu::NextLevel() { engine().scenes().loadScene(game::scenes::Menu); }

void BeforeMenu::update() {
  const engine::Input* in = engine().service<engine::Input>();
  if (in && in->pointerPressed() && tap && tap->isDrawn()) invoke("NextLevel", 0.5f);
}

}  // namespace game::screens
