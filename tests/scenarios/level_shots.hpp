/*
 * Runs the trainsim binary to save a screenshot, loads it and fails on pictures of nearly one
 * colour; the mean difference then tells whether views differ. A Shot has no image when it was
 * skipped or could not be loaded, so check it before expectAllDiffer, which dereferences every
 * picture.
 */
#pragma once
// Pictures of Level3 as the runner draws them, for the camera view tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/image.hpp"
#include "tests/scenarios/run_trainsim.hpp"

namespace level_shots {

using scenario::runTrainsim;

inline bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Mean difference of two pictures of one size, 0 to 255 per channel.
inline double meanDifference(const engine::Texture& a, const engine::Texture& b) {
  double sum = 0.0;
  for (std::size_t i = 0; i < a.rgba.size() && i < b.rgba.size(); ++i) sum += std::abs(int(a.rgba[i]) - int(b.rgba[i]));
  // Dividing by at least 1 makes two empty pictures give 0.
  return sum / double(std::max<std::size_t>(1, a.rgba.size()));
}

// A picture of Level3 with train 4 at run time `at` under `script`; skips without GL.
struct Shot {
  engine::TextureRef image;
  bool skipped = false;
};

inline Shot shoot(const std::filesystem::path& dir, const std::filesystem::path& script, double at) {
  const auto png = dir / "view.png";
  auto r = runTrainsim("--headless --level 3 --train 4 --size 480x300 --screenshot " + png.string() + " --at-run " +
                           std::to_string(at) + " --script " + script.string() + " --data-dir " + (dir / "data").string(),
                       dir);
  // Removes the saved data so that the next shot in this folder starts afresh.
  std::filesystem::remove_all(dir / "data");
  if (r.exitCode == 2 && contains(r.err, "--screenshot: no")) return {nullptr, true};
  EXPECT_EQ(r.exitCode, 0) << r.err;
  engine::TextureRef image = engine::loadImageFile(png);
  EXPECT_TRUE(image);
  if (!image) return {};
  // Counts pixels whose red, green and blue together lie more than 24 from the first pixel. One in
  // twenty must: over 7200 of the 144000 in a 480x300 picture.
  std::size_t differ = 0;
  for (std::size_t i = 0; i + 3 < image->rgba.size(); i += 4)
    if (std::abs(image->rgba[i] - image->rgba[0]) + std::abs(image->rgba[i + 1] - image->rgba[1]) +
            std::abs(image->rgba[i + 2] - image->rgba[2]) > 24)
      ++differ;
  EXPECT_GT(differ, image->rgba.size() / 4 / 20) << "the picture is nearly one colour";
  return {image, false};
}

inline void expectAllDiffer(const std::vector<engine::TextureRef>& pictures, const std::vector<std::string>& what) {
  for (std::size_t i = 0; i < pictures.size(); ++i)
    for (std::size_t k = i + 1; k < pictures.size(); ++k)
      EXPECT_GT(meanDifference(*pictures[i], *pictures[k]), 6.0) << what[i] << " and " << what[k];
}
}  // namespace level_shots
