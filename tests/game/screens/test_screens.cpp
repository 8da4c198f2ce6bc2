// The menu screens driven by scripted taps, as a player or tester drives them.
#include <gtest/gtest.h>

#include <numeric>

#include "engine/video/video.hpp"
#include "tests/game/screens/screens_run.hpp"

using game::keys::TotalMoney;
using screens_test::ScreensRun;
namespace gs = game::screens;

namespace {

// Makes the setup function that fills a run's store. An initializer_list does not own its
// elements, so the pairs are copied into a vector that the returned function keeps for itself.
auto keys(std::initializer_list<std::pair<std::string, int>> ints) {
  std::vector<std::pair<std::string, int>> copy(ints);
  return [copy](engine::PrefsStore& s) {
    for (const auto& [k, v] : copy) s.setInt(k, v);
  };
}

}  // namespace

TEST(StartUp, FirstRunWaitsForAcceptanceAndTheGiftDoesNotLeadOn) {
  engine::VideoPlayer::setLockstep(true);
  // The gift's coin pop-up comes over the page; its close button shows up late.
  ScreensRun run("Splash", "4.0 tap ClaimBtn\n7.5 tap CoinsClaimClose\n8.0 tap ClaimBtn\n8.5 tap AcceptBtn\n");
  // Stops 0.1 s short of the first scripted tap, to see the page before anything is pressed.
  run.seconds(3.9);
  // The splash has played; the welcome page is up and nothing else has opened.
  ASSERT_NE(gs::WelcomePageHandler::instance, nullptr);
  EXPECT_TRUE(gs::WelcomePageHandler::instance->isOpen());
  EXPECT_TRUE(run.log.contains("welcomegift open"));
  EXPECT_EQ(run.store->getInt(game::keys::SessionCount), 1);
  // At 4.2 s the tap on the gift has been played, but none of the later ones.
  run.seconds(0.3);
  // The gift is paid once and the page opens again: only acceptance leads on.
  EXPECT_EQ(run.coins(), 500);
  EXPECT_TRUE(gs::WelcomePageHandler::instance->isOpen());
  EXPECT_FALSE(gs::WelcomePageHandler::instance->claimInteractive());
  // By 8.2 s the coin pop-up has been closed and the gift button pressed again; the accept button
  // comes only at 8.5 s.
  run.seconds(4.0);
  EXPECT_EQ(run.coins(), 500) << "a second press of the spent gift button pays nothing";
  EXPECT_EQ(run.scene(), "Splash");
  // Acceptance is stored at once, while the scene change is given more time below. The flag is the
  // text "true", not a number.
  run.seconds(0.5);
  EXPECT_EQ(run.store->getString(game::keys::IsGotWelcomeGift), "true");
  run.seconds(5.0);
  EXPECT_EQ(run.scene(), "Menu");
}

TEST(StartUp, LaterRunsGoStraightOnAndCountTheirSession) {
  engine::VideoPlayer::setLockstep(true);
  ScreensRun run("Splash", "", [](engine::PrefsStore& s) {
    s.setString(game::keys::IsGotWelcomeGift, "true");
    s.setInt(game::keys::SessionCount, 1);
  });
  run.seconds(2.0);
  EXPECT_EQ(run.store->getInt(game::keys::SessionCount), 2);
  EXPECT_EQ(run.scene(), "Splash");  // the splash video is still on
  // That makes 8.5 s in all, just past the 8 s that the three waits add up to.
  run.seconds(6.5);
  EXPECT_FALSE(run.log.contains("welcomegift open"));
  EXPECT_EQ(run.scene(), "Menu");  // 3 s splash, 4 s for the menu-ad picture, 1 s title
}

TEST(StartUp, WelcomePageLinksAndClosingTheProgram) {
  engine::VideoPlayer::setLockstep(true);
  ScreensRun run("Splash", "4.0 tap TermsBtn\n4.2 tap PrivacyBtn\n4.4 tap CloseAppBtn\n");
  run.seconds(4.5);
  // The links are compared in the order of the taps, terms before privacy.
  const auto& links = run.bridge->openedLinks();
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0], game::ads::AdManager::instance->Termofserviceurl);
  EXPECT_EQ(links[1], game::ads::AdManager::instance->Privacypolicyurl);
  EXPECT_TRUE(run.e.quitRequested());
}

