#include "engine/physics/rigidbody.hpp"

#include "engine/core/object.hpp"

namespace engine {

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
    case ForceMode::Force: pending_.force += f; break;
    case ForceMode::Acceleration: pending_.acceleration += f; break;
    case ForceMode::Impulse: pending_.impulse += f; break;
    case ForceMode::VelocityChange: pending_.velocityChange += f; break;
  }
  pending_.any = true;
}

void Rigidbody::addTorque(glm::vec3 t, ForceMode mode) {
  switch (mode) {
    case ForceMode::Force: pending_.torque += t; break;
    case ForceMode::Acceleration: pending_.angularAcceleration += t; break;
    case ForceMode::Impulse: pending_.angularImpulse += t; break;
    case ForceMode::VelocityChange: pending_.angularVelocityChange += t; break;
  }
  pending_.any = true;
}

void Rigidbody::addRelativeTorque(glm::vec3 localTorque, ForceMode mode) {
  addTorque(transform().rotation() * localTorque, mode);
}

}  // namespace engine
