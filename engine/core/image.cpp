#include "engine/core/image.hpp"

// jpeglib.h needs size_t and FILE declared first.
#include <cstddef>
#include <cstdio>
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on
#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdlib>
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

// ---- PngBandReader ----

namespace {

// How a picture shrinks along one axis: output pixel i is the sum of source pixels
// first[i] .. first[i] + count[i] - 1, each by the share of it that i covers.
struct AxisWeights {
  std::vector<int> first, count, offset;
  std::vector<float> weight;

  void make(int from, int to) {
    first.resize(static_cast<std::size_t>(to));
    count.resize(static_cast<std::size_t>(to));
    offset.resize(static_cast<std::size_t>(to));
    weight.clear();
    const double scale = static_cast<double>(from) / static_cast<double>(to);
    for (int i = 0; i < to; ++i) {
      const double start = i * scale, end = std::min(static_cast<double>(from), (i + 1) * scale);
      const int a = static_cast<int>(start);
      const int b = std::min(from, static_cast<int>(std::ceil(end)));
      const auto at = static_cast<std::size_t>(i);
      first[at] = a;
      count[at] = std::max(1, b - a);
      offset[at] = static_cast<int>(weight.size());
      for (int j = a; j < a + count[at]; ++j)
        weight.push_back(static_cast<float>((std::min(end, j + 1.0) - std::max(start, static_cast<double>(j))) / scale));
    }
  }
  int last(int i) const { return first[static_cast<std::size_t>(i)] + count[static_cast<std::size_t>(i)] - 1; }
  float of(int i, int j) const {
    return weight[static_cast<std::size_t>(offset[static_cast<std::size_t>(i)] + j - first[static_cast<std::size_t>(i)])];
  }
};

// to[0..7] += w * from[0..7], written out so the compiler does it in vector registers.
inline void addScaled(float* __restrict to, float w, const float* __restrict from) {
  to[0] += w * from[0];
  to[1] += w * from[1];
  to[2] += w * from[2];
  to[3] += w * from[3];
  to[4] += w * from[4];
  to[5] += w * from[5];
  to[6] += w * from[6];
  to[7] += w * from[7];
}

// libpng's memory comes from a block kept between pictures: taking is a bump of an offset,
// giving back is free until the picture ends. What does not fit comes from malloc, and the
// block grows to that need before the next picture.
struct PngArena {
  static constexpr std::size_t kHeader = 16;
  std::unique_ptr<std::byte[]> block;
  std::size_t size = 0, used = 0, wanted = 256u << 10;

  void reset() {
    if (wanted > size) {
      block.reset(new std::byte[wanted]);
      size = wanted;
    }
    used = 0;
  }
  void* take(std::size_t bytes) {
    bytes = (bytes + kHeader - 1) / kHeader * kHeader;
    std::byte* p = nullptr;
    if (block && used + kHeader + bytes <= size) {
      p = block.get() + used;
      used += kHeader + bytes;
      p[0] = std::byte{1};
    } else {
      wanted = std::max(wanted, used + kHeader + bytes + (64u << 10));
      p = static_cast<std::byte*>(std::malloc(kHeader + bytes));
      if (!p) return nullptr;
      p[0] = std::byte{0};
    }
    return p + kHeader;
  }
  static void give(void* memory) {
    if (!memory) return;
    auto* p = static_cast<std::byte*>(memory) - kHeader;
    if (p[0] == std::byte{0}) std::free(p);
  }
};

}  // namespace

constexpr png_uint_32 kMaxBandWidth = 8192;

struct PngBandReader::Impl {
  static constexpr int kBandRows = 32;
  std::FILE* file = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  int width = 0, height = 0, passes = 1;
  char message[200] = {};
  PngArena arena;
  std::vector<std::uint8_t> row;    // a decoded row of the file
  std::vector<std::uint8_t> whole;  // an interlaced file is read whole first
  std::vector<std::uint8_t> band;
  std::vector<float> expanded, shrunkRow, sums[2];
  AxisWeights across, down;

