// The input state machine, fed raw events frame by frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/input.hpp"

using namespace engine;

namespace {

using Frame = std::vector<InputEvent>;

// "P" pressed, "H" held, "R" released, "-" nothing, per frame.
std::string pointerFlags(const InputState& s) {
  // The letters combine in a fixed order. The frame of a press also counts as held, so it reads
  // "PH", while a release frame reads "R" alone.
  std::string f;
  if (s.pointerPressed()) f += 'P';
  if (s.pointerHeld()) f += 'H';
  if (s.pointerReleased()) f += 'R';
  return f.empty() ? "-" : f;
}

// Advances the state once per frame and notes the flags after each step. The extra frames carry no
// new events; they let held-back events come out. The state is passed by reference, so the caller
// can go on examining it.
std::vector<std::string> playPointer(InputState& s, const std::vector<Frame>& frames, int extraFrames = 0) {
  std::vector<std::string> out;
  for (const Frame& f : frames) {
    s.advance(f);
    out.push_back(pointerFlags(s));
  }
  for (int i = 0; i < extraFrames; ++i) {
    s.advance({});
    out.push_back(pointerFlags(s));
  }
  return out;
}

const char* phaseName(TouchPhase p) {
  switch (p) {
    case TouchPhase::Began: return "began";
    case TouchPhase::Moved: return "moved";
    case TouchPhase::Stationary: return "stationary";
    case TouchPhase::Ended: return "ended";
    case TouchPhase::Canceled: return "cancelled";
  }
  // Reached only for a value that is none of the listed phases; without a default label, a
  // compiler can warn when a new phase is not handled.
  return "?";
}

// "0:began 1:moved" for the touches of this frame.
std::string touchList(const InputState& s) {
  // The separator goes in front of every entry but the first. With no touches the result is an
  // empty string, which the tests use for "no fingers".
  std::string out;
  for (const Touch& t : s.touches()) {
    if (!out.empty()) out += ' ';
    out += std::to_string(t.fingerId) + ":" + phaseName(t.phase);
  }
  return out;
}

// The two points differ in both x and y, so a swapped or stale position shows up.
const glm::vec2 kA{100.0f, 200.0f};
const glm::vec2 kB{300.0f, 400.0f};

}  // namespace

TEST(InputPointer, PressHoldsEveryFrameUntilTheRelease) {
  InputState s;
  auto flags = playPointer(s, {{InputEvent::pointerDown(kA)}, {}, {}, {InputEvent::pointerUp(kB)}}, 1);
  EXPECT_EQ(flags, (std::vector<std::string>{"PH", "H", "H", "R", "-"}));
  EXPECT_EQ(s.pointerPosition(), kB);  // released where it went up
}

// A press and its release are not shown in the same frame: the second change waits for the next
// advance, along with the pointer events behind it. Two clicks delivered at once therefore take
// four frames, "PH", "R", "PH", "R", and a fifth shows "-".
TEST(InputPointer, EventsCrowdedIntoOneFrameStillGiveEveryPressAFrame) {
  using E = InputEvent;
  struct Case {
    const char* name;
    std::vector<Frame> frames;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"click within a frame", {{E::pointerDown(kA), E::pointerUp(kA)}}, {"PH", "R", "-"}},
      {"two clicks within a frame", {{E::pointerDown(kA), E::pointerUp(kA), E::pointerDown(kB), E::pointerUp(kB)}},
       {"PH", "R", "PH", "R", "-"}},
      {"release and press again in one frame", {{E::pointerDown(kA)}, {E::pointerUp(kA), E::pointerDown(kB)}},
       {"PH", "R", "PH", "H"}},
      {"touch tap within a frame", {{E::touchBegin(0, kA), E::touchEnd(0)}}, {"PH", "R", "-"}},
      {"repeated down is not a second press", {{E::pointerDown(kA)}, {E::pointerDown(kB)}}, {"PH", "H", "H"}},
      {"up without a press does nothing", {{E::pointerUp(kA)}}, {"-", "-"}},
  };
  for (const Case& c : cases) {
    InputState s;
    // The expected list must be at least as long as the frames given, as the subtraction is
    // unsigned. For two clicks it is 5 - 1 = 4 empty frames.
    const int extra = static_cast<int>(c.expected.size() - c.frames.size());
    EXPECT_EQ(playPointer(s, c.frames, extra), c.expected) << c.name;
  }
}

TEST(InputPointer, HeldBackEventsKeepTheirOrderAndPositions) {
  InputState s;
  s.advance(Frame{InputEvent::pointerDown(kA), InputEvent::pointerUp(kA), InputEvent::pointerMove(kB)});
  // The release is waiting for the next frame, and the move behind it may not overtake it, or the
  // click would appear to end elsewhere.
  EXPECT_EQ(s.pointerPosition(), kA);
  s.advance({});
  EXPECT_TRUE(s.pointerReleased());
  EXPECT_EQ(s.pointerPosition(), kB);  // the move came after the release, so it waited too
}

