// The views the level rules choose, of Level3 as the runner draws it: the station view and
// the crash view. A whole-level run and two pictures: labelled heavy; without GL they skip.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include <nlohmann/json.hpp>

#include "tests/scenarios/level_shots.hpp"

using scenario::freshDir;

namespace {

using namespace level_shots;

// The station view as the train runs through Cimahi at full power, and the crash view once
// it has hit the platform's end: the rules choose these views, so the trace of a first run
// (no pictures) says when.
TEST(LevelViews, TheStationAndCrashViewsLookFromTheirPosts) {
  if (std::getenv("ASAN_OPTIONS")) setenv("GALLIUM_DRIVER", "softpipe", 0);
  auto dir = freshDir("level-views-posts");
  const auto script =
      std::filesystem::path(std::getenv("TRAINSIM_SOURCE_DIR")) / "tests/fixtures/levels/level3_train4_overrun.txt";
  auto run = runTrainsim("--headless --level 3 --train 4 --script " + script.string() +
                             " --until-scene LevelFailed --max-seconds 300 --trace " + (dir / "trace.jsonl").string() +
                             " --data-dir " + (dir / "data").string(),
                         dir);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::filesystem::remove_all(dir / "data");
  double station = -1.0, crash = -1.0;
  std::istringstream lines(scenario::readFile(dir / "trace.jsonl"));
  for (std::string line; std::getline(lines, line);) {
    const auto j = nlohmann::json::parse(line);
    if (!j.contains("camview")) continue;
    const int view = j["camview"].get<int>();
    if (view == 5 && station < 0.0) station = j["t"].get<double>();
    if (view == 6 && crash < 0.0) crash = j["t"].get<double>();
  }
  ASSERT_GT(station, 0.0) << "the train never came to the station view";
  ASSERT_GT(crash, station) << "no crash view after the station view";
  std::vector<engine::TextureRef> pictures;
  for (double at : {station, crash}) {
    Shot shot = shoot(dir, script, at);
    if (shot.skipped) GTEST_SKIP() << "no GL context on this machine";
    ASSERT_TRUE(shot.image);
    pictures.push_back(shot.image);
  }
  expectAllDiffer(pictures, {"view 5, station", "view 6, crash"});
  std::filesystem::remove_all(dir);
}

}  // namespace
