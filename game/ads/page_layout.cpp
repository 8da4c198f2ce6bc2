/*
 * Builds the objects of the ads pages in code, and reads presses on them. child makes a bare
 * object, picture and words hang an image or a text on one, and panel and button combine these
 * into a dimmed page and a labelled button. enter and scaleIn animate what was built, from a reset
 * state each time, and tapped and tappedObject are polled by the pop-ups' update methods.
 */
#include "game/ads/page_layout.hpp"

#include <algorithm>
#include <string>

#include "engine/tween/tween.hpp"
#include "game/ads/popups.hpp"
#include "game/shell/buttons.hpp"

namespace game::ads::layout {

using engine::GameObject;
using engine::ScreenImage;
using engine::ScreenText;

namespace {

// Pop-ups come in from 1000 design pixels above their place.
constexpr float kEntranceFrom = 1000.0f / 800.0f;

}  // namespace

engine::GameObject& child(engine::GameObject& parent, const char* name, glm::vec3 at) {
  engine::GameObject& o = parent.scene().createObject(name, &parent.transform());
  o.transform().localPosition = at;
  return o;
}

engine::ScreenImage& picture(engine::GameObject& parent, const char* name, glm::vec3 at, const char* texture,
                             engine::Color color) {
  auto& img = child(parent, name, at).addComponent<engine::ScreenImage>();
  if (texture) img.texture = engine::Texture::named(texture);
  img.color = color;
  return img;
}

engine::ScreenText& words(engine::GameObject& parent, const char* name, glm::vec3 at, engine::Color color,
                          engine::TextAnchor align) {
  auto& t = child(parent, name, at).addComponent<engine::ScreenText>();
  t.color = color;
  t.alignment = align;
  return t;
}

// Width and height scale separately, so a picture stretches with the screen's shape. On a 1920 x
// 1080 screen 640 x 420 becomes 960 x 567, and the inset starts at -480, -283.5 to keep it
// centred.
void size(engine::ScreenImage& image, float w, float h) {
  const engine::Engine& e = image.engine();
  const float pw = w * static_cast<float>(e.screenWidth()) / 1280.0f;
  const float ph = h * static_cast<float>(e.screenHeight()) / 800.0f;
  image.pixelInset = {-pw * 0.5f, -ph * 0.5f, pw, ph};
}

bool tapped(const engine::ScreenImage* image) {
  return image && image->isDrawn() && shell::pressedOn(*image);
}

void enter(GameObject& popUp) {
  // The place is reset after stopping the old tween, because the move ends where the object stands
  // now; reopening halfway through an entrance would otherwise leave the panel off its place.
  engine::tween::stopAll(popUp);
  popUp.transform().localPosition.y = 0.0f;
  engine::tween::moveFromY(popUp, kEntranceFrom,
                           {.duration = 0.4f, .ease = engine::Ease::Spring, .realTime = true, .local = true});
}

void scaleIn(GameObject& button, float delay, float duration) {
  engine::tween::stopAll(button);
  button.transform().localScale = {1.0f, 1.0f, 1.0f};
  engine::tween::scaleFrom(button, {0.0f, 0.0f, 0.0f},
                           {.duration = duration, .delay = delay, .ease = engine::Ease::Spring, .realTime = true});
}

ScreenImage* imageOf(GameObject* o) { return o ? o->getComponent<ScreenImage>() : nullptr; }

// A null object, an object without an image and one under a hidden parent all read as not pressed.
bool tappedObject(GameObject* o) { return o && o->activeInHierarchy() && tapped(imageOf(o)); }

Panel panel(GameObject& canvas, const char* name, const char* popUpName, const char* texture, float w, float h) {
  GameObject& page = child(canvas, name, {0.0f, 0.0f, kPopupDepth});
  auto& dim = picture(page, "AlphaImg", {0.5f, 0.5f, 0.0f}, "ui/dim");
  dim.scale = {1.0f, 1.0f};
  // The panel picture hangs under popUp, beside the dimming, so enter moves the panel and its
  // contents while the dimming stays still.
  GameObject& popUp = child(page, popUpName, {0.0f, 0.0f, 1.0f});
  size(picture(popUp, "PanelImg", {0.5f, 0.5f, 0.0f}, texture), w, h);
  return {&page, &popUp};
}

ScreenImage& button(GameObject& parent, const char* name, glm::vec2 at, const char* texture, float w, float h,
                    const char* label) {
  ScreenImage& img = picture(parent, name, {at.x, at.y, 2.0f}, texture);
  size(img, w, h);
  if (label) {
    ScreenText& t = words(img.gameObject(), (std::string(name) + "Text").c_str(), {0.0f, 0.004f, 0.5f});
    t.text = label;
    // 1280 pixels give a size of 21; screens narrower than 660 stay at 11.
    t.fontSize = std::max(11, img.engine().screenWidth() / 60);
  }
  return img;
}


}  // namespace game::ads::layout
