#pragma once
// The screens around the levels, built as the game's scenes: start-up, title, menu, train
// and level selection, loading, level complete and level failed.
#include "engine/core/core.hpp"

namespace content {

// The start-up scene: the background the splash gives way to and the first-run welcome
// page; also the loading overlay on the ads layer's object, which outlives every scene.
void buildStartupScreen(engine::SceneBuild& build);
void buildTitleScreen(engine::SceneBuild& build);
void buildMenuScreen(engine::SceneBuild& build);
void buildLoadingScreen(engine::SceneBuild& build);
void buildTrainSelectionScreen(engine::SceneBuild& build);
void buildLevelSelectionScreen(engine::SceneBuild& build);
void buildLevelCompleteScreen(engine::SceneBuild& build);
void buildLevelFailedScreen(engine::SceneBuild& build);

}  // namespace content
