// The runner end to end: flags, errors, the store dump and the trace.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include <unistd.h>

#include "engine/input/input_script.hpp"
#include "engine/store/store.hpp"
#include "tests/scenarios/run_trainsim.hpp"

using scenario::freshDir;
using scenario::runTrainsim;
using scenario::readFile;

// Standard output must hold the JSON dump and nothing else, because r.out is parsed whole, while
// log text is looked for in r.err. No --start-scene is given, so Splash is the scene the run opens
// by default.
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
  // Three seconds at 30 fps make 90 frames, yet the trace is expected to hold 3 lines, so lines
  // follow game seconds and not frames. The scene is asked for as "menu" and reported as "Menu":
  // lookup ignores case and the trace gives the registered spelling.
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
    // count has already been raised for this line, so t must run 1, 2, 3 with no line for second
    // zero.
    EXPECT_EQ(j["t"], count);
    EXPECT_EQ(j["scene"], "Menu");
    EXPECT_EQ(j["timeScale"], 1.0);
  }
  // Without this check an empty trace would pass, since the loop body would never run.
  EXPECT_EQ(count, 3);
}

TEST(Runner, UntilSceneStopsThereOrFailsWhenNotReached) {
  auto dir = freshDir("until");
  // Two spellings, level3 and LEVEL3, must both match the scene logged as Level3. The scene to
  // stop at is also the starting one, so arriving there at the start already counts as reached.
  auto reached = runTrainsim("--headless --start-scene level3 --until-scene LEVEL3 --data-dir " + dir.string(), dir);
  EXPECT_EQ(reached.exitCode, 0) << reached.err;
  EXPECT_NE(reached.err.find("scene loaded: Level3"), std::string::npos);

  // One second from the first scene is too short to get to Menu. Exit code 3 means the run was
  // valid but missed its goal, as opposed to 2 for bad input.
  auto missed = runTrainsim("--headless --until-scene Menu --max-seconds 1 --data-dir " + dir.string(), dir);
  EXPECT_EQ(missed.exitCode, 3);
  EXPECT_NE(missed.err.find("Menu"), std::string::npos);
}

TEST(Runner, BadInputEndsTheRunWithAMessageNamingIt) {
  auto dir = freshDir("errors");
  {
    // The enclosing block closes both streams before any run starts; otherwise buffered text might
    // not be on disk when the game reads the scripts.
    std::ofstream script(dir / "bad.txt");
    script << "1.0 tap play\n2.0 jump 0.5\n";
    std::ofstream huge(dir / "huge.txt");
    const std::string line = "1.0 back\n";
    // The <= gives one line more than the whole lines that fit, so the file passes the limit by 1
    // to 9 bytes, a line being 9 bytes long.
    for (std::uintmax_t n = 0; n <= engine::maxInputScriptBytes / line.size(); ++n) huge << line;
  }
  // args is added to a working command line, and mentions is the text that the error output must
  // contain.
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
      {"--at-run soon", "--at-run"},
      {"--data-dir ''", "--data-dir"},
      {"--config-base http://", "--config-base"},
      {"--config-base https:///ads", "--config-base"},
      {"--seed -1", "non-negative"},
      {"--script " + dir.string(), "not a regular file"},
      {"--script " + (dir / "huge.txt").string(), "MiB"},
      {"--size 8192x8192", "--size"},
      {"--level 0", "--level"},
      {"--level 21", "--level"},
      {"--level 1 --start-scene Menu", "--level"},
      {"--now tomorrow", "--now"},
      {"--now '2026-12-24 09:30'", "--now"},
  };
  for (const Case& c : cases) {
    // The case's own flags go last, so the bare --max-seconds has no value after it.
    auto r = runTrainsim("--headless --max-seconds 1 --data-dir " + dir.string() + " " + c.args, dir);
    EXPECT_EQ(r.exitCode, 2) << c.args;
    EXPECT_NE(r.err.find(c.mentions), std::string::npos) << c.args << ": " << r.err;
  }
}

