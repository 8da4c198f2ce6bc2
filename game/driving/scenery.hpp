#pragma once
// Small moving pieces of a level's scenery.
#include <string>

#include "engine/core/core.hpp"
#include "engine/gui/gui.hpp"
#include "engine/render/components.hpp"

namespace game::driving {

// Scrolls a water surface's texture by one texture height every 10 s, then jumps back.
class WaterMove : public engine::Component {
 public:
  std::int32_t materialIndex = 0;
  glm::vec2 uvAnimationRate{0.0f};
  std::string textureName = "_MainTex";
  engine::Color colr;
  glm::vec2 uvOffset{0.0f};
  float Offset = 0.0f;  // the only one used

  void start() override;
  void update() override;

 private:
  engine::MeshRenderer* renderer_ = nullptr;
};

// Turns about its own z axis at 50 degrees per second.
class RotateFan : public engine::Component {
 public:
  void update() override;
};

}  // namespace game::driving
