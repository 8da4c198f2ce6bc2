// A wheel-driven AI train that cruises while nothing can see or touch it keeps the pace of
// the same train on its wheels all the way: the crossing opens at the same time, and the
// hand-back to its rig before the crossing does not jolt it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "content/ai_train_probe.hpp"

namespace {

constexpr float kAhead = 300.0f, kSeconds = 90.0f;

// Models of each kind of pull: light and quick to its top speed, heavy, slow to go deeper.
class AiCruise : public ::testing::TestWithParam<int> {};

TEST_P(AiCruise, KeepsThePaceOfTheTrainOnItsWheelsAndHandsBackWithoutAJolt) {
  const int model = GetParam();
  const content::AiTrainRun wheels = content::runAiTrain(model, 50, kSeconds, 1.0f, kAhead, false);
  const content::AiTrainRun cruise = content::runAiTrain(model, 50, kSeconds, 1.0f, kAhead, true);
  ASSERT_EQ(wheels.cruisingSamples, 0);
  ASSERT_GT(cruise.cruisingSamples, 10) << "the train never cruised";
  ASSERT_GT(wheels.reportedAt, 0.0f);
  ASSERT_GT(cruise.reportedAt, 0.0f) << "the cruising train never reported past its crossing";
  EXPECT_NEAR(cruise.reportedAt, wheels.reportedAt, 0.02f * wheels.reportedAt + 0.5f);
  const std::size_t n = std::min(wheels.distances.size(), cruise.distances.size());
  for (std::size_t i = 0; i < n; ++i) {
    EXPECT_NEAR(cruise.distances[i], wheels.distances[i], 0.02f * wheels.distances[i] + 1.0f) << "at " << i << " s";
    EXPECT_NEAR(cruise.speeds[i], wheels.speeds[i], 0.03f * std::abs(wheels.speeds[i]) + 0.15f) << "at " << i << " s";
  }
  EXPECT_LE(cruise.largestStepChange, wheels.largestStepChange + 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Models, AiCruise, ::testing::Values(1, 3, 7, 8));

// Its pull is known at the levels' torque only: driven harder, it stays on its wheels.
TEST(AiCruiseTorque, ATrainDrivenAtAnotherTorqueStaysOnItsWheels) {
  EXPECT_EQ(content::runAiTrain(7, 150, 30.0f, 1.0f, kAhead, true).cruisingSamples, 0);
}

}  // namespace

// A quicker train behind a slower one on the same line: both cruise while far apart, and
// they meet on their wheels, the one pushing the other, never one through the other.
TEST(AiCruiseMeeting, TwoTrainsOnOneLineMeetOnTheirWheels) {
  const content::AiTrainsMeeting meeting = content::runTwoAiTrains(7, 3, 200.0f, 75.0f);
  EXPECT_GT(meeting.cruisingSamples, 10);
  EXPECT_GT(meeting.closest, meeting.touching - 0.5f) << "one train ran into the other";
  EXPECT_LT(meeting.closest, meeting.touching + 3.0f) << "they never met";
}
