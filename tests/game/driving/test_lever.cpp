// The throttle lever, its brake button and the zoom knob.
#include <cmath>
#include <limits>

#include "tests/game/driving/driving_fixture.hpp"

using namespace game::driving;
using engine::InputEvent;

namespace {

// On 1280 x 800 the background covers x 1152..1254, y 80..438 and the knob starts at the
// bottom (y 80..168), so the travel runs from 0.1 to 0.4375 of the screen height.
class LeverTest : public driving_test::DrivingFixture {
 protected:
  // The train number is stored before the frame that starts the lever, because the start picks the
  // upper limit from it. sceneMaxLimit is the value the scene would carry, and it survives only
  // for a train number without a limit of its own.
  vSliderRam& makeLever(int train, float minLimit = 0.0f, float sceneMaxLimit = 100.0f) {
    store->setInt(game::keys::SelectedTrainNumber, train);
    engine::GameObject& o = scene().createObject("ThrottleLever");
    auto& lever = o.addComponent<vSliderRam>();
    lever.SliderBG = &image("SliderBG", {0.9f, 0.1f, 20.0f});
    lever.ZoomSliderTempBg = &image("ZoomSliderTempBg", {0.9f, 0.1f, 21.0f});
    lever.SliderThumb = &image("SliderThumb", {0.88f, 0.1f, 25.0f});
    lever.BrakeBtn = &image("BrakeBtn", {0.7f, 0.1f, 22.0f});
    lever.minLimit = minLimit;
    lever.maxLimit = sceneMaxLimit;
    frame();  // start
    return lever;
  }
  float knobY(const vSliderRam& lever) const { return lever.SliderThumb->transform().position().y; }
  // In pixels. The button's lower left corner is at 0.7 x 1280 = 896 and 0.1 x 800 = 80, so the
  // point lies 44 pixels inside it both ways.
  static constexpr glm::vec2 kBrake{940.0f, 124.0f};
};

}  // namespace

TEST_F(LeverTest, StartMeasuresTheTravelFromTheDrawnBackgroundAndKnob) {
  vSliderRam& lever = makeLever(3);
  EXPECT_EQ(lever.BounderyRect, (engine::PixelRect{1152, 80, 102, 358}));
  EXPECT_FLOAT_EQ(lever.minY, 0.1f);
  // The top of the travel is where the knob's upper edge meets the background's: the background
  // ends at 438, the knob is 88 high, and 350 / 800 = 0.4375.
  EXPECT_FLOAT_EQ(lever.maxY, 0.4375f);
  EXPECT_EQ(lever.SliderThumb->screenRect().width, 140.0f);
  EXPECT_EQ(lever.outputValue, 0.0f);
}

TEST_F(LeverTest, UpperLimitComesFromTheStoredTrain) {
  struct Case {
    int train;
    float maxLimit;
  } cases[] = {{0, 120}, {1, 50}, {2, 60}, {3, 70}, {4, 80}, {5, 80}, {6, 90}, {7, 100}, {8, 100}, {9, 120}, {-1, 120}};
  // Trains 1 to 8 have their own limits. For 0, 9 and -1 the scene's value stays, and 120 is
  // chosen because no listed train has it.
  for (const Case& c : cases) {
    vSliderRam& lever = makeLever(c.train, 0.0f, 120.0f);
    EXPECT_EQ(lever.maxLimit, c.maxLimit) << "train " << c.train;
    // The lever is removed before the next round, so two of them never write the shared static
    // demand in the same frame.
    e.destroy(lever.gameObject());
  }
}

TEST_F(LeverTest, TrainThreeGivesItsLimitsAtTheEndsAndHalfInTheMiddle) {
  vSliderRam& lever = makeLever(3);
  struct Case {
    float y;
    int demand;
  } cases[] = {{0.1f, 0}, {0.4375f, 70}, {(0.1f + 0.4375f) / 2, 35}, {0.0f, 0}, {1.0f, 70}};
  for (const Case& c : cases) {
    lever.moveThumb(0.5f, c.y);
    frame();
    EXPECT_EQ(vSliderRam::TrainSpeedValue, c.demand) << "y " << c.y;
  }
}

