#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "engine/core/log.hpp"
#include "engine/store/store.hpp"
#include "store_test_support.hpp"

namespace {

namespace fs = std::filesystem;
using engine::PrefsStore;

constexpr int kRounds = 40;
constexpr int kCounterKeys = 20;

std::string counterKey(int i) { return "k" + std::to_string(i); }

// Runs in the forked child: frames that each change every key to the frame number, commit,
// and only then report the frame. Bounded in case the parent never kills it.
[[noreturn]] void driveFrames(const fs::path& file, int reportFd) {
  auto store = PrefsStore::open(file);
  int frame = store->getInt("frame");
  for (int n = 0; n < 200000; ++n) {
    ++frame;
    store->setInt("frame", frame);
    for (int i = 0; i < kCounterKeys; ++i) store->setInt(counterKey(i), frame);
    store->setString("frameText", std::to_string(frame));
    store->commit();
    if (write(reportFd, &frame, sizeof frame) != static_cast<ssize_t>(sizeof frame)) break;
  }
  store.reset();
  _exit(0);
}

TEST(PrefsStoreCrash, KilledWriterLeavesExactlyTheLastCommittedFrame) {
  store_test::TempDir dir;
  const auto file = dir / "prefs.db";
  std::mt19937 random(20240611);
  std::uniform_int_distribution<useconds_t> runTime(0, 40000);
  engine::log::setMinimumLevel(engine::LogLevel::Warning);  // 80 "opened" lines say nothing

  int stored = 0;  // the frame in the store before each round; children continue from it
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      driveFrames(file, fds[1]);
    }
    close(fds[1]);
    // Every fourth child is killed at once, usually while it opens or creates the store.
    if (round % 4 != 0) usleep(runTime(random));
    kill(child, SIGKILL);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    int reported = stored;
    int frame = 0;
    while (read(fds[0], &frame, sizeof frame) == static_cast<ssize_t>(sizeof frame))
      reported = frame;
    close(fds[0]);

    auto store = PrefsStore::open(file);
    for (const auto& name : dir.files()) EXPECT_EQ(name.find("broken"), std::string::npos);
    const int j = store->getInt("frame");
    EXPECT_GE(j, reported);
    EXPECT_LE(j, reported + 1);  // killed between commit and report
    for (int i = 0; i < kCounterKeys; ++i) EXPECT_EQ(store->getInt(counterKey(i)), j);
    EXPECT_EQ(store->getString("frameText"), j == 0 ? "" : std::to_string(j));
    stored = j;
    if (::testing::Test::HasFailure()) break;
  }
  engine::log::setMinimumLevel(engine::LogLevel::Info);
  EXPECT_GT(stored, 0) << "no child ever committed a frame";
}

}  // namespace
