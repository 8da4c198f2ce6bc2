// The runner end to end: flags, errors, the store dump and the trace.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "tests/scenarios/run_trainsim.hpp"

using scenario::freshDir;
using scenario::runTrainsim;
using scenario::readFile;

TEST(Runner, HeadlessRunOfTheFirstSceneDumpsTheStore) {
  auto dir = freshDir("dump");
  auto r = runTrainsim("--headless --max-seconds 5 --dump-store --data-dir " + dir.string(), dir);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("scene loaded: Splash"), std::string::npos) << r.err;
  auto dump = nlohmann::json::parse(r.out);
  EXPECT_TRUE(dump.is_object());
  EXPECT_TRUE(std::filesystem::exists(dir / "prefs.db"));
}

TEST(Runner, TraceHasOneLinePerSecond) {
  auto dir = freshDir("trace");
  auto trace = dir / "out.jsonl";
  auto r = runTrainsim("--headless --max-seconds 3 --fps 30 --start-scene menu --data-dir " + dir.string() +
                           " --trace " + trace.string(),
                       dir);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::istringstream lines(scenario::readFile(trace));
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    auto j = nlohmann::json::parse(line);
    ++count;
    EXPECT_EQ(j["t"], count);
    EXPECT_EQ(j["scene"], "Menu");
    EXPECT_EQ(j["timeScale"], 1.0);
  }
  EXPECT_EQ(count, 3);
}

TEST(Runner, UntilSceneStopsThereOrFailsWhenNotReached) {
  auto dir = freshDir("until");
  auto reached = runTrainsim("--headless --start-scene level3 --until-scene LEVEL3 --data-dir " + dir.string(), dir);
  EXPECT_EQ(reached.exitCode, 0) << reached.err;
  EXPECT_NE(reached.err.find("scene loaded: Level3"), std::string::npos);

  auto missed = runTrainsim("--headless --until-scene Menu --max-seconds 1 --data-dir " + dir.string(), dir);
  EXPECT_EQ(missed.exitCode, 3);
  EXPECT_NE(missed.err.find("Menu"), std::string::npos);
}

TEST(Runner, BadInputEndsTheRunWithAMessageNamingIt) {
  auto dir = freshDir("errors");
  {
    std::ofstream script(dir / "bad.txt");
    script << "1.0 tap play\n2.0 jump 0.5\n";
  }
  struct Case {
    std::string args;
    std::string mentions;
  } cases[] = {
      {"--bogus", "--bogus"},
      {"--fps zero", "--fps"},
      {"--size 100", "--size"},
      {"--max-seconds", "--max-seconds"},
      {"--start-scene Nowhere", "Nowhere"},
      {"--script " + (dir / "missing.txt").string(), "missing.txt"},
      {"--script " + (dir / "bad.txt").string(), "line 2"},
      {"--screenshot " + (dir / "a.png").string(), "--at"},
      {"--at -1", "--at"},
      {"--level 0", "--level"},
      {"--level 21", "--level"},
      {"--level 1 --start-scene Menu", "--level"},
  };
  for (const Case& c : cases) {
    auto r = runTrainsim("--headless --max-seconds 1 --data-dir " + dir.string() + " " + c.args, dir);
    EXPECT_EQ(r.exitCode, 2) << c.args;
    EXPECT_NE(r.err.find(c.mentions), std::string::npos) << c.args << ": " << r.err;
  }
}

TEST(Runner, HelpListsEveryFlag) {
  auto dir = freshDir("help");
  auto r = runTrainsim("--help", dir);
  EXPECT_EQ(r.exitCode, 0);
  for (const char* flag : {"--headless", "--data-dir", "--size", "--fps", "--seed", "--script", "--start-scene",
                           "--until-scene", "--max-seconds", "--dump-store", "--log", "--trace", "--screenshot", "--at",
                           "--record", "--replay", "--level"})
    EXPECT_NE(r.out.find(flag), std::string::npos) << flag;
}

// A level file that is not sound stops a headless run with the file and the place named.
TEST(Runner, ABrokenLevelFileEndsAHeadlessRunNamingThePlace) {
  auto dir = freshDir("broken-level");
  const auto assets = dir / "assets";
  std::filesystem::create_directories(assets / "levels");
  const auto real = std::filesystem::path(std::getenv("TRAINSIM_SOURCE_DIR")) / "assets";
  for (const auto& entry : std::filesystem::directory_iterator(real))
    if (entry.path().filename() != "levels") std::filesystem::create_directory_symlink(entry.path(), assets / entry.path().filename());
  std::string good = readFile(real / "levels" / "level1.json");
  const auto at = good.find("\"stop\": 1560");
  ASSERT_NE(at, std::string::npos);
  good.replace(at, 12, "\"stop\": 9000");
  std::ofstream(assets / "levels" / "level1.json") << good;
  ::setenv("TRAINSIM_ASSETS", assets.c_str(), 1);
  auto r = runTrainsim("--headless --level 1 --max-seconds 5 --data-dir " + (dir / "data").string(), dir);
  ::unsetenv("TRAINSIM_ASSETS");
  EXPECT_EQ(r.exitCode, 2) << r.err;
  EXPECT_NE(r.err.find("levels/level1.json: /stations/1: reaches 9012 m, beyond the end of line \"main\""), std::string::npos)
      << r.err;
  std::filesystem::remove_all(dir);
}
