#include "content/scenes.hpp"

#include <map>

#include "content/drive_test.hpp"
#include "content/placeholder.hpp"
#include "content/screens_menus.hpp"
#include "content/showcase.hpp"
#include "game/shell/scene_catalogue.hpp"

namespace content {
namespace {

// The screens around the levels; every other scene of the build order is a placeholder
// until its builder exists.
const std::map<std::string_view, engine::SceneBuilder>& screenBuilders() {
  namespace s = game::scenes;
  static const std::map<std::string_view, engine::SceneBuilder> builders = {
      {s::Startup, buildStartupScreen},
      {s::Title, buildTitleScreen},
      {s::Menu, buildMenuScreen},
      {s::TrainSelection, buildTrainSelectionScreen},
      {s::LevelSelection, buildLevelSelectionScreen},
      {s::Loading, buildLoadingScreen},
      {s::LevelComplete, buildLevelCompleteScreen},
      {s::LevelFailed, buildLevelFailedScreen},
  };
  return builders;
}

}  // namespace

void registerScenes(engine::SceneManager& scenes) {
  for (const std::string& name : game::scenes::buildOrder()) {
    auto screen = screenBuilders().find(name);
    scenes.add(name, screen != screenBuilders().end() ? screen->second : engine::SceneBuilder(buildPlaceholder));
  }
  scenes.add(kDriveTestScene, [](engine::SceneBuild& build) { buildDriveTest(build); });
  scenes.add("Showcase", buildShowcase);
  scenes.add("ShowcaseTour", buildShowcaseTour);
}

}  // namespace content
