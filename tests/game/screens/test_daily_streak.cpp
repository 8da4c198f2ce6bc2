/*
 * Checks how the stored PlayDate and the current time decide the day of the reward streak, whether
 * the panel shows and what is written back. Each case fills an in-memory store, calls checkStreak
 * with the fixed time kNow and compares both the returned day and the stored keys. As the time is
 * passed in, the results do not depend on when the tests run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/core.hpp"
#include "engine/store/prefs_store.hpp"
#include "game/screens/daily_streak.hpp"
#include "game/shell/prefs_keys.hpp"

namespace {

using namespace std::chrono;
using game::screens::checkStreak;
namespace keys = game::keys;

const engine::WallTime kNow = engine::WallTime(sys_days{year{2026} / 12 / 24}) + hours(9);

struct Stored {
  int day;
  int claimed;
  std::string playDate;
};

std::unique_ptr<engine::PrefsStore> storeWith(const Stored& s) {
  auto store = engine::PrefsStore::inMemory();
  store->setInt(keys::Daily, 1);
  store->setInt(keys::TotalDays, s.day);
  store->setInt(keys::RewardClaimed, s.claimed);
  store->setString(keys::PlayDate, s.playDate);
  return store;
}

// A negative h gives a date after kNow: hoursBefore(-30) is 30 hours ahead, which is how a clock
// set back is played.
std::string hoursBefore(int h) { return engine::formatLocalTime(kNow - hours(h)); }

TEST(DailyStreak, FirstStartShowsDayOneAndTheClaimPaysItsCoins) {
  auto store = engine::PrefsStore::inMemory();
  store->setInt(keys::TotalMoney, 50);
  const game::screens::StreakDay d = checkStreak(*store, kNow);
  EXPECT_EQ(d.day, 1);
  EXPECT_TRUE(d.showPanel);
  EXPECT_EQ(store->getInt(keys::Daily), 1);
  EXPECT_EQ(store->getString(keys::PlayDate), engine::formatLocalTime(kNow));
  EXPECT_EQ(game::screens::claimStreakDay(*store, game::screens::kDailyCoins[0]), 50 + game::screens::kDailyCoins[0]);
  EXPECT_EQ(store->getInt(keys::RewardClaimed), 1);
  // The same day again: nothing more to claim.
  EXPECT_FALSE(checkStreak(*store, kNow + hours(23)).showPanel);
}

TEST(DailyStreak, TheAgeOfPlayDateDecidesTheDay) {
  struct Case {
    const char* what;
    Stored stored;
    int day;
    bool show;
    bool playDateMoves;
  };
  // Below 24 h the day stays, from 24 h it goes up by one, and from 48 h it restarts: day 5
  // becomes 6 after 47 h but 1 after 48 h. Day 7 is the last, so the next one is 1.
  const std::vector<Case> cases = {
      {"same day, unclaimed", {3, 0, hoursBefore(5)}, 3, true, false},
      {"same day, claimed", {3, 1, hoursBefore(23)}, 3, false, false},
      {"30 h later", {3, 1, hoursBefore(30)}, 4, true, true},
      {"exactly 24 h later", {3, 1, hoursBefore(24)}, 4, true, true},
      {"a missed claim still counts", {3, 0, hoursBefore(30)}, 4, true, true},
      {"47 h later", {5, 1, hoursBefore(47)}, 6, true, true},
      {"48 h later", {5, 1, hoursBefore(48)}, 1, true, true},
      {"50 h later", {5, 1, hoursBefore(50)}, 1, true, true},
      {"day 7 to 8 wraps", {7, 1, hoursBefore(30)}, 1, true, true},
      {"clock set back, claimed", {4, 1, hoursBefore(-30)}, 4, false, false},
      {"clock set back, unclaimed", {4, 0, hoursBefore(-3)}, 4, true, false},
      {"a day count that was never a day", {0, 1, hoursBefore(2)}, 1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto store = storeWith(c.stored);
    const game::screens::StreakDay d = checkStreak(*store, kNow);
    EXPECT_EQ(d.day, c.day);
    EXPECT_EQ(store->getInt(keys::TotalDays), c.day);
    EXPECT_EQ(d.showPanel, c.show);
    // On the same day the old date must stay: if each start moved it to now, a player who starts
    // often would never reach the 24 h.
    EXPECT_EQ(store->getString(keys::PlayDate), c.playDateMoves ? engine::formatLocalTime(kNow) : c.stored.playDate);
    // A new day has to clear the claimed flag, or its reward could not be claimed.
    if (c.playDateMoves) {
      EXPECT_EQ(store->getInt(keys::RewardClaimed), 0);
    }
  }
}

TEST(DailyStreak, APlayDateThatDoesNotReadRestartsTheStreakAndSaysWhy) {
  std::vector<std::string> lines;
  // The sink writes into the local `lines`, so it has to be removed before the test returns.
  const int sink = engine::log::addSink([&](engine::LogLevel, std::string_view l) { lines.emplace_back(l); });
  for (const char* old : {"12/20/2026 09:00:00", "garbage", ""}) {
    SCOPED_TRACE(old);
    // Emptied for each input, so that a message from an earlier one cannot pass for this one.
    lines.clear();
    auto store = storeWith({5, 1, old});
    const game::screens::StreakDay d = checkStreak(*store, kNow);
    EXPECT_EQ(d.day, 1);
    EXPECT_TRUE(d.showPanel);
    EXPECT_EQ(store->getString(keys::PlayDate), engine::formatLocalTime(kNow));
    bool said = false;
    for (const std::string& l : lines) said = said || l.find("the streak starts again at day 1") != std::string::npos;
    EXPECT_TRUE(said);
  }
  engine::log::removeSink(sink);
}

}  // namespace
