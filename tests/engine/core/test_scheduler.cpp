// Delayed calls by name and routines, in scaled time.
#include <gtest/gtest.h>

#include "engine/core/core.hpp"
#include "tests/support/recorder.hpp"

using namespace engine;
using testing_support::runFrames;
using testing_support::runSeconds;

namespace {

// Stands in for a game component: invoke and invokeRepeating find its operations by the names
// registered in declareOperations. Each operation goes through note, so fired and firedAt grow
// together and index i of both describes the same call.
class Timer : public Component {
 public:
  std::vector<std::string> fired;
  // Scaled engine time, so a pause does not show here: a 4 s call that sat through 100 paused
  // seconds is still recorded at 4.0.
  std::vector<double> firedAt;

 protected:
  void declareOperations(OperationTable& ops) override {
    ops.add("CallLevelfail", &Timer::CallLevelfail);
    ops.add("Tick", [this] { note("Tick"); });
    ops.add("Again", [this] {
      note("Again");
      // A zero delay asked for from inside a running call. ACallMayCancelItselfOrScheduleMore
      // relies on this to show that the new call is not run within the same frame.
      invoke("Tick", 0.0f);
    });
    ops.add("StopTicking", [this] {
      note("StopTicking");
      // Removes a repeating call while the scheduler is in the middle of running calls.
      cancelInvoke("Tick");
    });
  }

 private:
  void CallLevelfail() { note("CallLevelfail"); }
  void note(const std::string& n) {
    fired.push_back(n);
    firedAt.push_back(engine().time().time());
  }
};

struct SchedulerTest : ::testing::Test {
  // Declared before the timer reference because members are initialised in order and the reference
  // is obtained through the engine.
  Engine e;
  Timer& timer = e.scenes().activeScene().createObject("timer").addComponent<Timer>();
};

}  // namespace

TEST_F(SchedulerTest, PauseHoldsADelayedCallUntilFourSecondsOfUnpausedTimeHavePassed) {
  timer.invoke("CallLevelfail", 4.0f);
  runSeconds(e, 1.0);
  e.time().setTimeScale(0.0f);
  // At scale 0 these 100 s add nothing to scaled time, so the call still has 3 s to go.
  runSeconds(e, 100.0);
  EXPECT_TRUE(timer.fired.empty());
  EXPECT_TRUE(timer.isInvoking("CallLevelfail"));
  e.time().setTimeScale(1.0f);
  // 1.0 + 2.9 = 3.9 s of scaled time, just short of the delay.
  runSeconds(e, 2.9);
  EXPECT_TRUE(timer.fired.empty());
  // Brings the total to 4.0 s. The call must fire on reaching its delay, not some time after it.
  runSeconds(e, 0.1);
  ASSERT_EQ(timer.fired.size(), 1u);
  EXPECT_NEAR(timer.firedAt[0], 4.0, 1e-9);
  // Without a name the question covers every pending call of this component. A call that has fired
  // once no longer counts.
  EXPECT_FALSE(timer.isInvoking());
}

TEST_F(SchedulerTest, RepeatingCallFiresAfterItsDelayThenEveryPeriodAndCatchesUp) {
  timer.invokeRepeating("Tick", 0.5f, 1.0f);
  runSeconds(e, 3.6);
  EXPECT_EQ(timer.fired.size(), 4u);  // 0.5, 1.5, 2.5, 3.5
  // A long frame (the time scale at 10) fires every occurrence it spans.
  e.time().setTimeScale(10.0f);
  // Scaled time goes from 3.6 to 6.6 in one frame, which spans 4.5, 5.5 and 6.5: three more calls,
  // seven in total.
  e.frame(0.3);  // 3 s of scaled time
  EXPECT_EQ(timer.fired.size(), 7u);
  EXPECT_TRUE(timer.isInvoking("Tick"));
}

TEST_F(SchedulerTest, CancelByNameLeavesTheOthers) {
  timer.invoke("Tick", 1.0f);
  timer.invoke("CallLevelfail", 1.0f);
  // Both calls are due at 1.0, so the name is all that tells them apart.
  timer.cancelInvoke("Tick");
  EXPECT_FALSE(timer.isInvoking("Tick"));
  EXPECT_TRUE(timer.isInvoking("CallLevelfail"));
  runSeconds(e, 2.0);
  EXPECT_EQ(timer.fired, std::vector<std::string>{"CallLevelfail"});

  timer.invoke("Tick", 1.0f);
  timer.invokeRepeating("CallLevelfail", 1.0f, 1.0f);
  // With no name, one-shot and repeating calls are both dropped.
  timer.cancelInvoke();
  EXPECT_FALSE(timer.isInvoking());
  runSeconds(e, 2.0);
  // Still the single entry from the first half of the test.
  EXPECT_EQ(timer.fired.size(), 1u);
}

