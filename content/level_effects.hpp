#pragma once
// The effects the level rules create at run time: the crash explosion (a burst of
// fireballs and smoke with a flash of light) and the passengers at the stations.
#include <glm/glm.hpp>

#include "engine/core/core.hpp"
#include "engine/render/components.hpp"
#include "game/driving/driving.hpp"

namespace content {

// Grows, cools and fades its fireballs and smoke, then removes itself.
class ExplosionEffect : public engine::Component {
 public:
  float lifetime = 4.0f;
  void update() override;

  struct Puff {
    engine::Transform* transform = nullptr;
    engine::MeshRenderer* look = nullptr;
    glm::vec3 drift{0.0f};  // metres per second
    float delay = 0.0f, grow = 1.0f, size = 1.0f;
    bool smoke = false;
  };
  std::vector<Puff> puffs;
  engine::Light* flash = nullptr;

 private:
  float age_ = 0.0f;
};

engine::GameObject* makeExplosion(engine::Scene& scene, glm::vec3 position);

// One passenger: a small figure with swinging legs and arms, standing until told to walk.
engine::GameObject& makePassenger(engine::Scene& scene, const std::string& name, glm::vec3 at, float yawDegrees,
                                  std::uint32_t look, engine::Transform* parent = nullptr);

// Both loadable assets of the level rules, "Explosion" and "XPPop".
void registerLevelAssets();

}  // namespace content
