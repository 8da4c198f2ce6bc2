#pragma once
// A level scene built in-process from a level file, driven frame by frame through its
// physics: the objective page closed and the tutorials out of the way unless asked for.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "content/level_file.hpp"
#include "content/level_scene.hpp"
#include "engine/audio/audio.hpp"
#include "engine/gui/gui.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/physics.hpp"
#include "engine/store/store_module.hpp"
#include "game/driving/driving.hpp"
#include "game/screens/train_selection.hpp"
#include "game/shell/prefs_keys.hpp"

namespace level_run {

constexpr double kFrame = 1.0 / 60.0;

class LevelRun {
 public:
  // `draws` false builds the level as a run that draws nothing does.
  LevelRun(const nlohmann::json& file, int train, const std::string& sceneName = "Level1", bool draws = true)
      : LevelRun(read(file), train, sceneName, draws) {}
  static content::LevelFile read(const nlohmann::json& file) {
    auto r = content::parseLevelFile(file.dump(), "test.json");
    if (auto* bad = std::get_if<content::LevelFileError>(&r)) {
      ADD_FAILURE() << bad->message;
      return {};
    }
    return std::get<content::LevelFile>(r);
  }
  LevelRun(content::LevelFile file, int train, const std::string& sceneName = "Level1", bool draws = true)
      : level(std::move(file)), scene(sceneName), sceneName_(sceneName) {
    game::driving::resetStatics();
    e.setDraws(draws);
    game::screens::TrainSelection::trainno = train;
    e.install(std::make_unique<engine::ScreenGui>());
    e.install(std::make_unique<engine::Input>(std::make_unique<engine::LiveInputSource>())).setMultiTouchEnabled(true);
    store = &engine::installStore(e, engine::PrefsStore::inMemory());
    // A player who has read the help pages before: none before driving.
    store->setInt(game::keys::levelHelpSeen(1), 1);
    e.install(std::make_unique<engine::Audio>(std::make_unique<engine::HeadlessAudioBackend>(), engine::ClipLibrary{}));
    e.install(std::make_unique<engine::PhysicsWorld>());
    e.scenes().add(sceneName, [this](engine::SceneBuild& b) { content::buildLevelFrom(b, level); });
    for (const char* name : {"LevelComplete", "LevelFailed", "Menu"}) e.scenes().add(name, [](engine::SceneBuild&) {});
    e.scenes().addSceneLoadedListener([this](engine::Scene& s) { scene = s.name(); });
    e.scenes().loadScene(sceneName);
    e.frame(kFrame);
    e.frame(kFrame);
    // Straight to driving: the objective page closed, no tutorials.
    auto* page = e.scenes().activeScene().findComponent<game::driving::ObjectiveScript>();
    page->ThisGameObj->setActive(false);
    page->OtherObj->setActive(true);
    e.scenes().activeScene().findComponent<game::driving::GameManagerScript>()->TempBoolForSliderPopUp = false;
    lever = e.scenes().activeScene().findComponent<game::driving::vSliderRam>();
    flanges = e.scenes().activeScene().findComponent<content::FlangeWatch>();
    body = e.find("Playerbody") ? e.find("Playerbody") : e.find("Train");
    lines = content::buildLevelLines(level);
  }
  ~LevelRun() { game::driving::resetStatics(); }

  void leverTo(float fraction) { lever->moveThumb(0.0f, lever->minY + (lever->maxY - lever->minY) * fraction); }
  // Runs until the scene changes, `until` holds or the time is up.
  template <typename Fn>
  void run(double seconds, Fn&& until) {
    const double end = e.time().time() + seconds;
    while (e.time().time() < end && scene == sceneName_ && !until()) e.frame(kFrame);
  }
  content::RouteProjection onMain() const { return lines.main.project(body->transform().position()); }

  engine::Engine e;
  engine::PrefsStore* store = nullptr;
  content::LevelFile level;
  content::LevelLines lines;
  std::string scene;
  game::driving::vSliderRam* lever = nullptr;
  content::FlangeWatch* flanges = nullptr;
  engine::GameObject* body = nullptr;

 private:
  std::string sceneName_;
};

}  // namespace level_run
