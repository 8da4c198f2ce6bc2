// libFuzzer target for the picture decoding of downloads (menu-ad and more-games pictures):
// only PNG and JPEG may reach a decoder, and what comes out must be a whole picture
// within the pixel cap.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "engine/core/image.hpp"

namespace {

// Small enough that a hostile header cannot make a run crawl, large enough for real pictures.
constexpr std::size_t kMaxPixels = 1024u * 1024u;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const engine::PictureFormat format = engine::sniffPicture(bytes);
  engine::DecodedPicture picture = engine::decodePicture(bytes, "fuzz", kMaxPixels);
  if (!picture.texture) {
    if (picture.error.empty()) std::abort();
    return 0;
  }
  if (format == engine::PictureFormat::Unknown) std::abort();
  const engine::Texture& t = *picture.texture;
  if (t.width <= 0 || t.height <= 0) std::abort();
  if (static_cast<std::size_t>(t.width) * static_cast<std::size_t>(t.height) > kMaxPixels) std::abort();
  if (t.rgba.size() != static_cast<std::size_t>(t.width) * static_cast<std::size_t>(t.height) * 4) std::abort();
  return 0;
}