TEST(Menu, PlayDuringTheShowTransitionIsIgnored) {
  struct Case {
    const char* script;
    const char* after;
  } cases[] = {{"1.2 tap play\n", "Menu"}, {"2.7 tap play\n", "TrainSelection"}};
  // The two presses fall before and after the end of the show transition. Today's reward counts as
  // claimed, so the daily panel cannot be what swallows the early one.
  for (const Case& c : cases) {
    ScreensRun run("Menu", c.script, screens_test::dailyClaimedToday);
    run.seconds(3.2);
    EXPECT_EQ(run.scene(), c.after) << c.script;
  }
}

TEST(Menu, SoundSwitchHoldsAcrossScenesButNotRestarts) {
  {
    // The braces end this run before the restart is built, as both work on the same statics, such
    // as Newmenu::sound.
    ScreensRun run("Menu",
                   "3.0 tap settingsbutton\n4.0 tap soundbutton\n5.0 tap settings_home\n7.0 tap play\n"
                   "8.0 tap Backbtn\n",
                   screens_test::dailyClaimedToday);
    // Just after the tap on the sound button at 4.0 s: the static, the listener volume and the
    // stored text must all agree.
    run.seconds(4.2);
    EXPECT_FALSE(gs::Newmenu::sound);
    EXPECT_EQ(run.audio->listenerVolume(), 0.0f);
    EXPECT_EQ(run.store->getString(game::keys::sound), "False");
    // At 7.7 s the press on play has led to the shop, and at 8.7 s the back button has led to the
    // menu again. Neither scene may turn the sound back on.
    run.seconds(3.5);
    EXPECT_EQ(run.scene(), "TrainSelection");
    EXPECT_EQ(run.audio->listenerVolume(), 0.0f);
    run.seconds(1.0);
    EXPECT_EQ(run.scene(), "Menu");
    EXPECT_EQ(run.store->getString(game::keys::sound), "False");
  }
  // The store still says "False" from before, yet a new start has to come up with sound and
  // overwrite the key with "True".
  ScreensRun restart("Menu", "", [](engine::PrefsStore& s) {
    screens_test::dailyClaimedToday(s);
    s.setString(game::keys::sound, "False");
  });
  restart.seconds(0.2);
  EXPECT_EQ(restart.audio->listenerVolume(), 1.0f);
  EXPECT_EQ(restart.store->getString(game::keys::sound), "True");
}

TEST(TrainSelection, TheEndTrainsHideTheirOuterArrow) {
  struct Case {
    int train;
    const char* script;
  } cases[] = {{1, "0.5 tap left\n"}, {8, "0.5 tap right\n"}};
  for (const Case& c : cases) {
    ScreensRun run("TrainSelection", c.script);
    // trainno is a static that outlives scenes, so the test picks the train directly, before the
    // scripted tap at 0.5 s.
    gs::TrainSelection::trainno = c.train;
    run.seconds(1.0);
    auto* shop = run.find<gs::TrainSelection>();
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(gs::TrainSelection::trainno, c.train);
    // Train 1 has nothing to its left and train 8 nothing to its right. The tap at the hidden
    // arrow must not move trainno out of 1 to 8, while the other arrow stays drawn.
    EXPECT_FALSE((c.train == 1 ? shop->left : shop->right)->isDrawn());
    EXPECT_TRUE((c.train == 1 ? shop->right : shop->left)->isDrawn());
  }
}

