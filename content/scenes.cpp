#include "content/scenes.hpp"

#include "content/ads_showcase.hpp"
#include "content/drive_test.hpp"
#include "content/level_scene.hpp"
#include "content/placeholder.hpp"
#include "game/ads/ads.hpp"
#include "content/showcase.hpp"
#include "game/driving/level_tables.hpp"
#include "game/shell/scene_catalogue.hpp"

#include <filesystem>
#include <system_error>

namespace content {
namespace {

// The start-up scene also carries the ads layer's object, which outlives every scene.
void buildStartup(engine::SceneBuild& build) {
  buildPlaceholder(build);
  game::ads::createAdsObject(build.engine());
}

// A level whose file exists is built from it; the others wait for their files.
engine::SceneBuilder levelBuilder(int number) {
  return [number](engine::SceneBuild& build) {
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
    const auto level = game::driving::levelNumberOf(name);
    if (level)
      scenes.add(name, levelBuilder(*level));
    else
      scenes.add(name, name == game::scenes::Startup ? buildStartup : buildPlaceholder);
  }
  scenes.add(kDriveTestScene, [](engine::SceneBuild& build) { buildDriveTest(build); });
  scenes.add("Showcase", buildShowcase);
  scenes.add("ShowcaseTour", buildShowcaseTour);
  scenes.add("AdsShowcase", buildAdsShowcase);
}

}  // namespace content
