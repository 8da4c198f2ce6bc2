/*
 * Checks how moments are written as local text and read back, and how the engine's wall clock
 * moves once it is pinned to a start time. Expected moments are built from UTC fields, independent
 * of the local zone, so they can serve as a yardstick for the conversions. The zone belongs to the
 * whole process, so the fixture replaces it before each test and puts the earlier setting back
 * afterwards. One parser demands a single exact layout with an offset; the other also takes a T
 * separator and a missing offset.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "engine/core/core.hpp"

namespace {

using namespace std::chrono;
using engine::WallTime;

WallTime utc(int y, unsigned mo, unsigned d, int h, int mi, int s) {
  return WallTime(sys_days{year{y} / month{mo} / day{d}}) + hours(h) + minutes(mi) + seconds(s);
}

// Runs with a fixed zone that has summer time, so offsets change within a year.
class WallClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Copied into a string because setenv may invalidate the pointer that getenv returned.
    if (const char* tz = std::getenv("TZ")) saved_ = tz;
    // The sign in a TZ rule is reversed: CET-1 means one hour ahead of UTC. Summer time, two hours
    // ahead, runs from the last Sunday in March to the last Sunday in October.
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);  // no zone files needed
    tzset();
  }
  void TearDown() override {
    // An empty optional means TZ was not set at all, which is different from being set to an empty
    // text, so it is removed again.
    if (saved_) setenv("TZ", saved_->c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }
  std::optional<std::string> saved_;
};

TEST_F(WallClockTest, LocalTextCarriesItsOffsetAndReadsBackToTheSameMoment) {
  const WallTime winter = utc(2026, 12, 24, 8, 30, 0);
  const WallTime summer = utc(2026, 7, 1, 22, 59, 59);
  EXPECT_EQ(engine::formatLocalTime(winter), "2026-12-24 09:30:00 +0100");
  // 22:59:59 UTC plus two hours crosses midnight, so the date moves on as well.
  EXPECT_EQ(engine::formatLocalTime(summer), "2026-07-02 00:59:59 +0200");
  EXPECT_EQ(engine::parseLocalTime("2026-12-24 09:30:00 +0100"), winter);
  EXPECT_EQ(engine::parseLocalTime(engine::formatLocalTime(summer)), summer);
  // Written elsewhere, read here: the offset names the moment.
  EXPECT_EQ(engine::parseLocalTime("2026-12-24 03:30:00 -0500"), winter);
}

TEST_F(WallClockTest, TextsThatAreNotOurFormatDoNotRead) {
  // Besides wrong layouts, the list has well-shaped texts with impossible values, such as 30
  // February, month 13 or hour 24, and near misses that a loose number scan would let through,
  // such as a trailing blank or a signed year.
  for (const char* bad : {"", "garbage", "12/24/2026 09:30:00", "24.12.2026 09:30", "2026-12-24 09:30:00",
                          "2026-12-24T09:30:00 +0100", "2026-02-30 09:30:00 +0100", "2026-13-01 09:30:00 +0100",
                          "2026-12-24 24:00:00 +0100", "2026-12-24 09:60:00 +0100", "2026-12-24 09:30:00 +1500",
                          "2026-12-24 09:30:00 +0100 ", "2026-12-24 09:30:00 0100", "+026-12-24 09:30:00 +0100",
                          "2026-12-24 09:30:0x +0100"})
    EXPECT_FALSE(engine::parseLocalTime(bad)) << bad;
}

TEST_F(WallClockTest, GivenTimesMayLeaveOutTheOffsetAndUseT) {
  // With no offset the text is taken as local time: 09:30 in winter is 08:30 UTC. A given offset,
  // as in the third case, overrides the local zone.
  EXPECT_EQ(engine::parseGivenTime("2026-12-24 09:30:00"), utc(2026, 12, 24, 8, 30, 0));
  EXPECT_EQ(engine::parseGivenTime("2026-12-24T09:30:00"), utc(2026, 12, 24, 8, 30, 0));
  EXPECT_EQ(engine::parseGivenTime("2026-12-24T09:30:00 +0000"), utc(2026, 12, 24, 9, 30, 0));
  EXPECT_FALSE(engine::parseGivenTime("tomorrow"));
}

TEST_F(WallClockTest, PinnedClockMovesWithTheRunsUnscaledClock) {
  engine::Engine e;
  // Before a clock is installed, wallNow follows the system clock; the 5 s allow for a slow run.
  EXPECT_NEAR(duration<double>(engine::wallNow() - system_clock::now()).count(), 0.0, 5.0);
  const WallTime start = utc(2026, 12, 24, 8, 0, 0);
  engine::installWallClock(e, engine::WallClock(e, start));
  EXPECT_EQ(engine::wallNow(), start);
  e.time().setTimeScale(0.0f);  // a paused game still lives in real time
  // 30 frames of 0.1 s make 3 s, and the tolerance absorbs the rounding of the repeated sums.
  for (int i = 0; i < 30; ++i) e.frame(0.1);
  EXPECT_NEAR(duration<double>(engine::wallNow() - start).count(), 3.0, 1e-6);
}

}  // namespace
