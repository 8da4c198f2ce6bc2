/*
 * Places screen images and texts in pixels and registers them with the ScreenGui service. Each
 * rectangle is built from the anchor in viewport units times the screen size, then scaled about
 * its centre by the object's own scale. Text sizes come from one shared, replaceable measure,
 * whose generation number tells each text when its remembered extent is out of date.
 */
#include "engine/gui/screen_element.hpp"

#include <algorithm>

#include "engine/gui/screen_gui.hpp"

namespace engine {
namespace {

TextMeasure& textMeasure() {
  static TextMeasure measure;
  return measure;
}

// Starts at 1 while a text's measuredWith_ starts at 0, so the first extent() always measures.
std::uint64_t& measureGeneration() {
  static std::uint64_t generation = 1;
  return generation;
}

// Applies the object's own scale about the rectangle's centre.
PixelRect scaledAboutCenter(PixelRect r, glm::vec3 scale) {
  if (scale.x == 1.0f && scale.y == 1.0f) return r;
  // The centre has to be taken before the size changes. With x 10, width 100 and scale 0.5 it is
  // 60; the width becomes 50 and x becomes 35.
  glm::vec2 c = r.center();
  r.width *= scale.x;
  r.height *= scale.y;
  r.x = c.x - r.width * 0.5f;
  r.y = c.y - r.height * 0.5f;
  return r;
}

}  // namespace

void setTextMeasure(TextMeasure measure) {
  textMeasure() = std::move(measure);
  ++measureGeneration();
}

std::uint64_t textMeasureGeneration() { return measureGeneration(); }

TextExtent measureText(const std::string& text, int fontSize) {
  // An empty function means no measure is installed, and the estimate below is used.
  if (textMeasure()) return textMeasure()(text, fontSize);
  // Estimate for headless runs: an average glyph is a little over half the size wide.
  std::size_t lines = 1, longest = 0, current = 0;
  // "ab\nabcd" at size 10 has 2 lines and a longest line of 4, giving 24 by 24 pixels.
  for (char ch : text) {
    if (ch == '\n') {
      ++lines;
      longest = std::max(longest, current);
      current = 0;
    } else if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) {
      ++current;  // count UTF-8 code points, not bytes
    }
  }
  // The last line has no newline after it, so it is compared here.
  longest = std::max(longest, current);
  const float size = static_cast<float>(fontSize);
  return {static_cast<float>(longest) * size * 0.6f, static_cast<float>(lines) * size * 1.2f};
}

ScreenElement::~ScreenElement() {
  if (gui_) gui_->remove(this);
}

void ScreenElement::awake() {
  // A repeated awake keeps the first registration and its order number.
  if (gui_) return;
  gui_ = engine().service<ScreenGui>();
  if (gui_) {
    order_ = gui_->nextOrder();
    gui_->add(this);
  }
}

void ScreenElement::onDestroy() {
  if (gui_) gui_->remove(this);
  // Cleared so that the destructor does not remove the element a second time.
  gui_ = nullptr;
}

glm::vec2 ScreenElement::anchor() const {
  glm::vec3 p = transform().position();
  return {p.x, p.y};
}

void ScreenElement::setAnchor(glm::vec2 viewport) {
  glm::vec3 p = transform().position();
  transform().setPosition({viewport.x, viewport.y, p.z});
}

float ScreenElement::depth() const { return transform().position().z; }

void ScreenElement::setDepth(float depth) {
  glm::vec3 p = transform().position();
  transform().setPosition({p.x, p.y, depth});
}

glm::vec2 ScreenElement::screenSize() const {
  const Engine& e = engine();
  return {static_cast<float>(e.screenWidth()), static_cast<float>(e.screenHeight())};
}

PixelRect ScreenImage::screenRect() const { return scaledAboutCenter(restingRect(), transform().lossyScale()); }

PixelRect ScreenImage::restingRect() const {
  const glm::vec2 screen = screenSize();
  const glm::vec2 a = anchor();
  PixelRect r;
  r.width = pixelInset.width + scale.x * screen.x;
  r.height = pixelInset.height + scale.y * screen.y;
  // Only the fractional part is centred on the anchor; the inset is added as it stands. On a
  // screen 1000 wide with anchor 0.5, scale 0.2 and an inset of x -50, width 100, the width is 300
  // and x is 500 - 50 - 100 = 350.
  r.x = a.x * screen.x + pixelInset.x - scale.x * screen.x * 0.5f;
  r.y = a.y * screen.y + pixelInset.y - scale.y * screen.y * 0.5f;
  return r;
}

TextExtent ScreenText::extent() const {
  // text and fontSize are public fields that can change without notice, so each call compares them
  // with the remembered ones.
  if (measuredWith_ != measureGeneration() || measuredSize_ != fontSize || measuredText_ != text) {
    const TextExtent measured = measureText(text, fontSize);
    measuredText_ = text;  // reuses its buffer, so a changing read-out soon stops allocating
    measuredSize_ = fontSize;
    measuredWith_ = measureGeneration();
    measuredWidth_ = measured.width;
    measuredHeight_ = measured.height;
  }
  return {measuredWidth_, measuredHeight_};
}

PixelRect ScreenText::screenRect() const {
  const glm::vec2 screen = screenSize();
  const glm::vec2 a = anchor();
  const TextExtent size = extent();
  // Relies on the order of TextAnchor: UpperCenter is 7, so column 1 and row 2, which moves the
  // text left by half its width and down by its full height.
  const int column = static_cast<int>(alignment) % 3;  // 0 left, 1 centre, 2 right
  const int row = static_cast<int>(alignment) / 3;     // 0 lower, 1 middle, 2 upper
  PixelRect r;
  r.width = size.width;
  r.height = size.height;
  r.x = a.x * screen.x + pixelOffset.x - size.width * 0.5f * static_cast<float>(column);
  r.y = a.y * screen.y + pixelOffset.y - size.height * 0.5f * static_cast<float>(row);
  return scaledAboutCenter(r, transform().lossyScale());
}

}  // namespace engine
