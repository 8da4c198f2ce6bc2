// The adapters on the stand-in networks: fall-backs, retries, the house video and the
// order of events.
#include <gtest/gtest.h>

#include "engine/platform/web_view_plugin.hpp"
#include "tests/game/ads/ads_world.hpp"

using namespace game::ads;
using ads_test::AdsWorld;

namespace {

// Network settings are applied by name on the shared current() object. The tests apply theirs
// before start(), so the networks meet them from their first load.
struct Networks : AdsWorld {
  void SetUp() override {
    AdsWorld::SetUp();
    AdNetworkSettings::current().apply(std::string("clip=") + TRAINSIM_VIDEO_FIXTURES + "/pattern.mp4");
  }
  // Call it after start(), since it writes to the running ads object. AdDelay is 1, which is why
  // the tests let 1.1 or 1.2 seconds pass between two turns; a start delay of 0 and a last showing
  // at -1 let the first turn go at once.
  void rotations(std::vector<int> interstitial, std::vector<int> rewarded) {
    ads().RotationAdsList = std::move(interstitial);
    ads().RotationVideoAdsList = std::move(rewarded);
    ads().AdDelay = 1;
    ads().AdStartdelay = 0;
    ads().LastAdShownTime = -1.0f;
    store().setInt("SessionCount", 2);
    ads().SetInitialAdIndex(true);
    advance(0.5);  // the video network's placements load
  }
  // The close button can be tapped only after the ad has run for a while, hence the 3.2 seconds. A
  // failed ASSERT here leaves this helper only; the calling test carries on.
  void closeInterstitial() {
    advance(3.2);
    ASSERT_TRUE(tap("AdClose"));
    frames(2);
  }
  // Empty when no ad page is up. The cast relies on the AdTag element being a ScreenText.
  std::string tag() { return engine::ScreenGui::findElement(engine(), "AdTag") ?
      static_cast<const engine::ScreenText*>(engine::ScreenGui::findElement(engine(), "AdTag"))->text : ""; }
};

TEST_F(Networks, AnEmptyPrimaryNetworkFallsBackToTheVideoNetworkTurnAfterTurn) {
  AdNetworkSettings::current().apply("primary.fill=0");
  start();
  rotations({2, 3}, {2});
  // Two turns go once through the whole rotation {2, 3}, so the video network must show both for
  // the entry that fell back and for the next one.
  for (int turn = 0; turn < 2; ++turn) {
    SCOPED_TRACE(turn);
    ads().RequestAdWithDelay();  // the pre-load: nothing fills
    advance(0.5);
    EXPECT_FALSE(networks().PrimaryInterstitial) << "a failed load drops the ad";
    ads().ShowAd();
    frames(1);
    ASSERT_TRUE(pageShowing());
    EXPECT_EQ(tag(), "Ad - VideoNetwork");
    closeInterstitial();
    EXPECT_FALSE(networks().VideoInterstitialShowing);
    // Longer than the AdDelay of 1; without it the next ShowAd() would come too soon.
    advance(1.2);
  }
  EXPECT_EQ(ads().interstitialTurns, 2);
}

TEST_F(Networks, AFailedRewardedLoadIsRetriedOnceBetweenCloses) {
  AdNetworkSettings::current().apply("primary.fill=0");
  start();
  // Taken after start(), so that loads begun by the start-up are not counted.
  const int before = PrimaryNetwork::instance->loadsStarted;
  networks().RequestPrimaryRewarded();
  advance(2.0);
  // The first attempt and one retry make 2, and RequestCount ends at 1. Advancing two seconds also
  // shows that no third attempt follows.
  EXPECT_EQ(PrimaryNetwork::instance->loadsStarted - before, 2);
  EXPECT_EQ(networks().RequestCount, 1);
  EXPECT_FALSE(networks().PrimaryRewardedRequested);
  ads().RotationVideoAdsList = {2};
  ads().SetInitialAdIndex(false);
  ads().ShowRewardVideoWithCallback([](bool) {});
  frames(2);
  EXPECT_TRUE(log.contains("--------- Video not ready to display"));
  EXPECT_EQ(engine::WebViewPlugin::instance()->toastText(), "--------- Video not ready to display");
}

TEST_F(Networks, AHouseVideoTurnPlaysTheCachedFileOrFallsBack) {
  start();
  rotations({5}, {2});
  ads().GameAdsVidoLinkList = {server.url("/g1.mp4"), server.url("/g2.mp4")};
  // No file: nothing else loaded either, so the turn passes without an ad.
  ads().ShowAd();
  frames(2);
  EXPECT_FALSE(pageShowing());
  // The turn is counted although no ad appeared.
  EXPECT_EQ(ads().interstitialTurns, 1);
  EXPECT_EQ(VideoController::instance->videoClipsStarted, 0);
  // The name stored, the file cached: it plays and the house rotation moves on.
  store().setString("GameVideoFileName_1", "house1.MP4");
  ads_test::writeFile(run->dir / "house1.MP4", "video bytes");
  advance(1.1);
  ads().ShowAd();
  EXPECT_EQ(VideoController::instance->videoClipsStarted, 1);
  EXPECT_EQ(ads().GameAdIndex, 1);
  // A name that leaves the folder is never a file of ours.
  store().setString("GameVideoFileName_1", "../prefs.db");
  advance(1.1);
  ads().ShowAd();
  EXPECT_EQ(VideoController::instance->videoClipsStarted, 1);
}

TEST_F(Networks, ASecondOfferWhileAVideoShowsShowsNothing) {
  start();
  rotations({2}, {2, 2});
  ads().RequestRewardVideo();
  advance(0.5);
  std::vector<bool> first, second;
  ads().ShowRewardVideoWithCallback([&](bool r) { first.push_back(r); });
  frames(2);
  // Noted while the first video is showing; an unchanged count after the second offer proves that
  // no second show began.
  const int shows = PrimaryNetwork::instance->showsStarted;
  ads().ShowRewardVideoWithCallback([&](bool r) { second.push_back(r); });
  frames(2);
  EXPECT_EQ(PrimaryNetwork::instance->showsStarted, shows);
  advance(1.5);
  ASSERT_TRUE(tap("AdSkip"));
  frames(3);
  EXPECT_TRUE(first.empty()) << "the newer offer replaced the stored callback";
  // Skipping after 1.5 seconds ends the video without a reward, so the callback gets false. It is
  // called once, and only for the newer offer.
  EXPECT_EQ(second, (std::vector<bool>{false}));
}

TEST_F(Networks, PrimaryRewardedEventsArriveInOrder) {
  start();
  rotations({2}, {2});
  ads().RequestRewardVideo();
  advance(0.5);
  bool rewarded = false;
  ads().ShowRewardVideoWithCallback([&](bool r) { rewarded = r; });
  // Long enough for the reward to be earned and AdClose to appear; at 1.5 seconds the other tests
  // tap AdSkip instead.
  advance(3.0);
  ASSERT_TRUE(tap("AdClose"));
  frames(3);
  EXPECT_TRUE(rewarded);
  const std::vector<std::string> order = {"HandleRewardBasedVideoOpened", "HandleRewardBasedVideoStarted",
                                          "HandleRewardBasedVideoRewarded", "HandleRewardBasedVideoClosed"};
  // `at` moves on only when a line contains the next expected name, so other lines may come
  // between. Were "Closed" logged before "Rewarded", it would be passed over and the count would
  // end at 3, not 4.
  std::size_t at = 0;
  for (const std::string& line : log.lines())
    if (at < order.size() && line.find(order[at]) != std::string::npos) ++at;
  EXPECT_EQ(at, order.size()) << "opened, started, rewarded, closed";
  EXPECT_TRUE(networks().PrimaryRewardedRequested) << "the next video is requested after a close";
}

TEST_F(Networks, AFailedVideoNetworkShowFallsBackToALoadedPrimaryVideo) {
  AdNetworkSettings::current().apply("video.showFailure=1");
  start();
  rotations({2}, {3});
  bool fellBack = false;
  // No primary video is loaded yet, so this offer has nothing to fall back on and ends with the
  // message. The second offer, after a load, shows a page.
  ads().ShowRewardVideoWithCallback([](bool) {});
  frames(3);
  EXPECT_FALSE(pageShowing());
  EXPECT_TRUE(log.contains("Video not ready to display"));
  networks().RequestPrimaryRewarded();
  advance(0.5);
  ads().ShowRewardVideoWithCallback([&](bool) { fellBack = true; });
  // The callback sets fellBack whatever its argument, so the last check asks only whether it was
  // called, not for a reward.
  frames(3);
  EXPECT_TRUE(pageShowing()) << "the primary network's video";
  advance(1.5);
  ASSERT_TRUE(tap("AdSkip"));
  frames(3);
  EXPECT_TRUE(fellBack);
}

TEST_F(Networks, AFailedInterstitialShowClosesWithoutAPage) {
  AdNetworkSettings::current().apply("primary.showFailure=1");
  start();
  rotations({2}, {2});
  networks().RequestPrimaryInterstitial();
  advance(0.5);
  // Makes sure that the load worked, so what fails below is the show.
  ASSERT_TRUE(networks().PrimaryInterstitial->IsLoaded());
  ads().ShowAd();
  frames(2);
  EXPECT_FALSE(pageShowing());
  EXPECT_FALSE(networks().PrimaryInterstitial) << "the closed event dropped it";
}

TEST(AdNetworkSettings, SettingsByNameAreCheckedBeforeAnyIsTaken) {
  // "primary.fill=0,bogus=1" begins with a valid entry, yet fill must keep its default: the whole
  // spec is checked first. "nan" needs care because every ordered comparison with it is false, so
  // a test for "below zero" alone would let it pass.
  const struct {
    const char* spec;
    bool ok;
  } cases[] = {
      {"primary.fill=0,video.latency=0.5", true}, {"videoSupported=0", true},
      {"primary.fill=2", false},                 {"video.latency=-1", false},
      {"primary.colour=1", false},               {"closeButtonDelay", false},
      {"primary.fill=0,bogus=1", false},         {"video.showFailure=nan", false},
  };
  for (const auto& c : cases) {
    // A fresh object per case, so the shared current() settings stay untouched.
    AdNetworkSettings s;
    const std::string error = s.apply(c.spec);
    EXPECT_EQ(error.empty(), c.ok) << c.spec << ": " << error;
    if (!c.ok) {
      EXPECT_EQ(s.primary.fill, AdNetworkSettings().primary.fill) << "nothing taken from " << c.spec;
    }
  }
}

}  // namespace
