#include "game/shell/buttons.hpp"

namespace game::shell {
namespace {

const engine::Input* inputOf(const engine::ScreenImage& image) {
  return image.engine().service<engine::Input>();
}

}  // namespace

bool pressedOn(const engine::ScreenImage& image) {
  const engine::Input* in = inputOf(image);
  return in && in->pointerPressed() && image.hit(in->pointerPosition());
}

bool heldOn(const engine::ScreenImage& image) {
  const engine::Input* in = inputOf(image);
  return in && in->pointerHeld() && image.hit(in->pointerPosition());
}

bool releasedOn(const engine::ScreenImage& image) {
  const engine::Input* in = inputOf(image);
  return in && in->pointerReleased() && image.hit(in->pointerPosition());
}

}  // namespace game::shell
