#pragma once
// Pictures in and out: PNG/JPEG bytes (a file or a download) to a texture, and pixels
// to a PNG file (screenshots, generated art).
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "engine/core/texture.hpp"

namespace engine {

// Null when the bytes are not a picture we can read, or larger than maxPixels.
TextureRef decodeImage(std::span<const std::uint8_t> bytes, std::string label,
                       std::size_t maxPixels = 4096u * 4096u);
TextureRef loadImageFile(const std::filesystem::path& file, std::size_t maxPixels = 4096u * 4096u);

// rgba: width * height * 4 bytes, rows bottom-up as in Texture. False when it cannot write.
bool writePng(const std::filesystem::path& file, int width, int height, std::span<const std::uint8_t> rgba);

}  // namespace engine
