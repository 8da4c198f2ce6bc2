// The two sizing schemes at the screen sizes the game is tuned for.
#include <gtest/gtest.h>

#include "engine/gui/gui.hpp"

using namespace engine;

namespace {

struct SizingTest : ::testing::Test {
  Engine e;
  Scene& scene = e.scenes().activeScene();
  ScreenImage& image(const char* name, Transform* parent = nullptr) {
    return scene.createObject(name, parent).addComponent<ScreenImage>();
  }
};

}  // namespace

// Width scales by screen width over 1280 and height by screen height over 800, independently. At
// 2560 x 1440, 88 becomes 88 * 2 = 176 wide and 88 * 1.8 = 158.4 high, so a square does not stay
// square.
TEST_F(SizingTest, PageSchemeScalesEachAxisFromTheDesignPage) {
  struct Case {
    int screenW, screenH;
    float designW, designH;
    PixelRect expected;
  } cases[] = {
      {1280, 800, 88, 88, {0, 0, 88, 88}},
      {2560, 1440, 88, 88, {0, 0, 176, 158.4f}},
      {1920, 1080, 102, 358, {0, 0, 153, 483.3f}},  // not truncated in this scheme
  };
  for (const Case& c : cases) {
    e.setScreenSize(c.screenW, c.screenH);
    ScreenImage& img = image("button");
    // Starts from an offset other than zero, so the checks below prove that sizing resets it.
    img.pixelInset = {5, 7, 1, 1};
    sizeToPage(img, c.designW, c.designH, 1280, 800, c.screenW, c.screenH);
    EXPECT_FLOAT_EQ(img.pixelInset.x, 0.0f);
    EXPECT_FLOAT_EQ(img.pixelInset.y, 0.0f);
    EXPECT_FLOAT_EQ(img.pixelInset.width, c.expected.width) << c.screenW;
    EXPECT_FLOAT_EQ(img.pixelInset.height, c.expected.height) << c.screenW;
  }
}

TEST_F(SizingTest, LeverVariantTruncates) {
  ScreenImage& img = image("lever");
  sizeToPageTruncated(img, 102, 358, 1280, 800, 1920, 1080);
  // The height 358 * 1080 / 800 = 483.3 loses its fraction; the width is 153 exactly.
  EXPECT_EQ(img.pixelInset, (PixelRect{0, 0, 153, 483}));
}

TEST_F(SizingTest, ReferenceSchemeScalesActiveDescendantsAndKeepsZeros) {
  GameObject& root = scene.createObject("menu");
  root.addComponent<ScreenImage>().pixelInset = {0, 0, 1280, 800};
  ScreenImage& play = image("play", &root.transform());
  play.pixelInset = {-100, 40, 200, 80};
  GameObject& hidden = scene.createObject("hidden", &root.transform());
  ScreenImage& hiddenImage = hidden.addComponent<ScreenImage>();
  hiddenImage.pixelInset = {10, 10, 10, 10};
  // Must happen before scaling, because whether an element is active is judged at the time of the
  // call.
  hidden.setActive(false);

  auto all = scaleToReference(root, 1280, 800, 2560, 1440);
  // The root itself and play; the inactive child is neither scaled nor returned.
  EXPECT_EQ(all.size(), 2u);
  EXPECT_EQ(root.getComponent<ScreenImage>()->pixelInset, (PixelRect{0, 0, 2560, 1440}));
  // The factors are 2 across and 1.8 up, applied to offsets as well as sizes: -100 becomes -200,
  // 40 becomes 72, 200 becomes 400 and 80 becomes 144.
  EXPECT_EQ(play.pixelInset, (PixelRect{-200, 72, 400, 144}));
  EXPECT_EQ(hiddenImage.pixelInset, (PixelRect{10, 10, 10, 10}));  // inactive at that moment
}
