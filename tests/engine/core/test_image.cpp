#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "engine/core/files.hpp"
#include "engine/core/image.hpp"
#include "engine/core/image_worker.hpp"
#include "tests/support/picture_samples.hpp"

namespace {

using picture_samples::Rgb;

std::span<const std::uint8_t> asBytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(Image, PngRoundTripKeepsPixelsAndRowOrder) {
  // 2 x 2: bottom row red, green; top row blue, half-transparent white.
  const std::vector<std::uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
  const auto file = std::filesystem::temp_directory_path() / "trainsim_test_image.png";
  ASSERT_TRUE(engine::writePng(file, 2, 2, rgba));
  auto tex = engine::loadImageFile(file);
  ASSERT_TRUE(tex);
  EXPECT_EQ(tex->width, 2);
  EXPECT_EQ(tex->height, 2);
  EXPECT_EQ(tex->rgba, rgba);
  EXPECT_EQ(engine::loadImageFile(file, 3), nullptr) << "over the pixel cap";
  std::filesystem::remove(file);
  EXPECT_FALSE(engine::writePng("/nonexistent-dir/x.png", 1, 1, rgba));
}

TEST(Image, JpegDecodesToRgbaWithTheRowsBottomUp) {
  for (const bool progressive : {false, true}) {
    SCOPED_TRACE(progressive ? "progressive" : "baseline");
    // Top half red, bottom half blue, as the file stores it.
    const std::string jpeg = picture_samples::encodeJpeg(
        16, 16, [](int, int y) { return y < 8 ? Rgb{255, 0, 0} : Rgb{0, 0, 255}; }, progressive);
    engine::DecodedPicture picture = engine::decodePicture(asBytes(jpeg), "test");
    ASSERT_TRUE(picture.texture) << picture.error;
    const auto& rgba = picture.texture->rgba;
    ASSERT_EQ(rgba.size(), 16u * 16u * 4u);
    EXPECT_LT(rgba[0], 40);        // first row in memory is the bottom: blue
    EXPECT_GT(rgba[2], 200);
    EXPECT_EQ(rgba[3], 255);
    const std::size_t top = 15u * 16u * 4u;
    EXPECT_GT(rgba[top], 200);     // last row is the top: red
    EXPECT_LT(rgba[top + 2], 40);
    EXPECT_EQ(engine::decodePicture(asBytes(jpeg), "test", 255).texture, nullptr) << "over the pixel cap";
  }
}

// Whatever is not a PNG or a JPEG is refused by its first bytes; a damaged PNG or JPEG is
// an error from its decoder, never a crash.
TEST(Image, OnlyWellFormedPngAndJpegBecomePictures) {
  const std::string jpeg = picture_samples::busyJpeg(64, 64, true);
  const std::string png = [] {
    const auto file = std::filesystem::temp_directory_path() / "trainsim_test_cut.png";
    std::vector<std::uint8_t> rgba(64 * 64 * 4);
    for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<std::uint8_t>(i * 31);
    EXPECT_TRUE(engine::writePng(file, 64, 64, rgba));
    std::string bytes = engine::readFile(file).value_or("");
    std::filesystem::remove(file);
    return bytes;
  }();
  struct Case {
    const char* what;
    std::string bytes;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"empty", "", "neither"},
      {"16-bit PNM", std::string("P6\n2 2\n65535\n") + std::string(24, '\xff'), "neither"},
      {"PGM", std::string("P5\n1 1\n255\n\x10", 12), "neither"},
      {"GIF", "GIF89a\x01\x00\x01\x00", "neither"},
      {"BMP", "BM\x3a\0\0\0", "neither"},
      {"Radiance HDR", "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n", "neither"},
      {"PSD", "8BPS\0\1", "neither"},
      {"PNG signature only", std::string("\x89PNG\r\n\x1a\n", 8), "PNG"},
      {"PNG cut in half", png.substr(0, png.size() / 2), "PNG"},
      {"JPEG start only", "\xff\xd8\xff", "JPEG"},
      {"JPEG cut after its header", jpeg.substr(0, 700), "JPEG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::DecodedPicture picture = engine::decodePicture(asBytes(c.bytes), "x");
    EXPECT_EQ(picture.texture, nullptr);
    EXPECT_NE(picture.error.find(c.error), std::string::npos) << picture.error;
  }
}

TEST(PictureWorker, DecodesOffTheCallersThreadAndStopsWhenGone) {
  const std::string jpeg = picture_samples::busyJpeg(256, 128, false);
  std::atomic<bool> cancel{true};
  EXPECT_EQ(engine::decodePicture(asBytes(jpeg), "x", 1u << 20, &cancel).error, "not a JPEG we can read: cancelled");

  std::vector<engine::PictureWorker::JobRef> jobs;
  {
    engine::PictureWorker worker;
    for (int i = 0; i < 4; ++i) jobs.push_back(worker.submit(jpeg, "job" + std::to_string(i), 1u << 20));
    for (int i = 0; i < 20'000 && !jobs.back()->done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (const auto& job : jobs) {
      ASSERT_TRUE(job->done());
      ASSERT_TRUE(job->result.texture) << job->result.error;
      EXPECT_EQ(job->result.texture->width, 256);
      EXPECT_EQ(job->bytes, jpeg);  // handed back with the picture
    }
    // Left queued when the worker goes: they end cancelled, and the worker does not hang.
    jobs.clear();
    for (int i = 0; i < 50; ++i) jobs.push_back(worker.submit(jpeg, "late", 1u << 20));
  }
  EXPECT_FALSE(jobs.back()->result.texture);
}

}  // namespace
