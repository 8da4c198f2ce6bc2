#include "engine/tween/tween.hpp"

namespace engine::tween {
namespace {

// A Tweener added to an object that is being destroyed would outlive it.
Tweener* tweenerFor(GameObject& object) {
  if (object.destroyPending()) return nullptr;
  return &object.getOrAddComponent<Tweener>();
}

TweenId move(GameObject& object, Axis axis, float to, TweenOptions&& options) {
  Tweener* t = tweenerFor(object);
  return t ? t->moveTo(axis, to, std::move(options)) : 0;
}

TweenId moveFrom(GameObject& object, Axis axis, float from, TweenOptions&& options) {
  Tweener* t = tweenerFor(object);
  return t ? t->moveFrom(axis, from, std::move(options)) : 0;
}

}  // namespace

TweenId moveX(GameObject& object, float to, TweenOptions options) { return move(object, Axis::X, to, std::move(options)); }
TweenId moveY(GameObject& object, float to, TweenOptions options) { return move(object, Axis::Y, to, std::move(options)); }
TweenId moveZ(GameObject& object, float to, TweenOptions options) { return move(object, Axis::Z, to, std::move(options)); }

TweenId moveFromX(GameObject& object, float from, TweenOptions options) {
  return moveFrom(object, Axis::X, from, std::move(options));
}
TweenId moveFromY(GameObject& object, float from, TweenOptions options) {
  return moveFrom(object, Axis::Y, from, std::move(options));
}
TweenId moveFromZ(GameObject& object, float from, TweenOptions options) {
  return moveFrom(object, Axis::Z, from, std::move(options));
}

TweenId scaleTo(GameObject& object, glm::vec3 to, TweenOptions options) {
  Tweener* t = tweenerFor(object);
  return t ? t->scaleTo(to, std::move(options)) : 0;
}

TweenId scaleFrom(GameObject& object, glm::vec3 from, TweenOptions options) {
  Tweener* t = tweenerFor(object);
  return t ? t->scaleFrom(from, std::move(options)) : 0;
}

TweenId punchScale(GameObject& object, glm::vec3 amount, TweenOptions options) {
  Tweener* t = tweenerFor(object);
  return t ? t->punchScale(amount, std::move(options)) : 0;
}

TweenId alphaTo(GameObject& object, float alpha, TweenOptions options) {
  Tweener* t = tweenerFor(object);
  return t ? t->alphaTo(alpha, std::move(options)) : 0;
}

TweenId value(GameObject& owner, float from, float to, std::function<void(float)> onUpdate,
              TweenOptions options) {
  Tweener* t = tweenerFor(owner);
  return t ? t->value(from, to, std::move(onUpdate), std::move(options)) : 0;
}

void stop(GameObject& object, TweenId id) {
  if (Tweener* t = object.getComponent<Tweener>()) t->stop(id);
}

void stopAll(GameObject& object) {
  if (Tweener* t = object.getComponent<Tweener>()) t->stopAll();
}

bool isTweening(const GameObject& object) {
  const Tweener* t = object.getComponent<Tweener>();
  return t && t->isTweening();
}

bool isTweening(const GameObject& object, TweenId id) {
  const Tweener* t = object.getComponent<Tweener>();
  return t && t->isTweening(id);
}

}  // namespace engine::tween
