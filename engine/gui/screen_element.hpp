#pragma once
// Screen-space images and texts drawn over the 3D view.
//
// An element's anchor is its object's world position x, y in viewport units (0 to 1,
// origin bottom-left) and its depth is the position's z, so moving a parent moves its
// elements and rewriting z raises or lowers them; a greater depth draws in front.
// The object's scale (x, y) multiplies the finished rectangle about its centre; it is 1
// normally and is what tweens scale and punch (a pop-up button scaled in from 0).
#include <cstdint>
#include <string>

#include "engine/core/core.hpp"

namespace engine {

struct Color {
  float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
  bool operator==(const Color&) const = default;
};

// A rectangle in pixels, origin bottom-left.
struct PixelRect {
  float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
  float right() const { return x + width; }
  float top() const { return y + height; }
  glm::vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  // Left and bottom edges are inside, right and top edges outside.
  bool contains(glm::vec2 p) const { return x <= p.x && p.x < x + width && y <= p.y && p.y < y + height; }
  bool operator==(const PixelRect&) const = default;
};

class ScreenGui;

// Shared by images and texts: registration with the draw list and the anchor.
class ScreenElement : public Component {
 public:
  ~ScreenElement() override;
  void awake() override;
  void onDestroy() override;

  glm::vec2 anchor() const;
  void setAnchor(glm::vec2 viewport);
  float depth() const;
  void setDepth(float depth);
  // Drawn when the component is enabled and its object active in the hierarchy.
  bool isDrawn() const { return isActiveAndEnabled(); }
  // The rectangle in pixels the element covers as drawn now; hit tests use it.
  virtual PixelRect screenRect() const = 0;
  // Creation order, to keep elements of equal depth in a stable order.
  std::uint64_t order() const { return order_; }

 protected:
  glm::vec2 screenSize() const;

 private:
  ScreenGui* gui_ = nullptr;
  std::uint64_t order_ = 0;
};

class ScreenImage : public ScreenElement {
 public:
  // Offset and size in pixels from the anchor.
  PixelRect pixelInset;
  // Extra size as a fraction of the screen width and height, centred on the anchor.
  glm::vec2 scale{0.0f, 0.0f};
  TextureRef texture;
  Color color;

  PixelRect screenRect() const override;
  // The same before the object's scale: the size it rests at when no tween scales it.
  PixelRect restingRect() const;
  // Hit test against the rectangle as drawn (pointer in pixels, origin bottom-left).
  bool hit(glm::vec2 pointer) const { return screenRect().contains(pointer); }
};

// Size of a text as drawn; the renderer installs a measure from its font, headless runs
// use an estimate from the font size.
struct TextExtent {
  float width = 0.0f, height = 0.0f;
};

enum class TextAnchor { LowerLeft, LowerCenter, LowerRight, MiddleLeft, MiddleCenter, MiddleRight, UpperLeft, UpperCenter, UpperRight };

class ScreenText : public ScreenElement {
 public:
  std::string text;
  int fontSize = 16;   // whole pixels
  Color color;
  // Which point of the text sits on the anchor.
  TextAnchor alignment = TextAnchor::MiddleCenter;
  glm::vec2 pixelOffset{0.0f, 0.0f};

  PixelRect screenRect() const override;
  // The text's size at its font size (before the transform's scale), measured again only
  // when the text, the size or the measure changes: cheap to ask every frame.
  TextExtent extent() const;

 private:
  // The extent of the text last measured: a label is placed every frame but its text
  // changes a few times a second at most, and measuring shapes every glyph.
  mutable std::string measuredText_;
  mutable int measuredSize_ = -1;
  mutable std::uint64_t measuredWith_ = 0;
  mutable float measuredWidth_ = 0.0f, measuredHeight_ = 0.0f;
};

using TextMeasure = std::function<TextExtent(const std::string& text, int fontSize)>;
void setTextMeasure(TextMeasure measure);
TextExtent measureText(const std::string& text, int fontSize);
// Changes whenever the measure does, so that remembered extents are measured again.
std::uint64_t textMeasureGeneration();

}  // namespace engine
