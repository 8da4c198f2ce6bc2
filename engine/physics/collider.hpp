#pragma once
// Shapes that collide, or, as triggers, report what overlaps them. A collider belongs to
// the nearest Rigidbody on its object or above it; without one it is static. Disabling a
// collider (setEnabled(false)) takes it out of the world at the next physics step, and
// enabling puts it back: a junction swaps its track pieces that way.
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.hpp"
#include "engine/core/mesh.hpp"

namespace engine {

class Rigidbody;
class GameObject;

class Collider : public Component {
 public:
  bool isTrigger = false;
  glm::vec3 center{0.0f};  // in the object's own axes
  float friction = 0.6f;
  float rollingFriction = 0.0f;
  float restitution = 0.0f;

  // The body that moves this collider, or null for a static one.
  Rigidbody* attachedRigidbody() const;

  ~Collider() override;
  void onEnable() override;
  void onDisable() override;

  // ---- for the physics world: its record of this collider, null while it has none
  void* physicsHandle = nullptr;
};

class BoxCollider : public Collider {
 public:
  glm::vec3 size{1.0f};
};

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;
};

// Axis 0 = x, 1 = y, 2 = z, for capsules and cylinders.
class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;
  float height = 2.0f;  // end to end, caps included
  int direction = 1;
};

class CylinderCollider : public Collider {
 public:
  float radius = 0.5f;
  float height = 2.0f;
  int direction = 1;
};

// Triangles of a mesh, in the object's own axes; static (or kinematic) bodies only.
class MeshCollider : public Collider {
 public:
  MeshRef mesh;
};

struct ContactPoint {
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};  // from the other body towards this one
  float separation = 0.0f;
};

// What onCollisionEnter receives: the other side of the contact.
struct Collision {
  Collider* collider = nullptr;    // the other collider
  Rigidbody* rigidbody = nullptr;  // its body, null when static
  GameObject* gameObject = nullptr;
  glm::vec3 relativeVelocity{0.0f};
  std::vector<ContactPoint> contacts;
};

}  // namespace engine
