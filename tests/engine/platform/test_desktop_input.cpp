// Keys work the on-screen controls as a finger would: a tap on a button's centre, the
// pointer held on the brake, a touch dragging the lever knob.
#include <gtest/gtest.h>

#include "engine/gui/gui.hpp"
#include "engine/input/scripted_input_source.hpp"
#include "engine/platform/platform.hpp"

using namespace engine;
using Kind = ControlBinding::Kind;

namespace {

// Each test gets its own engine on a 1280 by 800 screen with three buttons, one of them the lever
// knob. Events pushed into source take effect at the next frame(), and the tests then read the
// result through in. Positions have y growing upwards, so the lever's up key raises y.
struct DesktopInputTest : ::testing::Test {
  Engine e{{1280, 800, 1}};
  ScreenGui& gui = e.install(std::make_unique<ScreenGui>());
  DesktopInputSource* source = nullptr;
  Input* in = nullptr;

  DesktopInputTest() {
    auto s = std::make_unique<DesktopInputSource>(std::vector<ControlBinding>{
        {"horn", Kind::Tap, "HornBtn", {"h", "gamepad a"}},
        {"bell", Kind::Tap, "BellBtn", {"b"}},  // not on this screen
        {"brake", Kind::Hold, "BrakeBtn", {"space"}},
        {"lever up", Kind::DragUp, "SliderThumb", {"up"}},
        {"lever down", Kind::DragDown, "SliderThumb", {"down"}},
    });
    // Taken before the move, because s is null afterwards. Input owns the source from then on, and
    // this pointer only lets the tests push events into it.
    source = s.get();
    in = &e.install(std::make_unique<Input>(std::move(s)));
    button("HornBtn", {1100, 600, 88, 88});
    button("BrakeBtn", {1000, 100, 88, 88});
    button("SliderThumb", {100, 700, 140, 88});
  }
  const ScreenImage& button(const char* name, PixelRect r) {
    GameObject& o = e.scenes().activeScene().createObject(name);
    auto& img = o.addComponent<ScreenImage>();
    img.pixelInset = r;
    return img;
  }
  // Asks the button's own hit test about the current pointer position, so no test needs to repeat
  // the rectangle. The lookup result is dereferenced unchecked and cast to ScreenImage, so name
  // must be one that the constructor created.
  bool onButton(const char* name) const {
    return static_cast<const ScreenImage*>(ScreenGui::findElement(e, name))->hit(in->pointerPosition());
  }
  // The step is fixed at a tenth of a second; the drag distances expected below depend on it.
  void frame() { e.frame(0.1); }
};

// A tap lasts two frames by itself: the pointer goes down in the first and up in the second,
// though no key release is ever pushed. The key stays visible through keyPressed(), whether or not
// its button exists.
TEST_F(DesktopInputTest, TapKeyPressesAndReleasesTheButtonAndStaysAKey) {
  source->push(InputEvent::keyDown("gamepad a"));
  frame();
  EXPECT_TRUE(in->pointerPressed());
  EXPECT_TRUE(onButton("HornBtn"));
  EXPECT_TRUE(in->keyPressed("gamepad a"));
  frame();
  EXPECT_TRUE(in->pointerReleased());
  source->push(InputEvent::keyDown("gamepad a"));  // a repeat without a release taps nothing
  frame();
  EXPECT_FALSE(in->pointerPressed());

  source->push(InputEvent::keyDown("b"));  // its button is not on this screen
  frame();
  EXPECT_FALSE(in->pointerPressed());
  EXPECT_TRUE(in->keyPressed("b"));
}

// A hold lasts as long as its key. The mouse moves to (5, 5), far outside the brake's rectangle,
// and the horn key asks for a tap elsewhere; the pointer must follow neither.
TEST_F(DesktopInputTest, HoldKeyKeepsThePointerOnTheButtonWhateverTheMouseDoes) {
  source->push(InputEvent::keyDown("space"));
  frame();
  EXPECT_TRUE(in->pointerPressed());
  source->push(InputEvent::pointerMove({5, 5}));
  source->push(InputEvent::keyDown("h"));  // the pointer is busy: no tap
  // Two frames, so that a horn tap, had one started, would have had time to press and release
  // before the checks.
  frame();
  frame();
  EXPECT_TRUE(in->pointerHeld());
  EXPECT_FALSE(in->pointerPressed());
  EXPECT_TRUE(onButton("BrakeBtn"));
  source->push(InputEvent::keyUp("space"));
  frame();
  EXPECT_TRUE(in->pointerReleased());
}

// Follows one touch through its whole life: Began on the knob, Moved while a key pulls it,
// Stationary when the keys cancel out, Ended once both are up, and gone a frame later.
TEST_F(DesktopInputTest, LeverKeysDragATouchFromTheKnobAndStopAtTheScreenEdge) {
  source->push(InputEvent::keyDown("up"));
  frame();
  ASSERT_EQ(in->touchCount(), 1);
  EXPECT_EQ(in->touch(0).phase, TouchPhase::Began);
  EXPECT_EQ(in->touch(0).position, glm::vec2(170, 744));  // the knob's centre
  frame();
  EXPECT_EQ(in->touch(0).phase, TouchPhase::Moved);
  // The touch does not move in the frame it begins, so this is exactly one step: the speed is in
  // screen heights per second, times 800 pixels, times 0.1 s.
  EXPECT_FLOAT_EQ(in->touch(0).position.y, 744 + DesktopInputSource::kDragSpeed * 800 * 0.1f);
  // Two more seconds of dragging from near the top edge. The touch must stop at 799, the last row
  // of an 800-pixel screen, and stay down there.
  for (int i = 0; i < 20; ++i) frame();
  EXPECT_FLOAT_EQ(in->touch(0).position.y, 799);
  source->push(InputEvent::keyDown("down"));  // both held: the touch rests
  frame();
  EXPECT_EQ(in->touch(0).phase, TouchPhase::Stationary);
  source->push(InputEvent::keyUp("up"));
  frame();
  // With only the down key left, the same touch moves again without a new Began.
  EXPECT_LT(in->touch(0).position.y, 799);
  source->push(InputEvent::keyUp("down"));
  frame();
  EXPECT_EQ(in->touch(0).phase, TouchPhase::Ended);
  frame();
  EXPECT_EQ(in->touchCount(), 0);
}

}  // namespace

