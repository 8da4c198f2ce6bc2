/*
 * Stands in for a scene without content, logging its name and showing it in one text label.
 */
#include "content/placeholder.hpp"

#include "engine/gui/gui.hpp"

namespace content {

void buildPlaceholder(engine::SceneBuild& build) {
  engine::Scene& scene = build.scene();
  engine::log::info("placeholder scene: ", scene.name(), " (its screen is not built yet)");
  engine::GameObject& label = scene.createObject("Placeholder");
  label.transform().localPosition = {0.5f, 0.5f, 0.0f};
  auto& text = label.addComponent<engine::ScreenText>();
  text.text = scene.name() + " (not built yet)";
  // Scales with the screen: a width of 1280 gives 32.
  text.fontSize = build.engine().screenWidth() / 40;
  text.alignment = engine::TextAnchor::MiddleCenter;
}

}  // namespace content
