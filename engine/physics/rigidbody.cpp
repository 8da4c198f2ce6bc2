#include "engine/physics/rigidbody.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/object.hpp"

namespace engine {
namespace {

// A continuous force added in a frame update acts for that frame's share of a physics
// step, so a force held every frame gives the same push at 30, 60 or 144 frames per
// second (and none while the game is paused). Inside a physics step it acts for the step.
float continuousWeight() {
  const Engine* e = Engine::currentOrNull();
  if (!e || e->time().inFixedStep()) return 1.0f;
  return e->time().deltaTime() / e->time().fixedDeltaTimeF();
}

}  // namespace

void Rigidbody::setVelocity(glm::vec3 v) {
  velocity_ = v;
  velocityWritten_ = true;
}

void Rigidbody::setAngularVelocity(glm::vec3 w) {
  angularVelocity_ = w;
  angularVelocityWritten_ = true;
}

bool Rigidbody::takeVelocityWrite(glm::vec3& out) {
  if (!velocityWritten_) return false;
  velocityWritten_ = false;
  out = velocity_;
  return true;
}

bool Rigidbody::takeAngularVelocityWrite(glm::vec3& out) {
  if (!angularVelocityWritten_) return false;
  angularVelocityWritten_ = false;
  out = angularVelocity_;
  return true;
}

void Rigidbody::addForce(glm::vec3 f, ForceMode mode) {
  switch (mode) {
    case ForceMode::Force: pending_.force += f * continuousWeight(); break;
    case ForceMode::Acceleration: pending_.acceleration += f * continuousWeight(); break;
    case ForceMode::Impulse: pending_.impulse += f; break;
    case ForceMode::VelocityChange: pending_.velocityChange += f; break;
  }
  pending_.any = true;
}

void Rigidbody::addTorque(glm::vec3 t, ForceMode mode) {
  switch (mode) {
    case ForceMode::Force: pending_.torque += t * continuousWeight(); break;
    case ForceMode::Acceleration: pending_.angularAcceleration += t * continuousWeight(); break;
    case ForceMode::Impulse: pending_.angularImpulse += t; break;
    case ForceMode::VelocityChange: pending_.angularVelocityChange += t; break;
  }
  pending_.any = true;
}

void Rigidbody::addRelativeTorque(glm::vec3 localTorque, ForceMode mode) {
  addTorque(transform().rotation() * localTorque, mode);
}

}  // namespace engine
