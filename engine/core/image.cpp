#include "engine/core/image.hpp"

// jpeglib.h needs size_t and FILE declared first.
#include <cstddef>
#include <cstdio>
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/files.hpp"

namespace engine {
namespace {

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// A progressive JPEG may carry any number of scans, each one a full pass over the
// coefficients; real pictures have about ten. Thousands would stall the decoder.
constexpr int kMaxJpegScans = 200;
// libjpeg's own working memory (a progressive picture keeps all its coefficients).
constexpr long kMaxJpegMemory = 256L << 20;

bool fits(std::size_t width, std::size_t height, std::size_t maxPixels) {
  return width > 0 && height > 0 && width <= maxPixels / height;
}

TextureRef makeTexture(std::string label, int width, int height, std::vector<std::uint8_t> rgba) {
  auto tex = std::make_shared<Texture>();
  tex->name = std::move(label);
  tex->width = width;
  tex->height = height;
  tex->rgba = std::move(rgba);
  tex->revision = 1;
  return tex;
}

DecodedPicture decodePng(std::span<const std::uint8_t> bytes, std::string label, std::size_t maxPixels) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  // The simplified reader keeps libpng's error jumps inside libpng.
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
    return {nullptr, std::string("not a PNG we can read: ") + image.message};
  if (!fits(image.width, image.height, maxPixels)) {
    png_image_free(&image);
    return {nullptr, "PNG of " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                         " is over " + std::to_string(maxPixels) + " pixels"};
  }
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
  // A negative stride writes the rows bottom-up, as textures keep them.
  const auto stride = -static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(image));
  if (!png_image_finish_read(&image, nullptr, rgba.data(), stride, nullptr)) {
    png_image_free(&image);
    return {nullptr, std::string("PNG stopped decoding: ") + image.message};
  }
  return {makeTexture(std::move(label), static_cast<int>(image.width), static_cast<int>(image.height), std::move(rgba)),
          {}};
}

// libjpeg reports a fatal error by calling error_exit, which must not return: it jumps
// back to decodeJpegInto. Nothing with a destructor lives between the jump and its target.
struct JpegContext {
  jpeg_decompress_struct info;
  jpeg_error_mgr errors;
  jpeg_progress_mgr progress;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  const std::atomic<bool>* cancel;
  bool endedEarly;
};

JpegContext& contextOf(j_common_ptr info) { return *static_cast<JpegContext*>(info->client_data); }

[[noreturn]] void onJpegError(j_common_ptr info) {
  JpegContext& c = contextOf(info);
  (*info->err->format_message)(info, c.message);
  std::longjmp(c.jump, 1);
}

// Warnings (a corrupt but readable stream) are not worth a line each; a picture that ends
// early would come out half grey, so that one refuses it.
void onJpegMessage(j_common_ptr info, int level) {
  if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) contextOf(info).endedEarly = true;
}

void onJpegProgress(j_common_ptr info) {
  JpegContext& c = contextOf(info);
  auto* d = reinterpret_cast<j_decompress_ptr>(info);
  if (c.cancel && c.cancel->load(std::memory_order_relaxed)) {
    std::snprintf(c.message, sizeof c.message, "cancelled");
    std::longjmp(c.jump, 1);
  }
  if (d->progressive_mode && d->input_scan_number > kMaxJpegScans) {
    std::snprintf(c.message, sizeof c.message, "more than %d scans", kMaxJpegScans);
    std::longjmp(c.jump, 1);
  }
}

