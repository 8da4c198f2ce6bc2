#pragma once
// A scene owns its objects. While a builder fills it the scene is not live: no hooks
// run, so every object exists before the first awake. Activation then wakes and enables
// everything in creation order, as a freshly loaded scene should.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.hpp"

namespace engine {

class Engine;

class Scene {
 public:
  Scene(Engine& engine, std::string name, int buildIndex);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  int buildIndex() const { return buildIndex_; }
  Engine& engine() const { return engine_; }
  bool isLive() const { return live_; }

  GameObject& createObject(std::string name, Transform* parent = nullptr);
  // First active object of that name, or of that path from a root ("HUD/PauseBtn").
  GameObject* find(std::string_view nameOrPath) const;
  GameObject* findWithTag(std::string_view tag) const;
  std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
  std::vector<GameObject*> roots() const;
  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }

  template <typename T>
  T* findComponent(bool includeInactive = false) const {
    for (auto& o : objects_) {
      if (!includeInactive && !o->activeInHierarchy_) continue;
      if (T* t = o->getComponent<T>()) return t;
    }
    return nullptr;
  }
  template <typename T>
  std::vector<T*> findComponents(bool includeInactive = false) const {
    std::vector<T*> out;
    for (auto& o : objects_) {
      if (!includeInactive && !o->activeInHierarchy_) continue;
      for (auto& c : o->components_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    return out;
  }

  // Deferred to the end of the frame; the object's subtree goes with it. Until then the
  // object is still found and updated, as the rest of the frame may still rely on it.
  void destroy(GameObject& object);
  void destroy(Component& component);

  // --- engine side ---
  void activate();
  void runPendingStarts();
  bool flushDestroyed();
  // onDisable then onDestroy for everything, then frees it all.
  void teardown();
  const std::vector<Component*>& components() const { return components_; }
  // Changes whenever components() does; never the same number for two states of any two
  // scenes, so a list made from it can tell that it is stale.
  std::uint64_t componentsRevision() const { return revision_; }
  // Moves a root object and its subtree into another scene (objects that survive loads).
  void moveRoot(GameObject& root, Scene& to);

 private:
  friend class GameObject;
  friend class Component;
  void registerComponent(Component& c);
  void wake(Component& c);
  void enable(Component& c);
  void disable(Component& c);
  void endComponent(Component& c);

  Engine& engine_;
  std::string name_;
  int buildIndex_;
  bool live_ = false;
  bool hasDestroys_ = false;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Component*> components_;  // creation order
  std::vector<Component*> pendingStart_;
  std::uint64_t revision_;
  void componentsChanged();
};

}  // namespace engine
