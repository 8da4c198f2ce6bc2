#pragma once
// A body moved by the physics world. Game code reads and writes the plain fields at any
// time (in a frame update or a physics step); the world applies them before each step.
#include <glm/glm.hpp>

#include "engine/core/component.hpp"

namespace engine {

enum class ForceMode {
  Force,           // newtons (or newton metres), integrated over the physics step
  Acceleration,    // like Force, ignoring mass
  Impulse,         // an instant change of momentum
  VelocityChange,  // an instant change of velocity, ignoring mass
};

class Rigidbody : public Component {
 public:
  float mass = 1.0f;
  // Velocity is damped by drag each physics step: v *= max(0, 1 - drag * step).
  float drag = 0.0f;
  float angularDrag = 0.05f;
  // Angular speed is clamped to this after every internal step (radians per second).
  float maxAngularVelocity = 7.0f;
  bool useGravity = true;
  // A kinematic body is frozen where it is: it moves only when its transform is moved.
  bool isKinematic = false;

  glm::vec3 velocity() const { return velocity_; }
  void setVelocity(glm::vec3 v);
  glm::vec3 angularVelocity() const { return angularVelocity_; }
  void setAngularVelocity(glm::vec3 w);

  // Forces and torques gather until the next physics step, which applies and clears them.
  // Force and Acceleration are continuous: added in a frame update they count for the
  // frame's share of a physics step, so holding one every frame pushes the same at any
  // frame rate; added in fixedUpdate they act for that step.
  void addForce(glm::vec3 worldForce, ForceMode mode = ForceMode::Force);
  void addTorque(glm::vec3 worldTorque, ForceMode mode = ForceMode::Force);
  // About the body's own axes, as they stand when called.
  void addRelativeTorque(glm::vec3 localTorque, ForceMode mode = ForceMode::Force);

  ~Rigidbody() override;
  void onEnable() override;
  void onDisable() override;

  // ---- for the physics world
  void* physicsHandle = nullptr;  // its record of this body, null while it has none
  struct Pending {
    glm::vec3 force{0.0f};            // N, applied over the next step
    glm::vec3 torque{0.0f};           // N m, applied over the next step
    glm::vec3 acceleration{0.0f};     // m/s^2 over the next step
    glm::vec3 angularAcceleration{0.0f};
    glm::vec3 impulse{0.0f};          // N s, at once
    glm::vec3 angularImpulse{0.0f};
    glm::vec3 velocityChange{0.0f};
    glm::vec3 angularVelocityChange{0.0f};
    bool any = false;
  };
  Pending& pending() { return pending_; }
  void clearPending() { pending_ = {}; }
  // Velocities written by game code since the world last read them.
  bool takeVelocityWrite(glm::vec3& out);
  bool takeAngularVelocityWrite(glm::vec3& out);
  // The world reports the body's state after each step.
  void reportState(glm::vec3 velocity, glm::vec3 angularVelocity) {
    velocity_ = velocity;
    angularVelocity_ = angularVelocity;
  }

 private:
  glm::vec3 velocity_{0.0f};
  glm::vec3 angularVelocity_{0.0f};
  bool velocityWritten_ = false;
  bool angularVelocityWritten_ = false;
  Pending pending_;
};

}  // namespace engine
