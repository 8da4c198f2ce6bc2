// Tweens of objects and screen elements, stepped by a fixed frame clock as the headless
// runner does.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <vector>

#include "engine/gui/gui.hpp"
#include "engine/tween/tween.hpp"
#include "tests/support/recorder.hpp"

using namespace engine;
using testing_support::runFrames;
using testing_support::runSeconds;

namespace {

// Runs tweens on real scene objects inside an Engine and compares transforms, colours and callback
// counts after a known amount of time. A test creates objects with make(), starts tweens on them,
// then advances the clock with run() or runFrames(), since a tween progresses only as frames pass.
// Each test gets a fresh engine, so nothing carries over between them. Many checks allow a margin
// of about a frame midway but demand exact equality once a tween has ended.
struct TweenTest : ::testing::Test {
  Engine e{{1280, 800}};
  TweenTest() { e.install(std::make_unique<ScreenGui>()); }

  GameObject& make(const char* name, GameObject* parent = nullptr) {
    return e.scenes().activeScene().createObject(name, parent ? &parent->transform() : nullptr);
  }
  void run(double seconds) { runSeconds(e, seconds); }
  // Returns a reference to the live field, so tests also write through it to play the part of
  // other code moving the object.
  static glm::vec3& scale(GameObject& o) { return o.transform().localScale; }
  static glm::vec3& local(GameObject& o) { return o.transform().localPosition; }
};

}  // namespace

// The start value is read when the delay ends, at 0.5 s. At 1.0 s the move is halfway from 2 to
// 10, which is 6; a start value taken at the call would give 5.
TEST_F(TweenTest, DelayedMoveStartsFromWhereTheObjectIsWhenTheDelayEnds) {
  GameObject& o = make("o");
  tween::moveY(o, 10.0f, {.duration = 1.0f, .delay = 0.5f, .ease = Ease::Linear});
  run(0.4);
  EXPECT_EQ(local(o).y, 0.0f);
  local(o).y = 2.0f;  // moved by something else during the delay

  run(0.6);  // halfway through the move
  EXPECT_NEAR(local(o).y, 6.0f, 0.01f);
  EXPECT_TRUE(tween::isTweening(o));

  run(0.55);
  EXPECT_EQ(local(o).y, 10.0f);
  EXPECT_FALSE(tween::isTweening(o));
}

TEST_F(TweenTest, DefaultsAreOneSecondWithoutDelayEasingOutExponentially) {
  GameObject& o = make("o");
  tween::moveX(o, 1.0f);
  run(0.5);
  // Exponential ease-out at half time is 1 - 2^-5 = 0.96875. The narrow tolerance also catches a
  // tween that runs a frame early or late.
  EXPECT_NEAR(local(o).x, 0.96875f, 1e-4f);
  run(0.45);
  EXPECT_TRUE(tween::isTweening(o));
  run(0.1);
  EXPECT_EQ(local(o).x, 1.0f);
  EXPECT_FALSE(tween::isTweening(o));
}

TEST_F(TweenTest, ZeroDurationAppliesTheEndOnTheNextStepAndCompletesOnce) {
  GameObject& o = make("o");
  int completed = 0;
  tween::moveX(o, 5.0f, {.duration = 0.0f, .onComplete = [&] { ++completed; }});
  // Even with no duration the call itself moves nothing; the value arrives with the next frame.
  EXPECT_EQ(local(o).x, 0.0f);
  runFrames(e, 1);
  EXPECT_EQ(local(o).x, 5.0f);
  runFrames(e, 5);
  EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, ATweenRestartedFromItsOwnOnCompleteWaitsForTheNextFrame) {
  // Otherwise a zero-length loop would never let the frame end.
  GameObject& o = make("o");
  int steps = 0;
  // The function refers to itself by reference, so it has to outlive every tween that carries it.
  std::function<void()> again = [&] {
    ++steps;
    // The cap of 100 makes a restart within the same frame show up as a wrong count instead of a
    // hang.
    if (steps < 100) tween::moveX(o, static_cast<float>(steps), {.duration = 0.0f, .onComplete = again});
  };
  tween::moveX(o, 0.0f, {.duration = 0.0f, .onComplete = again});
  runFrames(e, 3);
  EXPECT_EQ(steps, 3);
}

