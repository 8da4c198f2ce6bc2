// The autopilot plays levels through the HUD: the careful one wins them within their time and
// XP target, the reckless one crashes, the one that stands still runs out of time, and a
// recorded autopilot run replays to the same end. Whole levels: label "heavy".
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/scenarios/run_trainsim.hpp"

namespace {

using scenario::freshDir;
using scenario::readFile;
using scenario::runTrainsim;

// The finished process next to the store parsed from its standard output, so a test can check exit
// code, log and saved values of one run together.
struct Played {
  scenario::RunResult run;
  nlohmann::json store;
};

// Runs one level in its own process until the scene named by until loads or 1200 seconds pass. The
// extra flags go last on the command line; the replay test uses them to add its recording and
// trace.
Played play(const std::string& name, int level, int train, const std::string& mode, const std::string& until,
            const std::string& extra = "") {
  auto dir = freshDir(name);
  Played p;
  p.run = runTrainsim("--headless --network off --level " + std::to_string(level) + " --train " + std::to_string(train) +
                          " --autopilot " + mode + " --until-scene " + until + " --max-seconds 1200 --dump-store" +
                          " --data-dir " + (dir / "data").string() + " " + extra,
                      dir);
  // With exceptions off, output that is not JSON gives a discarded value instead of a throw, which
  // stored() then reads as 0.
  p.store = nlohmann::json::parse(p.run.out, nullptr, false);
  return p;
}

// A missing key or a store that is not an object counts as 0. A check for more than a target
// therefore fails on an absent LevelXp.
int stored(const nlohmann::json& store, const char* key) {
  return store.is_object() && store.contains(key) ? store[key].value("value", 0) : 0;
}

TEST(Autopilot, TheCarefulDriverWinsTheTutorialTheNightJunctionsTheSignalAndTheLongestLevel) {
  // The target must be beaten, not just met: on level 2 an XP of 50 fails and 51 passes.
  struct Case {
    int level, train, xpTarget;
  } cases[] = {{1, 1, 25}, {2, 8, 50}, {3, 8, 500}, {8, 1, 700}};
  for (const Case& c : cases) {
    SCOPED_TRACE("Level" + std::to_string(c.level) + " with train " + std::to_string(c.train));
    Played p = play("autopilot-careful-" + std::to_string(c.level), c.level, c.train, "careful", "LevelComplete");
    EXPECT_EQ(p.run.exitCode, 0) << p.run.err;
    EXPECT_GT(stored(p.store, "LevelXp"), c.xpTarget);
    EXPECT_EQ(stored(p.store, "LevelFailCondition"), 0);
  }
}

// Both runs end in LevelFailed, so the stored condition tells them apart: 2 for the crash, 3 for
// the time running out.
TEST(Autopilot, TheRecklessDriverCrashesAndTheStillOneRunsOutOfTime) {
  Played reckless = play("autopilot-reckless", 1, 8, "reckless", "LevelFailed");
  EXPECT_EQ(reckless.run.exitCode, 0) << reckless.run.err;
  EXPECT_EQ(stored(reckless.store, "LevelFailCondition"), 2);
  Played still = play("autopilot-stopped", 1, 1, "stopped", "LevelFailed");
  EXPECT_EQ(still.run.exitCode, 0) << still.run.err;
  EXPECT_EQ(stored(still.store, "LevelFailCondition"), 3);
}

TEST(Autopilot, TheSoakPlaysThroughTheMenusFromTheFirstScreen) {
  // A fresh player: the terms, the menu's daily reward, train and level selection, the level,
  // its result and on to the next level, all by the autopilot's taps. Cut short after Level2.
  auto dir = freshDir("autopilot-soak");
  auto run = runTrainsim("--headless --network off --autopilot careful --soak 1 --max-seconds 240 --data-dir " +
                             (dir / "data").string(),
                         dir);
  std::vector<std::string> scenes;
  std::istringstream lines(run.err);
  const std::string mark = "scene loaded: ";
  // Keeps what follows the mark, in log order, whatever stands before it on the line.
  for (std::string line; std::getline(lines, line);)
    if (auto at = line.find(mark); at != std::string::npos) scenes.push_back(line.substr(at + mark.size()));
  const std::vector<std::string> expected = {"Splash",         "Title",   "Menu",          "TrainSelection",
                                             "LevelSelection", "Loading", "Level1",        "LevelComplete",
                                             "TrainSelection", "LevelSelection", "Loading", "Level2"};
  // Stops here when too few scenes loaded, since the next check copies a range of that length from
  // the start of the list. Scenes after Level2 are allowed.
  ASSERT_GE(scenes.size(), expected.size()) << run.err;
  EXPECT_EQ(std::vector<std::string>(scenes.begin(), scenes.begin() + static_cast<long>(expected.size())), expected);
  EXPECT_EQ(run.err.find("stuck on"), std::string::npos) << run.err;
  // The 240 seconds end before the single round is complete, hence 0 of 1.
  EXPECT_NE(run.err.find("the soak ended after 0 of 1 rounds"), std::string::npos) << run.err;
}

TEST(Autopilot, ARecordedAutopilotRunReplaysWithoutIt) {
  auto dir = freshDir("autopilot-replay");
  Played recorded = play("autopilot-replay-run", 2, 3, "careful", "LevelComplete",
                         "--record " + (dir / "run.replay").string() + " --trace " + (dir / "run.jsonl").string());
  ASSERT_EQ(recorded.run.exitCode, 0) << recorded.run.err;
  // No level, train or autopilot mode is passed, so the drive has to come from the recording.
  auto replay = runTrainsim("--replay " + (dir / "run.replay").string() + " --dump-store --trace " +
                                (dir / "replay.jsonl").string(),
                            dir);
  ASSERT_EQ(replay.exitCode, 0) << replay.err;
  // The output holds the dumped store, so equal text means equal saved values; the traces must
  // match exactly too.
  EXPECT_EQ(replay.out, recorded.run.out);
  EXPECT_EQ(readFile(dir / "replay.jsonl"), readFile(dir / "run.jsonl"));
  EXPECT_EQ(replay.err.find("autopilot:"), std::string::npos) << "the replay drove by itself";
}

}  // namespace
