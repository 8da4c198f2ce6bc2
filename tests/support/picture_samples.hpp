#pragma once
// JPEG pictures (baseline or progressive) and PNG files of any layout made on the spot
// for the picture tests and benchmarks, so no binary fixture has to be kept.
#include <cstddef>
#include <cstdio>
// clang-format off
#include <jpeglib.h>
// clang-format on
#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace picture_samples {

struct Rgb {
  std::uint8_t r, g, b;
};

// y counts from the top row, as the file stores them.
inline std::string encodeJpeg(int width, int height, const std::function<Rgb(int x, int y)>& pixel,
                              bool progressive = false, int quality = 90) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  if (progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);
  while (info.next_scanline < info.image_height) {
    const int y = static_cast<int>(info.next_scanline);
    for (int x = 0; x < width; ++x) {
      const Rgb p = pixel(x, y);
      row[static_cast<std::size_t>(x) * 3] = p.r;
      row[static_cast<std::size_t>(x) * 3 + 1] = p.g;
      row[static_cast<std::size_t>(x) * 3 + 2] = p.b;
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  std::string bytes(reinterpret_cast<const char*>(out), size);
  jpeg_destroy_compress(&info);
  std::free(out);
  return bytes;
}

// libpng's error jump lands here, where nothing has a destructor.
inline bool writePngRows(png_structp png, png_infop info, std::FILE* file, png_uint_32 width, png_uint_32 height,
                         int depth, int colorType, bool interlaced, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  png_set_IHDR(png, info, width, height, depth, colorType, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_rows(png, info, rows);
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  return true;
}

// A PNG file of the given libpng colour type and bit depth, interlaced or not; `sample`
// gives sample c (0 .. channels - 1) of the pixel at x, y (y from the top), full scale
// 255 or 65535 by the depth. False when libpng refuses.
inline bool writePngFile(const char* path, int width, int height, int colorType, int depth, bool interlaced,
                         const std::function<unsigned(int x, int y, int c)>& sample) {
  std::FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  const int channels = colorType == PNG_COLOR_TYPE_GRAY ? 1 : colorType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                       : colorType == PNG_COLOR_TYPE_RGB ? 3 : 4;
  const std::size_t bytes = depth == 16 ? 2 : 1;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height * channels) * bytes);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < channels; ++c) {
        const unsigned v = sample(x, y, c);
        std::uint8_t* at = pixels.data() + (static_cast<std::size_t>((y * width + x) * channels + c)) * bytes;
        if (bytes == 2) {
          at[0] = static_cast<std::uint8_t>(v >> 8);
          at[1] = static_cast<std::uint8_t>(v);
        } else {
          at[0] = static_cast<std::uint8_t>(v);
        }
      }
  std::vector<png_bytep> rows(static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y)
    rows[static_cast<std::size_t>(y)] = pixels.data() + static_cast<std::size_t>(y * width * channels) * bytes;
  const bool ok = png && info &&
                  writePngRows(png, info, file, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                               depth, colorType, interlaced, rows.data());
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
  return ok;
}

// A busy picture (a colour ramp with a checker), about what a promotion picture costs.
inline std::string busyJpeg(int width, int height, bool progressive) {
  return encodeJpeg(width, height, [](int x, int y) {
    const auto v = static_cast<std::uint8_t>(((x / 8 + y / 8) % 2) * 120);
    return Rgb{static_cast<std::uint8_t>(x * 7 + v), static_cast<std::uint8_t>(y * 5), static_cast<std::uint8_t>(x ^ y)};
  }, progressive);
}

}  // namespace picture_samples
