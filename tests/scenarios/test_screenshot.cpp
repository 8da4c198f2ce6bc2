// Screenshots from headless runs: the picture has the asked size and shows something.
// These runs need a GL context (SDL's offscreen driver on Mesa); without one they skip.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/image.hpp"
#include "tests/scenarios/run_trainsim.hpp"

using scenario::freshDir;
using scenario::runTrainsim;

namespace {

// For runs of a sanitizer build: Mesa leaves a few blocks behind at exit that LeakSanitizer
// cannot attribute once the driver is unloaded, and slow unwinding deadlocks against
// LLVM's JIT (llvmpipe), so the children skip the leak check and use Mesa's softpipe.
struct SanitizerFriendlyChildren : ::testing::Environment {
  void SetUp() override {
    std::string options = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
    setenv("ASAN_OPTIONS", (options.empty() ? "" : options + ":").append("detect_leaks=0").c_str(), 1);
#if defined(__SANITIZE_ADDRESS__)
    setenv("GALLIUM_DRIVER", "softpipe", 0);
#endif
  }
};
[[maybe_unused]] auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new SanitizerFriendlyChildren);

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(Screenshot, HeadlessRunWritesThePictureOfTheFrameAtTheGivenTime) {
  auto dir = freshDir("screenshot");
  struct Case {
    const char* what;
    std::string scene;  // empty: the first scene
    int width, height;
  } cases[] = {
      {"the drive scene: train, track, scenery and the HUD", "DriveTest", 1280, 800},
      {"the drive HUD on a small phone", "DriveTest", 800, 480},
      {"the drive HUD on a large monitor", "DriveTest", 2560, 1440},
      {"a 3D scene with a camera and meshes", "Showcase", 1280, 800},
      {"a screen of texts", "", 640, 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto png = dir / (std::to_string(c.width) + ".png");
    const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
    auto r = runTrainsim("--headless --size " + size + " --screenshot " + png.string() + " --at 1.5 --data-dir " +
                             dir.string() + (c.scene.empty() ? "" : " --start-scene " + c.scene),
                         dir);
    if (r.exitCode == 2 && contains(r.err, "--screenshot: no"))
      GTEST_SKIP() << "no GL context on this machine: " << r.err;
    if (r.exitCode == 2 && contains(r.err, "no scene named")) {
      std::printf("skipping \"%s\": the scene %s is not in this build\n", c.what, c.scene.c_str());
      continue;
    }
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(contains(r.err, "screenshot: ")) << r.err;
    engine::TextureRef image = engine::loadImageFile(png);
    ASSERT_TRUE(image) << png;
    EXPECT_EQ(image->width, c.width);
    EXPECT_EQ(image->height, c.height);
    // Not blank: some pixels (a label at least) differ clearly from the first one.
    std::size_t differ = 0;
    for (std::size_t i = 0; i + 3 < image->rgba.size(); i += 4)
      if (std::abs(image->rgba[i] - image->rgba[0]) + std::abs(image->rgba[i + 1] - image->rgba[1]) +
              std::abs(image->rgba[i + 2] - image->rgba[2]) > 24)
        ++differ;
    EXPECT_GT(differ, image->rgba.size() / 4 / 1000) << "the picture is nearly one colour";
  }
}

TEST(Screenshot, OnlyAScreenshotMakesAHeadlessRunOpenAGlContext) {
  auto dir = freshDir("no-gl");
  auto plain = runTrainsim("--headless --max-seconds 0.5 --data-dir " + dir.string(), dir);
  EXPECT_EQ(plain.exitCode, 0) << plain.err;
  EXPECT_FALSE(contains(plain.err, "window:")) << plain.err;

  // A screenshot the run never reaches is reported, not silently missing.
  auto late = runTrainsim("--headless --max-seconds 0.5 --screenshot " + (dir / "late.png").string() +
                              " --at 2 --data-dir " + dir.string(),
                          dir);
  if (late.exitCode == 2 && contains(late.err, "--screenshot: no")) GTEST_SKIP() << late.err;
  EXPECT_EQ(late.exitCode, 3) << late.err;
  EXPECT_TRUE(contains(late.err, "no screenshot")) << late.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "late.png"));
}

}  // namespace