TEST_F(TweenTest, MovesInWorldOrLocalSpace) {
  // The parent sits at y = 100. A local move to 10 therefore ends at world 110, while a world move
  // to 10 needs local 10 - 100 = -90.
  struct Case {
    bool local;
    float localY, worldY;
  } cases[] = {{true, 10.0f, 110.0f}, {false, -90.0f, 10.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.local ? "local" : "world");
    GameObject& parent = make("parent");
    local(parent).y = 100.0f;
    GameObject& child = make("child", &parent);
    tween::moveY(child, 10.0f, {.duration = 0.1f, .local = c.local});
    run(0.2);
    EXPECT_FLOAT_EQ(local(child).y, c.localY);
    EXPECT_FLOAT_EQ(child.transform().position().y, c.worldY);
  }
}

TEST_F(TweenTest, TimeScaleZeroFreezesScaledTweensButNotRealTimeOnes) {
  GameObject& level = make("level");
  GameObject& pauseMenu = make("pauseMenu");
  tween::moveX(level, 1.0f, {.ease = Ease::Linear});
  tween::moveX(pauseMenu, 1.0f, {.ease = Ease::Linear, .realTime = true});
  e.time().setTimeScale(0.0f);
  run(0.5);
  EXPECT_EQ(local(level).x, 0.0f);
  EXPECT_NEAR(local(pauseMenu).x, 0.5f, 0.02f);

  e.time().setTimeScale(1.0f);
  run(0.5);
  // The frozen half second is not caught up: the level has only the 0.5 s since the scale went
  // back to 1, while the menu has had the full second.
  EXPECT_NEAR(local(level).x, 0.5f, 0.02f);
  EXPECT_EQ(local(pauseMenu).x, 1.0f);
}

TEST_F(TweenTest, PunchGoesOutByTheAmountAndReturnsExactly) {
  GameObject& button = make("button");
  tween::punchScale(button, {0.01f, 0.01f, 0.0f}, {.duration = 0.5f});
  float widest = 1.0f;
  for (int i = 0; i < 40; ++i) {
    runFrames(e, 1);
    widest = std::max(widest, scale(button).x);
    // The punch has no z amount, so z must stay exactly 1 in every frame, not just at the end.
    EXPECT_EQ(scale(button).z, 1.0f);
  }
  EXPECT_NEAR(widest, 1.01f, 0.0005f);
  EXPECT_EQ(scale(button), glm::vec3(1.0f));
  EXPECT_FALSE(tween::isTweening(button));
}

// Each press lands while the previous punch is still swinging. If a new punch took the displaced
// scale as its resting value, every press would leave a small error behind.
TEST_F(TweenTest, QuickPressesDoNotCreepTheScale) {
  GameObject& button = make("button");
  for (int press = 0; press < 3; ++press) {
    tween::punchScale(button, {0.01f, 0.01f, 0.0f}, {.duration = 0.5f});
    run(0.05);  // mid-swing, scale away from 1
  }
  run(1.0);
  EXPECT_EQ(scale(button), glm::vec3(1.0f));
}

TEST_F(TweenTest, AScaleSetDuringAPunchIsWhereThePunchEnds) {
  GameObject& button = make("button");
  tween::punchScale(button, {0.01f, 0.01f, 0.0f}, {.duration = 0.5f});
  run(0.05);
  // The punch must treat this write as the new resting value: it may neither restore the old 1 nor
  // leave part of its swing on top of 2.
  scale(button) = {2.0f, 2.0f, 1.0f};  // a screen highlights the button meanwhile
  run(0.6);
  EXPECT_EQ(scale(button), glm::vec3(2.0f, 2.0f, 1.0f));
}

