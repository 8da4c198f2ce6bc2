#include "engine/store/store_module.hpp"

#include "engine/core/log.hpp"

namespace engine {

PrefsStore& installStore(Engine& engine, std::unique_ptr<PrefsStore> store) {
  auto& module = engine.install(std::make_unique<StoreModule>(std::move(store)));
  engine.provide<PrefsStore>(&module.store());
  return module.store();
}

PrefsStore& prefs() {
  Engine& e = Engine::current();
  if (PrefsStore* s = e.service<PrefsStore>()) return *s;
  // Code that runs without an installed store (a bare test engine) still gets a working one.
  log::warn("no player store installed; using one in memory");
  return installStore(e, PrefsStore::inMemory());
}

}  // namespace engine
