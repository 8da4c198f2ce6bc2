#pragma once
// The door to engine/tween: the easing equations and tweens of screen elements and
// objects. Each call puts a Tweener on the object if it has none and returns the
// tween's id (0 when the object is already being destroyed).
//
//   tween::moveFromY(popup, 1000.0f, {.duration = 0.4f, .ease = Ease::Spring, .local = true});
//   tween::punchScale(button, {0.01f, 0.01f, 0.0f});
#include <functional>

#include "engine/core/core.hpp"
#include "engine/tween/easing.hpp"
#include "engine/tween/tweener.hpp"

namespace engine::tween {

// One axis of the position, world space unless options.local.
TweenId moveX(GameObject& object, float to, TweenOptions options = {});
TweenId moveY(GameObject& object, float to, TweenOptions options = {});
TweenId moveZ(GameObject& object, float to, TweenOptions options = {});
// Jump to `from` now, then move back to where the object is.
TweenId moveFromX(GameObject& object, float from, TweenOptions options = {});
TweenId moveFromY(GameObject& object, float from, TweenOptions options = {});
TweenId moveFromZ(GameObject& object, float from, TweenOptions options = {});

// The local scale.
TweenId scaleTo(GameObject& object, glm::vec3 to, TweenOptions options = {});
TweenId scaleFrom(GameObject& object, glm::vec3 from, TweenOptions options = {});
// Out by `amount` and back to exactly the scale it had; the ease option is not used.
TweenId punchScale(GameObject& object, glm::vec3 amount, TweenOptions options = {});

// The colour alpha of the object's screen images and texts (and its descendants', also
// inactive ones, unless options.includeChildren is false).
TweenId alphaTo(GameObject& object, float alpha, TweenOptions options = {});

// Calls onUpdate every step with the eased value; the last call gets exactly `to`.
// The tween lives on `owner` and ends with it.
TweenId value(GameObject& owner, float from, float to, std::function<void(float)> onUpdate,
              TweenOptions options = {});

// Stopped tweens leave their values where they are; onComplete is not called.
void stop(GameObject& object, TweenId id);
void stopAll(GameObject& object);
// Counts tweens still waiting out their delay.
bool isTweening(const GameObject& object);
bool isTweening(const GameObject& object, TweenId id);

}  // namespace engine::tween
