// The physical train on the drive scene, driven headless through its own lever: it keeps
// to the rails at every speed, brakes to a stop, rolls back down the climb and follows a
// thrown junction.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>

#include <nlohmann/json.hpp>

#include "content/drive_test.hpp"
#include "tests/scenarios/run_trainsim.hpp"
#include "engine/audio/audio.hpp"
#include "engine/gui/gui.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/physics.hpp"
#include "engine/store/store_module.hpp"
#include "game/driving/driving.hpp"
#include "game/screens/train_selection.hpp"

namespace {

using content::RailWatch;
using game::driving::Checking;
using game::driving::vSliderRam;

constexpr double kFrame = 1.0 / 60.0;

class DriveRun {
 public:
  DriveRun(int train, float startDistance) {
    game::driving::resetStatics();
    game::screens::TrainSelection::resetStatics();
    game::screens::TrainSelection::trainno = train;
    e.install(std::make_unique<engine::ScreenGui>());
    auto queue = std::make_unique<engine::LiveInputSource>();
    live = queue.get();
    e.install(std::make_unique<engine::Input>(std::move(queue))).setMultiTouchEnabled(true);
    engine::installStore(e, engine::PrefsStore::inMemory());
    e.install(std::make_unique<engine::Audio>(std::make_unique<engine::HeadlessAudioBackend>(), engine::ClipLibrary{}));
    e.install(std::make_unique<engine::PhysicsWorld>());
    e.scenes().add("DriveTest", [startDistance](engine::SceneBuild& b) { content::buildDriveTest(b, {startDistance, 0}); });
    e.scenes().loadScene("DriveTest");
    e.frame(kFrame);  // the scene replaces the empty one at the end of this frame
    e.frame(kFrame);  // and starts in this one
    watch = e.scenes().activeScene().findComponent<RailWatch>();
    lever = e.scenes().activeScene().findComponent<vSliderRam>();
  }
  ~DriveRun() { game::driving::resetStatics(); }

  engine::Rigidbody& body() const { return *watch->rig.bodyBody; }
  float speed() const { return glm::length(body().velocity()); }

  void leverTo(float fraction) {
    lever->moveThumb(0.0f, lever->minY + (lever->maxY - lever->minY) * fraction);
  }
  void holdBrake() {
    const auto rect = lever->BrakeBtn->screenRect();
    live->push(engine::InputEvent::pointerDown(rect.center()));
  }
  void releaseBrake() { live->push(engine::InputEvent::pointerUp()); }

  // Frames until `until` says stop or the time runs out; the wheels are checked every step.
  template <typename Fn>
  double run(double seconds, Fn&& until) {
    const double end = e.time().time() + seconds;
    while (e.time().time() < end) {
      e.frame(kFrame);
      if (until()) break;
    }
    return e.time().time();
  }
  double run(double seconds) {
    return run(seconds, [] { return false; });
  }

  engine::Engine e;
  engine::LiveInputSource* live = nullptr;
  RailWatch* watch = nullptr;
  vSliderRam* lever = nullptr;
};

}  // namespace

// One train per test, so that they run side by side.
class FullLever : public ::testing::TestWithParam<int> {};

TEST_P(FullLever, TwoMinutesStayOnTheRailsAndTheLeverLimitSetsTheTopSpeed) {
  const int train = GetParam();
  DriveRun run(train, 30.0f);
  ASSERT_NE(run.watch, nullptr);
  ASSERT_NE(run.lever, nullptr);
  run.leverTo(1.0f);
  float top = 0.0f;
  int topReadOut = 0;
  run.run(120.0, [&] {
    top = std::max(top, run.speed());
    topReadOut = std::max(topReadOut, int(Checking::MappedSpeed));
    return !run.watch->onRails;
  });
  EXPECT_FALSE(run.watch->everDerailed) << "train " << train << " left the rails at " << run.watch->distance << " m, "
                                        << run.speed() << " m/s";
  const float limit = run.lever->maxLimit;
  std::printf("train  lever  top km/h  read-out  distance in 120 s\n%5d  %5.0f  %8.1f  %7d%%  %7.0f m\n", train, limit,
              top * 3.6f, topReadOut, run.watch->distance);
  // The read-out tops out a few points above the limit, ten points apart from one limit
  // to the next; only a limit of 100 reaches 100.
  if (limit < 100.0f) {
    EXPECT_GE(topReadOut, int(limit)) << "train " << train;
    EXPECT_LT(topReadOut, int(limit) + 10) << "train " << train;
    EXPECT_LT(topReadOut, 100) << "train " << train;
  } else {
    EXPECT_GE(topReadOut, 100) << "train " << train;
  }
}

INSTANTIATE_TEST_SUITE_P(DrivePhysics, FullLever, ::testing::Range(1, 9));

