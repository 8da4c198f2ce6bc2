#pragma once
// The two ways screens size their images to the screen.
#include <vector>

#include "engine/gui/screen_element.hpp"

namespace engine {

// Scheme 1: offset (0, 0), size = design size / page size x screen size, in floating
// point. Width and height follow the screen independently.
void sizeToPage(ScreenImage& image, float textureWidth, float textureHeight, float pageWidth,
                float pageHeight, int screenWidth, int screenHeight);

// The lever's integer variant: size = (screen x design) div page with truncating division.
void sizeToPageTruncated(ScreenImage& image, int textureWidth, int textureHeight, int pageWidth,
                         int pageHeight, int screenWidth, int screenHeight);

// Scheme 2: every image on root and its active descendants has its authored rectangle
// scaled by actual / reference size in its own axis (a component of 0 stays 0). Returns
// the images it rewrote, in depth-first order.
std::vector<ScreenImage*> scaleToReference(GameObject& root, float referenceWidth, float referenceHeight,
                                           int screenWidth, int screenHeight);

}  // namespace engine