// Returns 0 on success, 1 on a libjpeg error, 2 when the picture is too large; fills
// width, height and rgba (already sized by the caller's first call through `size`).
int decodeJpegInto(JpegContext& c, std::span<const std::uint8_t> bytes, std::size_t maxPixels,
                   std::vector<std::uint8_t>& rgba, int& width, int& height) {
  if (setjmp(c.jump)) {
    jpeg_destroy_decompress(&c.info);
    return 1;
  }
  jpeg_create_decompress(&c.info);
  c.info.client_data = &c;
  c.info.progress = &c.progress;
  c.info.mem->max_memory_to_use = kMaxJpegMemory;
  jpeg_mem_src(&c.info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&c.info, TRUE);
  if (!fits(c.info.image_width, c.info.image_height, maxPixels)) {
    width = static_cast<int>(c.info.image_width);
    height = static_cast<int>(c.info.image_height);
    jpeg_destroy_decompress(&c.info);
    return 2;
  }
  c.info.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&c.info);
  width = static_cast<int>(c.info.output_width);
  height = static_cast<int>(c.info.output_height);
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
  rgba.resize(rowBytes * static_cast<std::size_t>(height));
  while (c.info.output_scanline < c.info.output_height) {
    // Bottom-up, as textures keep their rows.
    JSAMPROW row = rgba.data() + rowBytes * (static_cast<std::size_t>(height) - 1 - c.info.output_scanline);
    jpeg_read_scanlines(&c.info, &row, 1);
    onJpegProgress(reinterpret_cast<j_common_ptr>(&c.info));
  }
  jpeg_finish_decompress(&c.info);
  jpeg_destroy_decompress(&c.info);
  return 0;
}

DecodedPicture decodeJpeg(std::span<const std::uint8_t> bytes, std::string label, std::size_t maxPixels,
                          const std::atomic<bool>* cancel) {
  auto c = std::make_unique<JpegContext>();
  c->info.err = jpeg_std_error(&c->errors);
  c->errors.error_exit = &onJpegError;
  c->errors.emit_message = &onJpegMessage;
  c->progress.progress_monitor = &onJpegProgress;
  c->cancel = cancel;
  std::vector<std::uint8_t> rgba;
  int width = 0, height = 0;
  int outcome = decodeJpegInto(*c, bytes, maxPixels, rgba, width, height);
  if (outcome == 0 && c->endedEarly) {
    std::snprintf(c->message, sizeof c->message, "the picture ends early");
    outcome = 1;
  }
  switch (outcome) {
    case 0:
      return {makeTexture(std::move(label), width, height, std::move(rgba)), {}};
    case 2:
      return {nullptr, "JPEG of " + std::to_string(width) + " x " + std::to_string(height) + " is over " +
                           std::to_string(maxPixels) + " pixels"};
    default:
      return {nullptr, std::string("not a JPEG we can read: ") + c->message};
  }
}

}  // namespace

PictureFormat sniffPicture(std::span<const std::uint8_t> bytes) {
  if (bytes.size() >= sizeof kPngSignature && std::memcmp(bytes.data(), kPngSignature, sizeof kPngSignature) == 0)
    return PictureFormat::Png;
  if (bytes.size() >= 3 && bytes[0] == 0xff && bytes[1] == 0xd8 && bytes[2] == 0xff) return PictureFormat::Jpeg;
  return PictureFormat::Unknown;
}

DecodedPicture decodePicture(std::span<const std::uint8_t> bytes, std::string label, std::size_t maxPixels,
                             const std::atomic<bool>* cancel) {
  if (bytes.size() > std::size_t(INT32_MAX)) return {nullptr, "over 2 GB"};
  switch (sniffPicture(bytes)) {
    case PictureFormat::Png:
      return decodePng(bytes, std::move(label), maxPixels);
    case PictureFormat::Jpeg:
      return decodeJpeg(bytes, std::move(label), maxPixels, cancel);
    case PictureFormat::Unknown:
      break;
  }
  return {nullptr, "neither a PNG nor a JPEG"};
}

TextureRef decodeImage(std::span<const std::uint8_t> bytes, std::string label, std::size_t maxPixels) {
  return decodePicture(bytes, std::move(label), maxPixels).texture;
}

TextureRef loadImageFile(const std::filesystem::path& file, std::size_t maxPixels) {
  const std::optional<std::string> bytes = readFile(file);
  if (!bytes) return nullptr;
  return decodeImage({reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()}, file.stem().string(),
                     maxPixels);
}

bool writePng(const std::filesystem::path& file, int width, int height, std::span<const std::uint8_t> rgba) {
  if (width <= 0 || height <= 0 || rgba.size() < std::size_t(width) * std::size_t(height) * 4) return false;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGBA;
  // Rows bottom-up: a negative stride.
  const auto stride = -static_cast<png_int_32>(width * 4);
  const bool ok = png_image_write_to_file(&image, file.c_str(), 0, rgba.data(), stride, nullptr) != 0;
  png_image_free(&image);
  return ok;
}

}  // namespace engine
