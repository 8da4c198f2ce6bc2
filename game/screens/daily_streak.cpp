/*
 * Keeps the streak in the player store as a start time, a day number and a claimed flag.
 * checkStreak compares the stored start with the given time and stays on the day, moves on by one
 * or restarts at day 1; claimStreakDay records the claim and adds the coins.
 */
#include "game/screens/daily_streak.hpp"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

#include "engine/core/log.hpp"
#include "engine/store/prefs_store.hpp"
#include "game/shell/prefs_keys.hpp"

namespace game::screens {
namespace {

void beginDay(engine::PrefsStore& store, engine::WallTime now, int day) {
  store.setString(keys::PlayDate, engine::formatLocalTime(now));
  store.setInt(keys::TotalDays, day);
  store.setInt(keys::RewardClaimed, 0);
}

}  // namespace

StreakDay checkStreak(engine::PrefsStore& store, engine::WallTime now) {
  // beginDay writes PlayDate before it is read below, so a first start parses a fresh date, counts
  // zero days and shows the panel for day 1.
  if (store.getInt(keys::Daily) <= 0) {
    store.setInt(keys::Daily, 1);
    beginDay(store, now, 1);
  }

  StreakDay result;
  const std::string stored = store.getString(keys::PlayDate);
  const std::optional<engine::WallTime> playDate = engine::parseLocalTime(stored);
  engine::log::info("LastDay: ", engine::log::printable(stored));
  engine::log::info("CurrDay: ", engine::formatLocalTime(now));
  if (!playDate) {
    engine::log::warn("daily reward: PlayDate \"", engine::log::printable(stored.substr(0, 60)),
                      "\" is not a date of the form YYYY-MM-DD HH:MM:SS +HHMM; the streak starts again at day 1");
    beginDay(store, now, 1);
  } else {
    // Whole 24-hour periods, truncated towards zero: a clock set back reads as today.
    const auto days = std::chrono::duration_cast<std::chrono::hours>(now - *playDate).count() / 24;
    // A gap of 23 hours gives 0, 47 gives 1 and 48 gives 2. Just this branch consults the claimed
    // flag; a newly begun day keeps the default showPanel of true.
    if (days <= 0) {
      engine::log::info("today");
      result.showPanel = store.getInt(keys::RewardClaimed) != 1;
    } else if (days == 1) {
      engine::log::info("New Reward!");
      // From day 7 this stores 8, which the range check below turns into 1.
      beginDay(store, now, store.getInt(keys::TotalDays) + 1);
    } else {
      beginDay(store, now, 1);
      engine::log::info("total days greater than 1");
    }
  }
  int day = store.getInt(keys::TotalDays);
  engine::log::info(day);
  // After day 7 comes day 1; a count that was never a streak day (0, negative) is day 1 too.
  if (day > 7 || day < 1) {
    day = 1;
    store.setInt(keys::TotalDays, 1);
  }
  result.day = day;
  return result;
}

// RewardClaimed is not consulted here, so the caller must call this once per day; DailyReward
// holds to that with its testing flag.
int claimStreakDay(engine::PrefsStore& store, int coins) {
  store.setInt(keys::RewardClaimed, 1);
  const int balance = store.getInt(keys::TotalMoney) + coins;
  store.setInt(keys::TotalMoney, balance);
  return balance;
}

}  // namespace game::screens
