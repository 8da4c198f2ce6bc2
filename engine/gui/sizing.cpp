/*
 * Sets the pixelInset of screen images for a given screen size. The two page functions overwrite
 * the whole rectangle from a design size, while scaleToReference reads the rectangle already there
 * as its input, so a second call scales it again.
 */
#include "engine/gui/sizing.hpp"

namespace engine {

void sizeToPage(ScreenImage& image, float textureWidth, float textureHeight, float pageWidth,
                float pageHeight, int screenWidth, int screenHeight) {
  image.pixelInset = {0.0f, 0.0f, textureWidth / pageWidth * static_cast<float>(screenWidth),
                      textureHeight / pageHeight * static_cast<float>(screenHeight)};
}

void sizeToPageTruncated(ScreenImage& image, int textureWidth, int textureHeight, int pageWidth,
                         int pageHeight, int screenWidth, int screenHeight) {
  // Multiplying first, in 64 bits, leaves truncation to the one division: 1080 * 333 / 1000 gives
  // 359, not 359.64. The page sides must not be 0.
  const long long w = static_cast<long long>(screenWidth) * textureWidth / pageWidth;
  const long long h = static_cast<long long>(screenHeight) * textureHeight / pageHeight;
  image.pixelInset = {0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h)};
}

std::vector<ScreenImage*> scaleToReference(GameObject& root, float referenceWidth, float referenceHeight,
                                           int screenWidth, int screenHeight) {
  const float sw = static_cast<float>(screenWidth);
  const float sh = static_cast<float>(screenHeight);
  // Written as the ratio of ratios the screens were tuned with: a 0 component gives an
  // infinite divisor and so stays 0.
  auto scaled = [](float screen, float reference, float value) { return screen / (reference / value); };
  std::vector<ScreenImage*> images = root.getComponentsInChildren<ScreenImage>(false);
  for (ScreenImage* img : images) {
    PixelRect& r = img->pixelInset;
    // With screen 1200, reference 800 and x 100, the divisor is 8 and the result 150.
    r = {scaled(sw, referenceWidth, r.x), scaled(sh, referenceHeight, r.y), scaled(sw, referenceWidth, r.width),
         scaled(sh, referenceHeight, r.height)};
  }
  return images;
}

}  // namespace engine
