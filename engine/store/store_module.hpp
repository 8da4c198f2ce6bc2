#pragma once
// Puts the player store into the frame: commits what a frame changed at its end, before
// every scene change and at exit.
#include <memory>

#include "engine/core/engine.hpp"
#include "engine/store/prefs_store.hpp"

namespace engine {

class StoreModule : public EngineModule {
 public:
  explicit StoreModule(std::unique_ptr<PrefsStore> store) : store_(std::move(store)) {}
  PrefsStore& store() { return *store_; }

  // commit() does nothing when the frame changed nothing (and no retry is due).
  void beforeSceneChange(Engine&) override { store_->commit(); }
  void endOfFrame(Engine&) override { store_->commit(); }
  // Leaving is the last chance to save: an unwritable file is tried once more.
  void shutdown(Engine&) override { store_->commit(true); }

 private:
  std::unique_ptr<PrefsStore> store_;
};

// Installs the store into the engine; the store is then reached with prefs().
PrefsStore& installStore(Engine& engine, std::unique_ptr<PrefsStore> store);

// The store of the running engine.
PrefsStore& prefs();

}  // namespace engine
