// Level1 from its file through the runner, as a player would play it: driven well, driven
// recklessly, and not driven at all. Whole-level runs: labelled heavy.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include <nlohmann/json.hpp>

#include "tests/scenarios/run_trainsim.hpp"

using nlohmann::json;

namespace {

struct LevelResult {
  scenario::RunResult run;
  json store;
};

LevelResult playLevel1(const std::string& name, const std::string& script, const std::string& until) {
  const auto dir = scenario::freshDir(name);
  std::string scriptArg;
  if (!script.empty()) {
    std::ofstream(dir / "script.txt") << script;
    scriptArg = " --script " + (dir / "script.txt").string();
  }
  LevelResult r;
  r.run = scenario::runTrainsim("--headless --level 1 --train 1 --max-seconds 200 --dump-store --until-scene " + until +
                                    scriptArg + " --data-dir " + (dir / "data").string(),
                                dir);
  const auto brace = r.run.out.find('{');
  if (brace != std::string::npos) r.store = json::parse(r.run.out.substr(brace), nullptr, false);
  std::filesystem::remove_all(dir);
  return r;
}

int storedInt(const json& store, const char* key) {
  return store.is_object() && store.contains(key) ? store[key].value("value", -1) : -1;
}

}  // namespace

TEST(Level1, DrivenWellItEndsOnLevelComplete) {
  const std::string script =
      scenario::readFile(std::filesystem::path(std::getenv("TRAINSIM_SOURCE_DIR")) / "tests/fixtures/levels/level1_train1_win.txt");
  ASSERT_FALSE(script.empty());
  const LevelResult r = playLevel1("level1-win", script, "LevelComplete");
  // The script is timed to the trains as they drive now; when their tuning changes, make it
  // again: tools/levels/drive_script.py build/apps/trainsim/trainsim tools/levels/level1_train1.json
  // tests/fixtures/levels/level1_train1_win.txt
  EXPECT_EQ(r.run.exitCode, 0) << r.run.err.substr(r.run.err.size() > 2000 ? r.run.err.size() - 2000 : 0);
  EXPECT_NE(r.run.err.find("LevelCompleted"), std::string::npos);
  EXPECT_GT(storedInt(r.store, "LevelXp"), 25);
}

TEST(Level1, DrivenRecklesslyItCrashesIntoTheFirstStop) {
  // Full power from the start and never a brake: through the first stop into its barrier.
  // The tutorial pop-ups are tapped away as they come.
  std::string script = "0.05 tap help\n0.12 tap help\n0.19 tap help\n0.5 tap ContinueBtn\n3.6 tap SliderPopUp\n4.0 touch 0 began @SliderThumb\n"
                       "4.1 touch 0 moved 0.95 0.95\n4.3 touch 0 ended 0.95 0.95\n";
  for (int tenth = 50; tenth < 1200; tenth += 5) script += std::to_string(tenth / 10) + "." + std::to_string(tenth % 10) + " tap SliderPopUp\n";
  const LevelResult r = playLevel1("level1-crash", script, "LevelFailed");
  EXPECT_EQ(r.run.exitCode, 0) << r.run.err.substr(r.run.err.size() > 2000 ? r.run.err.size() - 2000 : 0);
  EXPECT_EQ(storedInt(r.store, "LevelFailCondition"), 2);
  EXPECT_NE(r.run.err.find("LevelFailed\n"), std::string::npos);
}

TEST(Level1, StandingStillItRunsOutOfTime) {
  // The help pages first (a fresh Level1 shows them before its first drive), and the lever
  // pop-up tapped away when it comes.
  std::string script = "0.05 tap help\n0.12 tap help\n0.19 tap help\n0.5 tap ContinueBtn\n";
  for (int tenth = 20; tenth < 200; tenth += 5) script += std::to_string(tenth / 10) + "." + std::to_string(tenth % 10) + " tap SliderPopUp\n";
  const LevelResult r = playLevel1("level1-still", script, "LevelFailed");
  EXPECT_EQ(r.run.exitCode, 0) << r.run.err;
  EXPECT_EQ(storedInt(r.store, "LevelFailCondition"), 3);
  EXPECT_NE(r.run.err.find("time is up"), std::string::npos);
}

// The whole way as a new player goes it: a fresh store, the welcome page, the menu, no
// purchase, train 1, level 1 through the loading screen (run A); then level 1 won by script
// in a later run on that store, its result screen, next, and level 2 open and started (run B).
TEST(Level1, FromAFreshStoreToAWinAndOnToLevel2) {
  const auto dir = scenario::freshDir("level1-flow");
  const std::string data = " --headless --data-dir " + (dir / "data").string();
  std::ofstream(dir / "a.txt") << "4.0 tap AcceptBtn\n11.0 tap claim\n15.0 tap play\n16.5 tap play\n17.5 tap LevelBtn1\n";
  auto a = scenario::runTrainsim("--script " + (dir / "a.txt").string() + " --until-scene Level1 --max-seconds 25" + data, dir);
  ASSERT_EQ(a.exitCode, 0) << a.err;

  // After the win: whatever the result screen shows first (an ad's close button included),
  // next, then play in train selection, then level 2; a tap on an element not shown is skipped.
  std::string script =
      scenario::readFile(std::filesystem::path(std::getenv("TRAINSIM_SOURCE_DIR")) / "tests/fixtures/levels/level1_train1_win.txt");
  ASSERT_FALSE(script.empty());
  for (int tenth = 1750; tenth < 2150; tenth += 5) {
    double t = tenth / 10.0;
    for (const char* name : {"AdClose", "next", "play", "LevelBtn2"})
      script += std::to_string(t += 0.1) + " tap " + name + "\n";
  }
  std::ofstream(dir / "b.txt") << script;
  auto b = scenario::runTrainsim("--level 1 --train 1 --script " + (dir / "b.txt").string() +
                                     " --until-scene Level2 --max-seconds 220 --dump-store" + data,
                                 dir);
  ASSERT_EQ(b.exitCode, 0) << b.err.substr(b.err.size() > 2000 ? b.err.size() - 2000 : 0);
  for (const char* scene : {"Level1", "LevelComplete", "TrainSelection", "LevelSelection", "Level2"})
    EXPECT_NE(b.err.find(std::string("scene loaded: ") + scene), std::string::npos) << scene;
  const auto brace = b.out.find('{');
  ASSERT_NE(brace, std::string::npos);
  const json store = json::parse(b.out.substr(brace), nullptr, false);
  EXPECT_EQ(storedInt(store, "unlockLevels"), 2);
  EXPECT_EQ(storedInt(store, "TotalMoney"), 400 + 100) << "level 1's first win and the first day's reward, nothing bought";
  EXPECT_EQ(storedInt(store, "SessionCount"), 1);
  std::filesystem::remove_all(dir);
}
