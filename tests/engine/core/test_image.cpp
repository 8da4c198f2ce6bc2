#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "engine/core/image.hpp"

namespace {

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
}

TEST(Image, GarbageAndEmptyBytesAreNoPicture) {
  const std::vector<std::uint8_t> garbage = {0x89, 'P', 'N', 'G', 1, 2, 3};
  EXPECT_EQ(engine::decodeImage(garbage, "x"), nullptr);
  EXPECT_EQ(engine::decodeImage({}, "x"), nullptr);
  EXPECT_FALSE(engine::writePng("/nonexistent-dir/x.png", 1, 1, garbage));
}

}  // namespace
