#pragma once
// A picture that screen images and materials draw. It is either named (an asset the
// renderer loads from assets/) or holds its own RGBA pixels (a download, a video frame).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct Texture {
  std::string name;   // asset name, or a label for in-memory pictures
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, rows bottom-up; empty for assets
  std::uint64_t revision = 0;      // bumped when rgba changes, so the renderer re-uploads

  static std::shared_ptr<Texture> named(std::string assetName, int w = 0, int h = 0) {
    auto t = std::make_shared<Texture>();
    t->name = std::move(assetName);
    t->width = w;
    t->height = h;
    return t;
  }
};

using TextureRef = std::shared_ptr<Texture>;

}  // namespace engine
