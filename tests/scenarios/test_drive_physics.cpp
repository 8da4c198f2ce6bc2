// The physical train on the drive scene, driven headless through its own lever, in short
// runs: the held brake on the climb, rolling back without it, the buffer stops at the
// track ends, a thrown junction, and the runner driving the scene from a script. The long
// runs (top speeds, braking from the top, the table of how each train drives) are in
// test_drive_feel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>

#include <nlohmann/json.hpp>

#include "content/drive_probe.hpp"
#include "content/drive_scenery.hpp"
#include "tests/scenarios/run_trainsim.hpp"
#include "game/driving/driving.hpp"

namespace {

using content::DriveProbe;
using game::driving::vSliderRam;

}  // namespace

TEST(DrivePhysics, AHeldBrakeHoldsTheTrainOnTheClimb) {
  // The lightest and the heaviest train, standing on the 3 % grade when the brake goes on.
  for (int train : {8, 1}) {
    content::DriveFeel feel;
    feel.train = train;
    content::measureGradeHold(feel);
    EXPECT_LT(feel.gradeCreep, 0.05f) << "train " << train;
    EXPECT_FALSE(feel.derailed) << "train " << train;
  }
}

TEST(DrivePhysics, WithoutTheBrakeTheTrainRollsBackDownTheClimb) {
  const auto& layout = content::driveTestLayout();
  const float start = (layout.gradeFrom + layout.gradeTo) * 0.5f;
  DriveProbe run(4, start);
  run.run(20.0);  // demand 0, no brake
  EXPECT_EQ(vSliderRam::TrainSpeedValue, 0);
  EXPECT_LT(run.watch->distance, start - 10.0f);
  EXPECT_GT(run.speed(), 1.0f);
  EXPECT_FALSE(run.watch->everDerailed);
}

// A train rolling into the buffers at the end of the line: at a walk it stops against
// them and stays on the rails; at a run it overruns them into the block.
TEST(DrivePhysics, BufferStopsStopASlowTrainAndWreckAFastOne) {
  struct Case {
    int train;
    float speed;  // m/s as it sets off, 30 m short of the buffers
    bool crash;
  };
  const Case cases[] = {{8, 2.0f, false}, {1, 3.0f, false}, {8, 12.0f, true}};
  for (const Case& c : cases) {
    const content::BufferRun run = content::runIntoBuffers(c.train, c.speed);
    EXPECT_EQ(run.crashed, c.crash) << "train " << c.train << " at " << c.speed << " m/s";
    EXPECT_GT(run.impactSpeed, 0.7f * c.speed) << "train " << c.train;
    // A slow one stays against the buffers, on the rails.
    if (!c.crash) {
      EXPECT_TRUE(run.heldStill) << "train " << c.train;
      EXPECT_FALSE(run.derailed) << "train " << c.train;
    }
  }
}

TEST(DrivePhysics, AJunctionThrownAsTheTrainApproachesIsFollowed) {
  const auto& layout = content::driveTestLayout();
  DriveProbe run(6, layout.junctionAt - 120.0f);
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
  EXPECT_GT(fastest, 15);  // train 8 at full lever for 19 s: a train gathers speed slowly
  EXPECT_GT(lastDistance, 40.0);
  std::filesystem::remove_all(dir);
}
