/*
 * Creates screen images and texts as scene objects. group() makes and places the object, image()
 * and text() add the gui component and fill it in, and shadowedText() and labelledButton() are put
 * together from those. A shadow begins as a copy of its text; from then on a TextShadow on the
 * shadow's own object copies the source's state over in each late update, so callers change only
 * the text they got back.
 */
#include "content/ui_kit.hpp"

#include <algorithm>

namespace content::ui {
namespace {

// Keeps a text's shadow saying what the text says, as big and as faded as it is.
class TextShadow : public engine::Component {
 public:
  engine::ScreenText* source = nullptr;
  engine::ScreenText* shadow = nullptr;
  float alpha = 0.55f;
  void lateUpdate() override {
    if (!source || !shadow) return;
    if (shadow->text != source->text) shadow->text = source->text;
    shadow->fontSize = source->fontSize;
    shadow->alignment = source->alignment;
    shadow->color.a = alpha * source->color.a;
    // Switches off only the ScreenText; this component keeps running, so it can switch the shadow
    // on again with its text.
    shadow->setEnabled(source->enabled());
    // One pixel of drop for each 14 of font size, and at least one: size 28 gives 2, size 10 gives
    // 1.
    const float drop = std::max(1.0f, static_cast<float>(source->fontSize) / 14.0f);
    shadow->pixelOffset = source->pixelOffset + glm::vec2(drop, -drop);
  }
};

}  // namespace

engine::GameObject& group(engine::Scene& scene, const std::string& name, engine::GameObject* parent, glm::vec3 at) {
  engine::GameObject& o = scene.createObject(name, parent ? &parent->transform() : nullptr);
  o.transform().localPosition = at;
  return o;
}

engine::TextureRef picture(const std::string& name) { return engine::Texture::named("ui/" + name); }

engine::ScreenImage& image(engine::Scene& scene, const std::string& name, engine::GameObject* parent, glm::vec3 at,
                           const std::string& pictureName, glm::vec2 size, Pin pin) {
  engine::GameObject& o = group(scene, name, parent, at);
  auto& img = o.addComponent<engine::ScreenImage>();
  if (!pictureName.empty()) img.texture = picture(pictureName);
  // The inset is the corner's offset from the anchor, then the size: 200 x 60 gives {-100, -30,
  // 200, 60} for Centre and {0, -30, 200, 60} for Left.
  switch (pin) {
    case Pin::Centre: img.pixelInset = {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y}; break;
    case Pin::Left: img.pixelInset = {0.0f, -size.y * 0.5f, size.x, size.y}; break;
    case Pin::BottomLeft: img.pixelInset = {0.0f, 0.0f, size.x, size.y}; break;
  }
  return img;
}

engine::ScreenText& text(engine::Scene& scene, const std::string& name, engine::GameObject* parent, glm::vec3 at,
                         const std::string& words, int fontSize, engine::Color color, engine::TextAnchor alignment) {
  engine::GameObject& o = group(scene, name, parent, at);
  auto& t = o.addComponent<engine::ScreenText>();
  t.text = words;
  t.fontSize = fontSize;
  t.color = color;
  t.alignment = alignment;
  return t;
}

engine::ScreenText& shadowedText(engine::Scene& scene, const std::string& name, engine::GameObject* parent,
                                 glm::vec3 at, const std::string& words, int fontSize, engine::Color color,
                                 engine::TextAnchor alignment) {
  engine::ScreenText& t = text(scene, name, parent, at, words, fontSize, color, alignment);
  engine::ScreenText& shadow = text(scene, name + "Shadow", &t.gameObject(), {0.0f, 0.0f, -0.01f}, words, fontSize,
                                    {0.0f, 0.0f, 0.0f, 0.55f * color.a}, alignment);
  // The same drop as in TextShadow, so the shadow is in place before its first late update; change
  // both together.
  const float drop = std::max(1.0f, static_cast<float>(fontSize) / 14.0f);
  shadow.pixelOffset = {drop, -drop};
  auto& follow = shadow.gameObject().addComponent<TextShadow>();
  follow.source = &t;
  follow.shadow = &shadow;
  return t;
}

engine::ScreenImage& labelledButton(engine::Scene& scene, const std::string& name, engine::GameObject* parent,
                                    glm::vec3 at, const std::string& picture, glm::vec2 size, const std::string& label,
                                    int fontSize) {
  engine::ScreenImage& button = image(scene, name, parent, at, picture, size);
  shadowedText(scene, name + "Label", &button.gameObject(), {0.0f, 0.004f, 0.1f}, label, fontSize);
  return button;
}

}  // namespace content::ui
