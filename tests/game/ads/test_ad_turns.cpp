// Page reports and interstitial turns against the stand-in networks.
#include <gtest/gtest.h>

#include "tests/game/ads/ads_world.hpp"

using namespace game::ads;
using ads_test::AdsWorld;

namespace {

// Drives the ads layer through page reports and reads back the turn counter, the rotation index,
// the store and the networks. Each test calls start() before it touches the ads object, because
// that creates the object and waits for the document requests to end. configure() then sets
// rotation, spacing and session rules, report() delivers a page and runs two frames, and advance()
// or advanceTo() moves the game clock on which the spacing is measured.
struct Turns : AdsWorld {
  // Interstitials on the level-complete page with no delay, rotation as given.
  void configure(std::vector<int> rotation, int delay = 90, int startDelay = 60, int startFrom = 0) {
    ads().RotationAdsList = std::move(rotation);
    ads().AdDelay = delay;
    ads().AdStartdelay = startDelay;
    ads().AdsStartFromSession = startFrom;
    // Dates the last ad one full spacing before time zero: with a delay of 90 it is -90, so the
    // spacing has already passed at clock 0 and cannot block the first turn.
    ads().LastAdShownTime = -static_cast<float>(delay);
    ads().SetInitialAdIndex(true);
  }
  void report(PageType page, int level = 1) {
    ads().RunActions(page, level, 0);
    frames(2);
  }
};

// reportAt is in game-clock seconds and only a lower bound, since a case cannot begin before the
// previous one has ended.
struct SessionCase {
  const char* name;
  int session;
  int startFrom;
  double reportAt;
  bool turnTaken;
};

TEST_F(Turns, SessionAndStartDelayDecideWhetherATurnIsTaken) {
  const SessionCase cases[] = {
      {"first session before the start delay", 1, 0, 30.0, false},
      {"first session after the start delay", 1, 0, 61.0, true},
      {"second session at once", 2, 0, 5.0, true},
      {"session 2 before interstitials start from 3", 2, 3, 70.0, false},
      {"session 3 when they start from 3", 3, 3, 70.0, true},
  };
  start();
  double t = clock();
  for (const SessionCase& c : cases) {
    SCOPED_TRACE(c.name);
    store().setInt("SessionCount", c.session);
    configure({2, 3}, 90, 60, c.startFrom);
    // The counter runs on through the cases, so each one measures its own step.
    const int turns = ads().interstitialTurns;
    // The rules read the game clock, so the cases run in order of time.
    advanceTo(std::max(t, c.reportAt));
    report(PageType::LC);
    EXPECT_EQ(ads().interstitialTurns - turns, c.turnTaken ? 1 : 0);
    EXPECT_EQ(ads().AdIndexAtRAdsList, c.turnTaken ? 1 : 0) << "the rotation advances only on a turn";
    // A page left open would stay up into the next case.
    if (pageShowing()) {
      advance(3.5);  // the close button comes late
      ASSERT_TRUE(tap("AdClose"));
      EXPECT_FALSE(pageShowing());
    }
    t = clock();
  }
}

TEST_F(Turns, SessionsBeforeStartFromNeitherPreloadNorShow) {
  start();
  store().setInt("SessionCount", 2);
  configure({2}, 90, 0, 3);
  report(PageType::InGame);
  advance(1.0);
  EXPECT_FALSE(networks().PrimaryInterstitial) << "no interstitial load";
  store().setInt("SessionCount", 3);
  report(PageType::InGame);
  advance(1.0);
  ASSERT_TRUE(networks().PrimaryInterstitial);
  EXPECT_TRUE(networks().PrimaryInterstitial->IsLoaded());
}

TEST_F(Turns, ReportsWithinTheSpacingShowNothingAndTheEmptyTurnStillCounts) {
  start();
  store().setInt("SessionCount", 2);
  configure({1, 2}, 90, 60);
  // Pre-load so the network has an ad ready whenever its turn comes.
  networks().RequestPrimaryInterstitial();
  advance(0.5);
  report(PageType::LC);  // code 1: a turn without an ad
  EXPECT_EQ(ads().interstitialTurns, 1);
  EXPECT_FALSE(pageShowing());
  const double first = clock();
  advanceTo(first + 10.0);
  report(PageType::LC);
  EXPECT_EQ(ads().interstitialTurns, 1) << "10 s later the spacing holds";
  EXPECT_TRUE(log.contains("------- Wait for addelay or Ads Not Activated"));
  // 91 s exceeds the spacing of 90, and the rotation has moved on from code 1 to code 2.
  advanceTo(first + 91.0);
  report(PageType::LC);
  EXPECT_EQ(ads().interstitialTurns, 2);
  EXPECT_TRUE(pageShowing()) << "the primary network's interstitial";
  EXPECT_EQ(store().getInt("Pexo_Normal_Complete"), 1);
}

TEST_F(Turns, LevelMarkersNameShortLevelsAndKeepTheirFirstValue) {
  start();
  store().setInt("4_Start", 7);
  const struct {
    PageType page;
    int level;
    const char* key;
    int value;
  } cases[] = {
      {PageType::InGame, 12, "StartEvent", 1}, {PageType::InGame, 3, "3_Start", 1},
      {PageType::LCPage, 3, "3_Complete", 1},  {PageType::LFPage, 15, "FailEvent", 1},
      {PageType::LCPage, 10, "CompleteEvent", 1}, {PageType::InGame, 4, "4_Start", 7},
  };
  // Levels 3 and 4 have keys with their number, while 10, 12 and 15 use one shared key per kind of
  // event; level 10 pins the boundary. The 7 stored beforehand must survive the report.
  for (const auto& c : cases) {
    report(c.page, c.level);
    EXPECT_EQ(store().getInt(c.key), c.value) << c.key;
  }
  report(PageType::Menu);
  EXPECT_EQ(store().getInt("MenuEvent"), 1);
}

TEST_F(Turns, MenuAdPagesFollowTheOnlyOnceSwitch) {
  start();
  auto picture = [] { return engine::Texture::named("ui/coin", 4, 4); };
  ads().MenuAdTextures = {picture(), picture(), picture()};
  ads().CurrentMenuAdIndex = 0;
  ads().MenuAdInPages = {1, 0, 0, 1, 0};
  MenuAdPageHandler& page = *MenuAdPageHandler::instance;

  ads().IsMenuAdOnlyOnce = 0;
  std::vector<int> shown;
  for (int visit = 0; visit < 3; ++visit) {
    report(PageType::Menu);
    shown.push_back(page.OpenedMenuAdIndex);
    ads().SetCurrentMenuAdIndex();  // the page closes
  }
  EXPECT_EQ(shown, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(page.opened, 3);

  for (int visit = 0; visit < 2; ++visit) report(PageType::LCPage);
  EXPECT_EQ(page.opened, 4) << "the level-complete page shows it once per run whatever the switch";

  ads().IsMenuAdOnlyOnce = 1;
  // Cleared so that the first of the two visits can open a page; the second must not, which takes
  // the count from 4 to 5.
  ads().IsMenuAdOpenedInMenu = false;
  for (int visit = 0; visit < 2; ++visit) report(PageType::Menu);
  EXPECT_EQ(page.opened, 5);
}

TEST_F(Turns, PreloadWithinTheSpacingWaitsHalfTheRemainingTime) {
  start();
  store().setInt("SessionCount", 2);
  configure({2}, 90, 0);
  // An ad shown just now leaves all 90 s of spacing, and half of that is 45: nothing at 44 s, a
  // request by 45.5 s.
  ads().LastAdShownTime = static_cast<float>(clock());
  ads().RequestAd();
  EXPECT_TRUE(ads().isInvoking("RequestAdWithDelay"));
  EXPECT_FALSE(networks().PrimaryInterstitial);
  advance(44.0);
  EXPECT_FALSE(networks().PrimaryInterstitial) << "45 s after, not before";
  advance(1.5);
  EXPECT_TRUE(networks().PrimaryInterstitial);

  engine::forceReachability(false);
  networks().PrimaryInterstitial.reset();
  // With the spacing out of the way, being offline is the one reason left not to load.
  ads().LastAdShownTime = -90.0f;
  ads().RequestAd();
  EXPECT_FALSE(networks().PrimaryInterstitial) << "no network, no pre-load";
}

}  // namespace
