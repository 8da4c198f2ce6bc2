#pragma once
// Small motion helpers the cameras and movers share: angle-aware easing, stepping toward a
// point by at most a distance, and turning an object to face a point.
#include <glm/glm.hpp>

#include "engine/core/core.hpp"

namespace game::driving {

// Eases from a toward b by t (clamped to 0..1), the short way round, in degrees.
float lerpAngle(float a, float b, float t);
float lerpClamped(float a, float b, float t);
glm::vec3 lerpClamped(glm::vec3 a, glm::vec3 b, float t);
// From `from` toward `to` by at most maxDelta, never past it.
glm::vec3 moveTowards(glm::vec3 from, glm::vec3 to, float maxDelta);
// Turns the object so that its forward (+z) axis points at the target, world up kept up.
void lookAt(engine::Transform& transform, glm::vec3 target);
// Copies a post's world position and rotation.
void placeAt(engine::Transform& transform, const engine::Transform& post);

}  // namespace game::driving
