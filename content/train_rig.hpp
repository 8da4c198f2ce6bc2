#pragma once
// The player's train as a physical model: a body on two bogies, each turning on a hinge
// under the body, each carrying two axles of driven sphere wheels that run in the
// track's grooves. The body's mass sits at axle height, which keeps it upright in curves.
#include <array>
#include <vector>

#include "content/route.hpp"
#include "content/track_physics.hpp"
#include "engine/core/core.hpp"
#include "engine/physics/physics.hpp"

namespace content {

// Train parts share one layer; the wheels' rules make it ignore the default layer.
inline constexpr int kTrainLayer = 8;

struct TrainPhysics {
  int number = 1;
  float bodyMass = 700.0f;   // kg
  float bogieMass = 130.0f;  // kg, each
  float length = 10.0f;      // of the body, metres
  float bogieSpacing = 6.5f; // between the bogie pivots
  float axleSpacing = 2.4f;  // between the two axles of a bogie
  float wheelRadius = 0.95f;
  // Linear drag of body and bogies: with the wheel torque it sets the top speed.
  float drag = 0.05f;
};

// The physical make-up of trains 1 to 8 (any other number gives train 1's).
const TrainPhysics& trainPhysics(int number);

struct TrainRig {
  engine::GameObject* body = nullptr;   // "Train", with its Rigidbody
  engine::Rigidbody* bodyBody = nullptr;
  std::vector<engine::GameObject*> bogies;
  std::vector<engine::GameObject*> wheels;  // front bogie first, left before right
  std::array<engine::GameObject*, 8> models{};  // "Train1" .. "Train8", children of the body
};

// Places the train with its middle at `distance` along the route, facing along it.
// Only the physical parts: the driving components are the caller's to add.
TrainRig buildTrainRig(engine::Scene& scene, const TrainPhysics& train, const Route& route, float distance,
                       const TrackProfile& profile = {});

}  // namespace content
