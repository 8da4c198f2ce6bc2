// The order of one frame, which much of the game depends on.
#include <gtest/gtest.h>

#include "engine/core/core.hpp"
#include "tests/support/recorder.hpp"

using namespace engine;
using testing_support::Calls;
using testing_support::Recorder;

namespace {

// Writes module calls into the same list the Recorder components use, so one vector shows how
// module stages and component hooks interleave.
class RecordingModule : public EngineModule {
 public:
  explicit RecordingModule(Calls& calls) : calls_(calls) {}
  void sampleInput(Engine&) override { calls_.push_back("input"); }
  void physicsStep(Engine&, float) override { calls_.push_back("physics"); }
  void guiPass(Engine&) override { calls_.push_back("guiPass"); }
  void draw(Engine&) override { calls_.push_back("draw"); }
  void beforeSceneChange(Engine&) override { calls_.push_back("beforeSceneChange"); }
  void endOfFrame(Engine&) override { calls_.push_back("endOfFrame"); }

 private:
  // Held by reference, so the list must outlive the engine; the tests declare it before their
  // Engine for that reason.
  Calls& calls_;
};

class Timed : public Recorder {
 public:
  using Recorder::Recorder;
  void start() override {
    Recorder::start();
    invoke("Ping", 0.0f);
    // The routine awaits before its first note, so "routine" cannot appear until the frame after
    // start.
    startRoutine(loop());
  }
  void onDestroy() override { note("onDestroy"); }
  Routine loop() {
    for (;;) {
      co_await NextFrame{};
      note("routine");
    }
  }

 protected:
  // The name has to match the string that start passes to invoke.
  void declareOperations(OperationTable& ops) override { ops.add("Ping", [this] { note("delayed"); }); }
};

}  // namespace

TEST(FrameOrder, OneFramePinsTheOrderOfEveryStage) {
  Calls calls;
  Engine e;
  e.install(std::make_unique<RecordingModule>(calls));
  GameObject& o = e.scenes().activeScene().createObject("o");
  o.addComponent<Timed>(calls, "");
  calls.clear();  // awake and onEnable run at creation

  e.frame(0.02);  // the first frame: start, one physics step, the delayed call
  e.frame(0.02);  // the second: the routine resumes
  // The second frame has neither "start" nor "delayed", as both happen once. Whole lists are
  // compared, so an extra call fails just as a missing one does.
  Calls expected = {
      "input", "start", "fixedUpdate", "physics", "update", "delayed", "lateUpdate", "onGui", "guiPass", "draw",
      "endOfFrame",
      "input", "fixedUpdate", "physics", "update", "routine", "lateUpdate", "onGui", "guiPass", "draw",
      "endOfFrame"};
  EXPECT_EQ(calls, expected);
}

TEST(FrameOrder, PhysicsStepsFollowScaledTimeInFixedSteps) {
  Calls calls;
  Engine e;
  e.install(std::make_unique<RecordingModule>(calls));
  auto steps = [&] { return std::count(calls.begin(), calls.end(), "physics"); };

  // A frame lasts about 0.0167 s, less than one step, so some frames run no step and the remainder
  // has to carry over to the next.
  for (int i = 0; i < 60; ++i) e.frame(1.0 / 60.0);
  EXPECT_EQ(steps(), 50);  // one second of 0.02 s steps at 60 fps

  calls.clear();
  e.time().setTimeScale(0.0f);
  for (int i = 0; i < 60; ++i) e.frame(1.0 / 60.0);
  EXPECT_EQ(steps(), 0);

  calls.clear();
  e.time().setTimeScale(0.5f);
  for (int i = 0; i < 60; ++i) e.frame(1.0 / 60.0);
  EXPECT_EQ(steps(), 25);
}

TEST(FrameOrder, SceneChangeAndDestructionHappenAtTheEndOfTheFrame) {
  Calls calls;
  Engine e;
  e.install(std::make_unique<RecordingModule>(calls));
  e.scenes().add("A", [&](SceneBuild& b) { b.scene().createObject("a").addComponent<Recorder>(calls, "a"); });
  e.scenes().add("B", [&](SceneBuild& b) { b.scene().createObject("b").addComponent<Recorder>(calls, "b"); });
  e.scenes().loadScene("A");
  // "A" becomes active at the end of this frame; clearing afterwards leaves only the switch to "B"
  // in the list.
  e.frame(0.005);
  calls.clear();

  e.scenes().loadScene("B");
  e.frame(0.005);  // short frames: no physics step due yet
  // a.start appears here because "a" was created after the start stage of the previous frame;
  // b.start is absent for the same reason. The old scene is torn down before "b" wakes.
  Calls expected = {"input", "a.start", "a.update", "a.lateUpdate", "a.onGui", "guiPass", "draw", "beforeSceneChange",
                    "a.onDisable", "a.onDestroy", "b.awake", "b.onEnable", "endOfFrame"};
  EXPECT_EQ(calls, expected);
}
