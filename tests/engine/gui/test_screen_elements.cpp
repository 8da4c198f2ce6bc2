// Screen rectangles, the hit rule and the draw order.
#include <gtest/gtest.h>

#include "engine/gui/gui.hpp"

using namespace engine;

namespace {

struct ElementsTest : ::testing::Test {
  Engine e;
  // The engine owns the installed service; this reference stays usable because e is declared first
  // and lives as long as the fixture.
  ScreenGui& gui = e.install(std::make_unique<ScreenGui>());
  Scene& scene = e.scenes().activeScene();

  // Creates an object with an image. The x and y of anchorAndDepth are fractions of the screen, z
  // is the depth used for draw order, and inset is in pixels relative to the anchor.
  ScreenImage& image(const char* name, glm::vec3 anchorAndDepth, PixelRect inset) {
    GameObject& o = scene.createObject(name);
    o.transform().localPosition = anchorAndDepth;
    auto& img = o.addComponent<ScreenImage>();
    img.pixelInset = inset;
    return img;
  }
};

}  // namespace

TEST_F(ElementsTest, RectangleComesFromAnchorInsetAndScale) {
  ScreenImage& img = image("b", {0.5f, 0.25f, 0}, {10, -20, 100, 50});
  // On a 1280 x 800 screen the anchor is at 640, 200; adding the inset's offset of 10, -20 gives
  // 650, 180.
  EXPECT_EQ(img.screenRect(), (PixelRect{650, 180, 100, 50}));
  img.scale = {0.01f, 0.01f};  // press feedback: grows by 1 % of the screen, centred
  // One percent of the screen is 12.8 x 8 pixels. Half of it goes to each side, so the left edge
  // moves from 650 to 643.6 and the bottom from 180 to 176.
  EXPECT_EQ(img.screenRect(), (PixelRect{643.6f, 176, 112.8f, 58}));
  img.scale = {0, 0};
  img.transform().localScale = {0, 0, 1};  // a button about to be scaled in
  EXPECT_EQ(img.screenRect().width, 0.0f);
}

// The rectangle is half open: x from 100 up to but not including 150, y from 200 up to but not
// including 240. Two elements that share an edge therefore cannot both be hit at one point.
TEST_F(ElementsTest, LeftAndBottomEdgesHitRightAndTopEdgesDoNot) {
  ScreenImage& img = image("b", {0, 0, 0}, {100, 200, 50, 40});
  struct Case {
    glm::vec2 p;
    bool hit;
  } cases[] = {
      {{100, 200}, true},      // bottom-left corner
      {{149.99f, 239.99f}, true},
      {{150, 220}, false},     // right edge
      {{120, 240}, false},     // top edge
      {{99.99f, 220}, false},
      {{120, 199.99f}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(img.hit(c.p), c.hit) << c.p.x << "," << c.p.y;
}

TEST_F(ElementsTest, DrawListIsOrderedByDepthAndSkipsHiddenElements) {
  image("back", {0, 0, -10}, {0, 0, 10, 10});
  ScreenImage& front = image("front", {0, 0, 5}, {0, 0, 10, 10});
  image("middleA", {0, 0, 0}, {0, 0, 10, 10});
  image("middleB", {0, 0, 0}, {0, 0, 10, 10});
  // Depths 1 and 2 would place this and the inactive image between middleB and front if they were
  // not skipped.
  ScreenImage& disabled = image("disabled", {0, 0, 1}, {0, 0, 10, 10});
  disabled.setEnabled(false);
  image("inactive", {0, 0, 2}, {0, 0, 10, 10}).gameObject().setActive(false);

  e.frame(0.01);
  std::vector<std::string> names;
  for (const DrawItem& d : gui.drawList()) names.push_back(d.object->name());
  // middleA and middleB have the same depth and keep the order in which they were created.
  EXPECT_EQ(names, (std::vector<std::string>{"back", "middleA", "middleB", "front"}));

  // Rewriting the depth moves an element behind the others on the next frame.
  front.setDepth(-20);
  e.destroy(front.gameObject());
  e.frame(0.01);
  EXPECT_EQ(gui.drawList().front().object->name(), "back");
  EXPECT_EQ(gui.drawList().size(), 3u);

  // Nothing is listed for a run that draws nothing.
  e.setDraws(false);
  e.frame(0.01);
  EXPECT_TRUE(gui.drawList().empty());
}

TEST_F(ElementsTest, TextRectangleFollowsItsAlignment) {
  GameObject& o = scene.createObject("label");
  o.transform().localPosition = {0.5f, 0.5f, 0};
  auto& text = o.addComponent<ScreenText>();
  text.text = "Play";
  text.fontSize = 20;
  // Makes sizes predictable without a font: each character is as wide as the font size, so "Play"
  // at 20 measures 80 x 20.
  setTextMeasure([](const std::string& s, int size) {
    return TextExtent{static_cast<float>(s.size() * static_cast<std::size_t>(size)), static_cast<float>(size)};
  });
  text.alignment = TextAnchor::MiddleCenter;
  // The anchor at 640, 400 is the centre of the text, so half of 80 and half of 20 are taken off.
  EXPECT_EQ(text.screenRect(), (PixelRect{600, 390, 80, 20}));
  text.alignment = TextAnchor::UpperLeft;
  // The anchor is now the top-left corner. Since y grows upwards, the bottom edge is 400 - 20 =
  // 380.
  EXPECT_EQ(text.screenRect(), (PixelRect{640, 380, 80, 20}));
  // The measure function is not tied to this fixture, so it is cleared to keep it from reaching
  // other tests.
  setTextMeasure(nullptr);
}