// A script's keys go through the same bindings: held, the lever key drags the knob.
TEST(DesktopInputScripted, ScriptedKeysWorkTheBindingsAndTheWindowKeepsOut) {
  // The source is built before the buttons exist, so the bindings have to find their elements by
  // name when a key arrives, not at construction.
  Engine e{{1280, 800, 1}};
  e.install(std::make_unique<ScreenGui>());
  // Each line is a time in seconds, the word key and a key name; up and down at the end press or
  // release it, and a line without either is a whole tap.
  InputScript script = parseInputScript("0.0 key up down\n1.0 key up up\n1.2 key h\n");
  ASSERT_TRUE(script.ok()) << script.error->message;
  auto s = std::make_unique<DesktopInputSource>(
      std::vector<ControlBinding>{{"lever up", Kind::DragUp, "SliderThumb", {"up"}},
                                  {"horn", Kind::Tap, "HornBtn", {"h"}}},
      std::make_unique<ScriptedInputSource>(std::move(script.events)));
  // With a scripted source inside, real window events are declined, so a user's mouse or keyboard
  // cannot disturb a scripted run.
  EXPECT_FALSE(s->takesWindowEvents());
  Input& in = e.install(std::make_unique<Input>(std::move(s)));
  for (auto [name, rect] : {std::pair{"SliderThumb", PixelRect{100, 300, 140, 88}}, {"HornBtn", {1100, 600, 88, 88}}})
    e.scenes().activeScene().createObject(name).addComponent<ScreenImage>().pixelInset = rect;
  e.frame(0.1);
  ASSERT_EQ(in.touchCount(), 1);
  EXPECT_EQ(in.touch(0).position, glm::vec2(170, 344));
  for (int i = 0; i < 4; ++i) e.frame(0.1);
  EXPECT_EQ(in.touch(0).phase, TouchPhase::Moved);
  // More than 100 pixels in four frames of 0.1 s, a lower bound that leaves the exact drag speed
  // free to change.
  EXPECT_GT(in.touch(0).position.y, 344 + 100);
  // Ended and pressed each show for a single frame, so they are collected over the loop. Five
  // frames have already run, and ten more carry the time from 0.5 s to 1.5 s, past both script
  // events.
  bool ended = false, tapped = false;
  for (int i = 0; i < 10; ++i) {
    e.frame(0.1);  // the key is let go at 1 s, the horn key tapped at 1.2 s
    ended = ended || (in.touchCount() > 0 && in.touch(0).phase == TouchPhase::Ended);
    tapped = tapped || in.pointerPressed();
  }
  EXPECT_TRUE(ended);
  EXPECT_TRUE(tapped);
}
