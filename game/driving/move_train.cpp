/*
 * Drives a wheel from the lever values that vSliderRam shares as statics. Each frame update picks
 * either braking, with no torque and growing drag, or driving, with torque equal to the demand and
 * no drag. Both wheel types set up their body through applyWheelRules.
 */
#include "game/driving/move_train.hpp"

#include "game/driving/v_slider_ram.hpp"

namespace game::driving {
namespace {

constexpr float kDrivingMass = 0.5f;
constexpr float kBrakingMass = 10.0f;
constexpr float kBrakeDragLimit = 10.0f;
constexpr float kBrakeDragRate = 2.0f;  // per second

}  // namespace

void applyWheelRules(engine::Rigidbody* wheel) {
  if (wheel) wheel->maxAngularVelocity = kWheelMaxAngularVelocity;
  // The layer rules are skipped when there is no physics world, and the cap above when there is no
  // body.
  if (engine::PhysicsWorld* world = engine::physicsOrNull()) {
    world->ignoreLayerCollision(0, kWheelLayer, true);
    world->ignoreLayerCollision(kWheelLayer, kWheelLayer, false);
  }
}

void MoveTrain::start() {
  rb = gameObject().getComponent<engine::Rigidbody>();
  if (!rb) engine::log::warn("MoveTrain on ", gameObject().name(), ": no rigid body, the wheel is not driven");
  TempBoolForSpeed = true;
  TempBoolForSpeed2 = false;
  TempBoolForSpeed3 = false;
  applyWheelRules(rb);
  // The demand is shared, so each wheel that starts puts it back to zero for all of them.
  vSliderRam::TrainSpeedValue = 0;
}

// Runs per rendered frame on purpose: the torque gathers until the next physics step.
void MoveTrain::update() {
  if (!rb) return;
  const std::int32_t demand = vSliderRam::TrainSpeedValue;
  // The brake counts only with the lever at 1 or below; at a higher demand the wheel keeps
  // driving.
  if (demand <= 1 && vSliderRam::isBraking) {
    TrainSpeed = 0.0f;
    if (rb->drag < kBrakeDragLimit) {
      rb->mass = kBrakingMass;
      // From zero, drag climbs by 2 per second and reaches the limit of 10 after about five
      // seconds.
      rb->drag += kBrakeDragRate * engine().time().deltaTime();
      TempBoolForSpeed = true;
      TempBoolForSpeed2 = false;
      TempBoolForSpeed3 = false;
    }
  } else {
    TrainSpeed = static_cast<float>(demand);
    // Releasing the brake drops the built-up drag and mass at once, so the next braking starts
    // from zero again.
    rb->drag = 0.0f;
    rb->mass = kDrivingMass;
  }
  rb->addRelativeTorque({TrainSpeed, 0.0f, 0.0f}, engine::ForceMode::Force);
}

void Tyrecheck::start() { applyWheelRules(gameObject().getComponent<engine::Rigidbody>()); }

}  // namespace game::driving
