// The Input service in a running engine, fed by the live queue.
#include <gtest/gtest.h>

#include <vector>

#include "engine/gui/gui.hpp"
#include "engine/input/input.hpp"

using namespace engine;

namespace {

// Acts on every frame the pointer is down inside its image, as a hold button does.
class HoldButton : public Component {
 public:
  std::vector<long> actedOn;
  void update() override {
    const Input& input = *engine().service<Input>();
    if (input.pointerHeld() && gameObject().getComponent<ScreenImage>()->hit(input.pointerPosition()))
      actedOn.push_back(engine().time().frameCount());
  }
};

}  // namespace

TEST(InputModule, HoldButtonActsEveryFrameInsideAndStopsOnTheFrameThePointerLeaves) {
  Engine e({1280, 800});
  e.install(std::make_unique<ScreenGui>());
  auto queue = std::make_unique<LiveInputSource>();
  LiveInputSource& live = *queue;
  e.install(std::make_unique<Input>(std::move(queue)));

  GameObject& o = e.scenes().activeScene().createObject("HornBtn");
  o.transform().setPosition({0.5f, 0.5f, 1.0f});
  auto& image = o.addComponent<ScreenImage>();
  image.pixelInset = {0.0f, 0.0f, 100.0f, 50.0f};  // covers x 640..740, y 400..450
  auto& button = o.addComponent<HoldButton>();

  live.push(InputEvent::pointerDown({650.0f, 410.0f}));
  e.frame(1.0 / 60);  // 1: pressed inside
  e.frame(1.0 / 60);  // 2: held, no event
  live.push(InputEvent::pointerMove({739.0f, 449.0f}));
  e.frame(1.0 / 60);  // 3: still inside, at the far corner
  live.push(InputEvent::pointerMove({740.0f, 449.0f}));
  e.frame(1.0 / 60);  // 4: on the right edge, which is outside
  live.push(InputEvent::pointerMove({700.0f, 420.0f}));
  e.frame(1.0 / 60);  // 5: back inside
  live.push(InputEvent::pointerUp({700.0f, 420.0f}));
  e.frame(1.0 / 60);  // 6: released inside: no longer held
  e.frame(1.0 / 60);

  EXPECT_EQ(button.actedOn, (std::vector<long>{1, 2, 3, 5}));
}

TEST(InputModule, LiveQueueIsTakenOnceAtTheStartOfTheNextFrame) {
  Engine e({1280, 800});
  auto queue = std::make_unique<LiveInputSource>();
  LiveInputSource& live = *queue;
  Input& input = e.install(std::make_unique<Input>(std::move(queue)));

  live.push(InputEvent::back());
  EXPECT_FALSE(input.backPressed());  // nothing changes between frames
  e.frame(1.0 / 60);
  EXPECT_TRUE(input.backPressed());
  e.frame(1.0 / 60);
  EXPECT_FALSE(input.backPressed());
}
