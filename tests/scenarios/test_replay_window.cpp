// A windowed run (on SDL's offscreen driver) runs at the machine's pace, every frame with
// its own time; its recording still replays headless to the same end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>

#include "tests/scenarios/run_trainsim.hpp"

namespace {

// A windowed trace also tells how fast the machine drew each second; that is no part of
// the run a replay reproduces.
std::string withoutFrameCounter(const std::string& trace) {
  static const std::regex counter(R"re("(fps|slowestFrameMs)":[0-9.e+-]+,?)re");
  return std::regex_replace(trace, counter, "");
}

using scenario::freshDir;
using scenario::readFile;
using scenario::runTrainsim;

TEST(ReplayWindow, AWindowedRunReplaysHeadlessToTheSameEnd) {
  // The child opens a real (invisible) window and a sound device that plays nowhere.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto dir = freshDir("replay-window");
  std::ofstream(dir / "drive.txt") << "0.3 touch 0 began @SliderThumb\n0.4 touch 0 moved 0.1 0.9\n"
                                      "2.0 touch 0 ended\n2.1 press @BrakeBtn\n2.8 release\n";
  const std::string common = " --dump-store --network off --data-dir " + (dir / "data").string();
  auto windowed = runTrainsim("--start-scene DriveTest --train 8 --max-seconds 3 --render-scale 0.25 --script " +
                                  (dir / "drive.txt").string() + " --record " + (dir / "run.replay").string() +
                                  " --trace " + (dir / "window.jsonl").string() + common,
                              dir);
  if (windowed.exitCode == 2) GTEST_SKIP() << "no window or GL on this machine: " << windowed.err;
  ASSERT_EQ(windowed.exitCode, 0) << windowed.err;
  auto replay = runTrainsim("--replay " + (dir / "run.replay").string() + " --dump-store --trace " +
                                (dir / "replay.jsonl").string(),
                            dir);
  ASSERT_EQ(replay.exitCode, 0) << replay.err;
  EXPECT_EQ(replay.out, windowed.out);
  const std::string windowTrace = readFile(dir / "window.jsonl");
  EXPECT_NE(windowTrace.find("\"fps\":"), std::string::npos);
  EXPECT_NE(windowTrace.find("\"slowestFrameMs\":"), std::string::npos);
  EXPECT_EQ(readFile(dir / "replay.jsonl"), withoutFrameCounter(windowTrace));
}

}  // namespace