TEST(Runner, TapsThatHitNothingAreCountedAtTheEnd) {
  auto dir = freshDir("missed-taps");
  std::ofstream(dir / "taps.txt") << "0.2 tap NoSuchButton\n0.4 back\n0.6 tap NorThisOne\n";
  auto r = runTrainsim("--headless --max-seconds 1 --data-dir " + dir.string() + " --script " +
                           (dir / "taps.txt").string(),
                       dir);
  // Missed taps are reported but do not fail the run.
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("2 script taps hit nothing (lines 1, 3)"), std::string::npos) << r.err;
}

// Progress that cannot reach the disk must not pass unnoticed in a scripted run; a run that
// only dumps the store still reads and prints it.
TEST(Runner, DataFolderThatCannotHoldTheStoreFailsAHeadlessRunUnlessItOnlyDumps) {
  auto dir = freshDir("bad-folders");
  const auto plainFile = dir / "plain-file";
  std::ofstream(plainFile) << "x";
  // Three ways a folder can be unusable: an ordinary file, a kernel file system that takes no new
  // files, and a device.
  for (const std::string& folder : {plainFile.string(), std::string("/proc"), std::string("/dev/null")}) {
    SCOPED_TRACE(folder);
    auto playing = runTrainsim("--headless --max-seconds 0.5 --data-dir " + folder, dir);
    EXPECT_EQ(playing.exitCode, 4);
    EXPECT_NE(playing.err.find("progress cannot be saved"), std::string::npos) << playing.err;
    EXPECT_NE(playing.err.find(folder), std::string::npos) << playing.err;

    auto dumping = runTrainsim("--headless --max-seconds 0.5 --dump-store --data-dir " + folder, dir);
    EXPECT_EQ(dumping.exitCode, 0) << dumping.err;
    EXPECT_TRUE(nlohmann::json::parse(dumping.out).is_object());
  }
  // The ordinary file must not be replaced or emptied in an attempt to make a folder of it.
  EXPECT_EQ(scenario::readFile(plainFile), "x");
}

// The player's store in a folder this user may read but not write: it is read (a dump
// shows the coins), a playing run says progress cannot be saved, and the file stays as it was.
TEST(Runner, ReadOnlyDataFolderOfAnotherUserIsReadNotLost) {
  // Root is needed to switch to another user, and that switch matters because root itself is not
  // held back by permission bits.
  if (::geteuid() != 0 || !std::filesystem::exists("/usr/bin/setpriv"))
    GTEST_SKIP() << "needs root and setpriv to run the game as another user";
  auto dir = freshDir("read-only");
  const auto data = dir / "data";
  // The store object is a temporary, gone at the end of this statement, so the bytes read next are
  // those it left on disk.
  engine::PrefsStore::open(data / "prefs.db")->setInt("TotalMoney", 750);
  const std::string before = scenario::readFile(data / "prefs.db");
  std::filesystem::permissions(dir, std::filesystem::perms(0755));
  // Clearing the groups matters too, as root's supplementary groups could still grant access to
  // the files.
  const std::string asNobody = "/usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups ";

  auto dumping = runTrainsim("--headless --max-seconds 0.3 --dump-store --data-dir " + data.string(), dir, asNobody);
  ASSERT_EQ(dumping.exitCode, 0) << dumping.err;
  EXPECT_EQ(nlohmann::json::parse(dumping.out)["TotalMoney"]["value"], 750) << dumping.out;

  auto playing = runTrainsim("--headless --max-seconds 0.3 --data-dir " + data.string(), dir, asNobody);
  EXPECT_EQ(playing.exitCode, 4) << playing.err;
  EXPECT_NE(playing.err.find("progress cannot be saved"), std::string::npos) << playing.err;
  EXPECT_NE(playing.err.find(data.string()), std::string::npos) << playing.err;

  EXPECT_EQ(scenario::readFile(data / "prefs.db"), before);
  // Equal bytes alone would not reveal a copy set aside next to the store, so the folder is
  // searched for one as well.
  for (const auto& entry : std::filesystem::directory_iterator(data))
    EXPECT_EQ(entry.path().filename().string().find("broken"), std::string::npos) << entry.path();
}

TEST(Runner, HelpListsEveryFlag) {
  auto dir = freshDir("help");
  auto r = runTrainsim("--help", dir);
  EXPECT_EQ(r.exitCode, 0);
  for (const char* flag : {"--headless", "--data-dir", "--size", "--fps", "--seed", "--script", "--start-scene",
                           "--until-scene", "--max-seconds", "--dump-store", "--log", "--trace", "--screenshot", "--at",
                           "--at-run", "--record", "--replay", "--level", "--now", "--opened-from-notification"})
    EXPECT_NE(r.out.find(flag), std::string::npos) << flag;
}

