/*
 * Shows a line about failing saves at the top of each scene that is not a level, and keeps it in
 * step with the store. A scene-loaded listener builds a strip with a text under it and hands both
 * to a component, whose update reads the store's problem again on every call. The listener holds
 * the engine by reference and update asks for the global store, so both must exist whenever scenes
 * load and run.
 */
#include "apps/trainsim/save_notice.hpp"

#include <algorithm>

#include "engine/core/text.hpp"
#include "engine/gui/gui.hpp"
#include "engine/store/store_module.hpp"

namespace trainsim {
namespace {

// Level scenes are "level1" ... "level20"; a line over the driving view would distract.
bool isLevelScene(const engine::Scene& scene) { return engine::toLowerAscii(scene.name()).starts_with("level"); }

// In front of every screen and pop-up.
constexpr float kDepth = 10000.0f;

}  // namespace

std::string saveProblemLine(const std::string& problem) { return "Progress cannot be saved: " + problem; }

void SaveProblemNotice::update() {
  const std::string& problem = engine::prefs().saveProblem();
  if (problem != shown_) {
    shown_ = problem;
    text->text = problem.empty() ? std::string() : saveProblemLine(problem);
  }
  // Outside the comparison above: shown_ starts empty, so a scene that opens with no problem skips
  // that block and still has to hide both parts here.
  text->setEnabled(!problem.empty());
  strip->setEnabled(!problem.empty());
}

void installSaveProblemNotice(engine::Engine& engine) {
  engine.scenes().addSceneLoadedListener([&engine](engine::Scene& scene) {
    if (isLevelScene(scene)) return;
    // Sized once per scene load: 1024 pixels wide gives 16, and widths below 832 stay at 12.
    const int fontSize = std::max(12, engine.screenWidth() / 64);
    const float stripHeight = static_cast<float>(fontSize) * 1.8f;

    engine::GameObject& root = scene.createObject("SaveProblemNotice");
    root.transform().localPosition = {0.5f, 1.0f, kDepth};
    auto& strip = root.addComponent<engine::ScreenImage>();
    strip.scale = {1.0f, 0.0f};
    strip.pixelInset = {0.0f, -stripHeight, 0.0f, stripHeight};
    strip.color = {0.08f, 0.08f, 0.1f, 0.78f};

    engine::GameObject& line = scene.createObject("SaveProblemText", &root.transform());
    line.transform().localPosition = {0.0f, 0.0f, 1.0f};
    auto& label = line.addComponent<engine::ScreenText>();
    label.fontSize = fontSize;
    label.color = {1.0f, 0.82f, 0.35f, 1.0f};
    label.alignment = engine::TextAnchor::MiddleCenter;
    label.pixelOffset = {0.0f, -stripHeight * 0.5f};

    auto& notice = root.addComponent<SaveProblemNotice>();
    notice.text = &label;
    notice.strip = &strip;
    notice.update();  // right from the first frame drawn
  });
}

}  // namespace trainsim
