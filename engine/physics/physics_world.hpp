#pragma once
// The physics world: every Rigidbody and Collider of the loaded scenes, stepped at each
// fixed 0.02 s physics step of the frame (after the components' fixedUpdate). Trigger
// stay and collision-begin callbacks run once per physics step, however many internal
// sub-steps the step is split into.
//
// Callbacks of one step come in this order: trigger exits, then enters, then stays (a
// volume entered in this step also gets its first stay), then collision enters. Each
// goes to the enabled components of both sides: the collider's own object and, when
// different, the object of its Rigidbody. A collider that is disabled or destroyed
// while touching something leaves without an exit call.
#include <memory>
#include <optional>

#include <glm/glm.hpp>

#include "engine/core/engine.hpp"
#include "engine/physics/layer_matrix.hpp"

namespace engine {

class Collider;

struct PhysicsSettings {
  glm::vec3 gravity{0.0f, -9.81f, 0.0f};
  // A 0.5 kg wheel under a train of several hundred kg needs sub-steps to stay in its
  // groove; 5 sub-steps of 4 ms with 10 solver iterations keep it there and cost a
  // quarter of 10 x 30.
  int substeps = 5;            // internal steps per physics step
  int solverIterations = 10;
};

struct RaycastHit {
  Collider* collider = nullptr;
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};
  float distance = 0.0f;
};

class PhysicsWorld : public EngineModule {
 public:
  explicit PhysicsWorld(PhysicsSettings settings = {});
  ~PhysicsWorld() override;

  PhysicsSettings& settings();
  // The global collision matrix of the 32 layers.
  void ignoreLayerCollision(int a, int b, bool ignore = true);
  bool getIgnoreLayerCollision(int a, int b) const;
  const LayerMatrix& layers() const;

  // The nearest non-trigger collider along the ray, on the layers of the mask.
  std::optional<RaycastHit> raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                    unsigned layerMask = ~0u) const;

  void physicsStep(Engine& engine, float step) override;
  // Every body, collider and joint as the world holds it now (created, enabled or
  // disabled since the last step): normally the next step does this itself.
  void sync(Engine& engine);
  void beforeSceneChange(Engine& engine) override;
  void shutdown(Engine& engine) override;

  // ---- for the components: something was enabled, disabled or added.
  void markDirty();
  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

// The physics world of the running engine; null when none is installed.
PhysicsWorld* physicsOrNull();

}  // namespace engine
