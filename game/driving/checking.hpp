#pragma once
// The displayed speed: the train body's speed as a percentage of MaxSpeed, which the HUD
// prints, speed limits are compared with and the engine sound follows.
#include <cstdint>

#include "engine/core/core.hpp"
#include "engine/physics/physics.hpp"

namespace game::driving {

class Checking : public engine::Component {
 public:
  float ActualSpeed = 0.0f;  // world units per second
  float MaxSpeed = 30.0f;    // the speed that reads 100

  static std::int32_t MappedSpeed;
  static void resetStatics();

  void start() override;
  void update() override;

 private:
  engine::Rigidbody* body_ = nullptr;
};

}  // namespace game::driving
