// The daily reward panel on the menu, as a returning player meets it.
#include <gtest/gtest.h>

#include "tests/game/screens/screens_run.hpp"

namespace {

using screens_test::ScreensRun;

TEST(DailyRewardPanel, AReturningPlayerSeesTheNextDayClaimsItAndTheMenuGoesOn) {
  ScreensRun run("Menu", "1.0 tap claim\n1.5 tap claim\n", [](engine::PrefsStore& s) {
    s.setInt(game::keys::Daily, 1);
    // Thirty hours lies past one day but short of two, so the streak moves on from day 2 to day 3
    // instead of starting again.
    s.setString(game::keys::PlayDate, engine::formatLocalTime(engine::wallNow() - std::chrono::hours(30)));
    s.setInt(game::keys::TotalDays, 2);
    s.setInt(game::keys::RewardClaimed, 1);
    s.setInt(game::keys::TotalMoney, 50);
  });
  run.seconds(0.5);
  auto* daily = run.find<game::screens::DailyReward>();
  ASSERT_NE(daily, nullptr);
  EXPECT_TRUE(daily->gameObject().activeSelf());
  EXPECT_EQ(daily->totaldays, 3);
  EXPECT_EQ(run.store->getInt(game::keys::RewardClaimed), 0);
  // The run is now at 1.7 s, so both claim taps, at 1.0 and 1.5, have been played and a second
  // payment would show in the total.
  run.seconds(1.2);
  EXPECT_EQ(run.coins(), 50 + game::screens::kDailyCoins[2]) << "claimed once";
  EXPECT_EQ(run.e.find("totalcoins")->getComponent<engine::ScreenText>()->text, std::to_string(run.coins()));
  EXPECT_FLOAT_EQ(daily->today->transform().position().x, daily->pos[2]);
  run.seconds(3.0);
  EXPECT_FALSE(daily->gameObject().activeSelf());
}

TEST(DailyRewardPanel, TheMenuWaitsBehindThePanel) {
  // When today's reward is already claimed, the same press at 2.7 s opens the train shop, so here
  // only the panel holds it back.
  ScreensRun run("Menu", "2.7 tap play\n");  // a fresh store: day 1 waits
  run.seconds(3.2);
  EXPECT_EQ(run.scene(), "Menu") << "the press stays on the panel";
  EXPECT_TRUE(run.e.find("daily"));
}

}  // namespace
