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

// A pop-up panel moves in from above its place (0.4 s, spring, on the unscaled clock).
void enter(engine::GameObject& popUp);
// A button grows in from nothing after `delay`, so that it cannot be hit at once.
void scaleIn(engine::GameObject& button, float delay, float duration);
engine::ScreenImage* imageOf(engine::GameObject* o);
// Pressed this frame on the object's image, while the object shows.
bool tappedObject(engine::GameObject* o);

struct Panel {
  engine::GameObject* page;
  engine::GameObject* popUp;
};
// A pop-up page under the canvas: the dimming behind it and the panel that enters.
Panel panel(engine::GameObject& canvas, const char* name, const char* popUpName, const char* texture, float w, float h);
// A button picture, w x h design pixels, with its label over it ("<name>Text") when given.
engine::ScreenImage& button(engine::GameObject& parent, const char* name, glm::vec2 at, const char* texture, float w,
                            float h, const char* label = nullptr);

}  // namespace game::ads::layout
