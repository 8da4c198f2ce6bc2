#include "game/shell/buttons.hpp"

namespace game::shell {
namespace {

using PointerState = bool (engine::Input::*)() const;

// The pointer is in this state this frame and inside the image as drawn.
bool pointerOn(const engine::ScreenImage& image, PointerState state) {
  const engine::Input* in = image.engine().service<engine::Input>();
  // A modal layer above the image (an ad, a pop-up) takes the press instead.
  return in && (in->*state)() && image.depth() >= engine::ScreenGui::inputFloorOf(image.engine()) &&
         image.hit(in->pointerPosition());
}

}  // namespace

bool pressedOn(const engine::ScreenImage& image) { return pointerOn(image, &engine::Input::pointerPressed); }
bool heldOn(const engine::ScreenImage& image) { return pointerOn(image, &engine::Input::pointerHeld); }
bool releasedOn(const engine::ScreenImage& image) { return pointerOn(image, &engine::Input::pointerReleased); }

}  // namespace game::shell
