#pragma once
// Small builders for the ads layer's full-screen pages and pop-ups, which are made in code:
// objects named as scripts tap them, pictures sized from the 1280 x 800 design page.
#include "engine/gui/gui.hpp"

namespace game::ads::layout {

engine::GameObject& child(engine::GameObject& parent, const char* name, glm::vec3 at);
// texture null: a bare rectangle (a video's screen, a touch area).
engine::ScreenImage& picture(engine::GameObject& parent, const char* name, glm::vec3 at, const char* texture,
                             engine::Color color = {});
engine::ScreenText& words(engine::GameObject& parent, const char* name, glm::vec3 at, engine::Color color = {},
                          engine::TextAnchor align = engine::TextAnchor::MiddleCenter);
// Centred on its anchor, w x h design pixels on the running screen.
void size(engine::ScreenImage& image, float w, float h);
// Pressed this frame on the image as drawn (shown images only, and not under a modal
// layer above it).
bool tapped(const engine::ScreenImage* image);

}  // namespace game::ads::layout
