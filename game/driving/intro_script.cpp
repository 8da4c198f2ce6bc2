/*
 * Plays the opening camera move and then hands over to the follow camera. start turns the follow
 * camera off and clears the black image; the first moving update schedules the darkening, which
 * schedules the brightening two seconds later. That last step switches this object off and the
 * follow camera on.
 */
#include "game/driving/intro_script.hpp"

#include "engine/tween/tween.hpp"
#include "game/driving/cam_follow.hpp"
#include "game/driving/motion.hpp"
#include "game/shell/gui_sizing.hpp"

namespace game::driving {
namespace {

constexpr float kGlideSpeed = 3.5f;  // units per second
// The goal is set this far ahead again each frame, so the glide never arrives; it also caps one
// long frame at 1.5 units.
constexpr float kGlideReach = 1.5f;

}  // namespace

void IntroScript::declareOperations(engine::OperationTable& ops) {
  ops.add("MakeBlackImageTrue", &IntroScript::MakeBlackImageTrue);
  ops.add("MakeBlackImageFalse", &IntroScript::MakeBlackImageFalse);
}

void IntroScript::start() {
  if (BlackImage) {
    shell::GuiTextureSizer(*BlackImage, 1280.0f, 800.0f, buildTexPageWidth, buildTexPageHeight);
    BlackImage->setEnabled(false);
    BlackImage->color.a = 0.0f;  // the darkening starts from clear
  }
  TempBool = true;
  setFollowEnabled(false);
  if (Buttons) Buttons->setActive(false);
  if (CamBtn) CamBtn->color = {0.5f, 0.5f, 0.5f, 0.0f};
}

void IntroScript::update() {
  // One direction flag must be set, or neither the glide nor the hand-over is scheduled. If both
  // are set, minus wins.
  if (!MovingZMinus && !MovingZPlus) return;
  const glm::vec3 at = transform().position();
  const glm::vec3 toward = at + glm::vec3(0.0f, 0.0f, MovingZMinus ? -kGlideReach : kGlideReach);
  transform().setPosition(moveTowards(at, toward, kGlideSpeed * engine().time().deltaTime()));
  // One-shot latch: without it every frame would schedule another darkening.
  if (TempBool) {
    invoke("MakeBlackImageTrue", 2.0f);
    TempBool = false;
  }
}

void IntroScript::MakeBlackImageTrue() {
  if (BlackImage) {
    BlackImage->setEnabled(true);
    engine::tween::alphaTo(BlackImage->gameObject(), 0.7f,
                           {.duration = 2.0f, .ease = engine::Ease::EaseInQuart, .includeChildren = false});
  }
  // The delay equals the fade's duration, so brightening starts as the image reaches 0.7.
  invoke("MakeBlackImageFalse", 2.0f);
}

void IntroScript::MakeBlackImageFalse() {
  if (BlackImage)
    engine::tween::alphaTo(BlackImage->gameObject(), 0.0f,
                           {.duration = 2.0f, .ease = engine::Ease::EaseOutQuart, .includeChildren = false});
  gameObject().setActive(false);
  setFollowEnabled(true);
}

void IntroScript::setFollowEnabled(bool on) {
  CamFollow* follow = Camera1 ? Camera1->getComponent<CamFollow>() : nullptr;
  if (follow) follow->setEnabled(on);
}

}  // namespace game::driving
