/*
 * Drives the life of a scene's objects and components: registration, waking, enabling, starting,
 * deferred destruction and teardown. Until activate() sets live_, new components are only
 * recorded; after it, registerComponent wakes and enables them on the spot. enable() queues a
 * component for runPendingStarts, and destroy() only marks things for flushDestroyed to free. The
 * objects own their components, so the raw pointers in components_ and pendingStart_ must be
 * dropped before the objects are freed.
 */
#include "engine/core/scene.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scratch.hpp"

namespace engine {
namespace {

// Runs one hook and logs what it throws, so that a failing component does not stop the loop over
// the others.
template <typename Fn>
void guarded(Component& c, const char* hook, Fn&& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    log::error(c.typeName(), "::", hook, " on \"", c.gameObject().name(), "\" threw: ", e.what());
  } catch (...) {
    log::error(c.typeName(), "::", hook, " on \"", c.gameObject().name(), "\" threw an unknown exception");
  }
}

}  // namespace

namespace {
// One counter serves all scenes, which is what keeps a revision number from turning up in two of
// them.
std::uint64_t nextRevision() {
  static std::uint64_t last = 0;
  return ++last;
}
}  // namespace

Scene::Scene(Engine& engine, std::string name, int buildIndex)
    : engine_(engine), name_(std::move(name)), buildIndex_(buildIndex), revision_(nextRevision()) {}

void Scene::componentsChanged() { revision_ = nextRevision(); }

// Reaches the scheduler through engine_, so that must still exist if the scene has components
// left. After teardown() the list is empty and this does nothing.
Scene::~Scene() {
  // Frames of routines may still reference components; end them before freeing memory.
  for (Component* c : components_) endComponent(*c);
}

// The returned reference stays good as objects_ grows, because the vector holds pointers. With a
// parent from another scene the object is still made, but as a root.
GameObject& Scene::createObject(std::string name, Transform* parent) {
  objects_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
  GameObject& o = *objects_.back();
  if (parent) {
    if (&parent->gameObject().scene() != this) {
      log::error("createObject: parent \"", parent->gameObject().name(), "\" is in another scene");
    } else {
      o.transform_.parent_ = parent;
      parent->children_.push_back(&o.transform_);
      o.activeInHierarchy_ = parent->gameObject().activeInHierarchy();
    }
  }
  return o;
}

// For "HUD/PauseBtn" each active root named "HUD" is asked for "PauseBtn", so a second "HUD" is
// tried when the first has no active match. Objects marked for destruction are still found.
GameObject* Scene::find(std::string_view nameOrPath) const {
  auto slash = nameOrPath.find('/');
  if (slash != std::string_view::npos) {
    std::string_view rootName = nameOrPath.substr(0, slash);
    for (auto& o : objects_) {
      if (o->transform_.parent_ || o->name_ != rootName || !o->activeInHierarchy_) continue;
      Transform* t = o->transform_.find(nameOrPath.substr(slash + 1));
      if (t && t->gameObject().activeInHierarchy()) return &t->gameObject();
    }
    return nullptr;
  }
  for (auto& o : objects_)
    if (o->activeInHierarchy_ && o->name_ == nameOrPath) return o.get();
  return nullptr;
}

GameObject* Scene::findWithTag(std::string_view tag) const {
  for (auto& o : objects_)
    if (o->activeInHierarchy_ && o->tag_ == tag) return o.get();
  return nullptr;
}

std::vector<GameObject*> Scene::findAllWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (auto& o : objects_)
    if (o->activeInHierarchy_ && o->tag_ == tag) out.push_back(o.get());
  return out;
}

std::vector<GameObject*> Scene::roots() const {
  std::vector<GameObject*> out;
  for (auto& o : objects_)
    if (!o->transform_.parent_ && !o->destroyPending_) out.push_back(o.get());
  return out;
}

// In a scene that is not live this only records the component, and activate() wakes it later. One
// that arrives already marked for destruction gets no hooks here, but raises hasDestroys_ so that
// the next flush collects it.
void Scene::registerComponent(Component& c) {
  c.declareOperationsOnce();
  components_.push_back(&c);
  componentsChanged();
  if (c.destroyPending_) hasDestroys_ = true;
  if (!live_ || c.destroyPending_ || !c.gameObject().activeInHierarchy()) return;
  wake(c);
  // Awake may have hidden the object (a pop-up hides itself when it is made).
  if (c.enabled_ && !c.enableCalled_ && !c.destroyPending_ && c.gameObject().activeInHierarchy()) enable(c);
}

// The flag is set before the hook runs, so a component whose awake throws still counts as awoken
// and gets its onDestroy.
void Scene::wake(Component& c) {
  c.awoken_ = true;
  guarded(c, "awake", [&] { c.awake(); });
}

// A component switched off and on again before its start is queued twice; runPendingStarts checks
// started_, so start still runs once.
void Scene::enable(Component& c) {
  c.enableCalled_ = true;
  guarded(c, "onEnable", [&] { c.onEnable(); });
  if (!c.started_) pendingStart_.push_back(&c);
}

void Scene::disable(Component& c) {
  c.enableCalled_ = false;
  guarded(c, "onDisable", [&] { c.onDisable(); });
}

