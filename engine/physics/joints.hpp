#pragma once
// Joints tie the Rigidbody on their own object to a connected body (bogies to the train
// body, wheels to their bogie). The two joined bodies do not collide with each other.
#include <glm/glm.hpp>

#include "engine/core/component.hpp"

namespace engine {

class Rigidbody;

class Joint : public Component {
 public:
  Rigidbody* connectedBody = nullptr;
  glm::vec3 anchor{0.0f};  // in this object's own axes

  ~Joint() override;
  void onEnable() override;
  void onDisable() override;

  // ---- for the physics world: its record of this joint, null while it has none
  void* physicsHandle = nullptr;
};

// Turns freely about one axis through the anchor.
class HingeJoint : public Joint {
 public:
  glm::vec3 axis{1.0f, 0.0f, 0.0f};  // in this object's own axes
};

// Holds the two bodies in the pose they had when the joint was made.
class FixedJoint : public Joint {};

}  // namespace engine