TEST_F(LeverTest, DemandRoundsHalvesToTheEvenInteger) {
  vSliderRam& lever = makeLever(3);
  struct Case {
    float demand;
    int rounded;
  } cases[] = {{2.5f, 2}, {3.5f, 4}, {0.5f, 0}, {1.5f, 2}, {2.49f, 2}, {2.51f, 3}};
  for (const Case& c : cases) {
    // The demand is set directly, without moving the knob. The frame rounds the value it finds at
    // its start, so the case reaches the rounding unchanged.
    lever.outputValue = c.demand;
    frame();
    EXPECT_EQ(vSliderRam::TrainSpeedValue, c.rounded) << c.demand;
  }
  // The helper never traps on what a runaway body could feed it.
  EXPECT_EQ(roundHalfEven(-2.5), -2);
  EXPECT_EQ(roundHalfEven(std::nan("")), 0);
  // Values beyond the range of int are held at its ends, where a plain cast would be undefined; a
  // NaN has no nearest end and gives 0.
  EXPECT_EQ(roundHalfEven(1e12), std::numeric_limits<int>::max());
  EXPECT_EQ(roundHalfEven(-std::numeric_limits<double>::infinity()), std::numeric_limits<int>::min());
}

TEST_F(LeverTest, HoldingTheBrakeGlidesTheKnobDownAndMarksBraking) {
  // A lower limit of 10 shows that braking ends at the lever's own minimum and not at zero.
  vSliderRam& lever = makeLever(3, 10.0f);
  lever.moveThumb(0.5f, 1.0f);
  frame();
  ASSERT_EQ(vSliderRam::TrainSpeedValue, 70);

  live->push(InputEvent::pointerDown(kBrake));
  int previous = vSliderRam::TrainSpeedValue;
  for (int i = 0; i < 60; ++i) {
    const float demandBefore = lever.outputValue;
    frame();
    EXPECT_TRUE(vSliderRam::isBraking);
    EXPECT_LE(vSliderRam::TrainSpeedValue, previous);
    // The static demand comes from the output value before the frame, hence demandBefore. From
    // 10.4, for example, the frame must already give 10, while the knob may still be gliding.
    if (demandBefore - lever.minLimit < 0.5f) {
      EXPECT_EQ(vSliderRam::TrainSpeedValue, 10) << "frame " << i;
    }
    previous = vSliderRam::TrainSpeedValue;
  }
  const float travel = lever.maxY - lever.minY;
  EXPECT_LE(knobY(lever) - lever.minY, 0.01f * travel);
  EXPECT_EQ(vSliderRam::TrainSpeedValue, 10);

  // Sliding off the button keeps braking until the pointer lifts.
  live->push(InputEvent::pointerMove({600.0f, 600.0f}));
  frame();
  EXPECT_TRUE(vSliderRam::isBraking);
  live->push(InputEvent::pointerUp());
  frame();
  EXPECT_FALSE(vSliderRam::isBraking);
}

TEST_F(LeverTest, BrakeSoundIsRearmedSixSecondsAfterItPlayed) {
  // Without the clip nothing plays, but the arming cycle runs the same.
  for (const bool haveClip : {false, true}) {
    SCOPED_TRACE(haveClip ? "with the clip" : "without the clip");
    if (haveClip) audio->clips().add({"BRAKE", {}, 1.0});
    vSliderRam& lever = makeLever(3);
    const int before = timesPlayed("BRAKE");
    auto tap = [&] {
      live->push(InputEvent::pointerDown(kBrake));
      frame();
      live->push(InputEvent::pointerUp());
      frame();
    };
    tap();                                       // press in frame P: plays, disarms
    EXPECT_FALSE(lever.CanBrakeSound);
    // With the first press in frame P, the tap ends at P + 1, so 118 more frames place the next
    // press at P + 120.
    frame(118);
    tap();                                       // P + 120, 2 s later: nothing new scheduled
    frame(237);
    // The re-arm is due at P + 360, six seconds after the first press. Had the press at P + 120
    // restarted the wait, it would come at P + 480 and the check three frames later would fail.
    EXPECT_FALSE(lever.CanBrakeSound);           // P + 358
    frame(3);                                    // the re-arm lands at 6 s, after that frame's update
    EXPECT_TRUE(lever.CanBrakeSound);
    tap();                                       // P + 362: plays again
    EXPECT_EQ(timesPlayed("BRAKE") - before, haveClip ? 2 : 0);
    EXPECT_FALSE(lever.CanBrakeSound);
    if (haveClip) {
      EXPECT_EQ(audio->played().back().position, glm::vec3(3.0f, 4.0f, 5.0f));  // at the main camera
    }
    e.destroy(lever.gameObject());
    frame();
  }
}

