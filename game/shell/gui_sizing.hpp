#pragma once
// Sizing of screen images to the running screen, as the game's screens use it.
#include <vector>

#include "engine/gui/gui.hpp"

namespace game::shell {

// The design page that scheme-1 screens author their sizes against.
inline constexpr float buildTexPageWidth = 1280.0f;
inline constexpr float buildTexPageHeight = 800.0f;

// Scheme 1: offset (0, 0), size scaled from the design page in floating point.
void GuiTextureSizer(engine::ScreenImage& image, float textureWidth, float textureHeight,
                     float pageWidth = buildTexPageWidth, float pageHeight = buildTexPageHeight);

// The throttle lever's integer variant of scheme 1 (truncating division).
void GuiTextureSizerTruncated(engine::ScreenImage& image, int textureWidth, int textureHeight);

// Scheme 2: rescales every image on root and its active descendants from the screen's
// reference size; returns them (the screen keeps them as allTextures).
std::vector<engine::ScreenImage*> SetUIResolution(engine::GameObject& root, float ScreenWidth, float ScreenHeight);

}  // namespace game::shell
