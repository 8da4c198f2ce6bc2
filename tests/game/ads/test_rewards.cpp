// Rewarded videos by rotation, their outcome, the coin grants and the rate-or-share check.
#include <gtest/gtest.h>

#include "tests/game/ads/ads_world.hpp"

using namespace game::ads;
using ads_test::AdsWorld;

namespace {

// Plays rewarded videos from request to outcome. A test sets the rotation, loads a video with
// primaryVideoReady(), shows it, then closes or skips the page; the result reaches recorder() or
// becomes a coin grant. Frames must run after the closing tap before the outcome is read.
struct Rewards : AdsWorld {
  // Outcomes the screen's callback received.
  std::vector<bool> outcomes;
  // The callback appends to the fixture's list, so a result delivered twice would show as an extra
  // entry. It is valid only while the fixture lives.
  RewardVideoCallback recorder() {
    return [this](bool rewarded) { outcomes.push_back(rewarded); };
  }
  // The base set-up runs first, so the clip setting is applied on top of it.
  void SetUp() override {
    AdsWorld::SetUp();
    // The short test clip keeps a watched video to two seconds.
    AdNetworkSettings::current().apply(std::string("clip=") + TRAINSIM_VIDEO_FIXTURES + "/pattern.mp4");
  }
  void primaryVideoReady() {
    ads().RequestRewardVideo();
    advance(0.5);
    // An ASSERT in a helper ends only the helper: the calling test goes on even if the video is
    // not loaded.
    ASSERT_TRUE(networks().PrimaryRewardedVideo->IsLoaded());
  }
};

TEST_F(Rewards, RotationOneTwoThreeSkipsTheFirstOfferAndShowsThePrimaryVideoNext) {
  start();
  primaryVideoReady();
  ads().ShowRewardVideoWithCallback(recorder());
  frames(2);
  EXPECT_FALSE(pageShowing()) << "code 1 shows nothing";
  // The index advances even though nothing was shown, so the next request reaches the second
  // entry.
  EXPECT_EQ(ads().AdIndexAtVideoRAdsList, 1);
  ads().ShowRewardVideoWithCallback(recorder());
  frames(2);
  EXPECT_TRUE(pageShowing());
  EXPECT_EQ(AdPage::instance->kind(), AdPage::Kind::Rewarded);
  EXPECT_EQ(ads().AdIndexAtVideoRAdsList, 2);
  EXPECT_EQ(store().getInt("Pexo_Reward"), 1);
}

TEST_F(Rewards, AVideoWatchedToTheEndRewardsAndOneSkippedDoesNot) {
  start();
  // With code 2 as the only entry each request goes to the primary video. The starting index is
  // set again after the list changes.
  ads().RotationVideoAdsList = {2};
  ads().SetInitialAdIndex(true);
  primaryVideoReady();

  ads().ShowRewardVideoWithCallback(recorder());
  // 1.5 s is short of the two-second clip, so this is a skip; the 3.0 s used further down runs
  // past its end.
  advance(1.5);
  ASSERT_TRUE(tap("AdSkip"));
  frames(3);
  EXPECT_EQ(outcomes, (std::vector<bool>{false}));
  EXPECT_FALSE(ads().RewardSuccessEvent) << "delivered once, then cleared";
  EXPECT_FALSE(networks().IsRewardVideoRequested);

  advance(0.5);  // the network loads the next one after a close
  ASSERT_TRUE(networks().PrimaryRewardedVideo->IsLoaded());
  // The callback is passed again because the first outcome cleared it.
  ads().ShowRewardVideoWithCallback(recorder());
  advance(3.0);
  EXPECT_EQ(AdPage::instance->secondsLeft(), 0);
  ASSERT_TRUE(tap("AdClose"));
  frames(3);
  EXPECT_EQ(outcomes, (std::vector<bool>{false, true}));
  EXPECT_EQ(ads().rewardedOutcomes, 2);
}

TEST_F(Rewards, ShowRewardVideoWithoutCallbackGrantsItsCoinsThroughTheClaimPopup) {
  start();
  ads().RotationVideoAdsList = {2};
  ads().SetInitialAdIndex(true);
  primaryVideoReady();
  store().setInt("TotalMoney", 100);
  ads().ShowRewardVideo(50, RewardType::Coins);
  advance(3.0);
  ASSERT_TRUE(tap("AdClose"));
  frames(3);
  // The 100 coins already there plus the 50 asked for.
  EXPECT_EQ(store().getInt("TotalMoney"), 150);
  EXPECT_EQ(RewardCallbacksHandler::instance->lastClaimCoins, 50);
  EXPECT_EQ(RewardCallbacksHandler::instance->lastClaimDesc, RewardDescType::WatchVideo);
}

TEST_F(Rewards, CoinGrantsByRewardType) {
  start();
  // The reward type alone decides the result: Coins pays and opens the pop-up, WatchVideoAgain
  // pays without it, and WelcomeGift does neither.
  const struct {
    RewardType type;
    int added;
    bool popup;
  } cases[] = {
      {RewardType::Coins, 40, true},
      {RewardType::WatchVideoAgain, 40, false},
      {RewardType::WelcomeGift, 0, false},
  };
  RewardCallbacksHandler& grants = *RewardCallbacksHandler::instance;
  for (const auto& c : cases) {
    // Balance and pop-up count carry on from case to case, so differences are compared.
    const int before = store().getInt("TotalMoney");
    const int popups = grants.claimPopups;
    grants.AddCoins(40, RewardDescType::WatchVideo, c.type);
    EXPECT_EQ(store().getInt("TotalMoney") - before, c.added) << static_cast<int>(c.type);
    EXPECT_EQ(grants.claimPopups - popups, c.popup ? 1 : 0) << static_cast<int>(c.type);
  }
  // Adding 1000 would give 2147484600, which is 953 above the largest 32-bit signed value, so the
  // balance stops at 2147483647.
  store().setInt("TotalMoney", 2147483600);
  grants.AddCoins(1000, RewardDescType::Rating, RewardType::Coins);
  EXPECT_EQ(store().getInt("TotalMoney"), 2147483647) << "the balance saturates instead of wrapping";
}

TEST_F(Rewards, LevelCompleteOpensTheRateOrTheSharePopUp) {
  const struct {
    const char* name;
    int appReview;
    bool online;
    const char* isRated;
    bool rate;
    bool share;
  } cases[] = {
      {"rate first", 0, true, "false", true, false},
      {"app review on: share only", 1, true, "false", false, true},
      {"already rated: share", 0, true, "true", false, true},
      {"no network: nothing", 0, false, "false", false, false},
  };
  start();
  // Level 5 is in both lists, so each case has both pop-ups to choose from and only the settings
  // decide between them.
  ads().RatingPopInLevels = {5};
  ads().SharingPopInLevels = {5};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ads().IsAppReviewOn = c.appReview;
    store().setString("IsRated", c.isRated);
    store().setString("IsFBShared", "false");
    engine::forceReachability(c.online);
    ads().RunActions(PageType::LC, 5, 0);
    // Nothing may show at 0.9 s, and the choice is read at 1.1 s, so the delay ends in between.
    advance(0.9);
    EXPECT_FALSE(shown("RatePop") || shown("SharePop")) << "not before PopUpDelayTime";
    advance(0.2);
    EXPECT_EQ(shown("RatePop"), c.rate);
    EXPECT_EQ(shown("SharePop"), c.share);
    // Everything is closed so that a pop-up from this case cannot be counted in the next one.
    ads().CloseAllactivepopups();
    EXPECT_FALSE(ads().Checkanyactivepopupmethod());
  }
}