TEST(TrainSelection, BuyingNeedsThePriceAndExactlyThePriceLeavesNothing) {
  struct Case {
    int coins;
    bool owned;
    const char* after;
  } cases[] = {{3500, true, "LevelSelection"}, {3499, false, "TrainSelection"}};
  // With 3500 coins train 8 is bought, 0 remain and play leads on. With 3499 nothing is taken, the
  // train stays locked and play keeps the player in the shop.
  for (const Case& c : cases) {
    ScreensRun run("TrainSelection", "0.5 tap buy\n1.0 tap play\n", keys({{"TotalMoney", c.coins}}));
    gs::TrainSelection::trainno = 8;
    run.seconds(1.2);
    EXPECT_EQ(run.coins(), c.owned ? 0 : c.coins);
    EXPECT_EQ(run.store->getInt("train8"), c.owned ? 1 : 0);
    EXPECT_EQ(run.scene(), c.after);
  }
}

TEST(TrainSelection, ChannelCoinsBuyAtOnceAndTheVideoButtonTakesItsPlace) {
  // The 1000 coins at the start and those paid by the channel button together make exactly the
  // price of train 2, so the purchase 0.2 s later leaves 0.
  ScreensRun run("TrainSelection", "0.5 tap YouTubeBtn\n0.7 tap buy\n", keys({{"TotalMoney", 1000}}));
  gs::TrainSelection::trainno = 2;
  run.seconds(1.0);
  EXPECT_EQ(run.coins(), 0);
  EXPECT_EQ(run.store->getInt("train2"), 1);
  EXPECT_EQ(run.store->getInt(game::keys::subscribed), 1);
  ASSERT_EQ(run.bridge->openedLinks().size(), 1u);
  EXPECT_EQ(run.bridge->openedLinks()[0], gs::kChannelPage);
  auto* shop = run.find<gs::TrainSelection>();
  EXPECT_TRUE(shop->watchVideoBtn->isDrawn());
  EXPECT_FALSE(shop->YouTubeBtn->gameObject().activeSelf());
}

TEST(TrainSelection, OnlyAVideoWatchedToTheEndPays) {
  engine::VideoPlayer::setLockstep(true);
  // Too early (nothing loaded yet), then skipped, then watched to the end.
  ScreensRun run("Splash", "0.5 tap watchVideoBtn\n3.0 tap watchVideoBtn\n4.6 tap AdSkip\n8.0 tap watchVideoBtn\n"
                           "11.5 tap AdClose\n",
                 [](engine::PrefsStore& s) {
                   // With the gift flag stored, the welcome page stays away; with `subscribed`
                   // set, the shop shows the video button instead of the channel button.
                   s.setString(game::keys::IsGotWelcomeGift, "true");
                   s.setInt(game::keys::subscribed, 1);
                 });
  run.seconds(0.1);
  // The ads layer's object is alive; the start-up counts as done, as it is by the time a
  // player reaches the shop.
  ASSERT_NE(game::ads::AdManager::instance, nullptr);
  game::ads::AdManager::instance->IsMenuLoaded = true;
  // The run begins in Splash and loads the shop only now, so the shop finds AdManager::instance
  // already in place.
  run.e.scenes().loadScene("TrainSelection");
  run.seconds(0.2);
  auto* shop = run.find<gs::TrainSelection>();
  ASSERT_NE(shop, nullptr);
  EXPECT_TRUE(shop->watchVideoBtn->isDrawn());
  // At 0.8 s the first tap has been played with no video loaded, so no coins may come from it.
  run.seconds(0.5);
  EXPECT_EQ(run.coins(), 0);
  // At 5.3 s the video started at 3.0 has been skipped at 4.6.
  run.seconds(4.5);
  EXPECT_EQ(run.coins(), 0) << "a skipped video pays nothing";
  EXPECT_EQ(run.scene(), "TrainSelection") << "the tap on the ad's skip button stays on the ad";
  // At 12.3 s the video started at 8.0 has run to its end and been closed at 11.5, which pays the
  // 500 coins once.
  run.seconds(7.0);
  EXPECT_EQ(run.coins(), 500);
  EXPECT_EQ(shop->totalcoins->text, "500");
}