// Tick fires at 1 and 2, StopTicking at 2.5 cancels it before 3, and Again at 3 schedules one more
// Tick with no delay. That gives the five entries expected below.
TEST_F(SchedulerTest, ACallMayCancelItselfOrScheduleMore) {
  timer.invokeRepeating("Tick", 1.0f, 1.0f);
  timer.invoke("StopTicking", 2.5f);
  timer.invoke("Again", 3.0f);
  runSeconds(e, 5.0);
  // The call scheduled from inside a call with no delay waits for the next frame.
  std::vector<std::string> expected = {"Tick", "Tick", "StopTicking", "Again", "Tick"};
  EXPECT_EQ(timer.fired, expected);
  EXPECT_GT(timer.firedAt[4], timer.firedAt[3]);
}

TEST_F(SchedulerTest, UnknownOperationIsLoggedAndNotScheduled) {
  // Must exist before invoke, because the unknown name is reported when the call is requested, not
  // when it would be due.
  LogCapture log;
  timer.invoke("NoSuchThing", 1.0f);
  EXPECT_FALSE(timer.isInvoking());
  EXPECT_TRUE(log.contains("NoSuchThing"));
}

// Delayed calls outlive disabling and deactivation, unlike routines, which end when their object
// is deactivated (see EndsWhenStoppedDeactivatedOrDestroyed).
TEST_F(SchedulerTest, CallsKeepRunningWhileDisabledAndEndWithTheComponent) {
  timer.invoke("Tick", 1.0f);
  timer.setEnabled(false);
  timer.gameObject().setActive(false);
  runSeconds(e, 1.5);
  EXPECT_EQ(timer.fired.size(), 1u);

  timer.invoke("Tick", 1.0f);
  e.destroy(timer.gameObject());
  // The count is read after one frame has run, which gives the destruction time to take effect.
  runFrames(e, 1);
  EXPECT_EQ(e.scheduler().pendingCount(), 0u);
}

TEST_F(SchedulerTest, CancellingOneOwnersCallsLeavesAnothersAndTheirPlacesServeNewCalls) {
  Timer& other = e.scenes().activeScene().createObject("other").addComponent<Timer>();
  timer.invoke("Tick", 1.0f);
  other.invoke("Tick", 1.0f);
  timer.invoke("CallLevelfail", 1.0f);
  // Due at 0.5 and 1.0 within the first 1.2 s. At 1.0 it ties with the Tick requested earlier, and
  // the expected order puts that Tick first.
  other.invokeRepeating("CallLevelfail", 0.5f, 0.5f);
  timer.invoke("Again", 1.0f);
  timer.cancelInvoke("CallLevelfail");  // the middle one of its three
  EXPECT_TRUE(timer.isInvoking("Tick"));
  EXPECT_TRUE(timer.isInvoking("Again"));
  timer.cancelInvoke();
  EXPECT_FALSE(timer.isInvoking());
  // New calls take the cancelled ones' places; the old ones must not fire with them.
  timer.invoke("CallLevelfail", 2.0f);
  timer.invoke("CallLevelfail", 2.0f);
  // Two calls of the other owner plus the two new ones. The count covers the whole engine, not one
  // component.
  EXPECT_EQ(e.scheduler().pendingCount(), 4u);
  // The cancelled calls were due at 1.0 and the new ones at 2.0, so an entry for timer at 1.2
  // could come only from a cancelled call that was still alive.
  runSeconds(e, 1.2);
  EXPECT_TRUE(timer.fired.empty());
  EXPECT_EQ(other.fired, (std::vector<std::string>{"CallLevelfail", "Tick", "CallLevelfail"}));
  runSeconds(e, 1.0);
  EXPECT_EQ(timer.fired, (std::vector<std::string>{"CallLevelfail", "CallLevelfail"}));
  // The other owner's Tick has already fired, so cancelling the repeating call leaves it with
  // nothing pending.
  other.cancelInvoke("CallLevelfail");
  EXPECT_FALSE(other.isInvoking());
}

TEST(Scheduler, TenThousandPendingCallsFireInDueOrder) {
  Engine e;
  Timer& t = e.scenes().activeScene().createObject("t").addComponent<Timer>();
  // 7919 and 1000 share no factor, so each run of 1000 values of i gives every delay from 0.00 to
  // 9.99 once, in mixed order: 0.00, 9.19, 8.38 and so on. Each delay is therefore used ten times.
  for (int i = 0; i < 10000; ++i) t.invoke("Tick", static_cast<float>((i * 7919) % 1000) / 100.0f);
  // Longer than the largest delay, 9.99 s, so nothing is left pending.
  runSeconds(e, 11.0);
  ASSERT_EQ(t.firedAt.size(), 10000u);
  EXPECT_TRUE(std::is_sorted(t.firedAt.begin(), t.firedAt.end()));
}

// ---------------- routines ----------------

