/*
 * Drives the game loop: each frame samples input, runs physics steps, calls component hooks, lets
 * modules draw, then destroys and swaps scenes. Objects live in two scenes, a persistent one made
 * with the engine and the active one held by the scene manager; lookups try the active scene
 * first, while hooks and starts run on the persistent one first. Shutdown ends frames for good and
 * tears down the scenes before the modules.
 */
#include "engine/core/engine.hpp"

#include "engine/core/log.hpp"

namespace engine {
namespace {
Engine* g_current = nullptr;

// Whether the component's class (or one between it and Component) overrides the hook.
// GCC can take the function a virtual call would reach out of a bound member pointer;
// other compilers call every component, whose default hooks do nothing.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpmf-conversions"
#pragma GCC diagnostic ignored "-Wpedantic"
bool hasOwnHook(Component& c, void (Component::*hook)()) {
  // A bare Component supplies the address of the default hook; a component whose call resolves to
  // that same address has no override and can be left out.
  static Component plain;
  using Fn = void (*)(Component*);
  return reinterpret_cast<Fn>(c.*hook) != reinterpret_cast<Fn>(plain.*hook);
}
#pragma GCC diagnostic pop
#else
bool hasOwnHook(Component&, void (Component::*)()) { return true; }
#endif
}  // namespace

Engine::Engine(EngineConfig config)
    : random_(config.seed), screenWidth_(config.screenWidth), screenHeight_(config.screenHeight) {
  // Engines nest: the newest is current, and its destructor restores the one before, so they must
  // be destroyed in reverse order of creation.
  previous_ = g_current;
  g_current = this;
  persistent_ = std::make_unique<Scene>(*this, "DontDestroyOnLoad", -1);
  persistent_->activate();
  scenes_ = std::make_unique<SceneManager>(*this);
}

Engine::~Engine() {
  shutdown();
  // Scenes go before modules, so destructors in them run while the modules still exist, and
  // current() still returns this engine.
  scenes_.reset();
  persistent_.reset();
  modules_.clear();
  if (g_current == this) g_current = previous_;
}

Engine& Engine::current() {
  if (!g_current) {
    log::error("no engine is running");
    std::abort();
  }
  return *g_current;
}

Engine* Engine::currentOrNull() { return g_current; }

void Engine::setScreenSize(int width, int height) {
  // Zero or negative sizes become 1, so 0 x 720 is kept as 1 x 720 and a ratio of the two never
  // divides by zero.
  screenWidth_ = width > 0 ? width : 1;
  screenHeight_ = height > 0 ? height : 1;
}

void Engine::dontDestroyOnLoad(GameObject& root) {
  if (root.transform().parent()) {
    log::warn("dontDestroyOnLoad works on root objects only: \"", root.name(), "\"");
    return;
  }
  root.scene().moveRoot(root, *persistent_);
}

GameObject* Engine::find(std::string_view nameOrPath) const {
  if (GameObject* o = scenes_->activeScene().find(nameOrPath)) return o;
  return persistent_->find(nameOrPath);
}

GameObject* Engine::findWithTag(std::string_view tag) const {
  if (GameObject* o = scenes_->activeScene().findWithTag(tag)) return o;
  return persistent_->findWithTag(tag);
}

std::vector<GameObject*> Engine::findAllWithTag(std::string_view tag) const {
  auto out = scenes_->activeScene().findAllWithTag(tag);
  auto more = persistent_->findAllWithTag(tag);
  out.insert(out.end(), more.begin(), more.end());
  return out;
}

GameObject& Engine::createObject(std::string name, Transform* parent) {
  // A child joins its parent's scene, so one made under a persistent object is persistent too.
  Scene& scene = parent ? parent->gameObject().scene() : scenes_->activeScene();
  return scene.createObject(std::move(name), parent);
}

void Engine::runPendingStarts() {
  persistent_->runPendingStarts();
  scenes_->activeScene().runPendingStarts();
}

void Engine::runHook(Hook hook, HookSlot slot, const char* name) {
  HookList& list = hookLists_[slot];
  const Scene& active = scenes_->activeScene();
  // Each slot keeps its own revisions, so a change made during update makes lateUpdate rebuild its
  // list later in the same frame.
  if (list.active != &active || list.activeRevision != active.componentsRevision() ||
      list.persistentRevision != persistent_->componentsRevision()) {
    list.active = &active;
    list.activeRevision = active.componentsRevision();
    list.persistentRevision = persistent_->componentsRevision();
    list.components.clear();
    for (const Scene* scene : {static_cast<const Scene*>(persistent_.get()), &active})
      for (Component* c : scene->components())
        if (hasOwnHook(*c, hook)) list.components.push_back(c);
  }
  // A snapshot: hooks may add or destroy components (destruction waits for the frame end).
  snapshot_.assign(list.components.begin(), list.components.end());
  for (Component* c : snapshot_) {
    // Checked just before each call, so a component disabled by an earlier one in this pass is
    // skipped.
    if (!c->started_ || !c->enabled_ || !c->gameObject_->activeInHierarchy()) continue;
    // One component's exception is logged and the rest still run; the thrower stays enabled and is
    // called again next time.
    try {
      (c->*hook)();
    } catch (const std::exception& e) {
      log::error(c->typeName(), "::", name, " on \"", c->gameObject().name(), "\" threw: ", e.what());
    } catch (...) {
      log::error(c->typeName(), "::", name, " on \"", c->gameObject().name(), "\" threw an unknown exception");
    }
  }
}

void Engine::frame(double unscaledDelta) {
  if (shutDown_) return;
  time_.beginFrame(unscaledDelta);
  for (auto& m : modules_) m->sampleInput(*this);
  runPendingStarts();

  while (time_.beginFixedStep()) {
    runHook(&Component::fixedUpdate, kFixedUpdate, "fixedUpdate");
    for (auto& m : modules_) m->physicsStep(*this, static_cast<float>(Time::fixedDeltaTime));
    time_.endFixedStep();
  }
  runPendingStarts();

  runHook(&Component::update, kUpdate, "update");
  scheduler_.runDueCalls();
  scheduler_.resumeRoutines();
  runHook(&Component::lateUpdate, kLateUpdate, "lateUpdate");

  runHook(&Component::onGui, kOnGui, "onGui");
  for (auto& m : modules_) m->guiPass(*this);
  for (auto& m : modules_) m->draw(*this);

  persistent_->flushDestroyed();
  scenes_->activeScene().flushDestroyed();
  // The swap waits until no hook is running, since runHook holds a reference to the active scene.
  scenes_->endOfFrame();
  for (auto& m : modules_) m->endOfFrame(*this);
}

void Engine::notifySceneChange() {
  for (auto& m : modules_) m->beforeSceneChange(*this);
}

void Engine::shutdown() {
  if (shutDown_) return;
  // Set first, so a shutdown() call made during teardown returns at once, as does the destructor's
  // after an explicit one.
  shutDown_ = true;
  if (scenes_) scenes_->unloadActive();
  if (persistent_) persistent_->teardown();
  for (auto& m : modules_) m->shutdown(*this);
}

}  // namespace engine