TEST(LevelSelection, ThePageShownHoldsTheNewestLevel) {
  struct Case {
    int unlocked, page;
    bool set2;
  } cases[] = {{0, 1, false}, {1, 1, false}, {6, 2, false}, {11, 3, true}, {16, 4, true}, {20, 4, true}};
  // Each page holds five levels, so the newest level u is on page (u - 1) / 5 + 1: level 6 gives
  // 2, level 11 gives 3 and level 20 gives 4.
  for (const Case& c : cases) {
    ScreensRun run("LevelSelection", "", keys({{"unlockLevels", c.unlocked}}));
    run.seconds(0.1);
    auto* select = run.find<gs::LevelSelection1>();
    ASSERT_NE(select, nullptr);
    // Nothing unlocked counts as level 1, and the page writes that 1 back to the store.
    const int u = std::max(1, c.unlocked);
    EXPECT_EQ(run.store->getInt(game::keys::unlockLevels), u);
    EXPECT_EQ(select->CurWorld, c.page) << c.unlocked;
    EXPECT_EQ(select->Next->isDrawn(), c.page < 4) << c.unlocked;
    EXPECT_EQ(select->Prev->isDrawn(), c.page > 1) << c.unlocked;
    // The second set holds levels 11 to 20, so it is active on pages 3 and 4.
    EXPECT_EQ(select->LevelSet2->activeSelf(), c.set2) << c.unlocked;
    for (int i = 0; i < 20; ++i) {
      const engine::ScreenImage& button = *select->LevelsNew[static_cast<std::size_t>(i)];
      // The index counts from 0 and levels from 1. Exactly one button may carry the newest colour,
      // also when it sits on a page that is not shown.
      EXPECT_EQ(button.color == gs::LevelSelection1::kNewest, i + 1 == u) << c.unlocked << " level " << i + 1;
      EXPECT_EQ(button.gameObject().activeInHierarchy(), (i / 5) + 1 == c.page);
    }
  }
}

TEST(LevelSelection, OnlyUnlockedButtonsOfTheShownPageReact) {
  // Levels 1 and 6, and 2 and 7, share their places on pages 1 and 2.
  struct Case {
    const char* script;
    int level;
    const char* after;
  } cases[] = {{"0.5 press 0.18 0.52\n0.55 release\n", 6, "Loading"},
               {"0.5 press 0.34 0.52\n0.55 release\n", 1, "LevelSelection"},
               {"0.2 tap Prev\n0.4 tap LevelBtn2\n", 2, "Loading"}};
  // Level 6 is the newest, so page 2 opens first. The first press picks 6 and not the hidden 1.
  // The second hits the locked 7, and the hidden 2 beneath must not answer, so level stays 1. In
  // the third, going back a page makes 2 reachable.
  for (const Case& c : cases) {
    ScreensRun run("LevelSelection", c.script, keys({{"unlockLevels", 6}}));
    run.seconds(0.7);
    EXPECT_EQ(gs::LevelSelection1::level, c.level) << c.script;
    EXPECT_EQ(run.scene(), c.after) << c.script;
  }
}

TEST(LevelComplete, FirstWinsPayTheLevelAndReplaysHalf) {
  struct Case {
    int level, unlocked, score;
    int coinsAfter, unlockedAfter;
  } cases[] = {
      {3, 3, 400, 1000 + 400 + 2 * 7, 4},  // first win of the newest level
      {2, 5, 401, 1000 + 200 + 2 * 7, 5},  // a replay: 401 / 2
  };
  for (const Case& c : cases) {
    // With 7 XP points counted twice, the first win ends at 1000 + 400 + 14 = 1414 coins. The
    // replay halves 401 to 200 in whole numbers and ends at 1214.
    ScreensRun run("LevelComplete", "",
                   keys({{"TotalMoney", 1000}, {"unlockLevels", c.unlocked}, {"XPoints", 7}, {"LevelXp", -12}}));
    gs::LevelSelection1::level = c.level;
    // One frame brings the page up without paying yet. The payment reads levelscores later, so the
    // score can still be replaced here; the check on the coins guards that order.
    run.seconds(1.0 / 60.0);
    auto* done = run.find<gs::LevelComplete>();
    ASSERT_NE(done, nullptr);
    ASSERT_EQ(run.coins(), 1000) << "paid before its scores were set";
    done->levelscores[static_cast<std::size_t>(c.level - 1)] = c.score;
    run.seconds(0.5);
    EXPECT_EQ(run.coins(), c.coinsAfter);
    // Only a win of the newest level, where level equals unlockLevels, unlocks another: 3 becomes
    // 4, while replaying 2 leaves 5 as it is.
    EXPECT_EQ(run.store->getInt(game::keys::unlockLevels), c.unlockedAfter);
    // The total grows by XPoints. LevelXp is only shown, with its sign, and does not lower it.
    EXPECT_EQ(run.store->getInt(game::keys::TotalXP), 7);
    EXPECT_EQ(done->coinstext->text, "100");
    EXPECT_EQ(done->xptext->text, "-12");
    EXPECT_EQ(done->scoretext->text, std::to_string(c.coinsAfter));
    EXPECT_TRUE(run.log.contains("call add in level " + std::to_string(c.level)));
  }
}

