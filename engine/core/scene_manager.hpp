#pragma once
// The scene catalogue and scene loading. A catalogue entry maps a name (matched without
// regard to case) and a build position to a builder. Loading replaces the running scene
// at the end of the frame; a background load runs one build stage per frame and
// reports its progress.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/scene.hpp"

namespace engine {

class Engine;

// Handed to a builder. Work done directly in the builder is the first stage; further
// stages run one per frame during a background load (all at once in a normal load).
class SceneBuild {
 public:
  SceneBuild(Scene& scene, Engine& engine) : scene_(scene), engine_(engine) {}
  Scene& scene() const { return scene_; }
  Engine& engine() const { return engine_; }
  void stage(std::function<void(Scene&)> step) { stages_.push_back(std::move(step)); }

 private:
  friend class SceneManager;
  Scene& scene_;
  Engine& engine_;
  std::vector<std::function<void(Scene&)>> stages_;
};

using SceneBuilder = std::function<void(SceneBuild&)>;

class AsyncSceneLoad {
 public:
  // 0 when asked for, 1 when every stage has run.
  float progress() const { return progress_; }
  // True once the scene has replaced the running one.
  bool isDone() const { return done_; }
  // While false the built scene waits (at progress 1) instead of replacing the running one.
  bool allowSceneActivation = true;
  const std::string& sceneName() const { return name_; }

 private:
  friend class SceneManager;
  std::string name_;
  int index_ = -1;
  float progress_ = 0.0f;
  bool done_ = false;
  bool cancelled_ = false;
  std::unique_ptr<Scene> scene_;
  std::unique_ptr<SceneBuild> build_;
  std::size_t stagesRun_ = 0;
  bool builderRan_ = false;
};

class SceneManager {
 public:
  explicit SceneManager(Engine& engine);
  ~SceneManager();

  // Adds a scene at the next build position (0, 1, 2, ...).
  void add(std::string name, SceneBuilder builder);
  int sceneCount() const { return static_cast<int>(catalogue_.size()); }
  std::optional<int> indexOf(std::string_view name) const;
  const std::string& nameAt(int index) const;

  // Both log and return false for a scene that is not in the catalogue.
  bool loadScene(std::string_view name);
  bool loadScene(int buildIndex);
  std::shared_ptr<AsyncSceneLoad> loadSceneAsync(std::string_view name);
  std::shared_ptr<AsyncSceneLoad> loadSceneAsync(int buildIndex);
  bool loadPending() const { return pendingIndex_.has_value() || async_ != nullptr; }

  Scene& activeScene() const { return *active_; }
  const std::string& activeSceneName() const { return active_->name(); }

  int addSceneLoadedListener(std::function<void(Scene&)> listener);
  void removeSceneLoadedListener(int id);

  // --- engine side ---
  void endOfFrame();
  void unloadActive();

 private:
  struct Entry {
    std::string name;
    SceneBuilder builder;
  };
  std::unique_ptr<Scene> buildNow(int index);
  void switchTo(std::unique_ptr<Scene> next);
  void runBuilder(AsyncSceneLoad& load);

  Engine& engine_;
  std::vector<Entry> catalogue_;
  std::unique_ptr<Scene> active_;
  std::optional<int> pendingIndex_;
  std::shared_ptr<AsyncSceneLoad> async_;
  std::vector<std::pair<int, std::function<void(Scene&)>>> listeners_;
  int nextListenerId_ = 1;
};

}  // namespace engine