// A punch adds to the scale rather than taking over the property. At 0.3 s the linear scale-in
// stands at 0.3 / 0.5 = 0.6, and the punch may shift that by no more than about 0.01.
TEST_F(TweenTest, PunchDuringAScaleInLeavesTheScaleInRunning) {
  GameObject& button = make("button");
  tween::scaleFrom(button, glm::vec3(0.0f), {.duration = 0.5f, .ease = Ease::Linear});
  run(0.2);
  tween::punchScale(button, {0.01f, 0.01f, 0.0f}, {.duration = 0.2f});
  run(0.1);
  EXPECT_NEAR(scale(button).x, 0.6f, 0.05f);
  run(0.5);
  EXPECT_EQ(scale(button), glm::vec3(1.0f));
}

TEST_F(TweenTest, ScaleFromHidesAtOnceAndGrowsAfterTheDelay) {
  GameObject& button = make("button");
  // The start scale is applied inside the call, and the scale found there, 1, becomes the target.
  // The delay holds back only the growth.
  tween::scaleFrom(button, glm::vec3(0.0f), {.duration = 0.3f, .delay = 0.5f});
  EXPECT_EQ(scale(button), glm::vec3(0.0f));  // not hittable while it waits
  run(0.4);
  EXPECT_EQ(scale(button), glm::vec3(0.0f));
  run(0.5);
  EXPECT_EQ(scale(button), glm::vec3(1.0f));
}

TEST_F(TweenTest, PopUpSpringsInFromAboveAndSettlesAtItsOrigin) {
  GameObject& canvas = make("canvas");
  local(canvas) = {0.5f, 0.5f, 0.0f};
  GameObject& popup = make("popup", &canvas);
  const TweenOptions entrance{.duration = 0.4f, .ease = Ease::Spring, .local = true};

  tween::moveFromY(popup, 1000.0f, entrance);
  EXPECT_EQ(local(popup).y, 1000.0f);
  float lowest = 1000.0f;
  for (int i = 0; i < 30; ++i) {
    runFrames(e, 1);
    lowest = std::min(lowest, local(popup).y);
  }
  // A spring peak above 1.1 puts y below 1000 * (1 - 1.1) = -100, so -50 leaves room for the frame
  // steps missing the peak.
  EXPECT_LT(lowest, -50.0f);  // overshoots past the origin
  EXPECT_EQ(local(popup).y, 0.0f);

  // Opened again mid-entrance, it waits out its delay up there and still comes to rest
  // at the origin.
  tween::moveFromY(popup, 1000.0f, entrance);
  run(0.1);
  TweenOptions delayed = entrance;
  delayed.delay = 0.2f;
  // The popup is now somewhere between 1000 and 0, so its current height must not become the new
  // target. The running entrance also has to end at this call rather than when the delay is over,
  // or it would pull y away from 1000 during the wait.
  tween::moveFromY(popup, 1000.0f, delayed);
  run(0.1);
  EXPECT_EQ(local(popup).y, 1000.0f);
  run(0.6);
  EXPECT_EQ(local(popup).y, 0.0f);
}

TEST_F(TweenTest, StopLeavesValuesWhereTheyAreWithoutCompleting) {
  GameObject& o = make("o");
  int completed = 0;
  const TweenId x = tween::moveX(o, 10.0f, {.ease = Ease::Linear, .onComplete = [&] { ++completed; }});
  tween::moveY(o, 10.0f, {.ease = Ease::Linear, .onComplete = [&] { ++completed; }});
  // At the stopAll() below only 0.7 s have passed, so this one is still waiting; the later 1.5 s
  // would be enough for it to start if it had survived.
  tween::scaleTo(o, glm::vec3(2.0f), {.delay = 0.8f});
  run(0.5);

  tween::stop(o, x);
  EXPECT_FALSE(tween::isTweening(o, x));
  EXPECT_TRUE(tween::isTweening(o));
  const float stoppedX = local(o).x;
  EXPECT_NEAR(stoppedX, 5.0f, 0.2f);

  run(0.2);
  tween::stopAll(o);
  const float stoppedY = local(o).y;
  EXPECT_FALSE(tween::isTweening(o));
  run(1.5);
  EXPECT_EQ(local(o).x, stoppedX);
  EXPECT_EQ(local(o).y, stoppedY);
  EXPECT_EQ(scale(o), glm::vec3(1.0f));  // the one still in its delay never starts
  EXPECT_EQ(completed, 0);
}