TEST(LevelComplete, RateAndShareMomentsAskOnceThenLeadStraightOn) {
  struct Case {
    int level;  // won for the first time, so unlockLevels becomes level + 1
    int rated, shared;
    bool ratePopup, sharePopup;
  } cases[] = {
      {2, 0, 0, true, false},  // 3 is a rate moment
      {3, 0, 0, false, true},  // 4 is a share moment
      {2, 1, 0, false, false},
      {1, 0, 0, false, false},
  };
  for (const Case& c : cases) {
    ScreensRun run("LevelComplete", "1.5 tap next\n",
                   keys({{"unlockLevels", c.level}, {"RateClicked", c.rated}, {"ShareFriends", c.shared}}));
    gs::LevelSelection1::level = c.level;
    // Right after the tap at 1.5 s and before any scene change, so the page and its pop-ups still
    // exist to be looked at.
    run.seconds(1.6);
    auto* done = run.find<gs::LevelComplete>();
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->ratepopup->activeSelf(), c.ratePopup) << c.level;
    EXPECT_EQ(done->friendspopup->activeSelf(), c.sharePopup) << c.level;
    run.seconds(0.4);
    // A pop-up holds the player on the page. Without one, because the level is no such moment or
    // the player has already rated, next goes on to the shop.
    EXPECT_EQ(run.scene(), c.ratePopup || c.sharePopup ? "LevelComplete" : "TrainSelection") << c.level;
  }
}

TEST(LevelComplete, TheRatePopupHoldsTheButtonsUntilClosed) {
  // Home opens the rate pop-up instead of leaving, moregames is pressed behind it, rateit opens
  // the store page, and rateclose then finishes the way home.
  ScreensRun run("LevelComplete", "1.5 tap home\n2.0 tap moregames\n2.2 tap rateit\n2.6 tap rateclose\n",
                 keys({{"unlockLevels", 2}}));
  gs::LevelSelection1::level = 2;
  run.seconds(2.5);
  EXPECT_EQ(run.scene(), "LevelComplete");
  EXPECT_EQ(run.store->getInt(game::keys::RateClicked), 1);
  // More games did nothing behind the pop-up.
  ASSERT_EQ(run.bridge->openedLinks().size(), 1u) << run.bridge->openedLinks().back();
  EXPECT_EQ(run.bridge->openedLinks()[0], gs::storePageOfThisGame());
  run.seconds(0.7);
  EXPECT_EQ(run.scene(), "Menu");  // the target of the press that opened it
}

TEST(LevelComplete, SharingLeavesThePopupOpenAndTheMainButtonsWork) {
  // Winning level 3 unlocks level 4, a share moment, so home opens the friends pop-up. The later
  // press on next wins over the remembered home and leads to the shop.
  ScreensRun run("LevelComplete", "1.5 tap home\n2.0 tap share\n2.5 tap next\n", keys({{"unlockLevels", 3}}));
  gs::LevelSelection1::level = 3;
  run.seconds(2.2);
  auto* done = run.find<gs::LevelComplete>();
  ASSERT_NE(done, nullptr);
  EXPECT_TRUE(done->friendspopup->activeSelf());
  EXPECT_EQ(run.store->getInt(game::keys::ShareFriends), 1);
  run.seconds(0.7);
  EXPECT_EQ(run.scene(), "TrainSelection");
}

