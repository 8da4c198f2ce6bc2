#include "content/scenes.hpp"

#include "content/ads_showcase.hpp"
#include "content/drive_test.hpp"
#include "content/placeholder.hpp"
#include "game/ads/ads.hpp"
#include "content/showcase.hpp"
#include "game/shell/scene_catalogue.hpp"

namespace content {
namespace {

// The start-up scene also carries the ads layer's object, which outlives every scene.
void buildStartup(engine::SceneBuild& build) {
  buildPlaceholder(build);
  game::ads::createAdsObject(build.engine());
}

}  // namespace

void registerScenes(engine::SceneManager& scenes) {
  for (const std::string& name : game::scenes::buildOrder())
    scenes.add(name, name == game::scenes::Startup ? buildStartup : buildPlaceholder);
  scenes.add(kDriveTestScene, [](engine::SceneBuild& build) { buildDriveTest(build); });
  scenes.add("Showcase", buildShowcase);
  scenes.add("ShowcaseTour", buildShowcaseTour);
  scenes.add("AdsShowcase", buildAdsShowcase);
}

}  // namespace content