TEST_F(LeverTest, FingerOnTheBackgroundAloneDoesNotDrag) {
  vSliderRam& lever = makeLever(3);
  // y 300 is on the background but well above the resting knob, which ends at 168. A drag has to
  // begin on the knob itself.
  live->push(InputEvent::touchBegin(0, {1200.0f, 300.0f}));
  frame();
  live->push(InputEvent::touchMove(0, {1200.0f, 400.0f}));
  frame();
  EXPECT_FALSE(lever.canMove);
  EXPECT_FLOAT_EQ(knobY(lever), 0.1f);
}

TEST_F(LeverTest, SecondFingerOnTheBackgroundTakesOverADrag) {
  vSliderRam& lever = makeLever(3);
  live->push(InputEvent::touchBegin(0, {1196.0f, 124.0f}));  // on the knob
  frame();
  live->push(InputEvent::touchMove(0, {1196.0f, 200.0f}));
  frame();
  ASSERT_TRUE(lever.canMove);
  // The knob's lower edge goes to the height of the finger, 200 / 800 = 0.25, whatever point of
  // the knob was grabbed.
  ASSERT_FLOAT_EQ(knobY(lever), 0.25f);

  // With a drag already running, a finger on the background is enough to take it over: the knob
  // jumps to 320 / 800 = 0.4 and follows the new finger from then on.
  live->push(InputEvent::touchBegin(1, {1200.0f, 320.0f}));  // above the knob, on the background
  frame();
  EXPECT_FLOAT_EQ(knobY(lever), 0.4f);
  live->push(InputEvent::touchMove(1, {1200.0f, 340.0f}));
  frame();
  EXPECT_FLOAT_EQ(knobY(lever), 0.425f);
  EXPECT_EQ(lever.touchid, 1);
}

TEST_F(LeverTest, KnobStopsAtTheTopWhenTheFingerSlidesAboveTheLever) {
  vSliderRam& lever = makeLever(3);
  live->push(InputEvent::touchBegin(0, {1196.0f, 124.0f}));
  frame();
  live->push(InputEvent::touchMove(0, {1190.0f, 700.0f}));
  frame();
  EXPECT_FLOAT_EQ(knobY(lever), lever.maxY);
  // The knob reached the top in the frame before, but the static demand is taken from the value at
  // the start of a frame, so it needs one more.
  frame();
  EXPECT_EQ(vSliderRam::TrainSpeedValue, 70);

  // Once the finger lifts the knob holds, and a new finger on the background moves nothing.
  live->push(InputEvent::touchEnd(0));
  frame();
  EXPECT_FALSE(lever.canMove);
  live->push(InputEvent::touchBegin(1, {1200.0f, 150.0f}));
  frame(2);
  EXPECT_FLOAT_EQ(knobY(lever), lever.maxY);
  EXPECT_EQ(vSliderRam::TrainSpeedValue, 70);
}

TEST_F(LeverTest, CancelledTouchEndsTheDragSoTheNextFingerAtItsIndexMovesNothing) {
  vSliderRam& lever = makeLever(3);
  live->push(InputEvent::touchBegin(0, {100.0f, 100.0f}));   // primary pointer, off the lever
  live->push(InputEvent::touchBegin(1, {1196.0f, 124.0f}));  // drags the knob
  frame();
  live->push(InputEvent::touchEnd(0));
  frame(3);
  live->push(InputEvent::touchBegin(2, {100.0f, 100.0f}));   // the new primary, after the dragging finger
  frame();
  ASSERT_TRUE(lever.canMove);
  // touchid is an index into the current touches and not the finger's own number. When finger 0
  // lifted, the dragging finger moved from index 1 to index 0, and the lever has to follow it.
  ASSERT_EQ(lever.touchid, 0);

  live->push(InputEvent::touchCancel(1));
  frame();
  EXPECT_FALSE(lever.canMove);
  live->push(InputEvent::touchMove(2, {100.0f, 600.0f}));    // now at index 0
  frame();
  // The knob is still at 124 / 800 = 0.155, where the cancelled finger held it. Had the drag lived
  // on at index 0, finger 2 would have carried it to the top.
  EXPECT_FLOAT_EQ(knobY(lever), 0.155f);
}

