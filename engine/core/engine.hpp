#pragma once
// The engine: clocks, scheduler, scenes and the services that modules install
// (input, screen GUI, physics, renderer, audio, store...).
//
// One frame, always in this order:
//   1. input sampled                       (EngineModule::sampleInput)
//   2. pending starts
//   3. due physics steps, each 0.02 s of scaled time:
//        fixedUpdate of every component, then the physics module steps the world and
//        delivers trigger and collision callbacks (EngineModule::physicsStep)
//   4. pending starts (for components enabled during physics)
//   5. frame updates (update)
//   6. due delayed calls, then routine resumptions
//   7. late updates (lateUpdate)
//   8. GUI pass (onGui, then EngineModule::guiPass builds the draw list)
//   9. draw (EngineModule::draw)
//  10. end of frame: deferred destruction, then a requested scene replaces the running
//      one (EngineModule::beforeSceneChange runs first), then EngineModule::endOfFrame
//      (the store commits what the frame changed)
// Start runs once per component, before its first frame update, in the first frame in
// which it is enabled and its object active.
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/random.hpp"
#include "engine/core/scene_manager.hpp"
#include "engine/core/scheduler.hpp"
#include "engine/core/time.hpp"
#include "engine/core/trace.hpp"

namespace engine {

class Engine;

class EngineModule {
 public:
  virtual ~EngineModule() = default;
  virtual void sampleInput(Engine&) {}
  virtual void physicsStep(Engine&, float /*dt*/) {}
  virtual void guiPass(Engine&) {}
  virtual void draw(Engine&) {}
  virtual void beforeSceneChange(Engine&) {}
  virtual void endOfFrame(Engine&) {}
  // At exit, after the scenes are gone.
  virtual void shutdown(Engine&) {}
};

struct EngineConfig {
  int screenWidth = 1280;
  int screenHeight = 800;
  std::uint64_t seed = 1;
};

class Engine {
 public:
  explicit Engine(EngineConfig config = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine of this run, for code that has no object at hand (static helpers).
  static Engine& current();
  static Engine* currentOrNull();

  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Scheduler& scheduler() { return scheduler_; }
  SceneManager& scenes() { return *scenes_; }
  const SceneManager& scenes() const { return *scenes_; }
  Random& random() { return random_; }
  Trace& trace() { return trace_; }

  // False for a run that never draws a frame (headless, no screenshot): scene builders
  // may then leave out what only the eye needs, such as the scenery's meshes. Set by the
  // runner before the first scene is built.
  bool draws() const { return draws_; }
  void setDraws(bool draws) { draws_ = draws; }

  int screenWidth() const { return screenWidth_; }
  int screenHeight() const { return screenHeight_; }
  void setScreenSize(int width, int height);

  // Objects that survive scene loads live here.
  Scene& persistentScene() { return *persistent_; }
  void dontDestroyOnLoad(GameObject& root);
  // Active scene first, then the persistent objects; inactive objects are not found.
  GameObject* find(std::string_view nameOrPath) const;
  GameObject* findWithTag(std::string_view tag) const;
  std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
  GameObject& createObject(std::string name, Transform* parent = nullptr);
  void destroy(GameObject& object) { object.scene().destroy(object); }
  void destroy(Component& component) { component.gameObject().scene().destroy(component); }

  // Modules run at their moments of the frame in the order installed; each is also a
  // service found by its type.
  template <typename T>
  T& install(std::unique_ptr<T> module) {
    T& ref = *module;
    provide<T>(&ref);
    modules_.push_back(std::move(module));
    return ref;
  }
  template <typename T>
  void provide(T* service) { services_[std::type_index(typeid(T))] = service; }
  template <typename T>
  T* service() const {
    auto it = services_.find(std::type_index(typeid(T)));
    return it == services_.end() ? nullptr : static_cast<T*>(it->second);
  }

  // Runs one frame that took this much unscaled time.
  void frame(double unscaledDelta);
  // Tears the scenes down (onDisable, onDestroy) and lets modules finish (store commit).
  void shutdown();
  bool isShutDown() const { return shutDown_; }
  void requestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

  // Called by the scene manager right before a scene is replaced.
  void notifySceneChange();

 private:
  using Hook = void (Component::*)();
  enum HookSlot { kFixedUpdate, kUpdate, kLateUpdate, kOnGui, kHookSlots };
  void runHook(Hook hook, HookSlot slot, const char* name);
  void runPendingStarts();

  Time time_;
  Scheduler scheduler_{time_};
  Random random_;
  Trace trace_;
  int screenWidth_;
  int screenHeight_;
  std::unique_ptr<Scene> persistent_;
  std::unique_ptr<SceneManager> scenes_;
  std::vector<std::unique_ptr<EngineModule>> modules_;
  std::unordered_map<std::type_index, void*> services_;
  // Per hook, the components of both scenes whose class has that hook, in call order;
  // made again when either scene's components change. Most components (meshes, colliders,
  // screen images) have none of the per-frame hooks, and walking them all costs.
  struct HookList {
    const Scene* active = nullptr;
    std::uint64_t activeRevision = 0, persistentRevision = 0;
    std::vector<Component*> components;
  };
  std::array<HookList, kHookSlots> hookLists_;
  std::vector<Component*> snapshot_;
  Engine* previous_ = nullptr;
  bool shutDown_ = false;
  bool draws_ = true;
  bool quitRequested_ = false;
};

}  // namespace engine
