#pragma once
// Scene objects: a GameObject has a name, a tag, a layer, an active flag, a transform
// and components. Objects form a tree through their transforms; an inactive object hides
// its whole subtree from updates, drawing and look-ups.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#define GLM_FORCE_SILENT_WARNINGS
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/component.hpp"

namespace engine {

class GameObject;
class Scene;

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return owner_; }
  Transform* parent() const { return parent_; }
  const std::vector<Transform*>& children() const { return children_; }
  std::size_t childCount() const { return children_.size(); }
  Transform* child(std::size_t index) const { return index < children_.size() ? children_[index] : nullptr; }
  // Child by name, or a path of names separated by '/'; inactive children count too.
  Transform* find(std::string_view path) const;
  // Keeps the world pose by default, as moving an object under another should not make it jump.
  void setParent(Transform* parent, bool keepWorldPose = true);
  bool isChildOf(const Transform& ancestor) const;

  glm::vec3 localPosition{0.0f};
  glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 localScale{1.0f};

  glm::mat4 localMatrix() const;
  glm::mat4 localToWorld() const;
  glm::vec3 position() const;
  void setPosition(const glm::vec3& world);
  glm::quat rotation() const;
  void setRotation(const glm::quat& world);
  // Product of the scales up the tree (exact for unrotated or uniformly scaled parents).
  glm::vec3 lossyScale() const;
  // Euler angles in degrees, applied in the order z, x, y.
  glm::vec3 localEulerAngles() const;
  void setLocalEulerAngles(const glm::vec3& degrees);
  glm::vec3 eulerAngles() const;
  void setEulerAngles(const glm::vec3& degrees);
  glm::vec3 forward() const;  // +z
  glm::vec3 right() const;    // +x
  glm::vec3 up() const;       // +y
  void translate(const glm::vec3& delta, bool inWorld = false);
  void rotate(const glm::vec3& degrees, bool inWorld = false);
  glm::vec3 transformPoint(const glm::vec3& local) const;
  glm::vec3 inverseTransformPoint(const glm::vec3& world) const;

 private:
  friend class GameObject;
  friend class Scene;
  GameObject& owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
};

glm::quat quatFromEulerDegrees(const glm::vec3& degrees);
glm::vec3 eulerDegreesFromQuat(const glm::quat& q);

class GameObject {
 public:
  GameObject(Scene& scene, std::string name);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }
  int layer() const { return layer_; }
  void setLayer(int layer) { layer_ = layer; }

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Scene& scene() const { return *scene_; }
  Engine& engine() const;

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  // Activation calls awake (first time), onEnable and onDisable down the subtree.
  void setActive(bool active);
  bool destroyPending() const { return destroyPending_; }

  template <typename T, typename... Args>
  T& addComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    attach(std::move(c));
    return ref;
  }
  template <typename T>
  T* getComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <typename T>
  T& getOrAddComponent() {
    if (T* t = getComponent<T>()) return *t;
    return addComponent<T>();
  }
  // Depth first, this object first; inactive subtrees only when asked for.
  template <typename T>
  T* getComponentInChildren(bool includeInactive = false) const {
    T* found = nullptr;
    visit([&](GameObject& o) {
      if (!found) found = o.getComponent<T>();
      return !found;
    }, includeInactive);
    return found;
  }
  template <typename T>
  std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    visit([&](GameObject& o) {
      for (auto& c : o.components_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
      return true;
    }, includeInactive);
    return out;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Walks this object and its descendants depth first while fn returns true.
  template <typename Fn>
  bool visit(Fn&& fn, bool includeInactive = false) const {
    auto* self = const_cast<GameObject*>(this);
    if (!includeInactive && !activeSelf_) return true;
    if (!fn(*self)) return false;
    for (Transform* child : transform_.children_)
      if (!child->gameObject().visit(fn, includeInactive)) return false;
    return true;
  }

 private:
  friend class Scene;
  friend class Component;
  friend class Transform;
  void attach(std::unique_ptr<Component> component);
  void refreshActiveInHierarchy(bool parentActive);

  Scene* scene_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroyPending_ = false;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace engine
