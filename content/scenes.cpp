/*
 * Connects scene names with the functions that build them. registerScenes walks the game's build
 * order and picks a builder for each name: a level builder if the name yields a level number, else
 * an entry of the screen table, else the placeholder. The test and showcase scenes are added after
 * that loop, so they follow the game's own scenes.
 */
#include "content/scenes.hpp"

#include <filesystem>
#include <map>
#include <system_error>

#include "content/ads_showcase.hpp"
#include "content/drive_test.hpp"
#include "content/level_scene.hpp"
#include "content/placeholder.hpp"
#include "content/screens_menus.hpp"
#include "content/showcase.hpp"
#include "game/driving/level_tables.hpp"
#include "game/shell/scene_catalogue.hpp"

namespace content {
namespace {

// The screens around the levels; every other scene of the build order is a placeholder
// until its builder exists.
const std::map<std::string_view, engine::SceneBuilder>& screenBuilders() {
  namespace s = game::scenes;
  // Filled on the first call. The keys are views that copy no characters, so the names behind them
  // must outlive the map.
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

// A level whose file exists is built from it; the others wait for their files.
engine::SceneBuilder levelBuilder(int number) {
  return [number](engine::SceneBuild& build) {
    // The file is looked for when the scene is built, not when it is registered. With the error
    // code a failed lookup does not throw and counts as no file.
    std::error_code ec;
    const auto file = engine::assetsDir() / "levels" / ("level" + std::to_string(number) + ".json");
    if (std::filesystem::exists(file, ec))
      buildLevel(build, number);
    else
      buildPlaceholder(build);
  };
}

}  // namespace

void registerScenes(engine::SceneManager& scenes) {
  for (const std::string& name : game::scenes::buildOrder()) {
    if (const auto level = game::driving::levelNumberOf(name)) {
      scenes.add(name, levelBuilder(*level));
      continue;
    }
    auto screen = screenBuilders().find(name);
    scenes.add(name, screen != screenBuilders().end() ? screen->second : engine::SceneBuilder(buildPlaceholder));
  }
  scenes.add(kDriveTestScene, [](engine::SceneBuild& build) { buildDriveTest(build); });
  scenes.add("Showcase", buildShowcase);
  scenes.add("ShowcaseTour", buildShowcaseTour);
  scenes.add("AdsShowcase", buildAdsShowcase);
}

}  // namespace content
