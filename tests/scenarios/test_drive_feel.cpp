// How the trains drive over long runs (labelled heavy): the express and the heavy steam
// engine against the ranges a player expects of a train, every train's top speed through
// the curve, and braking from the top in the curve.
#include <gtest/gtest.h>

#include <cstdio>

#include "content/drive_probe.hpp"
#include "game/driving/driving.hpp"

namespace {

using content::DriveFeel;
using content::DriveProbe;
using game::driving::Checking;

void print(const DriveFeel& f) {
  std::printf("train %d: 0-50 %% %.0f s, top %.1f km/h (%d %%), coasting %.3f m/s2, brake from top %.0f m in %.1f s "
              "(peak %.2f m/s2), from 50 %% %.0f m, half lever %.1f km/h, held on the climb %.2f m\n",
              f.train, f.timeTo50, f.topSpeed * 3.6f, f.topReadOut, f.coastingLoss, f.brakeFromTop, f.brakeFromTopTime,
              f.brakePeak, f.brakeFrom50, f.halfLeverSpeed * 3.6f, f.gradeCreep);
}

}  // namespace

TEST(DriveFeel, TheExpressAndTheSteamEngineDriveLikeTrains) {
  const DriveFeel express = content::measureDriveFeel(8);
  const DriveFeel steam = content::measureDriveFeel(1);
  print(express);
  print(steam);
  for (const DriveFeel* f : {&express, &steam}) {
    SCOPED_TRACE("train " + std::to_string(f->train));
    EXPECT_FALSE(f->derailed);
    // It rolls on when the lever goes to the bottom.
    EXPECT_LT(f->coastingLoss, 0.12f);
    EXPECT_GT(f->coastingLoss, 0.0f);
    // Firm brakes, but a stop needs planning.
    const float average = f->topSpeed / f->brakeFromTopTime;
    EXPECT_GE(average, 0.9f);
    EXPECT_LE(average, 2.2f);
    EXPECT_LT(f->brakePeak, 5.0f);
    EXPECT_GT(f->brakeFromTop, 90.0f);
    EXPECT_LT(f->brakeFrom50, f->brakeFromTop);
    // The lever is a torque: given time, half of it takes the train well past half its top speed.
    EXPECT_GT(f->halfLeverSpeed, 0.6f * f->topSpeed);
    EXPECT_LT(f->gradeCreep, 0.05f);
  }
  // Only the fastest trains pass 100 on the read-out.
  EXPECT_GE(express.topReadOut, 100);
  EXPECT_LT(steam.topReadOut, 70);
  // The heavy engine is clearly slower off the mark.
  ASSERT_GT(express.timeTo50, 0.0f);
  ASSERT_GT(steam.timeTo50, 0.0f);
  EXPECT_GT(steam.timeTo50, express.timeTo50 + 10.0f);
  EXPECT_GT(express.startAcceleration, steam.startAcceleration * 1.5f);
}

// One train per test, so that they run side by side: from the start, through the curve
// and over the climb at full lever.
class FullLever : public ::testing::TestWithParam<int> {};

TEST_P(FullLever, ThreeMinutesStayOnTheRailsAndEachTrainHasItsOwnTopSpeed) {
  const int train = GetParam();
  DriveProbe run(train, 110.0f);
  ASSERT_NE(run.watch, nullptr);
  ASSERT_NE(run.lever, nullptr);
  run.leverTo(1.0f);
  float top = 0.0f;
  int topReadOut = 0;
  run.run(180.0, [&] {
    top = std::max(top, run.speed());
    topReadOut = std::max(topReadOut, int(Checking::MappedSpeed));
    return !run.watch->onRails;
  });
  EXPECT_FALSE(run.watch->everDerailed) << "train " << train << " left the rails at " << run.watch->distance << " m, "
                                        << run.speed() << " m/s";
  std::printf("train %d, lever %.0f: top %.1f km/h, read-out %d %%, %.0f m in 180 s\n", train, run.lever->maxLimit,
              top * 3.6f, topReadOut, run.watch->distance);
  // Each train tops out at its own speed, set by its wheels; only the two fastest pass 100.
  const int expected[8][2] = {{50, 60}, {57, 66}, {64, 74}, {72, 82}, {79, 89}, {85, 96}, {97, 106}, {100, 110}};
  EXPECT_GE(topReadOut, expected[train - 1][0]) << "train " << train;
  EXPECT_LE(topReadOut, expected[train - 1][1]) << "train " << train;
}

INSTANTIATE_TEST_SUITE_P(DriveFeel, FullLever, ::testing::Range(1, 9));

TEST(DriveFeel, BrakingFromTheTopInTheCurveKeepsTheWheelsInTheirGrooves) {
  DriveProbe run(8, 110.0f);
  run.leverTo(1.0f);
  // Into the curve at full lever, the brake held from its middle.
  run.run(200.0, [&] { return run.watch->distance > 1080.0f; });
  const float from = run.speed();
  ASSERT_GT(from, 20.0f);
  const float at = run.watch->distance;
  run.holdBrake();
  run.run(60.0, [&] { return run.speed() < 0.05f; });
  std::printf("braking from %.1f km/h in the curve: stopped after %.1f m\n", from * 3.6f, run.watch->distance - at);
  EXPECT_LT(run.speed(), 0.05f);
  EXPECT_EQ(game::driving::vSliderRam::TrainSpeedValue, 0);
  EXPECT_FALSE(run.watch->everDerailed);
  // Held, the brake keeps it there.
  const float stoppedAt = run.watch->distance;
  run.run(5.0);
  EXPECT_NEAR(run.watch->distance, stoppedAt, 0.05f);
}
