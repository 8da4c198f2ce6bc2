// The whole game by name, as a new player meets it: splash, welcome page, title, menu,
// train selection, level selection, loading, the level, the result and back.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/scenarios/run_trainsim.hpp"

using scenario::freshDir;
using scenario::runTrainsim;

namespace {

std::filesystem::path writeScript(const std::filesystem::path& dir, const std::string& name, const std::string& text) {
  auto file = dir / name;
  std::ofstream(file) << text;
  return file;
}

// The scenes loaded in this run, in order.
std::vector<std::string> scenesLoaded(const std::string& log) {
  std::vector<std::string> out;
  std::istringstream lines(log);
  std::string line;
  const std::string mark = "scene loaded: ";
  while (std::getline(lines, line))
    if (auto at = line.find(mark); at != std::string::npos) out.push_back(line.substr(at + mark.size()));
  return out;
}

}  // namespace

TEST(Flow, FreshStoreToTheFirstLevelAndBackWithMoreCoins) {
  auto dir = freshDir("flow");
  const std::string data = " --headless --data-dir " + dir.string();
  // A first run: accept the terms, claim the first day's coins, buy nothing, train 1, level 1.
  auto toLevel = writeScript(dir, "to_level.txt",
                             "4.0 tap AcceptBtn\n11.0 tap claim\n15.0 tap play\n16.5 tap play\n17.5 tap LevelBtn1\n");
  auto first = runTrainsim("--script " + toLevel.string() + " --until-scene Level1 --max-seconds 25 --dump-store" + data,
                           dir);
  ASSERT_EQ(first.exitCode, 0) << first.err;
  const std::vector<std::string> expected = {"Splash", "Title", "Menu", "TrainSelection", "LevelSelection", "Loading",
                                             "Level1"};
  EXPECT_EQ(scenesLoaded(first.err), expected);
  auto store = nlohmann::json::parse(first.out);
  EXPECT_EQ(store["SessionCount"]["value"], 1);
  EXPECT_EQ(store["unlockLevels"]["value"], 1);
  EXPECT_EQ(store["IsGotWelcomeGift"]["value"], "true");

  // The level is won (its result screen opens for level 1); next leads to train
  // selection, and level 2 is open in level selection.
  auto back = writeScript(dir, "back.txt", "1.5 tap next\n3.0 tap play\n4.0 tap LevelBtn2\n");
  auto second = runTrainsim("--start-scene LevelComplete --script " + back.string() +
                                " --until-scene Level2 --max-seconds 10 --dump-store" + data,
                            dir);
  ASSERT_EQ(second.exitCode, 0) << second.err;
  store = nlohmann::json::parse(second.out);
  EXPECT_EQ(store["unlockLevels"]["value"], 2);
  EXPECT_EQ(store["TotalMoney"]["value"], 400 + 100) << "the level and the first day's reward";
}

TEST(Flow, LaterRunsSkipTheWelcomePageAndLevelFlagGoesThroughLoading) {
  auto dir = freshDir("flow2");
  const std::string data = " --headless --data-dir " + dir.string();
  auto accept = writeScript(dir, "accept.txt", "4.0 tap AcceptBtn\n");
  ASSERT_EQ(runTrainsim("--script " + accept.string() + " --until-scene Menu --max-seconds 12" + data, dir).exitCode, 0);
  auto again = runTrainsim("--until-scene Menu --max-seconds 9 --dump-store" + data, dir);
  ASSERT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(again.err.find("welcomegift open"), std::string::npos);
  EXPECT_EQ(nlohmann::json::parse(again.out)["SessionCount"]["value"], 2);

  auto level = runTrainsim("--level 3 --until-scene Level3 --max-seconds 2" + data, dir);
  ASSERT_EQ(level.exitCode, 0) << level.err;
  const std::vector<std::string> expected = {"Loading", "Level3"};
  EXPECT_EQ(scenesLoaded(level.err), expected);
}
