#pragma once
// The seven-day streak of the daily reward, on the player store. A day is a whole
// 24 hours after the moment the current day began ("PlayDate"), not a calendar day: the
// next day is there 24 hours later, and a gap of 48 hours or more starts the streak again.
#include <array>

#include "engine/core/wall_clock.hpp"

namespace engine {
class PrefsStore;
}

namespace game::screens {

// Coins of each streak day; entry d-1 is day d. They climb so that missing a day costs
// something, and the seventh is worth a week of waiting (the week in all buys a train).
inline constexpr std::array<int, 7> kDailyCoins{100, 200, 300, 400, 500, 750, 1500};

struct StreakDay {
  int day = 1;             // 1 to 7
  bool showPanel = true;   // false: today's coins were claimed already
};

// Sets the streak up on the first start, then ages it to `now` (the panel's start rule and
// its day check). A "PlayDate" that does not read (an older format, garbage) restarts the
// streak at day 1 with a log line saying why; a clock set back before it is the same day.
StreakDay checkStreak(engine::PrefsStore& store, engine::WallTime now);

// The claim: marks today claimed and pays its coins; returns the new balance.
int claimStreakDay(engine::PrefsStore& store, int coins);

}  // namespace game::screens
