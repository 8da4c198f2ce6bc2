/*
 * Implements the transform tree and the activation of the objects on it. Transforms store only
 * local values; world values are worked out on each call by walking up the parents, so nothing
 * cached can go stale. Setting a world value converts it into the parent's space first. Both
 * setActive and setParent end in refreshActiveInHierarchy, which updates the flags of the subtree
 * and then has the scene wake, enable or disable the components.
 */
#include "engine/core/object.hpp"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/scene.hpp"
#include "engine/core/scratch.hpp"

namespace engine {

// ---------------- Transform ----------------

Transform* Transform::find(std::string_view path) const {
  // Goes down one level per name and takes the first child that matches, without trying a later
  // namesake if the rest of the path fails. An empty path gives null, and "a/" finds the same
  // child as "a".
  const Transform* at = this;
  while (!path.empty()) {
    auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : at->children_)
      if (c->gameObject().name() == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    at = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return at == this ? nullptr : const_cast<Transform*>(at);
}

bool Transform::isChildOf(const Transform& ancestor) const {
  for (const Transform* p = parent_; p; p = p->parent_)
    if (p == &ancestor) return true;
  return false;
}

void Transform::setParent(Transform* parent, bool keepWorldPose) {
  if (parent == parent_ || parent == this) return;
  if (parent && parent->isChildOf(*this)) return;  // would make a cycle
  // Read before parent_ changes, since these getters walk up through it.
  glm::vec3 pos = position();
  glm::quat rot = rotation();
  glm::vec3 scale = lossyScale();
  if (parent_) std::erase(parent_->children_, this);
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  if (keepWorldPose) {
    setPosition(pos);
    setRotation(rot);
    // Divides the new parent's scale out: a world scale of 6 under a parent of 2 becomes a local
    // 3. An axis where the parent has 0 takes the world scale as it is, to avoid dividing by zero.
    glm::vec3 ps = parent_ ? parent_->lossyScale() : glm::vec3(1.0f);
    localScale = glm::vec3(ps.x != 0 ? scale.x / ps.x : scale.x, ps.y != 0 ? scale.y / ps.y : scale.y,
                           ps.z != 0 ? scale.z / ps.z : scale.z);
  }
  GameObject& o = gameObject();
  // The new parent may be active where the old one was not, or the reverse; a root counts as
  // having an active parent.
  o.refreshActiveInHierarchy(parent_ ? parent_->gameObject().activeInHierarchy() : true);
}

glm::mat4 Transform::localMatrix() const {
  // Translation x rotation x scale, written out: the same numbers as the three products,
  // without multiplying by the identity's zeros (every world position walks up here).
  const glm::mat3 r = glm::mat3_cast(localRotation);
  return {glm::vec4(r[0] * localScale.x, 0.0f), glm::vec4(r[1] * localScale.y, 0.0f),
          glm::vec4(r[2] * localScale.z, 0.0f), glm::vec4(localPosition, 1.0f)};
}

glm::mat4 Transform::localToWorld() const {
  return parent_ ? parent_->localToWorld() * localMatrix() : localMatrix();
}

glm::vec3 Transform::position() const {
  // The object's own rotation and scale do not move its origin, so only the parent's matrix is
  // needed.
  return parent_ ? glm::vec3(parent_->localToWorld() * glm::vec4(localPosition, 1.0f)) : localPosition;
}

void Transform::setPosition(const glm::vec3& world) {
  // Needs a parent matrix that can be inverted, so no scale of 0 on the way up.
  localPosition = parent_ ? glm::vec3(glm::inverse(parent_->localToWorld()) * glm::vec4(world, 1.0f)) : world;
}

glm::quat Transform::rotation() const {
  return parent_ ? parent_->rotation() * localRotation : localRotation;
}

void Transform::setRotation(const glm::quat& world) {
  localRotation = parent_ ? glm::inverse(parent_->rotation()) * world : world;
}

glm::vec3 Transform::lossyScale() const {
  return parent_ ? parent_->lossyScale() * localScale : localScale;
}

glm::quat quatFromEulerDegrees(const glm::vec3& d) {
  glm::vec3 r = glm::radians(d);
  // z first, then x, then y.
  return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
         glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

glm::vec3 eulerDegreesFromQuat(const glm::quat& q) {
  // Inverse of quatFromEulerDegrees (Y * X * Z); angles in [0, 360).
  glm::mat3 m = glm::mat3_cast(q);
  // glm indexes column first. For Y * X * Z the third column is (sin y cos x, -sin x, cos y cos
  // x), which gives x here and y below.
  float sx = -m[2][1];
  // Rounding can push the value just past 1, where asin returns NaN.
  sx = std::clamp(sx, -1.0f, 1.0f);
  float x = std::asin(sx);
  float y, z;
  if (std::abs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Near x = ±90 degrees cos x vanishes and y and z turn about the same axis. z is fixed at 0
    // and y takes the whole turn, read from the first column, then (cos y, 0, -sin y).
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.0f;
  }
  glm::vec3 deg = glm::degrees(glm::vec3(x, y, z));
  for (int i = 0; i < 3; ++i) {
    // fmod keeps the sign, so -90 stays -90 here and becomes 270 below.
    deg[i] = std::fmod(deg[i], 360.0f);
    if (deg[i] < 0) deg[i] += 360.0f;
  }
  return deg;
}

glm::vec3 Transform::localEulerAngles() const { return eulerDegreesFromQuat(localRotation); }
void Transform::setLocalEulerAngles(const glm::vec3& d) { localRotation = quatFromEulerDegrees(d); }
glm::vec3 Transform::eulerAngles() const { return eulerDegreesFromQuat(rotation()); }
void Transform::setEulerAngles(const glm::vec3& d) { setRotation(quatFromEulerDegrees(d)); }
glm::vec3 Transform::forward() const { return rotation() * glm::vec3(0, 0, 1); }
glm::vec3 Transform::right() const { return rotation() * glm::vec3(1, 0, 0); }
glm::vec3 Transform::up() const { return rotation() * glm::vec3(0, 1, 0); }

void Transform::translate(const glm::vec3& delta, bool inWorld) {
  // A local delta is turned by the world rotation but not scaled, so its length is in world units.
  setPosition(position() + (inWorld ? delta : rotation() * delta));
}

void Transform::rotate(const glm::vec3& degrees, bool inWorld) {
  glm::quat q = quatFromEulerDegrees(degrees);
  // Multiplying on the left turns about the world's axes, on the right about the object's own.
  if (inWorld)
    setRotation(q * rotation());
  else
    localRotation = localRotation * q;
}

glm::vec3 Transform::transformPoint(const glm::vec3& local) const {
  return glm::vec3(localToWorld() * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::inverseTransformPoint(const glm::vec3& world) const {
  return glm::vec3(glm::inverse(localToWorld()) * glm::vec4(world, 1.0f));
}

// ---------------- GameObject ----------------

GameObject::GameObject(Scene& scene, std::string name)
    : scene_(&scene), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

Engine& GameObject::engine() const { return scene_->engine(); }

void GameObject::attach(std::unique_ptr<Component> component) {
  // Taken before the move below empties the pointer; the component itself stays where it is on the
  // heap.
  Component& c = *component;
  c.gameObject_ = this;
  // A component added to an object on its way out goes with it.
  c.destroyPending_ = destroyPending_;
  components_.push_back(std::move(component));
  scene_->registerComponent(c);
}

void GameObject::setActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  Transform* p = transform_.parent();
  // Under an inactive parent only activeSelf_ changes, and no hook runs.
  refreshActiveInHierarchy(p ? p->gameObject().activeInHierarchy() : true);
}

void GameObject::refreshActiveInHierarchy(bool parentActive) {
  // Flags of the whole subtree change first, then hooks run, so a hook never sees a
  // half-updated hierarchy.
  Scratch<GameObject*> scratch;
  std::vector<GameObject*>& changed = *scratch;
  auto walk = [&](auto& self, GameObject& o, bool parentOn) -> void {
    bool now = parentOn && o.activeSelf_;
    // Only objects whose effective state flips are listed: a child switched off itself stays off
    // when its parent comes on, and gets no hooks.
    if (now != o.activeInHierarchy_) {
      o.activeInHierarchy_ = now;
      changed.push_back(&o);
    }
    for (Transform* c : o.transform_.children_) self(self, c->gameObject(), now);
  };
  walk(walk, *this, parentActive);
  // Before the scene is live the flags are still kept right; only the hooks are held back.
  if (!scene_->isLive()) return;
  for (GameObject* o : changed) {
    // Hooks may add components; walk by index.
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      Component& c = *o->components_[i];
      if (c.destroyPending_) continue;
      // Read afresh for each component, as an earlier hook may have switched the object again.
      if (o->activeInHierarchy_) {
        if (!c.awoken_) scene_->wake(c);
        // wake may have disabled the component or deactivated the object, so both are tested again
        // after it.
        if (c.enabled_ && !c.enableCalled_ && o->activeInHierarchy_) scene_->enable(c);
      } else {
        // Disabling only what was enabled keeps the two calls paired; routines are stopped either
        // way.
        if (c.enableCalled_) scene_->disable(c);
        c.stopAllRoutines();
      }
    }
  }
}

}  // namespace engine
