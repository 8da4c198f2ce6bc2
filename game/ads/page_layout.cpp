#include "game/ads/page_layout.hpp"

#include "game/shell/buttons.hpp"

namespace game::ads::layout {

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

void size(engine::ScreenImage& image, float w, float h) {
  const engine::Engine& e = image.engine();
  const float pw = w * static_cast<float>(e.screenWidth()) / 1280.0f;
  const float ph = h * static_cast<float>(e.screenHeight()) / 800.0f;
  image.pixelInset = {-pw * 0.5f, -ph * 0.5f, pw, ph};
}

bool tapped(const engine::ScreenImage* image) {
  return image && image->isDrawn() && shell::pressedOn(*image);
}

}  // namespace game::ads::layout