void Scene::activate() {
  if (live_) return;
  live_ = true;
  // Hooks may create objects and components; those wake on creation, so walk a snapshot.
  std::vector<Component*> built = components_;
  // Each component is woken and enabled before the next one is woken. The active state is read
  // again after wake because awake may hide the object. Destruction is deferred, so pointers in
  // the snapshot stay valid meanwhile.
  for (Component* c : built) {
    if (c->destroyPending_ || !c->gameObject().activeInHierarchy()) continue;
    if (!c->awoken_) wake(*c);
    if (c->enabled_ && !c->enableCalled_ && c->gameObject().activeInHierarchy()) enable(*c);
  }
}

// A start hook may enable further components, which land in pendingStart_ while the batch is
// walked; the outer loop runs those in the same call. A component skipped for being inactive is
// not lost, as enable() queues it again.
void Scene::runPendingStarts() {
  while (!pendingStart_.empty()) {
    Scratch<Component*> scratch;
    std::vector<Component*>& batch = *scratch;
    batch.swap(pendingStart_);  // pendingStart_ takes the scratch vector's room
    for (Component* c : batch) {
      if (c->started_ || c->destroyPending_ || !c->isActiveAndEnabled()) continue;
      c->started_ = true;
      guarded(*c, "start", [&] { c->start(); });
    }
  }
}

void Scene::destroy(GameObject& object) {
  if (&object.scene() != this) {
    object.scene().destroy(object);
    return;
  }
  object.visit([](GameObject& o) {
    o.destroyPending_ = true;
    for (auto& c : o.components_) c->destroyPending_ = true;
    return true;
  }, true);
  hasDestroys_ = true;
}

// A flush looks only through its own scene's components_, so the component must belong to this
// scene.
void Scene::destroy(Component& component) {
  component.destroyPending_ = true;
  hasDestroys_ = true;
}

void Scene::endComponent(Component& c) {
  engine_.scheduler().release(&c);
}

// Returns false when nothing was marked. The doomed components all get onDisable before the first
// onDestroy, and no memory is freed until these hooks are over.
bool Scene::flushDestroyed() {
  if (!hasDestroys_) return false;
  hasDestroys_ = false;
  Scratch<Component*> scratch;
  std::vector<Component*>& doomed = *scratch;
  for (Component* c : components_)
    if (c->destroyPending_) doomed.push_back(c);
  for (Component* c : doomed)
    if (c->enableCalled_) disable(*c);
  for (Component* c : doomed) {
    if (c->awoken_) guarded(*c, "onDestroy", [&] { c->onDestroy(); });
    endComponent(*c);
  }
  // Both pointer lists are filtered while the components still exist, since the test reads a flag
  // inside each one.
  std::erase_if(components_, [](Component* c) { return c->destroyPending_; });
  componentsChanged();
  std::erase_if(pendingStart_, [](Component* c) { return c->destroyPending_; });
  for (auto& o : objects_) {
    if (o->destroyPending_) {
      // No object has been freed yet, so the parent's flag can be read. Only a surviving parent
      // needs its child list mended; a doomed one takes its list with it.
      Transform* p = o->transform_.parent_;
      if (p && !p->gameObject().destroyPending_) std::erase(p->children_, &o->transform_);
    } else {
      std::erase_if(o->components_, [](const std::unique_ptr<Component>& c) { return c->destroyPending_; });
    }
  }
  std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return o->destroyPending_; });
  // onDestroy may have destroyed more.
  if (hasDestroys_) flushDestroyed();
  return true;
}

// A scene that never went live gets no hooks. The hook loops walk a copy because hooks may add
// components; the release loop below walks components_ itself and so covers those too.
void Scene::teardown() {
  if (live_) {
    std::vector<Component*> all = components_;
    for (Component* c : all)
      if (c->enableCalled_) disable(*c);
    for (Component* c : all)
      if (c->awoken_) guarded(*c, "onDestroy", [&] { c->onDestroy(); });
  }
  for (Component* c : components_) endComponent(*c);
  live_ = false;
  components_.clear();
  componentsChanged();
  pendingStart_.clear();
  objects_.clear();
}

// Does nothing for the same scene or for an object that has a parent. Ownership moves by pointer,
// so references to the objects and components stay valid.
void Scene::moveRoot(GameObject& root, Scene& to) {
  if (&to == this || root.transform_.parent_) return;
  std::vector<GameObject*> subtree;
  root.visit([&](GameObject& o) {
    subtree.push_back(&o);
    return true;
  }, true);
  for (GameObject* o : subtree) {
    auto it = std::find_if(objects_.begin(), objects_.end(), [&](auto& p) { return p.get() == o; });
    if (it == objects_.end()) continue;
    to.objects_.push_back(std::move(*it));
    objects_.erase(it);
    o->scene_ = &to;
    componentsChanged();
    to.componentsChanged();
    for (auto& c : o->components_) {
      std::erase(components_, c.get());
      to.components_.push_back(c.get());
      // A start still owed moves along, or the new scene would never run it.
      if (std::find(pendingStart_.begin(), pendingStart_.end(), c.get()) != pendingStart_.end()) {
        std::erase(pendingStart_, c.get());
        to.pendingStart_.push_back(c.get());
      }
    }
  }
  // Between two live scenes no hook runs here: the components take their awoken_ and enableCalled_
  // flags with them.
  if (!live_ && to.live_) {
    // Moved out of a scene under construction: wake there like any new object.
    for (GameObject* o : subtree)
      for (auto& c : o->components_) {
        if (!o->activeInHierarchy_) continue;
        if (!c->awoken_) to.wake(*c);
        if (c->enabled_ && !c->enableCalled_) to.enable(*c);
      }
  }
}

}  // namespace engine
