#include "engine/render/components.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/object.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scene_manager.hpp"

namespace engine {

Camera* Camera::main() {
  Engine* e = Engine::currentOrNull();
  if (!e) return nullptr;
  // The active scene first, then the persistent one, as findAllWithTag orders them; a
  // walk, as sounds ask for it while playing.
  for (Scene* scene : {&e->scenes().activeScene(), &e->persistentScene()}) {
    for (const auto& o : scene->objects()) {
      if (!o->activeInHierarchy() || o->tag() != "MainCamera") continue;
      if (auto* cam = o->getComponent<Camera>(); cam && cam->isActiveAndEnabled()) return cam;
    }
  }
  return nullptr;
}

Camera* Camera::drawing() {
  Engine* e = Engine::currentOrNull();
  if (!e) return nullptr;
  Camera* best = nullptr;
  // Runs every frame: walk the objects instead of building child lists.
  auto consider = [&best](Scene& scene) {
    for (const auto& o : scene.objects()) {
      if (!o->activeInHierarchy() || o->destroyPending()) continue;
      for (const auto& c : o->components()) {
        auto* cam = dynamic_cast<Camera*>(c.get());
        if (!cam || !cam->enabled()) continue;
        if (!best || cam->depth > best->depth) best = cam;
      }
    }
  };
  consider(e->scenes().activeScene());
  consider(e->persistentScene());
  return best;
}

}  // namespace engine
