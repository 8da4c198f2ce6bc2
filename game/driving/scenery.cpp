#include "game/driving/scenery.hpp"

namespace game::driving {
namespace {

constexpr float kWaterRate = 0.1f;      // texture heights per second
constexpr float kFanRate = -50.0f;      // degrees per second about z

}  // namespace

void WaterMove::start() { renderer_ = gameObject().getComponent<engine::MeshRenderer>(); }

void WaterMove::update() {
  Offset += kWaterRate * engine().time().deltaTime();
  if (Offset >= 0.0f) Offset = -1.0f;
  if (renderer_) renderer_->material.textureOffset = {0.0f, -Offset};
}

void RotateFan::update() { transform().rotate({0.0f, 0.0f, kFanRate * engine().time().deltaTime()}); }

}  // namespace game::driving
