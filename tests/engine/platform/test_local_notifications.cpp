/*
 * Checks that scheduled notifications are kept in a folder on disk and fall due by the engine's
 * wall clock. Each test works in its own temporary folder with the clock set to a fixed start, and
 * time passes only when a test installs a later clock. What reached the disk is checked by
 * building a second scheduler on the same folder, since that one can know only what it reads
 * there.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/core.hpp"
#include "engine/platform/local_notifications.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

class SchedulerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep tests that run at the same time out of each other's
    // folders. Anything left by an earlier run is removed, so the schedule starts empty.
    dir = fs::temp_directory_path() / ("notify_test_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    engine::installWallClock(e, engine::WallClock(e, start));
  }
  void TearDown() override { fs::remove_all(dir); }

  engine::LocalNotification note(int id, int hours, std::string data) {
    engine::LocalNotification n;
    n.id = id;
    n.delayHours = hours;
    n.title = "Rail Drive";
    n.message = " come back";
    n.vibrationPatternMs = {500, 500};
    n.callbackData = std::move(data);
    return n;
  }

  fs::path dir;
  engine::Engine e;
  // Midnight UTC on a fixed day, so due times can be compared exactly.
  engine::WallTime start = engine::WallTime(sys_days{year{2026} / 12 / 24});
};

TEST_F(SchedulerTest, RecordsSurviveTheRunAndFallDueAfterTheirDelay) {
  {
    // The scope ends this scheduler before the next one opens, so the records below must come from
    // the file.
    engine::NotificationScheduler s(dir, std::nullopt);
    s.sendCustom(note(7, 24, "Reward"));
    s.sendCustom(note(8, 72, "General"));
  }
  std::vector<std::string> presented;
  engine::NotificationScheduler s(dir, std::string("Reward"),
                                  [&](const engine::LocalNotification& n) {
                                    presented.push_back(n.callbackData);
                                    return false;  // a desktop without the service: still counted shown
                                  });
  ASSERT_EQ(s.scheduled().size(), 2u);
  EXPECT_EQ(s.openingCallbackData(), "Reward");
  const engine::LocalNotification& first = s.scheduled()[0];
  EXPECT_EQ(first.id, 7);
  EXPECT_EQ(first.due - first.scheduledAt, hours(24));
  EXPECT_EQ(first.due, start + hours(24));
  EXPECT_EQ(first.vibrationPatternMs, (std::vector<int>{500, 500}));
  // The clock still stands at the start, so neither the 24-hour nor the 72-hour note is due.
  s.showDue();
  EXPECT_TRUE(presented.empty());

  // Thirty hours on, the first note is due and the second is not. The second showDue() must not
  // present the first again, even though the callback returned false.
  engine::installWallClock(e, engine::WallClock(e, start + hours(30)));
  s.showDue();
  s.showDue();
  EXPECT_EQ(presented, std::vector<std::string>{"Reward"});
  EXPECT_TRUE(engine::NotificationScheduler(dir, std::nullopt).scheduled()[0].shown);

  s.cancelAll();
  EXPECT_TRUE(engine::NotificationScheduler(dir, std::nullopt).scheduled().empty());
}

TEST_F(SchedulerTest, AFileThatDoesNotReadStartsEmptyAndIsWrittenAfresh) {
  fs::create_directories(dir);
  // Three ways to fail: text that is not JSON, an id of the wrong type, and an object without the
  // list.
  for (const char* text : {"not json", "{\"notifications\": [{\"id\": \"x\"}]}", "{}"}) {
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // scheduler reads it.
    std::ofstream(dir / "notifications.json") << text;
    engine::NotificationScheduler s(dir, std::nullopt);
    EXPECT_TRUE(s.scheduled().empty()) << text;
    s.sendCustom(note(1, 24, "Reward"));
    EXPECT_EQ(engine::NotificationScheduler(dir, std::nullopt).scheduled().size(), 1u) << text;
  }
}

TEST_F(SchedulerTest, AnUnwritableFolderKeepsTheScheduleForTheRun) {
  fs::create_directories(dir.parent_path());
  // A plain file at the folder's path makes creating the folder fail whatever the user's
  // permissions are. The note must then still be held in memory.
  std::ofstream(dir) << "a file where the folder should be";
  engine::NotificationScheduler s(dir, std::nullopt);
  s.sendCustom(note(1, 24, "Reward"));
  EXPECT_EQ(s.scheduled().size(), 1u);
  fs::remove(dir);
}

}  // namespace