TEST_F(TweenTest, AStartingTweenReplacesTheOneRunningOnTheSameProperty) {
  GameObject& o = make("o");
  bool firstCompleted = false;
  tween::moveX(o, 10.0f, {.ease = Ease::Linear, .onComplete = [&] { firstCompleted = true; }});
  tween::moveY(o, 4.0f, {.ease = Ease::Linear});
  run(0.5);

  // Replacement goes by property, not by object. From here x may only fall from about 5 towards
  // -10, and any rise means the first move is still writing.
  tween::moveX(o, -10.0f, {.ease = Ease::Linear});
  float previous = local(o).x;
  for (int i = 0; i < 70; ++i) {
    runFrames(e, 1);
    ASSERT_LE(local(o).x, previous) << "the replaced move is still pulling, frame " << i;
    previous = local(o).x;
  }
  EXPECT_EQ(local(o).x, -10.0f);
  EXPECT_EQ(local(o).y, 4.0f);  // the other axis went on undisturbed
  EXPECT_FALSE(firstCompleted);
}

// A waiting tween does not cut off the running one. The first reaches 5 at 0.5 s, the second
// starts there, and at 0.75 s it is halfway to 10, at 7.5.
TEST_F(TweenTest, ADelayedTweenTakesOverWhereThePreviousLeftOff) {
  GameObject& o = make("o");
  tween::moveX(o, 5.0f, {.duration = 0.5f, .ease = Ease::Linear});
  tween::moveX(o, 10.0f, {.duration = 0.5f, .delay = 0.5f, .ease = Ease::Linear});
  run(0.25);
  EXPECT_NEAR(local(o).x, 2.5f, 0.1f);
  run(0.5);
  EXPECT_NEAR(local(o).x, 7.5f, 0.1f);
  run(0.3);
  EXPECT_EQ(local(o).x, 10.0f);
}

TEST_F(TweenTest, AlphaFadesTheElementsOfTheObjectAndOptionallyItsDescendants) {
  for (bool includeChildren : {true, false}) {
    SCOPED_TRACE(includeChildren ? "with children" : "object only");
    GameObject& panel = make("panel");
    auto& background = panel.addComponent<ScreenImage>();
    GameObject& label = make("label", &panel);
    auto& text = label.addComponent<ScreenText>();
    // Each element fades from its own alpha: halfway to 0 the text has 0.25 while the background
    // has 0.5.
    text.color.a = 0.5f;
    GameObject& hidden = make("hidden", &panel);
    auto& hiddenImage = hidden.addComponent<ScreenImage>();
    // Inactive descendants are faded too, so they do not appear at full alpha when activated
    // later.
    hidden.setActive(false);
    GameObject& doomed = make("doomed", &panel);
    doomed.addComponent<ScreenImage>();

    tween::alphaTo(panel, 0.0f, {.ease = Ease::Linear, .includeChildren = includeChildren});
    run(0.5);
    EXPECT_NEAR(background.color.a, 0.5f, 0.02f);
    EXPECT_NEAR(text.color.a, includeChildren ? 0.25f : 0.5f, 0.02f);
    e.destroy(doomed);  // a child going away mid-fade
    run(0.6);

    EXPECT_EQ(background.color.a, 0.0f);
    EXPECT_EQ(text.color.a, includeChildren ? 0.0f : 0.5f);
    EXPECT_EQ(hiddenImage.color.a, includeChildren ? 0.0f : 1.0f);
    EXPECT_EQ(background.color.r, 1.0f);  // only the alpha changes
  }
}