TEST(DrivePhysics, BrakeAtTheBottomOfTheLeverStopsTheFastestTrain) {
  // On the long straight, and in the curve, where heavy braking wheels are most tempted
  // to climb out of their grooves.
  struct Case {
    const char* where;
    float brakeAfter;  // metres along the route
    float minSpeed;    // m/s it has reached by then
  };
  const auto& layout = content::driveTestLayout();
  const Case cases[] = {{"straight", layout.junctionAt + 600.0f, 29.5f}, {"curve", 1040.0f, 28.0f}};
  for (const Case& c : cases) {
    DriveRun run(8, 30.0f);
    run.leverTo(1.0f);
    run.run(150.0, [&] { return run.watch->distance > c.brakeAfter; });
    const float from = run.speed();
    ASSERT_GT(from, c.minSpeed) << c.where;
    const float startDistance = run.watch->distance;
    run.holdBrake();
    const double braked = run.e.time().time();
    run.run(60.0, [&] { return run.speed() < 0.05f; });
    std::printf("braking from %.1f km/h on the %s: stopped after %.1f m in %.1f s\n", from * 3.6f, c.where,
                run.watch->distance - startDistance, run.e.time().time() - braked);
    EXPECT_LT(run.speed(), 0.05f) << c.where;
    EXPECT_TRUE(vSliderRam::isBraking);
    EXPECT_EQ(vSliderRam::TrainSpeedValue, 0);
    EXPECT_FALSE(run.watch->everDerailed) << c.where;
    // Held, the brake keeps it there.
    const float stoppedAt = run.watch->distance;
    run.run(5.0);
    EXPECT_NEAR(run.watch->distance, stoppedAt, 0.2f) << c.where;
  }
}

TEST(DrivePhysics, WithoutTheBrakeTheTrainRollsBackDownTheClimb) {
  const auto& layout = content::driveTestLayout();
  const float start = (layout.gradeFrom + layout.gradeTo) * 0.5f;
  DriveRun run(4, start);
  run.run(20.0);  // demand 0, no brake
  EXPECT_EQ(vSliderRam::TrainSpeedValue, 0);
  EXPECT_LT(run.watch->distance, start - 10.0f);
  EXPECT_GT(run.speed(), 1.0f);
  EXPECT_FALSE(run.watch->everDerailed);
}

TEST(DrivePhysics, AJunctionThrownAsTheTrainApproachesIsFollowed) {
  const auto& layout = content::driveTestLayout();
  DriveRun run(6, layout.junctionAt - 200.0f);
  run.leverTo(1.0f);
  auto* junction = run.e.scenes().activeScene().findComponent<content::DriveJunction>();
  ASSERT_NE(junction, nullptr);
  // Thrown when the front of the train is some 20 m short of the switch.
  run.run(120.0, [&] { return run.watch->distance > layout.junctionAt - 25.0f; });
  junction->junction.setBranch(true);
  run.run(60.0, [&] { return run.watch->distance > layout.junctionAt + 150.0f; });
  EXPECT_TRUE(run.watch->onBranch);
  EXPECT_GT(run.watch->distance, layout.junctionAt + 150.0f);
  EXPECT_FALSE(run.watch->everDerailed) << "at " << run.watch->distance << " m";
}

// The runner drives the same scene from a script, with the train chosen on the command line.
TEST(DrivePhysics, RunnerDrivesTheSceneFromAScriptAndTracesTheTrain) {
  const auto dir = scenario::freshDir("drive");
  {
    std::ofstream script(dir / "drive.txt");
    script << "0.5 touch 0 began @SliderThumb\n0.6 touch 0 moved 0.9 0.95\n1.0 touch 0 ended 0.9 0.95\n"
              "20 press @BrakeBtn\n";
  }
  const auto r = scenario::runTrainsim("--headless --start-scene DriveTest --train 8 --max-seconds 30 --script " +
                                           (dir / "drive.txt").string() + " --trace " + (dir / "out.jsonl").string() +
                                           " --data-dir " + (dir / "data").string(),
                                       dir);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::ifstream trace(dir / "out.jsonl");
  std::string line;
  int lines = 0, fastest = 0;
  double lastDistance = 0.0;
  while (std::getline(trace, line)) {
    auto j = nlohmann::json::parse(line);
    ++lines;
    EXPECT_TRUE(j.at("onRails").get<bool>()) << line;
    fastest = std::max(fastest, j.at("trainSpeed").get<int>());
    lastDistance = j.at("trainDistance").get<double>();
  }
  EXPECT_EQ(lines, 30);
  EXPECT_GT(fastest, 60);  // train 8 at full lever for 19 s
  EXPECT_GT(lastDistance, 200.0);
  std::filesystem::remove_all(dir);
}
