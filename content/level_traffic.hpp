#pragma once
// The level crossings and the AI trains of a level: each crossing's signal, its crossing
// pieces, its approach and crash volumes, and the AI line that crosses the player's line
// there; the wheel-driven, sliding and parked AI trains with their wake-up volumes.
#include <string>
#include <utility>
#include <vector>

#include "content/route.hpp"
#include "content/track_physics.hpp"
#include "engine/core/core.hpp"

namespace content {

struct CrossingPlan {
  int signal = 1;           // 1 or 2: which of the two signals guards it
  float at = 0.0f;          // along the player's main line
  float angle = 70.0f;      // between the lines, degrees; positive: the AI line runs from left to right
  float approach = 160.0f;  // the signal turns red when the player's train is this far before it
  float before = 450.0f;    // the AI line's length before the crossing, and after it
  float after = 350.0f;
};

struct AiTrainPlan {
  enum class Kind { Wheels, Sliding, Parked };
  Kind kind = Kind::Wheels;
  int train = 3;         // model 1..8
  // Wheels: the crossing (1-based) whose AI line it runs on; 0: none.
  int crossing = 1;
  float start = 0.0f;    // wheels: along the AI line; sliding and parked: along the main line
  int torque = 40;       // wheels: torque on each wheel
  float speed = 8.0f;    // sliding: metres per second
  float offset = 6.0f;   // sliding and parked: to the right of the main line (negative: left)
  int direction = 1;     // sliding: +1 the way the main line runs, -1 against it
  float length = 600.0f; // sliding and parked: of the neighbouring track, from `start` on
  float wake = 0.0f;     // the wake-up volume, along the main line
  float halt = -1.0f;    // wheels: a platform along its line where it stops; negative: none
};

// What the level builder needs to leave room for and to hand on.
struct LevelTraffic {
  // Stretches of the main line whose track is a crossing piece instead of plain track.
  std::vector<std::pair<float, float>> mainGaps;
  // Extra lines the scenery should keep clear and draw (AI lines, neighbouring tracks).
  std::vector<std::vector<glm::vec3>> lines;
  std::vector<engine::GameObject*> hudLamps;  // "RedSignal", "GreenSignal", ... under the HUD
};

struct TrafficSetup {
  const Route* main = nullptr;
  std::vector<const Route*> branches;  // the junctions' branches: an AI train runs on its wheels where it meets one
  TrackProfile profile;
  int volumeLayer = 2;
  engine::Transform* hud = nullptr;  // where the HUD lamps go
  bool drawLines = true;             // false: the scenery draws the AI lines and neighbouring tracks
};

// The gap a crossing makes in each line, half its length: the other line's grooves and
// lips must not stand in a crossing wheel's way.
float crossingHalfGap(float angleDegrees, const TrackProfile& profile);

// The AI line of a crossing, as a route (a straight through the crossing point).
Route crossingLine(const Route& main, const CrossingPlan& crossing);

// Every extra line the traffic lays (the AI lines of the crossings, the neighbouring tracks
// of the sliding and parked trains), sampled every 2 m: for the scenery to draw and clear.
std::vector<std::vector<glm::vec3>> trafficLines(const Route& main, const std::vector<CrossingPlan>& crossings,
                                                 const std::vector<AiTrainPlan>& trains);

LevelTraffic buildLevelTraffic(engine::Scene& scene, const TrafficSetup& setup, const std::vector<CrossingPlan>& crossings,
                               const std::vector<AiTrainPlan>& trains);

}  // namespace content
