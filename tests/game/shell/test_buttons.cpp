// Press feedback: the punch of a button is visible because it acts on the image's own
// scale, a fraction of the screen, and it settles back exactly.
#include <gtest/gtest.h>

#include "engine/gui/gui.hpp"
#include "game/shell/buttons.hpp"
#include "tests/support/recorder.hpp"

TEST(PressFeedback, PunchesTheImageVisiblyAndSettlesBack) {
  engine::Engine e({1280, 800});
  e.install(std::make_unique<engine::ScreenGui>());
  engine::GameObject& o = e.scenes().activeScene().createObject("play");
  o.transform().localPosition = {0.5f, 0.5f, 1.0f};
  auto& button = o.addComponent<engine::ScreenImage>();
  button.pixelInset = {-44.0f, -44.0f, 88.0f, 88.0f};
  testing_support::runFrames(e, 1);
  float widest = 0.0f;
  game::shell::pressFeedback(button);
  for (int i = 0; i < 30; ++i) {
    testing_support::runFrames(e, 1);
    widest = std::max(widest, button.screenRect().width);
  }
  EXPECT_GT(widest, 88.0f + 8.0f);  // 0.01 of 1280 pixels, swinging out
  // A second press during the punch starts again from rest, not from the swollen size.
  game::shell::pressFeedback(button);
  testing_support::runSeconds(e, 1.1);
  EXPECT_EQ(button.scale, glm::vec2(0.0f));
  EXPECT_EQ(button.screenRect().width, 88.0f);
}
