/*
 * Checks how pictures get in and out of memory: PNG files written and read back, JPEG and PNG
 * bytes decoded whole, PNGs read in bands, and decoding on a worker. The whole-picture decoder
 * serves as the reference for the band reader, whose output is put together from its bands and
 * compared byte for byte. Pixels are RGBA, four bytes each, with the bottom row first in memory.
 * Pictures are generated in the tests or go through the temporary directory under fixed names, and
 * are removed at the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <filesystem>
#include <thread>
#include <vector>

#include "engine/core/assets.hpp"
#include "engine/core/files.hpp"
#include "engine/core/image.hpp"
#include "engine/core/image_worker.hpp"
#include "tests/support/picture_samples.hpp"

namespace {

using picture_samples::Rgb;

// The span points into the string without copying, so the string has to outlive it and stay
// unchanged while it is in use.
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
  // The picture has 2 * 2 = 4 pixels, one more than the cap of 3.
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
    // Bounds instead of exact values, because JPEG is lossy. Alpha is exact, since JPEG stores
    // none and the decoder fills in 255.
    EXPECT_LT(rgba[0], 40);        // first row in memory is the bottom: blue
    EXPECT_GT(rgba[2], 200);
    EXPECT_EQ(rgba[3], 255);
    // Start of the last row in memory: 15 rows of 16 pixels of 4 bytes, offset 960.
    const std::size_t top = 15u * 16u * 4u;
    EXPECT_GT(rgba[top], 200);     // last row is the top: red
    EXPECT_LT(rgba[top + 2], 40);
    // 16 * 16 = 256 pixels, one over the cap of 255.
    EXPECT_EQ(engine::decodePicture(asBytes(jpeg), "test", 255).texture, nullptr) << "over the pixel cap";
  }
}

// Whatever is not a PNG or a JPEG is refused by its first bytes; a damaged PNG or JPEG is
// an error from its decoder, never a crash.
TEST(Image, OnlyWellFormedPngAndJpegBecomePictures) {
  const std::string jpeg = picture_samples::busyJpeg(64, 64, true);
  // Goes through a file because writePng writes to a path; the bytes are then read back so that
  // they can be cut in memory.
  const std::string png = [] {
    const auto file = std::filesystem::temp_directory_path() / "trainsim_test_cut.png";
    std::vector<std::uint8_t> rgba(64 * 64 * 4);
    for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<std::uint8_t>(i * 31);
    EXPECT_TRUE(engine::writePng(file, 64, 64, rgba));
    std::string bytes = engine::readFile(file).value_or("");
    std::filesystem::remove(file);
    return bytes;
  }();
  // The last field is a piece of the expected message, not the whole of it.
  struct Case {
    const char* what;
    std::string bytes;
    const char* error;
  };
  // "neither" means that the first bytes matched no known format. The last four cases begin like a
  // PNG or a JPEG, so they get as far as a decoder and the message has to name that format.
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

// The band reader against the whole-picture decoder, at the file's size and shrunk.
namespace bands {

// What one pass of the band reader produced, gathered into a whole picture; ok stays false if the
// file did not open or the read failed.
struct Read {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // bottom-up, as a texture holds it
  bool ok = false;
};

Read read(engine::PngBandReader& reader, const std::filesystem::path& file, int width, int height) {
  Read out;
  if (!reader.open(file.c_str())) return out;
  // Mirrors the limit the reader puts on the requested size: it never enlarges. Asking for 1 << 20
  // on a 67-pixel-wide file gives 67. The raw request still goes to the reader below, so the two
  // must agree or the bands would not fit this buffer.
  out.width = std::clamp(width, 1, reader.width());
  out.height = std::clamp(height, 1, reader.height());
  out.rgba.assign(static_cast<std::size_t>(out.width * out.height * 4), 0);
  int expectedTop = out.height;  // bands come from the top down and meet without gaps
  auto band = [&](int y, int rows, const std::uint8_t* rgba) {
    // For 45 rows, a first band of 16 must arrive with y = 29, and the next one must then end at
    // 29.
    EXPECT_EQ(y + rows, expectedTop);
    expectedTop = y;
    // y counts rows from the bottom, as the buffer does, so it serves directly as the row offset.
    std::copy(rgba, rgba + rows * out.width * 4, out.rgba.begin() + y * out.width * 4);
  };
  out.ok = reader.read(width, height, band);
  // A successful read must have come down to row 0; a failed one may stop at any row.
  EXPECT_TRUE(!out.ok || expectedTop == 0);
  return out;
}

// The caller removes the file.
std::filesystem::path written(const char* name, int width, int height, const std::vector<std::uint8_t>& rgba) {
  const auto file = std::filesystem::temp_directory_path() / name;
  EXPECT_TRUE(engine::writePng(file, width, height, rgba));
  return file;
}

}  // namespace bands

TEST(PngBandReader, AtTheFilesSizeGivesWhatTheWholeDecoderGives) {
  // A palette picture with see-through entries (every picture of the game is one), and
  // 8-bit files of the other layouts, taller than a band, one of them interlaced.
  const struct {
    const char* name;
    int type;
    bool interlaced;
  } layouts[] = {{"trainsim_test_rgba.png", PNG_COLOR_TYPE_RGB_ALPHA, false},
                 {"trainsim_test_rgb.png", PNG_COLOR_TYPE_RGB, false},
                 {"trainsim_test_grey.png", PNG_COLOR_TYPE_GRAY, false},
                 {"trainsim_test_grey_alpha.png", PNG_COLOR_TYPE_GRAY_ALPHA, false},
                 {"trainsim_test_interlaced.png", PNG_COLOR_TYPE_RGB_ALPHA, true}};
  std::vector<std::filesystem::path> files = {engine::assetsDir() / "ui" / "dim.png"};
  for (const auto& l : layouts) {
    files.push_back(std::filesystem::temp_directory_path() / l.name);
    // The value depends on column, row and channel, so swapped or shifted data shows up. With 67
    // pixels an RGB row takes 201 bytes, which is not a multiple of four.
    ASSERT_TRUE(picture_samples::writePngFile(files.back().c_str(), 67, 45, l.type, 8, l.interlaced,
                                              [](int x, int y, int c) { return (x * 37 + y * 11 + c * 71) & 255u; }));
  }
  // One reader serves all the files, so this also shows that nothing of one layout is carried into
  // the next.
  engine::PngBandReader reader;
  for (const auto& file : files) {
    SCOPED_TRACE(file.string());
    const engine::TextureRef whole = engine::loadImageFile(file);
    ASSERT_TRUE(whole);
    // Far larger than the pictures, so each is read at its own size.
    const bands::Read r = bands::read(reader, file, 1 << 20, 1 << 20);
    ASSERT_TRUE(r.ok) << reader.error();
    EXPECT_EQ(r.width, whole->width);
    EXPECT_EQ(r.height, whole->height);
    EXPECT_EQ(r.rgba, whole->rgba);
  }
  // Starts at 1 because entry 0 is an asset of the game and must not be deleted.
  for (std::size_t i = 1; i < files.size(); ++i) std::filesystem::remove(files[i]);
}

TEST(PngBandReader, ShrinksByAreaWithSeeThroughPixelsLendingNoColour) {
  // 4 x 2, bottom row first. The left 2 x 2 block: one opaque red pixel among three clear
  // green ones; the right block: opaque grey 100 and 200 in a checker.
  const std::vector<std::uint8_t> rgba = {
      255, 0, 0, 255, 0, 255, 0, 0, 100, 100, 100, 255, 200, 200, 200, 255,  //
      0, 255, 0, 0, 0, 255, 0, 0, 200, 200, 200, 255, 100, 100, 100, 255,
  };
  const auto file = bands::written("trainsim_test_shrink.png", 4, 2, rgba);
  engine::PngBandReader reader;
  const bands::Read half = bands::read(reader, file, 2, 1);
  ASSERT_TRUE(half.ok) << reader.error();
  // Left: colour is weighted by alpha, so the clear green adds nothing and red stays 255, while
  // alpha averages to 255 / 4 = 63.75, rounded to 64. Right: (100 + 200 + 200 + 100) / 4 = 150.
  EXPECT_EQ(half.rgba, (std::vector<std::uint8_t>{255, 0, 0, 64, 150, 150, 150, 255}));
  const bands::Read clear = bands::read(reader, file, 1, 1);  // the whole picture in one pixel
  ASSERT_TRUE(clear.ok);
  // Five of the eight pixels are opaque: 5 * 255 / 8 = 159.4, giving 159.
  EXPECT_EQ(clear.rgba[3], 159);
  std::filesystem::remove(file);

  // By a factor that is not whole, an even colour stays exactly that colour.
  const std::vector<std::uint8_t> even(7 * 5 * 4, 90);
  const auto evenFile = bands::written("trainsim_test_even.png", 7, 5, even);
  // Each target pixel covers 7/3 by 5/2 source pixels, so source pixels on a border are shared out
  // in fractions. Alpha is 90 too, so the weighting by alpha has to cancel out without a rounding
  // loss.
  const bands::Read r = bands::read(reader, evenFile, 3, 2);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.rgba, std::vector<std::uint8_t>(3 * 2 * 4, 90));
  std::filesystem::remove(evenFile);
}

TEST(PngBandReader, RefusesWhatIsNotAWholePngAndReadsTheNextFileAfterIt) {
  std::vector<std::uint8_t> noise(64 * 64 * 4);
  // A row is 64 * 4 = 256 bytes, after which i * 31 repeats modulo 256; the i / 5 term keeps the
  // rows from being identical.
  for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<std::uint8_t>(i * 31 + i / 5);
  const auto good = bands::written("trainsim_test_good.png", 64, 64, noise);
  const std::string bytes = engine::readFile(good).value_or("");
  const auto cut = std::filesystem::temp_directory_path() / "trainsim_test_cut_bands.png";
  const auto text = std::filesystem::temp_directory_path() / "trainsim_test_not.png";
  {
    // The unnamed stream closes at the end of the statement, so the bytes are on file before the
    // reader opens it.
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    std::ofstream(text, std::ios::binary) << "not a picture at all";
  }
  engine::PngBandReader reader;
  EXPECT_FALSE(reader.open("/nonexistent-dir/x.png"));
  EXPECT_FALSE(reader.open(text.c_str()));
  EXPECT_FALSE(reader.open(good.c_str(), 64 * 63)) << "over the pixel cap";
  const auto wide = bands::written("trainsim_test_wide.png", 8193, 1, std::vector<std::uint8_t>(8193 * 4, 7));
  EXPECT_FALSE(reader.open(wide.c_str())) << "wider than a band may be";
  ASSERT_TRUE(reader.open(cut.c_str())) << "the header is whole";
  int rows = 0;
  auto count = [&rows](int, int n, const std::uint8_t*) { rows += n; };
  // Bands may already have been handed over when a read fails, so a caller must not take their
  // arrival as proof of a whole picture.
  EXPECT_FALSE(reader.read(64, 64, count));
  EXPECT_LT(rows, 64);
  EXPECT_STRNE(reader.error(), "");
  // The same reader, straight after a failure: open has to clear what the broken file left behind.
  const bands::Read again = bands::read(reader, good, 64, 64);
  EXPECT_TRUE(again.ok) << reader.error();
  for (const auto& f : {good, cut, text, wide}) std::filesystem::remove(f);
}

TEST(PictureWorker, DecodesOffTheCallersThreadAndStopsWhenGone) {
  const std::string jpeg = picture_samples::busyJpeg(256, 128, false);
  std::atomic<bool> cancel{true};
  // The flag is set before the call, and 256 * 128 = 32768 pixels are well under the cap, so
  // cancelling is the only reason to fail. It is reported through the JPEG error text.
  EXPECT_EQ(engine::decodePicture(asBytes(jpeg), "x", 1u << 20, &cancel).error, "not a JPEG we can read: cancelled");

  std::vector<engine::PictureWorker::JobRef> jobs;
  {
    engine::PictureWorker worker;
    for (int i = 0; i < 4; ++i) jobs.push_back(worker.submit(jpeg, "job" + std::to_string(i), 1u << 20));
    // Polls for roughly 20 seconds at the least before giving up, so a stuck worker fails the test
    // instead of hanging it. Waiting on the last job alone counts on the earlier ones being
    // finished by then.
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
  // Only the last job is checked, as the worker may have decoded some of the first ones before it
  // went. The reference keeps the job readable after the worker is gone.
  EXPECT_FALSE(jobs.back()->result.texture);
}

}  // namespace
