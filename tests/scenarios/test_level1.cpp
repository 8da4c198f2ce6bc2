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