  static void onError(png_structp png, png_const_charp text) {
    auto* self = static_cast<Impl*>(png_get_error_ptr(png));
    std::snprintf(self->message, sizeof self->message, "%s", text);
    png_longjmp(png, 1);
  }
  static void onWarning(png_structp, png_const_charp) {}
  static png_voidp onMalloc(png_structp png, png_alloc_size_t bytes) {
    return static_cast<Impl*>(png_get_mem_ptr(png))->arena.take(bytes);
  }
  static void onFree(png_structp, png_voidp memory) { PngArena::give(memory); }

  void close() {
    if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    png = nullptr;
    info = nullptr;
    if (file) std::fclose(file);
    file = nullptr;
  }
  bool fail(const char* why) {
    if (why) std::snprintf(message, sizeof message, "%s", why);
    close();
    return false;
  }
};

PngBandReader::PngBandReader() : impl_(std::make_unique<Impl>()) {}
PngBandReader::~PngBandReader() { impl_->close(); }
int PngBandReader::width() const { return impl_->width; }
int PngBandReader::height() const { return impl_->height; }
const char* PngBandReader::error() const { return impl_->message; }
void PngBandReader::close() { impl_->close(); }

bool PngBandReader::open(const char* path, std::size_t maxPixels) {
  Impl& m = *impl_;
  m.close();
  m.width = m.height = 0;
  m.message[0] = '\0';
  m.file = std::fopen(path, "rb");
  if (!m.file) return m.fail("cannot open the file");
  std::uint8_t signature[sizeof kPngSignature];
  if (std::fread(signature, 1, sizeof signature, m.file) != sizeof signature ||
      std::memcmp(signature, kPngSignature, sizeof signature) != 0)
    return m.fail("not a PNG");
  m.arena.reset();
  m.png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &m, &Impl::onError, &Impl::onWarning, &m, &Impl::onMalloc,
                                   &Impl::onFree);
  if (!m.png) return m.fail("out of memory");
  m.info = png_create_info_struct(m.png);
  if (!m.info) return m.fail("out of memory");
  if (setjmp(png_jmpbuf(m.png))) return m.fail(nullptr);
  png_init_io(m.png, m.file);
  png_set_sig_bytes(m.png, sizeof signature);
  png_read_info(m.png, m.info);
  png_uint_32 w = 0, h = 0;
  int depth = 0, type = 0, interlace = 0;
  png_get_IHDR(m.png, m.info, &w, &h, &depth, &type, &interlace, nullptr, nullptr);
  // The working rows grow with the width (32 bytes a pixel while shrinking): no picture of
  // the game is near this.
  if (!fits(w, h, maxPixels) || w > kMaxBandWidth) return m.fail("larger than pictures may be");
  // Whatever the file holds comes out as 8-bit RGBA.
  if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(m.png);
  if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(m.png);
  const bool transparency = png_get_valid(m.png, m.info, PNG_INFO_tRNS) != 0;
  if (transparency) png_set_tRNS_to_alpha(m.png);
  if (depth == 16) png_set_scale_16(m.png);
  if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(m.png);
  if (!(type & PNG_COLOR_MASK_ALPHA) && !transparency) png_set_filler(m.png, 0xff, PNG_FILLER_AFTER);
  m.passes = png_set_interlace_handling(m.png);
  png_read_update_info(m.png, m.info);
  if (png_get_rowbytes(m.png, m.info) != static_cast<std::size_t>(w) * 4u) return m.fail("unexpected pixel layout");
  m.width = static_cast<int>(w);
  m.height = static_cast<int>(h);
  return true;
}

