/*
 * Keeps the scene catalogue and replaces the active scene. The load calls only record a request,
 * in pendingIndex_ or async_; endOfFrame does the work, so the running scene is not torn down in
 * the middle of the call that asked. A direct load builds everything in one go, while a background
 * load takes one step per endOfFrame. Both finish in switchTo, which ends the old scene before it
 * activates the new one.
 */
#include "engine/core/scene_manager.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/text.hpp"

namespace engine {
namespace {

// A builder or stage that throws is logged and the load goes on with whatever it had built by
// then.
void runGuarded(const std::string& scene, const char* what, const std::function<void()>& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    log::error("building scene ", scene, ": ", what, " threw: ", e.what());
  } catch (...) {
    log::error("building scene ", scene, ": ", what, " threw an unknown exception");
  }
}

}  // namespace

// An empty live scene at position -1 gives activeScene() something to return before the first
// load.
SceneManager::SceneManager(Engine& engine)
    : engine_(engine), active_(std::make_unique<Scene>(engine, "", -1)) {
  active_->activate();
}

// Runs no onDisable or onDestroy hooks, as ~Scene only releases calls and routines; unloadActive()
// is the way to get them.
SceneManager::~SceneManager() = default;

void SceneManager::add(std::string name, SceneBuilder builder) {
  if (indexOf(name)) {
    log::error("scene catalogue: \"", name, "\" is already registered");
    return;
  }
  catalogue_.push_back({std::move(name), std::move(builder)});
}

std::optional<int> SceneManager::indexOf(std::string_view name) const {
  for (std::size_t i = 0; i < catalogue_.size(); ++i)
    if (equalsIgnoringCase(catalogue_[i].name, name)) return static_cast<int>(i);
  return std::nullopt;
}

// The static string gives an index out of range, such as -1, something lasting to refer to.
const std::string& SceneManager::nameAt(int index) const {
  static const std::string none;
  return index >= 0 && index < sceneCount() ? catalogue_[static_cast<std::size_t>(index)].name : none;
}

bool SceneManager::loadScene(std::string_view name) {
  auto index = indexOf(name);
  if (!index) {
    log::error("scene \"", name, "\" is not in the scene catalogue");
    return false;
  }
  return loadScene(*index);
}

bool SceneManager::loadScene(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= sceneCount()) {
    log::error("no scene at build position ", buildIndex);
    return false;
  }
  // A later request in the same frame overwrites this one: loadScene(1) followed by loadScene(3)
  // builds only scene 3.
  pendingIndex_ = buildIndex;
  return true;
}

std::shared_ptr<AsyncSceneLoad> SceneManager::loadSceneAsync(std::string_view name) {
  auto index = indexOf(name);
  if (!index) {
    log::error("scene \"", name, "\" is not in the scene catalogue");
    return nullptr;
  }
  return loadSceneAsync(*index);
}

std::shared_ptr<AsyncSceneLoad> SceneManager::loadSceneAsync(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= sceneCount()) {
    log::error("no scene at build position ", buildIndex);
    return nullptr;
  }
  if (async_) {
    log::warn("background load of ", async_->name_, " replaced by ", nameAt(buildIndex));
    async_->cancelled_ = true;
  }
  async_ = std::make_shared<AsyncSceneLoad>();
  async_->name_ = nameAt(buildIndex);
  async_->index_ = buildIndex;
  return async_;
}

int SceneManager::addSceneLoadedListener(std::function<void(Scene&)> listener) {
  int id = nextListenerId_++;
  listeners_.emplace_back(id, std::move(listener));
  return id;
}

void SceneManager::removeSceneLoadedListener(int id) {
  std::erase_if(listeners_, [id](auto& l) { return l.first == id; });
}

// The scene is not live yet, so components the builder adds are recorded without running hooks.
// SceneBuild refers to the Scene itself, which stays put when the unique_ptr is moved.
void SceneManager::runBuilder(AsyncSceneLoad& load) {
  const Entry& entry = catalogue_[static_cast<std::size_t>(load.index_)];
  load.scene_ = std::make_unique<Scene>(engine_, entry.name, load.index_);
  load.build_ = std::make_unique<SceneBuild>(*load.scene_, engine_);
  runGuarded(entry.name, "builder", [&] { entry.builder(*load.build_); });
  load.builderRan_ = true;
}

std::unique_ptr<Scene> SceneManager::buildNow(int index) {
  AsyncSceneLoad load;
  load.index_ = index;
  runBuilder(load);
  for (auto& stage : load.build_->stages_) runGuarded(load.scene_->name(), "stage", [&] { stage(*load.scene_); });
  return std::move(load.scene_);
}

void SceneManager::switchTo(std::unique_ptr<Scene> next) {
  engine_.notifySceneChange();
  std::unique_ptr<Scene> old = std::move(active_);
  old->teardown();
  old.reset();
  active_ = std::move(next);
  active_->activate();
  log::info("scene loaded: ", active_->name());
  // Walks a copy, so a listener may add or remove listeners; one removed during the round is still
  // called in it. By now awake and onEnable have run in the new scene, but activate() has only
  // queued the starts.
  auto listeners = listeners_;
  for (auto& [id, fn] : listeners) {
    try {
      fn(*active_);
    } catch (const std::exception& e) {
      log::error("scene-loaded listener threw: ", e.what());
    }
  }
}

void SceneManager::endOfFrame() {
  if (pendingIndex_) {
    int index = *pendingIndex_;
    // Cleared before the switch, so a loadScene from a hook or listener is kept for the next
    // endOfFrame. A direct load also discards a background load in progress.
    pendingIndex_.reset();
    if (async_) {
      async_->cancelled_ = true;
      async_.reset();
    }
    switchTo(buildNow(index));
    return;
  }
  if (!async_) return;
  AsyncSceneLoad& load = *async_;
  if (!load.builderRan_) {
    runBuilder(load);
  } else if (load.stagesRun_ < load.build_->stages_.size()) {
    auto& stage = load.build_->stages_[load.stagesRun_++];
    runGuarded(load.name_, "stage", [&] { stage(*load.scene_); });
  }
  // The builder counts as one step. With three stages, four calls give 0.25, 0.5, 0.75 and 1, and
  // the fourth also switches if activation is allowed; otherwise later calls just check again.
  const std::size_t total = 1 + load.build_->stages_.size();
  load.progress_ = static_cast<float>(1 + load.stagesRun_) / static_cast<float>(total);
  if (load.stagesRun_ == load.build_->stages_.size() && load.allowSceneActivation) {
    // keep holds the load alive, as the reference load points into it. async_ is emptied first so
    // that hooks can begin another background load; isDone() turns true only after hooks and
    // listeners have run.
    auto keep = async_;
    async_.reset();
    switchTo(std::move(load.scene_));
    load.done_ = true;
  }
}

void SceneManager::unloadActive() {
  if (async_) {
    async_->cancelled_ = true;
    async_.reset();
  }
  // Requests are dropped before teardown, so one made by a teardown hook survives.
  pendingIndex_.reset();
  active_->teardown();
  active_ = std::make_unique<Scene>(engine_, "", -1);
  active_->activate();
}

}  // namespace engine
