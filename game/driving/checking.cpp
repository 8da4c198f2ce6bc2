#include "game/driving/checking.hpp"

#include "game/driving/rounding.hpp"

namespace game::driving {

std::int32_t Checking::MappedSpeed = 0;

void Checking::resetStatics() { MappedSpeed = 0; }

void Checking::start() {
  body_ = gameObject().getComponent<engine::Rigidbody>();
  if (!body_) engine::log::warn("Checking on ", gameObject().name(), ": no rigid body, the speed reads 0");
}

void Checking::update() {
  ActualSpeed = body_ ? glm::length(body_->velocity()) : 0.0f;
  // A zero or negative MaxSpeed from a scene would divide by zero; such a train reads 0.
  MappedSpeed = MaxSpeed > 0.0f ? roundHalfEven(ActualSpeed * 100.0f / MaxSpeed) : 0;
}

}  // namespace game::driving