namespace {

// Coroutines that record a step before or after each kind of wait, so the tests can tell from
// steps how far each one has been resumed.
class Sequencer : public Component {
 public:
  std::vector<std::string> steps;
  bool flag = false;

  Routine scaled() {
    steps.push_back("begin");
    co_await WaitForSeconds{2.0f};
    steps.push_back("after 2 s");
  }
  Routine real() {
    co_await WaitForRealSeconds{1.0f};
    steps.push_back("after 1 real s");
  }
  Routine untilFlag() {
    // The lambda captures this, not the value of flag, so a change made after the routine has
    // started is seen.
    co_await WaitUntil{[this] { return flag; }};
    steps.push_back("flag");
  }
  Routine child() {
    steps.push_back("child begin");
    co_await NextFrame{};
    steps.push_back("child end");
  }
  Routine parent() {
    // Waiting on another routine suspends the parent for as long as the child takes, including the
    // child's own NextFrame.
    co_await child();
    steps.push_back("parent after child");
  }
  Routine throws() {
    // Puts the throw inside a later frame, so the exception surfaces while the engine resumes
    // routines and not inside startRoutine.
    co_await NextFrame{};
    throw std::runtime_error("boom");
  }
  Routine endless() {
    // Adds one tick per frame after the one it started in and has no exit of its own, so it ends
    // only from outside.
    for (;;) {
      co_await NextFrame{};
      steps.push_back("tick");
    }
  }
};

struct RoutineTest : ::testing::Test {
  Engine e;
  Sequencer& seq = e.scenes().activeScene().createObject("seq").addComponent<Sequencer>();
};

}  // namespace

TEST_F(RoutineTest, RunsToItsFirstWaitAtOnceAndWaitsScaledTime) {
  seq.startRoutine(seq.scaled());
  EXPECT_EQ(seq.steps, std::vector<std::string>{"begin"});
  runSeconds(e, 1.0);
  e.time().setTimeScale(0.0f);
  runSeconds(e, 10.0);
  EXPECT_EQ(seq.steps.size(), 1u);
  e.time().setTimeScale(1.0f);
  // 1 s before the pause and 1 s after it make up the 2 s wait; the 10 s in between do not count.
  runSeconds(e, 1.0);
  EXPECT_EQ(seq.steps.back(), "after 2 s");
  EXPECT_EQ(e.scheduler().routineCount(), 0u);
}

TEST_F(RoutineTest, RealTimeWaitsAndConditionsRunDuringAPause) {
  e.time().setTimeScale(0.0f);
  seq.startRoutine(seq.real());
  seq.startRoutine(seq.untilFlag());
  runSeconds(e, 1.0);
  // The real-time wait has finished despite scale 0, while untilFlag is still waiting on its
  // condition.
  EXPECT_EQ(seq.steps, std::vector<std::string>{"after 1 real s"});
  seq.flag = true;
  runFrames(e, 1);
  EXPECT_EQ(seq.steps.back(), "flag");
}

TEST_F(RoutineTest, AwaitedRoutineRunsToItsEndFirst) {
  seq.startRoutine(seq.parent());
  EXPECT_EQ(seq.steps, std::vector<std::string>{"child begin"});
  // One frame is enough for both: the parent continues in the same frame in which the child ends.
  runFrames(e, 1);
  std::vector<std::string> expected = {"child begin", "child end", "parent after child"};
  EXPECT_EQ(seq.steps, expected);
}

TEST_F(RoutineTest, EndsWhenStoppedDeactivatedOrDestroyed) {
  RoutineId id = seq.startRoutine(seq.endless());
  runFrames(e, 2);
  EXPECT_EQ(seq.steps.size(), 2u);
  seq.stopRoutine(id);
  runFrames(e, 2);
  EXPECT_EQ(seq.steps.size(), 2u);

  seq.startRoutine(seq.endless());
  seq.gameObject().setActive(false);
  runFrames(e, 2);
  EXPECT_EQ(seq.steps.size(), 2u);
  EXPECT_EQ(e.scheduler().routineCount(), 0u);
  // An id of 0 reports that the routine was not started.
  EXPECT_EQ(seq.startRoutine(seq.endless()), 0u);  // not while inactive

  seq.gameObject().setActive(true);
  seq.startRoutine(seq.endless());
  e.destroy(seq.gameObject());
  runFrames(e, 2);
  EXPECT_EQ(e.scheduler().routineCount(), 0u);
}

TEST_F(RoutineTest, AnExceptionEndsOnlyThatRoutine) {
  LogCapture log;
  seq.startRoutine(seq.throws());
  seq.startRoutine(seq.endless());
  // The first frame ends the throwing routine. The other one still gets its tick in all three
  // frames and is the one left in the count.
  runFrames(e, 3);
  EXPECT_TRUE(log.contains("boom"));
  EXPECT_EQ(e.scheduler().routineCount(), 1u);
  EXPECT_EQ(seq.steps.size(), 3u);
}
