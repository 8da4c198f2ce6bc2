#pragma once
// The wheels: MoveTrain turns the lever's demand into torque about the axle every frame,
// or into heavy, rising drag when braking at the bottom of the lever. Tyrecheck is a
// wheel that only applies the physics rules.
#include "engine/core/core.hpp"
#include "engine/physics/physics.hpp"

namespace game::driving {

// The wheels' layer rules: wheels (layer 8) ignore the default layer but touch each other.
// They are global to the physics world; every wheel applies them again when it starts.
inline constexpr int kWheelLayer = 8;
inline constexpr float kWheelMaxAngularVelocity = 50.0f;
void applyWheelRules(engine::Rigidbody* wheel);

class MoveTrain : public engine::Component {
 public:
  float TrainSpeed = 0.0f;  // torque applied this frame, N m
  bool TempBoolForSpeed = false;
  bool TempBoolForSpeed2 = false;
  bool TempBoolForSpeed3 = false;
  engine::Rigidbody* rb = nullptr;

  void start() override;
  void update() override;
};

class Tyrecheck : public engine::Component {
 public:
  void start() override;
};

}  // namespace game::driving