TEST_F(LeverTest, LeverWithoutTravelStaysAtItsLowerLimit) {
  // Built by hand because makeLever would supply a background. Without one there is no travel to
  // measure, so the position cannot be turned into a share of it and the demand has to rest at
  // minLimit.
  engine::GameObject& o = scene().createObject("ThrottleLever");
  auto& lever = o.addComponent<vSliderRam>();
  lever.SliderThumb = &image("SliderThumb", {0.88f, 0.1f, 25.0f});
  lever.minLimit = 5.0f;
  frame();
  lever.moveThumb(0.5f, 0.9f);
  frame();
  EXPECT_EQ(vSliderRam::TrainSpeedValue, 5);
}

namespace {

// The zoom knob hangs half its height below its holder, as in the level HUD, so a finger
// can walk it both ways in small steps. Knob 128 x 32 pixels on 1280 x 800.
class ZoomTest : public driving_test::DrivingFixture {
 protected:
  // The knob's lower edge is at 0.5 - 0.02 = 0.48, or 384 pixels, and it is 32 high, so a finger
  // at y 400 lands on its centre. The first frame lets the slider start before the touch arrives.
  ZoomTest() {
    engine::GameObject& holder = scene().createObject("Slider");
    holder.transform().localPosition = {0.03f, 0.5f, 2.0f};
    zoom = &holder.addComponent<Slider>();
    zoom->ZoomSlider = &image("ZoomSlider", {0.0f, -0.02f, 0.0f}, &holder.transform());
    zoom->ZoomBg = &image("ZoomBg", {0.03f, 0.35f, 1.0f});
    frame();
    live->push(InputEvent::touchBegin(0, {100.0f, fingerY}));
    frame();
  }
  void walkTo(float viewportY) {
    const float target = viewportY * 800.0f;
    while (std::abs(target - fingerY) > 0.5f) {
      // A step is at most 8 pixels, less than the 16 from the knob's centre to its edge, so the
      // finger is still on the knob when the next frame looks for it. The clamp also makes the
      // last step land exactly on the target.
      fingerY += std::clamp(target - fingerY, -8.0f, 8.0f);
      live->push(InputEvent::touchMove(0, {100.0f, fingerY}));
      frame();
    }
  }
  Slider* zoom = nullptr;
  // In pixels, and the last height sent for finger 0. walkTo continues from it, so a move pushed
  // by hand would have to update it as well.
  float fingerY = 400.0f;
};

}  // namespace

TEST_F(ZoomTest, ZoomStepFollowsTheKnobWithinItsTravel) {
  EXPECT_EQ(zoom->ZoomValue, 60);  // not dragged yet
  struct Case {
    float y;
    int zoomValue;
    float knobY;
  } cases[] = {{0.37f, 24, 0.37f}, {0.61f, 0, 0.61f}, {0.49f, 12, 0.49f}, {0.75f, 0, 0.61f}, {0.30f, 24, 0.37f}};
  for (const Case& c : cases) {
    walkTo(c.y);
    EXPECT_EQ(zoom->ZoomValue, c.zoomValue) << "finger at " << c.y;
    EXPECT_NEAR(zoom->transform().position().y, c.knobY, 1e-5f) << "finger at " << c.y;
  }
  EXPECT_EQ(zoom->Convertinvalue, 24.0f);
}

TEST_F(ZoomTest, LiftingTheFingerOnTheKnobLetsItGo) {
  walkTo(0.45f);
  ASSERT_TRUE(zoom->ishold);
  live->push(InputEvent::touchEnd(0));
  frame();
  EXPECT_FALSE(zoom->ishold);
  // The new finger lands far from the knob and moves 10 pixels. A hold left over from the first
  // finger would let it pull the knob away from 0.45.
  live->push(InputEvent::touchBegin(1, {600.0f, 700.0f}));
  live->push(InputEvent::touchMove(1, {600.0f, 710.0f}));
  frame(2);
  EXPECT_NEAR(zoom->transform().position().y, 0.45f, 1e-5f);
}
