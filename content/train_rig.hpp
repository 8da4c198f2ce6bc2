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
  // Linear drag of body and bogies. The trains roll on the resistance below instead: a
  // drag tuned to cap the speed would make the lever a speed selector.
  float drag = 0.0f;
  // Running resistance per kg of train, A + B v + C v^2 (m/s^2), and the brake blocks'
  // friction at a stand with the brake fully on (m/s^2).
  float rolling = 0.008f;
  float linear = 0.0003f;
  float air = 0.00003f;
  float brakeBlocks = 0.6f;
  // The share of the body's weight that presses the wheels into the rails (the grade's
  // pull acts on all of it). Half-kilogram wheels under the full load of a heavy body
  // make the contact solver feed energy in and take it out by turns.
  float wheelLoad = 0.3f;
};

// What the train's own physics leaves out: its running resistance, the brake blocks
// (a friction that grows with the braked wheels' drag and, unlike drag, holds a standing
// train on a grade), and the body's weight shared between the rails and the grade.
class TrainDynamics : public engine::Component {
 public:
  float rolling = 0.0f;      // A, m/s^2
  float linear = 0.0f;       // B, 1/s
  float air = 0.0f;          // C, 1/m
  float brakeBlocks = 0.0f;  // m/s^2 at full brake drag, standing
  float fullBrakeDrag = 10.0f;
  float wheelLoad = 1.0f;    // of the body's weight, across the track
  // From the body's middle to the front buffers and to the last vehicle's rear buffers.
  float frontExtent = 5.0f;
  float rearExtent = 5.0f;
  engine::Rigidbody* body = nullptr;          // pushed along its own forward axis
  std::vector<engine::Rigidbody*> parts;      // every body of the train: their masses count
  std::vector<engine::Rigidbody*> wheels;     // their drag says how hard the brake is on

  float trainMass() const;
  // 0 released .. 1 fully on, from the wheels' drag.
  float brakeApplied() const;
  void fixedUpdate() override;
};

// The physical make-up of trains 1 to 8 (any other number gives train 1's).
const TrainPhysics& trainPhysics(int number);

struct TrainRig {
  engine::GameObject* body = nullptr;   // "Train", with its Rigidbody
  engine::Rigidbody* bodyBody = nullptr;
  std::vector<engine::GameObject*> bogies;
  std::vector<engine::GameObject*> wheels;  // front bogie first, left before right
  std::array<engine::GameObject*, 8> models{};  // "Train1" .. "Train8", children of the body
  TrainDynamics* dynamics = nullptr;             // on the body
};

// Places the train with its middle at `distance` along the route, facing along it.
// Only the physical parts and their dynamics: the driving components are the caller's to add.
TrainRig buildTrainRig(engine::Scene& scene, const TrainPhysics& train, const Route& route, float distance,
                       const TrackProfile& profile = {});

}  // namespace content
