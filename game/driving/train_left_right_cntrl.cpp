/*
 * Turns knob drags and button holds into left and right turn requests, stored as 1 in the
 * preferences. Nothing here sets a request back to 0; that is left to whoever consumes it. While
 * held, the knob follows the pointer sideways, and once released it eases back to the rest
 * position that Getposition recorded.
 */
#include "game/driving/train_left_right_cntrl.hpp"

#include <algorithm>

#include "engine/input/input.hpp"
#include "engine/store/store_module.hpp"
#include "game/shell/shell.hpp"

namespace game::driving {
namespace {

engine::ScreenImage* imageOf(engine::Engine& e, std::string_view name) {
  engine::GameObject* o = e.find(name);
  return o ? o->getComponent<engine::ScreenImage>() : nullptr;
}

// Held inside the button: raise the request and show the button a little larger.
void turnButton(engine::ScreenImage* button, std::string_view request) {
  if (!button) return;
  if (shell::heldOn(*button)) {
    engine::prefs().setInt(request, 1);
    button->scale = {0.01f, 0.01f};
  } else {
    button->scale = {0.0f, 0.0f};
  }
}

}  // namespace

void TrainLeftRightCntrl::declareOperations(engine::OperationTable& ops) {
  ops.add("Getposition", &TrainLeftRightCntrl::Getposition);
}

void TrainLeftRightCntrl::start() {
  Accelator = imageOf(engine(), "Controller");
  AccelBg = imageOf(engine(), "Controller1");
  AccelBg1 = imageOf(engine(), "Controller2");
  invoke("Getposition", 0.5f);
  engine::input().setMultiTouchEnabled(true);
  auto size = [this](engine::ScreenImage* image, float w, float h) {
    if (image) shell::GuiTextureSizer(*image, w, h, buildTexPageWidth, buildTexPageHeight);
  };
  size(Accelator, 49.0f, 49.0f);
  size(AccelBg, 300.0f, 66.0f);
  size(AccelBg1, 300.0f, 66.0f);
  size(LeftBtn, 88.0f, 88.0f);
  size(RightBtn, 88.0f, 88.0f);
}

void TrainLeftRightCntrl::Getposition() {
  if (Accelator) Startpos = Accelator->transform().position();
  // Until this is set, a released knob stays put, because Startpos would still be the zero vector
  // and the knob would glide there.
  Reposition = true;
}

void TrainLeftRightCntrl::update() {
  const engine::Input& in = engine::input();
  // A hold must begin on the knob but lasts until release, even if the pointer slides off it.
  if (Accelator && in.pointerPressed() && Accelator->hit(in.pointerPosition())) ishold = true;
  if (in.pointerReleased()) ishold = false;
  turnButton(RightBtn, keys::CanMoveRight);
  turnButton(LeftBtn, keys::CanMoveLeft);
  // The buttons are handled before this return, so they work without a knob.
  if (!Accelator) return;
  engine::Transform& knob = Accelator->transform();
  if (ishold) {
    const float width = static_cast<float>(std::max(engine().screenWidth(), 1));
    const float x = std::clamp(in.pointerPosition().x / width, 0.04f, 0.22f);
    knob.setPosition({x, knob.position().y, 1.0f});
    auto& store = engine::prefs();
    // A request needs both the knob far enough over and the matching permission at 1. On a 1280
    // pixel wide screen, left starts below about 102 pixels and right above 192.
    if (x < 0.08f && store.getInt(keys::CanLeft) == 1) store.setInt(keys::CanMoveLeft, 1);
    if (x > 0.15f && store.getInt(keys::CanRight) == 1) store.setInt(keys::CanMoveRight, 1);
  } else if (Reposition) {
    // The cap keeps a frame longer than 0.2 s from overshooting the rest position.
    const float k = std::min(1.0f, 5.0f * engine().time().deltaTime());
    knob.setPosition(glm::mix(knob.position(), Startpos, k));
  }
}

}  // namespace game::driving
