// Every camera view of Level3 as the runner draws it, the views stepped by taps on the
// camera button: each picture shows something and differs from the others. These runs
// need a GL context (SDL's offscreen driver on Mesa); without one they skip.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "tests/scenarios/level_shots.hpp"

using scenario::freshDir;

namespace {

using namespace level_shots;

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
  std::vector<std::string> what;
  for (const View& v : views) {
    SCOPED_TRACE(v.what);
    std::ofstream script(dir / "script.txt");
    script << "0.3 tap ContinueBtn\n";
    for (int i = 0; i < v.taps; ++i) script << 7.0 + 0.3 * i << " tap CamBtn\n";
    script.close();
    Shot shot = shoot(dir, dir / "script.txt", v.at);
    if (shot.skipped) GTEST_SKIP() << "no GL context on this machine";
    ASSERT_TRUE(shot.image);
    pictures.push_back(shot.image);
    what.push_back(v.what);
  }
  expectAllDiffer(pictures, what);
  std::filesystem::remove_all(dir);
}

}  // namespace
