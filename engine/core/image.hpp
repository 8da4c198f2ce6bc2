#pragma once
// Pictures in and out: PNG/JPEG bytes (a file or a download) to a texture, and pixels
// to a PNG file (screenshots, generated art).
//
// Only PNG and JPEG are read, with libpng and libjpeg-turbo (decoders kept up for hostile
// input); anything else is refused by its first bytes before a decoder sees it.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "engine/core/texture.hpp"

namespace engine {

enum class PictureFormat { Png, Jpeg, Unknown };
// From the signature alone.
PictureFormat sniffPicture(std::span<const std::uint8_t> bytes);

struct DecodedPicture {
  TextureRef texture;  // null on failure
  std::string error;   // why, for the log
};

// Null texture when the bytes are not a PNG or JPEG we can read, larger than maxPixels
// (checked from the header, before any pixel memory is taken), or when `cancel` turns
// true while decoding.
DecodedPicture decodePicture(std::span<const std::uint8_t> bytes, std::string label,
                             std::size_t maxPixels = 4096u * 4096u, const std::atomic<bool>* cancel = nullptr);
TextureRef decodeImage(std::span<const std::uint8_t> bytes, std::string label,
                       std::size_t maxPixels = 4096u * 4096u);
TextureRef loadImageFile(const std::filesystem::path& file, std::size_t maxPixels = 4096u * 4096u);

// rgba: width * height * 4 bytes, rows bottom-up as in Texture. False when it cannot write.
bool writePng(const std::filesystem::path& file, int width, int height, std::span<const std::uint8_t> rgba);

}  // namespace engine
