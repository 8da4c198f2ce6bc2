// Every camera view of Level3 as the runner draws it, the views stepped by taps on the
// camera button: each picture shows something and differs from the others. These runs
// need a GL context (SDL's offscreen driver on Mesa); without one they skip.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "engine/core/image.hpp"
#include "tests/scenarios/run_trainsim.hpp"

using scenario::freshDir;
using scenario::runTrainsim;

namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Mean difference of two pictures of one size, 0 to 255 per channel.
double meanDifference(const engine::Texture& a, const engine::Texture& b) {
  double sum = 0.0;
  for (std::size_t i = 0; i < a.rgba.size() && i < b.rgba.size(); ++i) sum += std::abs(int(a.rgba[i]) - int(b.rgba[i]));
  return sum / double(std::max<std::size_t>(1, a.rgba.size()));
}

TEST(LevelViews, EachCameraViewShowsItsOwnPicture) {
  if (std::getenv("ASAN_OPTIONS")) setenv("GALLIUM_DRIVER", "softpipe", 0);
  auto dir = freshDir("level-views");
  struct View {
    const char* what;
    int taps;  // on the camera button once the orbit view is up (7 s)
    double at;
  } views[] = {
      {"the intro glide", 0, 1.0},  {"view 0, the intro post", 0, 5.0}, {"view 1, orbit", 0, 7.5},
      {"view 2, chase", 1, 9.0},    {"view 3, driver", 2, 8.5},         {"view 4, far chase", 3, 11.0},
  };
  std::vector<engine::TextureRef> pictures;
  for (const View& v : views) {
    SCOPED_TRACE(v.what);
    std::ofstream script(dir / "script.txt");
    script << "0.3 tap ContinueBtn\n";
    for (int i = 0; i < v.taps; ++i) script << 7.0 + 0.3 * i << " tap CamBtn\n";
    script.close();
    const auto png = dir / "view.png";
    auto r = runTrainsim("--headless --level 3 --train 4 --size 480x300 --screenshot " + png.string() + " --at " +
                             std::to_string(v.at) + " --script " + (dir / "script.txt").string() + " --data-dir " +
                             (dir / "data").string(),
                         dir);
    if (r.exitCode == 2 && contains(r.err, "--screenshot: no")) GTEST_SKIP() << "no GL context on this machine: " << r.err;
    ASSERT_EQ(r.exitCode, 0) << r.err;
    engine::TextureRef image = engine::loadImageFile(png);
    ASSERT_TRUE(image);
    std::size_t differ = 0;
    for (std::size_t i = 0; i + 3 < image->rgba.size(); i += 4)
      if (std::abs(image->rgba[i] - image->rgba[0]) + std::abs(image->rgba[i + 1] - image->rgba[1]) +
              std::abs(image->rgba[i + 2] - image->rgba[2]) > 24)
        ++differ;
    EXPECT_GT(differ, image->rgba.size() / 4 / 20) << "the picture is nearly one colour";
    pictures.push_back(image);
  }
  for (std::size_t i = 0; i < pictures.size(); ++i)
    for (std::size_t k = i + 1; k < pictures.size(); ++k)
      EXPECT_GT(meanDifference(*pictures[i], *pictures[k]), 6.0) << views[i].what << " and " << views[k].what;
  std::filesystem::remove_all(dir);
}

}  // namespace
