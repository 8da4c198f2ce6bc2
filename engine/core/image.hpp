#pragma once
// Pictures in and out: PNG/JPEG bytes (a file or a download) to a texture, and pixels
// to a PNG file (screenshots, generated art).
//
// Only PNG and JPEG are read, with libpng and libjpeg-turbo (decoders kept up for hostile
// input); anything else is refused by its first bytes before a decoder sees it.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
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

// Reads PNG files row by row and hands the picture over in bands of rows, scaled down on
// the way when asked (each pixel the average of the file's pixels it covers, weighted by
// their alpha so see-through pixels lend no colour), so that a large picture never exists
// whole in memory. Its working memory, libpng's included, stays from one picture to the
// next: reading another that is no wider allocates nothing.
class PngBandReader {
 public:
  PngBandReader();
  ~PngBandReader();
  PngBandReader(const PngBandReader&) = delete;
  PngBandReader& operator=(const PngBandReader&) = delete;

  // Opens the file and reads its header. False when it cannot be opened, is not a PNG we
  // can read, has more than maxPixels or is wider than 8192 (the reason is in error()).
  bool open(const char* path, std::size_t maxPixels = 4096u * 4096u);
  // The file's picture, once open.
  int width() const;
  int height() const;
  // `rows` rows of width * 4 bytes, bottom-up as in Texture, the lowest of them `y` rows
  // from the picture's bottom.
  using Band = void (*)(void* context, int y, int rows, const std::uint8_t* rgba);
  // Decodes the open picture at width x height (each clamped to 1 .. the file's), band
  // after band from the top down, and closes the file. False when the file turns out
  // damaged; the bands handed over until then stay handed over.
  bool read(int width, int height, Band band, void* context);
  template <typename F>
  bool read(int width, int height, F& band) {
    return read(width, height, [](void* f, int y, int rows, const std::uint8_t* rgba) { (*static_cast<F*>(f))(y, rows, rgba); },
                &band);
  }
  void close();
  const char* error() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// rgba: width * height * 4 bytes, rows bottom-up as in Texture. False when it cannot write.
bool writePng(const std::filesystem::path& file, int width, int height, std::span<const std::uint8_t> rgba);

}  // namespace engine