// A level file that is not sound stops a headless run with the file and the place named.
TEST(Runner, ABrokenLevelFileEndsAHeadlessRunNamingThePlace) {
  auto dir = freshDir("broken-level");
  const auto assets = dir / "assets";
  std::filesystem::create_directories(assets / "levels");
  const auto real = std::filesystem::path(std::getenv("TRAINSIM_SOURCE_DIR")) / "assets";
  // Everything but levels is linked to the real assets. levels is a real folder, because writing
  // through a link would change the source tree's own level file.
  for (const auto& entry : std::filesystem::directory_iterator(real))
    if (entry.path().filename() != "levels") std::filesystem::create_directory_symlink(entry.path(), assets / entry.path().filename());
  std::string good = readFile(real / "levels" / "level1.json");
  const auto at = good.find("\"stop\": 840");
  // A missing match would make the replace below throw, so a changed level file is reported here
  // instead.
  ASSERT_NE(at, std::string::npos);
  // 11 is the length of the text found, "stop": 840 with its quotes.
  good.replace(at, 11, "\"stop\": 9000");
  std::ofstream(assets / "levels" / "level1.json") << good;
  ::setenv("TRAINSIM_ASSETS", assets.c_str(), 1);
  // The child process inherits TRAINSIM_ASSETS; it is unset right afterwards so that later tests
  // in this process get the usual assets.
  auto r = runTrainsim("--headless --level 1 --max-seconds 5 --data-dir " + (dir / "data").string(), dir);
  ::unsetenv("TRAINSIM_ASSETS");
  EXPECT_EQ(r.exitCode, 2) << r.err;
  EXPECT_NE(r.err.find("levels/level1.json: /stations/1: reaches 9012 m, beyond the end of line \"main\""), std::string::npos)
      << r.err;
  std::filesystem::remove_all(dir);
}

TEST(Runner, AFreshInstallLeavesItsReminderSeriesInTheDataFolder) {
  auto dir = freshDir("reminders");
  auto r = runTrainsim("--headless --max-seconds 1 --dump-store --now '2026-12-24T09:00:00 +0000' --data-dir " +
                           dir.string(),
                       dir);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto store = nlohmann::json::parse(r.out);
  EXPECT_EQ(store["Notificationtimerindex"]["value"], 14);
  EXPECT_EQ(store["Stopnotification"]["value"], 1);
  const auto series = nlohmann::json::parse(scenario::readFile(dir / "notifications.json"))["notifications"];
  ASSERT_EQ(series.size(), 14u);
  const std::int64_t start = 1798102800;  // 2026-12-24 09:00:00 UTC
  // The series starts 24 hours after the --now time and ends at 696 hours, which is 29 days.
  EXPECT_EQ(series[0]["dueUnix"].get<std::int64_t>() - start, 24 * 3600);
  EXPECT_EQ(series[13]["dueUnix"].get<std::int64_t>() - start, 696 * 3600);
  EXPECT_EQ(series[1]["callbackData"], "Reward");
  EXPECT_EQ(series[2]["callbackData"], "General");

  // Opened from the second one a day later: the first has fallen due, nothing new is scheduled.
  r = runTrainsim("--headless --max-seconds 1 --now '2026-12-25T10:00:00 +0000' --opened-from-notification Reward "
                  "--data-dir " + dir.string(),
                  dir);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("opened from a notification, data=Reward"), std::string::npos) << r.err;
  const auto after = nlohmann::json::parse(scenario::readFile(dir / "notifications.json"))["notifications"];
  ASSERT_EQ(after.size(), 14u);
  // The same id and the same size show that the second run kept the series instead of building a
  // new one.
  EXPECT_EQ(after[0]["id"], series[0]["id"]);
  // This run is 25 hours after the first, so the reminder due at 24 hours is an hour past.
  EXPECT_TRUE(after[0]["shown"].get<bool>());
  EXPECT_FALSE(after[1]["shown"].get<bool>());
}