TEST(InputPointer, FirstFingerDrivesThePointerAndKeepsItUntilItLifts) {
  InputState s;
  // Multi-touch is off by default, and without it finger 4 would not be tracked at all.
  s.setMultiTouchEnabled(true);
  s.advance(Frame{InputEvent::touchBegin(3, kA)});
  EXPECT_EQ(pointerFlags(s), "PH");
  EXPECT_EQ(s.pointerPosition(), kA);

  // A second finger and the mouse do not take the pointer from the first finger.
  s.advance(Frame{InputEvent::touchBegin(4, kB), InputEvent::pointerDown(kB), InputEvent::pointerMove(kB)});
  EXPECT_EQ(pointerFlags(s), "H");
  EXPECT_EQ(s.pointerPosition(), kA);

  // Moves of the finger that owns the pointer carry the pointer along; the mouse move above did
  // not.
  s.advance(Frame{InputEvent::touchMove(3, {150.0f, 250.0f})});
  EXPECT_EQ(s.pointerPosition(), glm::vec2(150.0f, 250.0f));

  s.advance(Frame{InputEvent::touchEnd(3, {160.0f, 260.0f})});
  EXPECT_EQ(pointerFlags(s), "R");
  EXPECT_EQ(s.pointerPosition(), glm::vec2(160.0f, 260.0f));

  // Finger 4 is still down but did not go down while the pointer was free.
  s.advance({});
  EXPECT_EQ(pointerFlags(s), "-");
  // Losing the chance to drive the pointer does not stop finger 4 from being tracked as a touch.
  EXPECT_EQ(touchList(s), "4:stationary");
}

TEST(InputPointer, FingerDoesNotTakeAPointerTheMouseHolds) {
  InputState s;
  s.advance(Frame{InputEvent::pointerDown(kA)});
  s.advance(Frame{InputEvent::touchBegin(0, kB)});
  EXPECT_EQ(pointerFlags(s), "H");
  EXPECT_EQ(touchList(s), "0:began");  // still reported as a touch
  // Lifting a finger that does not own the pointer must not release it, so the mouse's hold and
  // position stay as they were.
  s.advance(Frame{InputEvent::touchEnd(0)});
  EXPECT_EQ(pointerFlags(s), "H");
  EXPECT_EQ(s.pointerPosition(), kA);
}

TEST(InputTouch, PhasesFromBeganToGone) {
  InputState s;
  s.advance(Frame{InputEvent::touchBegin(0, kA)});
  EXPECT_EQ(touchList(s), "0:began");
  EXPECT_EQ(s.touch(0).deltaPosition, glm::vec2(0.0f));

  // A finger without events stays down and turns from began to stationary.
  s.advance({});
  EXPECT_EQ(touchList(s), "0:stationary");

  s.advance(Frame{InputEvent::touchMove(0, {110.0f, 200.0f}), InputEvent::touchMove(0, {130.0f, 190.0f})});
  EXPECT_EQ(touchList(s), "0:moved");
  EXPECT_EQ(s.touch(0).position, glm::vec2(130.0f, 190.0f));
  // Measured from the position at the end of the last frame, 100, 200, to the last move, 130, 190.
  // The stop at 110, 200 in between does not show.
  EXPECT_EQ(s.touch(0).deltaPosition, glm::vec2(30.0f, -10.0f));  // over the whole frame

  s.advance(Frame{InputEvent::touchMove(0, {130.0f, 190.0f})});
  EXPECT_EQ(touchList(s), "0:stationary");  // reported but not moved
  EXPECT_EQ(s.touch(0).deltaPosition, glm::vec2(0.0f));

  s.advance(Frame{InputEvent::touchEnd(0, {140.0f, 190.0f})});
  EXPECT_EQ(touchList(s), "0:ended");
  // The ending event has a position of its own, so the last frame still has a movement: 130 to
  // 140.
  EXPECT_EQ(s.touch(0).deltaPosition, glm::vec2(10.0f, 0.0f));

  s.advance({});
  EXPECT_EQ(s.touchCount(), 0);
  // With no touches left, the call still returns a touch, marked by the finger id -1.
  EXPECT_EQ(s.touch(0).fingerId, -1);
}