bool PngBandReader::read(int width, int height, Band band, void* context) {
  Impl& m = *impl_;
  if (!m.png) return false;
  const int sw = m.width, sh = m.height;
  const int dw = std::clamp(width, 1, sw), dh = std::clamp(height, 1, sh);
  const bool shrink = dw != sw || dh != sh;
  const std::size_t sourceBytes = static_cast<std::size_t>(sw) * 4u, outBytes = static_cast<std::size_t>(dw) * 4u;
  m.row.resize(sourceBytes);
  m.band.resize(outBytes * Impl::kBandRows);
  if (shrink) {
    m.across.make(sw, dw);
    m.down.make(sh, dh);
    m.expanded.resize(static_cast<std::size_t>(sw) * 8u);
    m.shrunkRow.resize(static_cast<std::size_t>(dw) * 8u);
    for (auto& s : m.sums) s.assign(static_cast<std::size_t>(dw) * 8u, 0.0f);
  }
  if (m.passes > 1) m.whole.resize(sourceBytes * static_cast<std::size_t>(sh));
  int bandTop = 0, inBand = 0;  // output rows from the top
  // Output rows are laid into the band buffer from its end backwards, so the band is
  // bottom-up as textures hold rows.
  auto slot = [&](int k) { return m.band.data() + outBytes * static_cast<std::size_t>(Impl::kBandRows - 1 - k); };
  auto flush = [&] {
    if (inBand == 0) return;
    band(context, dh - bandTop - inBand, inBand, slot(inBand - 1));
    bandTop += inBand;
    inBand = 0;
  };
  int nextOut = 0;
  // One decoded row of the file into the picture.
  auto take = [&](int sy, const std::uint8_t* src) {
    if (!shrink) {
      if (src != slot(inBand)) std::memcpy(slot(inBand), src, outBytes);
      if (++inBand == Impl::kBandRows) flush();
      return;
    }
    // Every pixel as eight sums: colour by alpha, alpha, and plain colour for pixels that
    // end up wholly see-through (and one to keep them eight, a vector register's worth).
    float* e = m.expanded.data();
    for (int j = 0; j < sw; ++j) {
      const std::uint8_t* p = src + static_cast<std::size_t>(j) * 4u;
      float* o = e + static_cast<std::size_t>(j) * 8u;
      const float r = p[0], g = p[1], b = p[2], a = p[3];
      o[0] = a * r;
      o[1] = a * g;
      o[2] = a * b;
      o[3] = a;
      o[4] = r;
      o[5] = g;
      o[6] = b;
      o[7] = 0.0f;
    }
    // Across.
    float* h = m.shrunkRow.data();
    for (int x = 0; x < dw; ++x) {
      const auto at = static_cast<std::size_t>(x);
      const float* weight = m.across.weight.data() + m.across.offset[at];
      const float* from = e + static_cast<std::size_t>(m.across.first[at]) * 8u;
      float* sum = h + at * 8u;
      std::fill(sum, sum + 8, 0.0f);
      for (int k = 0; k < m.across.count[at]; ++k) addScaled(sum, weight[k], from + k * 8);
    }
    // Down: this source row adds to at most two output rows.
    for (int y = nextOut; y < std::min(dh, nextOut + 2); ++y) {
      if (sy < m.down.first[static_cast<std::size_t>(y)] || sy > m.down.last(y)) continue;
      const float w = m.down.of(y, sy);
      float* sum = m.sums[y & 1].data();
      for (std::size_t x = 0; x < static_cast<std::size_t>(dw) * 8u; x += 8) addScaled(sum + x, w, h + x);
    }
    while (nextOut < dh && sy >= m.down.last(nextOut)) {
      float* sum = m.sums[nextOut & 1].data();
      std::uint8_t* out = slot(inBand);
      auto byte = [](float v) { return static_cast<std::uint8_t>(std::clamp(v + 0.5f, 0.0f, 255.0f)); };
      for (int x = 0; x < dw; ++x) {
        float* s = sum + x * 8;
        const bool seen = s[3] > 1e-3f;
        for (int c = 0; c < 3; ++c) out[x * 4 + c] = byte(seen ? s[c] / s[3] : s[4 + c]);
        out[x * 4 + 3] = byte(s[3]);
        std::fill(s, s + 8, 0.0f);
      }
      ++nextOut;
      if (++inBand == Impl::kBandRows) flush();
    }
  };
  if (setjmp(png_jmpbuf(m.png))) return m.fail(nullptr);
  if (m.passes > 1) {
    for (int pass = 0; pass < m.passes; ++pass)
      for (int y = 0; y < sh; ++y) png_read_row(m.png, m.whole.data() + sourceBytes * static_cast<std::size_t>(y), nullptr);
    for (int y = 0; y < sh; ++y) take(y, m.whole.data() + sourceBytes * static_cast<std::size_t>(y));
  } else {
    for (int y = 0; y < sh; ++y) {
      // Rows that need no shrinking are decoded straight into their place in the band.
      std::uint8_t* into = shrink ? m.row.data() : slot(inBand);
      png_read_row(m.png, into, nullptr);
      take(y, into);
    }
  }
  flush();
  m.close();
  return true;
}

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