TEST_F(TweenTest, ValueTweensCallBackEveryStepEndingExactlyOnTheTarget) {
  GameObject& owner = make("owner");
  std::vector<float> seen;
  std::vector<float> other;
  // 0.7 to 0.1 is a pair where from + (to - from) * 1 misses `to` in float.
  tween::value(owner, 0.7f, 0.1f, [&](float v) { seen.push_back(v); },
               {.duration = 0.5f, .ease = Ease::EaseInOutQuad});
  tween::value(owner, 0.0f, 1.0f, [&](float v) { other.push_back(v); }, {.duration = 0.25f});
  run(0.6);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), 0.1f);
  // Read backwards the values must be ascending, which means they never rose on the way from 0.7
  // to 0.1.
  EXPECT_TRUE(std::is_sorted(seen.rbegin(), seen.rend()));
  EXPECT_NEAR(static_cast<double>(seen.size()), 30.0, 1.0);  // one call per frame
  ASSERT_FALSE(other.empty());  // value tweens do not replace one another
  EXPECT_EQ(other.back(), 1.0f);

  const std::size_t calls = seen.size();
  run(0.5);
  EXPECT_EQ(seen.size(), calls);
}

TEST_F(TweenTest, OnCompleteCanChainTheNextTweenOnTheSameObject) {
  GameObject& o = make("o");
  bool back = false;
  // The new tween drives the same property as the one just completing, so finishing the old one
  // must not take the new one with it. At 0.3 s the return is halfway, at 0.5.
  tween::moveX(o, 1.0f, {.duration = 0.2f, .ease = Ease::Linear, .onComplete = [&] {
                           tween::moveX(o, 0.0f, {.duration = 0.2f, .ease = Ease::Linear,
                                                  .onComplete = [&] { back = true; }});
                         }});
  run(0.3);
  EXPECT_NEAR(local(o).x, 0.5f, 0.1f);
  run(0.3);
  EXPECT_EQ(local(o).x, 0.0f);
  EXPECT_TRUE(back);
}

TEST_F(TweenTest, OnCompleteMayDestroyTheObject) {
  GameObject& o = make("o");
  GameObject& keep = make("keep");
  int otherCompleted = 0;
  // Starts at 1 so that the 0 expected below can only come from the refused call.
  TweenId afterDestroy = 1;
  tween::moveX(o, 1.0f, {.duration = 0.1f, .onComplete = [&] {
                           e.destroy(o);
                           afterDestroy = tween::moveY(o, 5.0f);
                         }});
  // Due to end in the same frame as the tween whose callback destroys the object, yet its own
  // callback must stay silent.
  tween::moveZ(o, 1.0f, {.duration = 0.1f, .onComplete = [&] { ++otherCompleted; }});
  tween::moveX(keep, 1.0f, {.duration = 0.3f});
  run(0.5);
  EXPECT_EQ(e.scenes().activeScene().find("o"), nullptr);
  EXPECT_EQ(afterDestroy, 0u);    // refused: the object is on its way out
  EXPECT_EQ(otherCompleted, 0);   // tweens end with their object, without callbacks
  EXPECT_EQ(local(keep).x, 1.0f);
}

TEST_F(TweenTest, ThrowingCallbacksAreLoggedAndDoNotStopTheFrame) {
  GameObject& o = make("o");
  LogCapture log;
  int updates = 0;
  tween::moveX(o, 1.0f, {.duration = 0.1f, .onComplete = [] { throw std::runtime_error("complete failed"); }});
  // Over 0.5 s this would throw about 30 times if the tween were kept. The move on the same object
  // must still reach its end, although its own callback throws as well.
  tween::value(o, 0.0f, 1.0f, [&](float) {
    ++updates;
    throw std::runtime_error("update failed");
  }, {.duration = 0.5f});
  EXPECT_NO_THROW(run(0.6));
  EXPECT_TRUE(log.contains("complete failed"));
  EXPECT_TRUE(log.contains("update failed"));
  EXPECT_EQ(updates, 1);  // dropped after the first throw, not logged every frame
  EXPECT_EQ(local(o).x, 1.0f);
  EXPECT_FALSE(tween::isTweening(o));
}