TEST(InputTouch, EdgesOfTheTouchLifecycle) {
  using E = InputEvent;
  struct Case {
    const char* name;
    std::vector<Frame> frames;
    std::vector<std::string> expected;  // touchList per frame
  };
  // Began gets a frame of its own. A move in that frame does not change the phase, and an end
  // waits for the next frame. When a finger ends and begins again in one frame, the end is shown
  // first and the new begin one frame later.
  const Case cases[] = {
      {"cancel", {{E::touchBegin(0, kA)}, {E::touchCancel(0)}, {}}, {"0:began", "0:cancelled", ""}},
      {"began and ended in one frame", {{E::touchBegin(0, kA), E::touchEnd(0)}, {}, {}}, {"0:began", "0:ended", ""}},
      {"moved in the frame it began stays began", {{E::touchBegin(0, kA), E::touchMove(0, kB)}, {}},
       {"0:began", "0:stationary"}},
      {"same finger down again right after it lifted", {{E::touchBegin(0, kA)}, {E::touchEnd(0), E::touchBegin(0, kB)}, {}},
       {"0:began", "0:ended", "0:began"}},
      {"events for a finger never down are ignored", {{E::touchMove(5, kA), E::touchEnd(5)}}, {""}},
  };
  for (const Case& c : cases) {
    InputState s;
    std::vector<std::string> got;
    for (const Frame& f : c.frames) {
      s.advance(f);
      got.push_back(touchList(s));
    }
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

TEST(InputTouch, WithMultiTouchOffOnlyTheFirstFingerCounts) {
  InputState s;
  EXPECT_FALSE(s.multiTouchEnabled());
  // Both fingers arrive in the same frame; the order of the events decides which one is first.
  s.advance(Frame{InputEvent::touchBegin(0, kA), InputEvent::touchBegin(1, kB)});
  EXPECT_EQ(touchList(s), "0:began");

  // Finger 1 went down while it was off; it stays ignored until it lifts.
  s.setMultiTouchEnabled(true);
  s.advance(Frame{InputEvent::touchMove(1, kA)});
  EXPECT_EQ(touchList(s), "0:stationary");
  // Finger 1 was not being tracked, so its end needs no frame to be shown in and its new begin
  // counts at once. A tracked finger would have shown "ended" here first.
  s.advance(Frame{InputEvent::touchEnd(1), InputEvent::touchBegin(1, kB), InputEvent::touchBegin(2, kB)});
  EXPECT_EQ(touchList(s), "0:stationary 1:began 2:began");
}

TEST(InputTouch, SwitchingMultiTouchOffKeepsTheFingerThatHoldsThePointer) {
  InputState s;
  s.setMultiTouchEnabled(true);
  // The mouse goes down first, so finger 0 is tracked but does not get the pointer, and it does
  // not inherit it when the mouse is released.
  s.advance(Frame{InputEvent::pointerDown(kA), InputEvent::touchBegin(0, kA)});
  s.advance(Frame{InputEvent::pointerUp()});
  s.advance(Frame{InputEvent::touchBegin(1, kB)});  // takes the free pointer
  ASSERT_EQ(touchList(s), "0:stationary 1:began");

  s.setMultiTouchEnabled(false);
  // Takes effect at once, without an advance. Finger 0 is dropped although it is older, because
  // finger 1 owns the pointer.
  EXPECT_EQ(touchList(s), "1:began");
  s.advance(Frame{InputEvent::touchEnd(1)});
  EXPECT_TRUE(s.pointerReleased());
  // A new finger goes down once the only tracked one has lifted.
  s.advance(Frame{InputEvent::touchBegin(7, kA)});
  EXPECT_EQ(touchList(s), "7:began");
}

TEST(InputKeys, BackAndKeysLastTheirFrame) {
  InputState s;
  // Two back events in one frame merge into one flag, and the capital H is matched as "h".
  s.advance(Frame{InputEvent::back(), InputEvent::back(), InputEvent::keyDown("H")});
  EXPECT_TRUE(s.backPressed());
  EXPECT_TRUE(s.keyPressed("h"));
  EXPECT_TRUE(s.keyHeld("h"));
  EXPECT_FALSE(s.keyHeld("space"));

  s.advance(Frame{InputEvent::keyDown("h")});  // auto-repeat
  EXPECT_FALSE(s.backPressed());
  // A repeated down while the key is held is not a new press, so the action bound to a press does
  // not run again.
  EXPECT_FALSE(s.keyPressed("h"));
  EXPECT_TRUE(s.keyHeld("H"));

  s.advance(Frame{InputEvent::keyUp("h")});
  EXPECT_TRUE(s.keyReleased("h"));
  EXPECT_FALSE(s.keyHeld("h"));

  // Down and up within one frame: pressed now, released next frame. The held-back
  // release does not hold back input that has nothing to do with it.
  s.advance(Frame{InputEvent::keyDown("space"), InputEvent::keyUp("space"), InputEvent::pointerDown(kA),
                  InputEvent::keyDown("h")});
  EXPECT_TRUE(s.keyPressed("space"));
  EXPECT_FALSE(s.keyReleased("space"));
  EXPECT_TRUE(s.pointerPressed());
  EXPECT_TRUE(s.keyPressed("h"));
  // An empty frame is enough to bring out the waiting release.
  s.advance({});
  EXPECT_TRUE(s.keyReleased("space"));
  EXPECT_FALSE(s.keyHeld("space"));
}
