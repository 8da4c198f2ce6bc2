/*
 * Fits images to the running screen: each function takes the current width and height from the
 * engine behind its image or root and leaves the arithmetic to the gui module.
 */
#include "game/shell/gui_sizing.hpp"

namespace game::shell {

void GuiTextureSizer(engine::ScreenImage& image, float textureWidth, float textureHeight, float pageWidth,
                     float pageHeight) {
  const engine::Engine& e = image.engine();
  engine::sizeToPage(image, textureWidth, textureHeight, pageWidth, pageHeight, e.screenWidth(), e.screenHeight());
}

void GuiTextureSizerTruncated(engine::ScreenImage& image, int textureWidth, int textureHeight) {
  const engine::Engine& e = image.engine();
  // The page size is written out here, so a change to buildTexPageWidth or buildTexPageHeight has
  // to be repeated on this line.
  engine::sizeToPageTruncated(image, textureWidth, textureHeight, 1280, 800, e.screenWidth(), e.screenHeight());
}

std::vector<engine::ScreenImage*> SetUIResolution(engine::GameObject& root, float ScreenWidth, float ScreenHeight) {
  const engine::Engine& e = root.engine();
  return engine::scaleToReference(root, ScreenWidth, ScreenHeight, e.screenWidth(), e.screenHeight());
}

}  // namespace game::shell
