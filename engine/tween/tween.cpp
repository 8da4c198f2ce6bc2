/*
 * Forwards each call to the Tweener component on the given object, which holds the running tweens
 * and steps them. Calls that start a tween go through onTweener, which may add that component.
 * Stops and queries only look it up, so asking about an object never changes it.
 */
#include "engine/tween/tween.hpp"

namespace engine::tween {
namespace {

// Starts a tween on the object's Tweener, adding one if needed. A Tweener added to an
// object that is being destroyed would outlive it, so those get no tween (id 0).
template <typename Start>
TweenId onTweener(GameObject& object, Start&& start) {
  if (object.destroyPending()) return 0;
  return start(object.getOrAddComponent<Tweener>());
}

}  // namespace

TweenId moveX(GameObject& object, float to, TweenOptions options) {
  // Moving out of the captured options is fine because onTweener runs the lambda at most once,
  // before it returns.
  return onTweener(object, [&](Tweener& t) { return t.moveTo(Axis::X, to, std::move(options)); });
}
TweenId moveY(GameObject& object, float to, TweenOptions options) {
  return onTweener(object, [&](Tweener& t) { return t.moveTo(Axis::Y, to, std::move(options)); });
}
TweenId moveZ(GameObject& object, float to, TweenOptions options) {
  return onTweener(object, [&](Tweener& t) { return t.moveTo(Axis::Z, to, std::move(options)); });
}

// With x at 20, a call with 1000 puts the object at 1000 at once, even under a delay, and brings
// it back to 20. Repeated midway it still ends at 20, since the running move's target is reused.
TweenId moveFromX(GameObject& object, float from, TweenOptions options) {
  return onTweener(object, [&](Tweener& t) { return t.moveFrom(Axis::X, from, std::move(options)); });
}
TweenId moveFromY(GameObject& object, float from, TweenOptions options) {
  return onTweener(object, [&](Tweener& t) { return t.moveFrom(Axis::Y, from, std::move(options)); });
}
TweenId moveFromZ(GameObject& object, float from, TweenOptions options) {
  return onTweener(object, [&](Tweener& t) { return t.moveFrom(Axis::Z, from, std::move(options)); });
}

TweenId scaleTo(GameObject& object, glm::vec3 to, TweenOptions options) {
  return onTweener(object, [&](Tweener& t) { return t.scaleTo(to, std::move(options)); });
}

TweenId scaleFrom(GameObject& object, glm::vec3 from, TweenOptions options) {
  return onTweener(object, [&](Tweener& t) { return t.scaleFrom(from, std::move(options)); });
}

TweenId punchScale(GameObject& object, glm::vec3 amount, TweenOptions options) {
  return onTweener(object, [&](Tweener& t) { return t.punchScale(amount, std::move(options)); });
}

TweenId alphaTo(GameObject& object, float alpha, TweenOptions options) {
  return onTweener(object, [&](Tweener& t) { return t.alphaTo(alpha, std::move(options)); });
}

// Value tweens never replace one another. If onUpdate throws, the tween ends without onComplete.
TweenId value(GameObject& owner, float from, float to, std::function<void(float)> onUpdate,
              TweenOptions options) {
  return onTweener(owner, [&](Tweener& t) { return t.value(from, to, std::move(onUpdate), std::move(options)); });
}

// An id from another object matches nothing here, as all Tweeners draw ids from one counter.
void stop(GameObject& object, TweenId id) {
  if (Tweener* t = object.getComponent<Tweener>()) t->stop(id);
}

void stopAll(GameObject& object) {
  if (Tweener* t = object.getComponent<Tweener>()) t->stopAll();
}

// Already false inside the last tween's onComplete, which runs after that tween is marked ended.
bool isTweening(const GameObject& object) {
  const Tweener* t = object.getComponent<Tweener>();
  return t && t->isTweening();
}

bool isTweening(const GameObject& object, TweenId id) {
  const Tweener* t = object.getComponent<Tweener>();
  return t && t->isTweening(id);
}

}  // namespace engine::tween
