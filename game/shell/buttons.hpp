#pragma once
// How the game's screens read their buttons: each frame they poll the primary pointer
// and test their own images, in their own order, with no event dispatch.
#include <glm/glm.hpp>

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

// Press feedback: the image's own scale (extra size as a fraction of the screen) punches
// out by `amount` and settles back to exactly what it was. A press during a running punch
// starts it again from the resting scale.
void pressFeedback(engine::ScreenImage& image, glm::vec2 amount = {0.01f, 0.01f}, float duration = 1.0f);

}  // namespace game::shell
