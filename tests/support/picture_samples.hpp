#pragma once
// JPEG pictures made on the spot for the picture tests and benchmarks (baseline or
// progressive), so no binary fixture has to be kept.
#include <cstddef>
#include <cstdio>
// clang-format off
#include <jpeglib.h>
// clang-format on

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

// A busy picture (a colour ramp with a checker), about what a promotion picture costs.
inline std::string busyJpeg(int width, int height, bool progressive) {
  return encodeJpeg(width, height, [](int x, int y) {
    const auto v = static_cast<std::uint8_t>(((x / 8 + y / 8) % 2) * 120);
    return Rgb{static_cast<std::uint8_t>(x * 7 + v), static_cast<std::uint8_t>(y * 5), static_cast<std::uint8_t>(x ^ y)};
  }, progressive);
}

}  // namespace picture_samples
