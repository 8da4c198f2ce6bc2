#include "engine/core/image.hpp"

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/core/files.hpp"
#include "engine/core/stb_image_libs.hpp"

namespace engine {

TextureRef decodeImage(std::span<const std::uint8_t> bytes, std::string label, std::size_t maxPixels) {
  if (bytes.empty() || bytes.size() > std::size_t(INT32_MAX)) return nullptr;
  int w = 0, h = 0, channels = 0;
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int len = static_cast<int>(bytes.size());
  // Check the size before decoding, so a hostile header cannot make us allocate gigabytes.
  if (!stbi_info_from_memory(data, len, &w, &h, &channels)) return nullptr;
  if (w <= 0 || h <= 0 || std::size_t(w) * std::size_t(h) > maxPixels) return nullptr;
  stbi_set_flip_vertically_on_load_thread(1);  // rows bottom-up, as textures keep them
  stbi_uc* pixels = stbi_load_from_memory(data, len, &w, &h, &channels, 4);
  if (!pixels) return nullptr;
  auto tex = std::make_shared<Texture>();
  tex->name = std::move(label);
  tex->width = w;
  tex->height = h;
  tex->rgba.assign(pixels, pixels + std::size_t(w) * std::size_t(h) * 4);
  tex->revision = 1;
  stbi_image_free(pixels);
  return tex;
}

TextureRef loadImageFile(const std::filesystem::path& file, std::size_t maxPixels) {
  const std::optional<std::string> bytes = readFile(file);
  if (!bytes) return nullptr;
  return decodeImage({reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()}, file.stem().string(),
                     maxPixels);
}

bool writePng(const std::filesystem::path& file, int width, int height, std::span<const std::uint8_t> rgba) {
  if (width <= 0 || height <= 0 || rgba.size() < std::size_t(width) * std::size_t(height) * 4) return false;
  stbi_flip_vertically_on_write(1);
  return stbi_write_png(file.string().c_str(), width, height, 4, rgba.data(), width * 4) != 0;
}

}  // namespace engine
