#pragma once
// How the game's screens read their buttons: each frame they poll the primary pointer
// and test their own images, in their own order, with no event dispatch.
#include "engine/gui/gui.hpp"
#include "engine/input/input.hpp"

namespace game::shell {

// The pointer went down this frame inside the image as drawn.
bool pressedOn(const engine::ScreenImage& image);
// The pointer is down this frame inside the image (hold buttons act on every such frame).
bool heldOn(const engine::ScreenImage& image);
// The pointer went up this frame inside the image.
bool releasedOn(const engine::ScreenImage& image);
// For buttons that act only while shown: enabled and on an active object.
inline bool isShown(const engine::ScreenImage& image) { return image.isDrawn(); }

}  // namespace game::shell