TEST(LevelFailed, ReasonsAndACrashWhilePausedShowAtNormalSpeed) {
  struct Case {
    int reason;
    const char* headline;
  } cases[] = {{2, "CRASH"}, {3, "TIME-UP"}, {4, "Level Fail"}, {0, "TRY AGAIN"}};
  for (const Case& c : cases) {
    ScreensRun run("LevelFailed", "1.5 tap retryBtn\n", keys({{"LevelFailCondition", c.reason}}));
    // A scale of 0 would carry over from the lost level and stop all scaled time, so the page has
    // to set it back to 1 itself.
    run.e.time().setTimeScale(0.0f);  // the level was paused when it was lost
    run.seconds(0.5);
    EXPECT_EQ(run.e.time().timeScale(), 1.0f);
    auto* failed = run.find<gs::LevelFailed>();
    ASSERT_NE(failed, nullptr);
    // Reason 0 has no headline of its own and gets the general "TRY AGAIN".
    EXPECT_EQ(failed->failtextmain->text, c.headline);
    EXPECT_FALSE(failed->failtext->text.empty());
    // The report comes from the ads layer, so it is asked for only when the ads object exists.
    EXPECT_TRUE(run.log.contains("page report") || !game::ads::AdManager::instance);
    run.seconds(1.2);
    EXPECT_EQ(run.scene(), "Loading") << c.reason;
  }
}

TEST(Loading, TheReadOutRunsHalfAgainAsFastAndStopsAt100) {
  struct Case {
    float progress;
    int shown;
  } cases[] = {{0.0f, 0}, {0.1f, 15}, {0.5f, 75}, {0.66f, 99}, {2.0f / 3.0f, 100}, {0.9f, 100}, {1.0f, 100}};
  // The shown number is progress times 150, held at 100: 0.1 gives 15, 0.66 gives 99, and 0.9
  // would give 135. Two thirds is the edge, where float rounding must not leave 99.
  for (const Case& c : cases) EXPECT_EQ(gs::LoadingNew::shownPercent(c.progress), c.shown) << c.progress;
}

TEST(Loading, LoadsTheChosenLevelAndAnUnknownOneLeadsHome) {
  struct Case {
    int level;
    const char* after;
  } cases[] = {{3, "Level3"}, {42, "Menu"}};
  // Level 3 has a scene of its own name. For 42 the loader must fall back to the menu instead of
  // staying on the loading page.
  for (const Case& c : cases) {
    ScreensRun run("Loading", "");
    gs::LevelSelection1::level = c.level;
    run.seconds(0.6);
    EXPECT_EQ(run.scene(), c.after);
  }
}

TEST(Economy, WinningEachLevelOnceInOrderAffordsTrainNAfterLevel2NMinus1) {
  const auto& scores = gs::kLevelScores;
  const auto& prices = gs::TrainSelection::kBuyPrices;
  // Sums the first `levels` scores. The largest count asked for is 15, for train 8, so the table
  // must hold at least that many.
  auto earned = [&](int levels) { return std::accumulate(scores.begin(), scores.begin() + levels, 0); };
  int spent = 0;
  // `spent` adds up the prices of trains 2 to n, as every earlier train is bought too. Train 2
  // must be affordable after level 3 but not after level 2, and train 8 after level 15 but not 14.
  for (int n = 2; n <= 8; ++n) {
    spent += prices[static_cast<std::size_t>(n - 1)];
    EXPECT_GE(earned(2 * n - 1), spent) << "train " << n;
    EXPECT_LT(earned(2 * n - 2), spent) << "train " << n;
  }
  // Halving in whole numbers turns a score of 1 into 0, so each score has to be at least 2.
  for (int s : scores) EXPECT_GT(s / 2, 0);  // replays still pay
}
