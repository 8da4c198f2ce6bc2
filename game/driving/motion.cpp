/*
 * Stateless helpers for easing, stepping and turning; the clamped ones never run past their end
 * value.
 */
#include "game/driving/motion.hpp"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

namespace game::driving {

float lerpClamped(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }

glm::vec3 lerpClamped(glm::vec3 a, glm::vec3 b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }

float lerpAngle(float a, float b, float t) {
  // From 350 to 10 the difference is -340, which becomes +20, so half way is 360. The result is
  // not wrapped back into 0..360.
  float delta = std::fmod(b - a, 360.0f);
  if (delta > 180.0f) delta -= 360.0f;
  if (delta < -180.0f) delta += 360.0f;
  return a + delta * std::clamp(t, 0.0f, 1.0f);
}

glm::vec3 moveTowards(glm::vec3 from, glm::vec3 to, float maxDelta) {
  const glm::vec3 d = to - from;
  const float length = glm::length(d);
  // Returning the goal itself avoids rounding drift on arrival and a division by zero when both
  // points coincide.
  if (length <= maxDelta || length < 1e-9f) return to;
  return from + d / length * maxDelta;
}

void lookAt(engine::Transform& transform, glm::vec3 target) {
  glm::vec3 view = target - transform.position();
  // A target at the object's own position gives no direction to normalise, so the rotation stays.
  if (glm::length(view) < 1e-6f) return;
  view = glm::normalize(view);
  // Straight up or down has no heading of its own: keep the one the object has.
  glm::vec3 up(0.0f, 1.0f, 0.0f);
  if (std::abs(glm::dot(view, up)) > 0.9999f) up = transform.forward();
  transform.setRotation(glm::quatLookAtLH(view, up));
}

void placeAt(engine::Transform& transform, const engine::Transform& post) {
  transform.setPosition(post.position());
  transform.setRotation(post.rotation());
}

}  // namespace game::driving
