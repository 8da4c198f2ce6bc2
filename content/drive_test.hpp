#pragma once
// "DriveTest": a scene for driving the physical train before the levels exist. The route
// runs a straight, a 150 m curve, a 3 % climb and a long second straight with a junction
// on it; the lever, brake and zoom controls are on screen and the camera follows.
#include <cstddef>
#include <optional>

#include "content/route.hpp"
#include "content/track_physics.hpp"
#include "content/train_rig.hpp"
#include "engine/core/core.hpp"

namespace content {

inline constexpr const char* kDriveTestScene = "DriveTest";

struct DriveTestLayout {
  RouteDescription main;
  RouteDescription branch;  // starts at the junction
  float junctionAt = 0.0f;  // along the main route
  float junctionLength = 60.0f;
  float gradeFrom = 0.0f, gradeTo = 0.0f;  // where the climb lies on the main route
};
const DriveTestLayout& driveTestLayout();

struct DriveTestOptions {
  float startDistance = 110.0f;  // where the first vehicle's middle stands: the longest train fits behind
  int train = 0;                // 0: the one chosen in train selection
};

void buildDriveTest(engine::SceneBuild& build, const DriveTestOptions& options);
inline void buildDriveTest(engine::SceneBuild& build) { buildDriveTest(build, {}); }

// Holds the scene's junction so that scripts and tests can throw it.
class DriveJunction : public engine::Component {
 public:
  Junction junction;
};

// Watches the train against the track: how far along it is, and whether every wheel is
// in its groove, and publishes both as traced values.
class RailWatch : public engine::Component {
 public:
  // A wheel is on the rails within these offsets from where its groove holds it.
  static constexpr float kLateralTolerance = 0.3f;
  static constexpr float kVerticalTolerance = 0.3f;

  TrainRig rig;
  const Route* main = nullptr;
  const Route* branch = nullptr;
  float junctionAt = 0.0f;
  float wheelRadius = 0.95f;
  TrackProfile profile;

  float distance = 0.0f;  // of the body along the route (the branch counts on from the junction)
  bool onBranch = false;
  bool onRails = true;
  bool everDerailed = false;
  float worstLateral = 0.0f;  // the largest offset seen so far, metres
  float worstVertical = 0.0f;

  void awake() override;
  void fixedUpdate() override;

 private:
  struct Hint {
    std::optional<std::size_t> main, branch;
  };
  bool wheelOnRails(std::size_t index, glm::vec3 position);
  std::vector<Hint> hints_;
  Hint bodyHint_;
  engine::TracedValue speedTrace_, distanceTrace_, railsTrace_;
};

}  // namespace content
