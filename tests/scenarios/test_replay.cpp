// Recorded runs played back: the replay ends as the recorded run did (the same store dump
// and trace), says so, and says so too when it does not.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/scenarios/run_trainsim.hpp"

namespace {

using scenario::freshDir;
using scenario::readFile;
using scenario::runTrainsim;

// Blank lines are dropped, so a final newline adds no entry, and two traces can be compared line
// by line.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);)
    if (!l.empty()) out.push_back(l);
  return out;
}

// The temporary stream closes at the end of the statement, so the text is on disk before a child
// process opens the file.
void writeFile(const std::filesystem::path& p, const std::string& text) { std::ofstream(p) << text; }

// The train pulls away on the lever, the horn and the camera are tapped, and it brakes.
const char* kDriveScript =
    "0.5 touch 0 began @SliderThumb\n"
    "0.6 touch 0 moved 0.1 0.5\n"
    "0.8 touch 0 moved 0.1 0.9\n"
    "3.0 tap HornBtn\n"
    "3.5 key c\n"
    "5.0 touch 0 ended\n"
    "5.2 press @BrakeBtn\n"
    "7.0 release\n";

// `store` is the run's whole standard output, compared as text with that of the replay.
struct Recorded {
  std::filesystem::path dir, recording, trace;
  std::string store;
};

// Plays kDriveScript for 8 s with a fixed seed and the network off, writing the recording and the
// trace side by side in a fresh directory. A failed run is reported with EXPECT, since ASSERT
// cannot be used in a function that returns a value; the caller carries on with whatever was
// written.
Recorded recordDrive(const std::string& name, const std::string& extra = "") {
  Recorded r;
  r.dir = freshDir(name);
  r.recording = r.dir / "run.replay";
  r.trace = r.dir / "trace.jsonl";
  writeFile(r.dir / "drive.txt", kDriveScript);
  auto run = runTrainsim("--headless --network off --start-scene DriveTest --train 8 --max-seconds 8 --seed 7 "
                         "--dump-store --script " + (r.dir / "drive.txt").string() + " --record " +
                             r.recording.string() + " --trace " + r.trace.string() + " --data-dir " +
                             (r.dir / "data").string() + " " + extra,
                         r.dir);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  r.store = run.out;
  return r;
}

TEST(Replay, AScriptedDriveReplaysToTheSameStoreAndTrace) {
  Recorded r = recordDrive("replay-drive");
  const auto replayTrace = r.dir / "replay-trace.jsonl";
  // No scene, train, seed or script is given here: the replay has to take them from the recording,
  // and --seed or --script beside --replay is refused.
  auto replay = runTrainsim("--replay " + r.recording.string() + " --dump-store --trace " + replayTrace.string(),
                            r.dir);
  ASSERT_EQ(replay.exitCode, 0) << replay.err;
  EXPECT_EQ(replay.out, r.store);
  const auto want = lines(readFile(r.trace)), got = lines(readFile(replayTrace));
  // Two empty traces would compare equal, so the recorded one must have lines; `want.back()` below
  // needs one too.
  ASSERT_FALSE(want.empty());
  EXPECT_EQ(got, want);
  // The run moved: a replay that stood still would match nothing above by chance.
  auto last = nlohmann::json::parse(want.back());
  EXPECT_GT(last.value("trainDistance", 0.0), 5.0) << want.back();
  EXPECT_NE(replay.err.find("frames played as recorded"), std::string::npos) << replay.err;
}

TEST(Replay, AReplayThatEndsElsewhereSaysSo) {
  Recorded r = recordDrive("replay-diverge");
  // The recording claims a key at the end that the run never stores.
  auto recorded = lines(readFile(r.recording));
  std::string edited;
  for (auto& l : recorded) {
    auto j = nlohmann::json::parse(l);
    // Only the closing line is altered, so the frames still play as they were recorded and the
    // difference shows up in the final comparison of the stores.
    if (j.contains("end")) j["store"]["NotStoredByTheRun"] = {{"type", "int"}, {"value", 1}};
    edited += j.dump() + "\n";
  }
  const auto changed = r.dir / "changed.replay";
  writeFile(changed, edited);
  auto replay = runTrainsim("--replay " + changed.string(), r.dir);
  // Exit code 3 stands for a replay that ran but ended differently, apart from the 2 given for
  // recordings or flags that are refused.
  EXPECT_EQ(replay.exitCode, 3);
  EXPECT_NE(replay.err.find("NotStoredByTheRun"), std::string::npos) << replay.err;
}

TEST(Replay, BadRecordingsAndClashingFlagsAreNamed) {
  auto dir = freshDir("replay-bad");
  writeFile(dir / "empty.replay", "");
  writeFile(dir / "notjson.replay", "{\"replay\":1,\"start\":{}}\nnot json\n");
  // Frames start at 5 with nothing before them, where a recording has to begin at frame 1.
  writeFile(dir / "gap.replay", "{\"replay\":1,\"start\":{}}\n{\"from\":5,\"frames\":3,\"dt\":0.1}\n");
  writeFile(dir / "event.replay", "{\"replay\":1,\"start\":{}}\n{\"frame\":1,\"events\":[{\"t\":\"jump\"}]}\n");
  // Well formed: three frames from 1 are 1, 2 and 3, which agrees with the end at 3. The two cases
  // using it can therefore fail only through the extra flag.
  writeFile(dir / "ok.replay", "{\"replay\":1,\"start\":{}}\n{\"from\":1,\"frames\":3,\"dt\":0.1}\n{\"end\":3}\n");
  struct Case {
    std::string args, mentions;
  } cases[] = {
      {"--replay " + (dir / "missing.replay").string(), "missing.replay"},
      {"--replay " + (dir / "empty.replay").string(), "empty"},
      {"--replay " + (dir / "notjson.replay").string(), "line 2"},
      {"--replay " + (dir / "gap.replay").string(), "line 2"},
      {"--replay " + (dir / "event.replay").string(), "jump"},
      {"--replay " + (dir / "ok.replay").string() + " --seed 3", "--seed"},
      {"--replay " + (dir / "ok.replay").string() + " --script x.txt", "--script"},
  };
  // The arguments are printed with a failed check, as they are what tells the cases apart.
  for (const auto& c : cases) {
    auto r = runTrainsim(c.args, dir);
    EXPECT_EQ(r.exitCode, 2) << c.args;
    EXPECT_NE(r.err.find(c.mentions), std::string::npos) << c.args << "\n" << r.err;
  }
}

}  // namespace