TEST_F(Rewards, FollowActionsMarkTheNetworkAndPayOnlyWhatWasAsked) {
  start();
  // An amount of 0 still marks the network and opens its page, but adds no coins, so the 30 below
  // come from TwitterFollow alone.
  ads().YoutubeSubscribe(0);
  EXPECT_EQ(store().getString("YoutubeUsed"), "true");
  ads().TwitterFollow(30);
  EXPECT_EQ(store().getString("TwitterUsed"), "true");
  advance(1.9);
  EXPECT_EQ(store().getInt("TotalMoney"), 0) << "paid 2 s later";
  advance(0.3);
  EXPECT_EQ(store().getInt("TotalMoney"), 30);
  EXPECT_EQ(RewardCallbacksHandler::instance->lastClaimDesc, RewardDescType::Sharing);
  EXPECT_EQ(opened.size(), 2u);
}

TEST_F(Rewards, AShareThatCouldNotBeOpenedPaysNothing) {
  start();
  openerWorks = false;
  ads().FacebookShare(25);
  // The wait outlasts the 2 s payment delay, so a balance of 0 means that the failed share pays
  // nothing.
  advance(2.5);
  EXPECT_EQ(store().getInt("TotalMoney"), 0);
  EXPECT_TRUE(log.contains("FBShare failed"));
  openerWorks = true;
  ads().FacebookShare(25);
  advance(2.5);
  EXPECT_EQ(store().getInt("TotalMoney"), 25);
  EXPECT_EQ(opened.back(), ads().ShareUrl);
}

TEST_F(Rewards, TheRateStepCallbackRunsOnceWhenNoPopUpIsDue) {
  start();
  int calls = 0;
  ads().ShowRatePopWithCallback(2, [&] { ++calls; });
  EXPECT_EQ(calls, 1) << "level 2 is in no list";
  // The first run used the callback up, so finishing the check again must not call it a second
  // time.
  ads().RatePopupCheckDone();
  EXPECT_EQ(calls, 1);
}

}  // namespace
