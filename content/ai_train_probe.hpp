#pragma once
// A wheel-driven AI train run headless through the whole level machinery, for tests and
// tools: one train of a model pulling from a stand on a long straight line that crosses
// the player's line far ahead, woken at once by the player's standing train, which is far
// out of its sight.
#include <vector>

namespace content {

struct AiTrainRun {
  std::vector<float> speeds;     // m/s along its line, every `every` seconds from the wake
  std::vector<float> distances;  // metres run from its start, at the same times
  float reportedAt = -1.0f;      // seconds from the wake to its report past the crossing; -1: none
  int cruisingSamples = 0;       // of the samples, those taken while it cruised
  float largestStepChange = 0.0f;  // m/s, the largest change of its speed from one physics step to the next
};

// `crossingAhead`: metres from the train's start to the crossing. `cruise` false keeps it
// on its wheels all the way.
AiTrainRun runAiTrain(int model, int torque, float seconds, float every, float crossingAhead, bool cruise);

// Two trains at the reference torque on one line, `behind` starting `gap` metres behind
// `ahead`, for `seconds`, allowed to cruise.
struct AiTrainsMeeting {
  float closest = 1e9f;    // the least distance between their bodies' middles
  float touching = 0.0f;   // that distance when their bodies' ends meet
  int cruisingSamples = 0; // seconds in which either of them cruised
};
AiTrainsMeeting runTwoAiTrains(int ahead, int behind, float gap, float seconds);

}  // namespace content
