// Cross-promotion and the reward pop-ups at work: the menu-ad page, the house video, mini
// videos, more-games tiles and list, the coin-claim, rotating and reminder pop-ups.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/platform/local_notifications.hpp"
#include "engine/platform/web_view_plugin.hpp"
#include "game/ads/reward_popups.hpp"
#include "tests/game/ads/ads_world.hpp"

using namespace game::ads;
using ads_test::AdsWorld;

namespace {

namespace fs = std::filesystem;

// Sets up promotion content without downloads: cacheVideo() puts a real clip in the run's
// directory and records its name in the store, and element() builds a screen item that acts once
// activated. Tests fill the link and picture lists first, then activate an element or open a page,
// because the choice of what to show is made at that moment. Taps are then checked against the
// links in opened.
struct Promotion : AdsWorld {
  // A playable clip cached in slot k under the stored name.
  void cacheVideo(const std::string& key, const std::string& name) {
    // Overwriting lets several cases reuse one file name; without it the copy would throw when the
    // clip is already there.
    fs::copy_file(fs::path(TRAINSIM_VIDEO_FIXTURES) / "pattern.mp4", run->dir / name,
                  fs::copy_options::overwrite_existing);
    store().setString(key, name);
  }
  engine::TextureRef texture() { return engine::Texture::named("ui/coin", 4, 4); }
  // An element of a screen, built inactive so that it acts when the screen shows it.
  template <typename T>
  T& element(const char* name, bool withVideo) {
    engine::GameObject& o = engine().scenes().activeScene().createObject(name);
    o.setActive(false);
    auto& img = o.addComponent<engine::ScreenImage>();
    // The offsets are half the size, so the 160 by 100 pixel area is centred on the element's
    // position.
    img.pixelInset = {-80.0f, -50.0f, 160.0f, 100.0f};
    o.transform().localPosition = {0.3f, 0.3f, 10.0f};
    T& c = o.addComponent<T>();
    // The two kinds of element keep their picture in differently named members, so the choice must
    // be made at compile time: the branch for the other type would not compile. withVideo has an
    // effect only for mini videos.
    if constexpr (std::is_same_v<T, MiniVideoAdController>) {
      c.m_rawImage = &img;
      if (withVideo) c.m_videoPlayer = &o.addComponent<engine::VideoPlayer>();
    } else {
      c.Gameimage = &img;
    }
    return c;
  }
  std::string toast() { return engine::WebViewPlugin::instance()->toastText(); }
};

TEST_F(Promotion, TheHouseVideoClosedAfterFiveSecondsWithoutATapOpensThePromotedGame) {
  start();
  ads().GameAdsLinkToList = {"market://details?id=game.one", "market://details?id=game.two"};
  // The index counts from 0 while the store keys count from 1, so index 1 goes with
  // GameVideoFileName_2 and with the second link.
  GameAdController::instance->CurrentGameAdIndex = 1;
  cacheVideo("GameVideoFileName_2", "house2.MP4");
  VideoController::instance->Start_VideoClip();
  frames(2);
  ASSERT_TRUE(shown("GameAdPage"));
  EXPECT_TRUE(VideoController::instance->m_videoPlayer->isPlaying());
  advance(2.0);
  // The result is ignored on purpose, since the button is not ready yet. What counts is that the
  // page is still open afterwards.
  tap("GameAdClose");
  EXPECT_TRUE(shown("GameAdPage")) << "the close button fills for 5 s first";
  // Together with the 2.0 s above this makes 5.2 s, just past the 5 s the button needs.
  advance(3.2);
  ASSERT_TRUE(tap("GameAdClose"));
  EXPECT_FALSE(shown("GameAdPage"));
  EXPECT_EQ(opened, std::vector<std::string>{"market://details?id=game.two"});

  // A tap on the video opens it once; closing then opens nothing more.
  opened.clear();
  VideoController::instance->Start_VideoClip();
  frames(2);
  ASSERT_TRUE(tap("GameAdVideo"));
  // The button has to fill again for the second showing, so the full 5.2 s pass once more.
  advance(5.2);
  ASSERT_TRUE(tap("GameAdClose"));
  EXPECT_EQ(opened, std::vector<std::string>{"market://details?id=game.two"});
}

TEST_F(Promotion, AHouseVideoThatDoesNotPlayIsNeverShown) {
  start();
  store().setString("GameVideoFileName_1", "broken.MP4");
  // The name is stored and the file exists, so only its unplayable content can keep the page from
  // showing.
  ads_test::writeFile(run->dir / "broken.MP4", "not a video");
  VideoController::instance->Start_VideoClip();
  frames(3);
  EXPECT_FALSE(shown("GameAdPage"));
}

TEST_F(Promotion, MiniVideosRotateAndATapOpensTheLinkOfTheVideoOnShow) {
  start();
  ads().MiniGameAdsLinkToList = {"market://details?id=mini.one", "market://details?id=mini.two",
                                 "market://details?id=mini.three"};
  for (int k = 1; k <= 3; ++k) cacheVideo("MiniGameVideoFileName_" + std::to_string(k), "mini" + std::to_string(k) + ".MP4");
  // These indices count from 0, whereas the stored file names count from 1.
  ads().MiniGameAdsDownloadedIndexList = {0, 1, 2};
  // With three videos the valid indices are 0 to 2, so 3 falls back to the first video and 1 is
  // stored. The next showing reads that 1, picks the second video and stores 2.
  store().setInt("MiniGameAdIndex", 3);
  auto& mini = element<MiniVideoAdController>("MiniVideo", true);
  mini.gameObject().setActive(true);
  EXPECT_EQ(mini.shownSlot(), 1) << "an index past the list shows the first video";
  EXPECT_EQ(store().getInt("MiniGameAdIndex"), 1);
  EXPECT_TRUE(mini.m_videoPlayer->isLooping);
  ASSERT_TRUE(tap("MiniVideo"));
  EXPECT_EQ(opened, std::vector<std::string>{"market://details?id=mini.one"});

  // Switching the object off and on counts as a new showing, which is what moves the rotation on.
  mini.gameObject().setActive(false);
  mini.gameObject().setActive(true);
  EXPECT_EQ(mini.shownSlot(), 2) << "the next showing shows the next video";
  EXPECT_EQ(store().getInt("MiniGameAdIndex"), 2);
}

TEST_F(Promotion, AMiniVideoHidesWithoutItsFileOrBeforeItsSession) {
  start();
  // Each case breaks one condition and keeps the other two satisfied, so that the hiding can be
  // put down to that condition.
  struct Case {
    const char* what;
    std::vector<int> present;
    bool fileThere;
    int sessions;
    int fromSession;
  };
  for (const Case& c : {Case{"no video present", {}, true, 5, 0}, Case{"file gone", {0}, false, 5, 0},
                        Case{"too early a session", {0}, true, 1, 3}}) {
    SCOPED_TRACE(c.what);
    // The file is copied again where a case needs it, because the case before may have removed it.
    if (c.fileThere) cacheVideo("MiniGameVideoFileName_1", "mini1.MP4");
    else fs::remove(run->dir / "mini1.MP4");
    ads().MiniGameAdsDownloadedIndexList = c.present;
    ads().MiniAdStartFrmSession = c.fromSession;
    // In the last case session 1 is below the starting session 3; in the others session 5 is past
    // a start of 0.
    store().setInt("SessionCount", c.sessions);
    auto& mini = element<MiniVideoAdController>("MiniVideo", true);
    mini.gameObject().setActive(true);
    EXPECT_FALSE(mini.gameObject().activeSelf());
    // The element goes before the next case builds another with the same name, and a frame runs in
    // between.
    engine().destroy(mini.gameObject());
    frames(1);
  }
}

TEST_F(Promotion, ATileForAGameBeyondTheListShowsTheFirstGame) {
  start();
  ads().IsMoreGamesOn = 1;
  ads().MgLinkToList = {"market://details?id=first", "market://details?id=second"};
  ads().MgImgList = {texture(), texture()};
  auto& tile = element<Internaladvertisement>("GameTile", false);
  // Game4 asks for the fourth entry, but the list has two, so the tile falls back to index 0 and
  // takes both picture and link from there.
  tile.Advertisementgames = Internaladvertisement::Game::Game4;
  tile.gameObject().setActive(true);
  EXPECT_EQ(tile.Gameindexvalue, 0);
  EXPECT_EQ(tile.Gameimage->texture, ads().MgImgList[0]);
  ASSERT_TRUE(tap("GameTile"));
  EXPECT_EQ(opened, std::vector<std::string>{"market://details?id=first"});

  // A picture that has not arrived hides the tile.
  ads().MgImgList[1] = nullptr;
  // Game2 selects index 1, whose picture was just cleared. The tile must be reactivated to choose
  // again, and it then switches itself off.
  tile.Advertisementgames = Internaladvertisement::Game::Game2;
  tile.gameObject().setActive(false);
  tile.gameObject().setActive(true);
  EXPECT_FALSE(tile.gameObject().activeSelf());
}

TEST_F(Promotion, EachOpeningOfTheMoreGamesListShowsTheNextGame) {
  start();
  MoreGamesHandler& list = *run->moreGames;
  for (int i = 0; i < 3; ++i) {
    // The tiles are children of the list's own object and are handed to it as plain pointers, so
    // the scene keeps ownership.
    engine::GameObject& t = engine().scenes().activeScene().createObject("MGTile" + std::to_string(i),
                                                                           &list.gameObject().transform());
    t.addComponent<engine::ScreenImage>().pixelInset = {-50.0f, -50.0f, 100.0f, 100.0f};
    list.MGList.push_back(&t);
  }
  ads().MgImgList = {texture(), texture(), texture()};
  ads().MgLinkToList = {"market://a", "market://b", "market://c"};
  // Called once the tiles, pictures and links are all in place, with the number of games to offer.
  list.CreateMGList(3);
  // 2 is the last of the indices 0 to 2, so the first opening wraps to tile 0 and stores 0, and
  // the second shows tile 1.
  store().setInt("LastShownMGIndex", 2);
  list.Open();
  EXPECT_EQ(list.shownTile(), 0);
  EXPECT_EQ(store().getInt("LastShownMGIndex"), 0);
  list.Close();
  list.Open();
  EXPECT_EQ(list.shownTile(), 1);
  ASSERT_TRUE(tap("MGTile1"));
  EXPECT_EQ(opened, std::vector<std::string>{"market://b"});
}

TEST_F(Promotion, ATappedMenuAdPictureOpensItsOwnLinkThenThePageClosesForTheNextPicture) {
  start();
  ads().MenuAdTextures = {texture(), texture(), texture()};
  ads().MenuAdLinkTo = {"market://zero", "market://one", "market://two"};
  ads().CurrentMenuAdIndex = 1;
  MenuAdPageHandler::instance->Open(ads().MenuAdTextures[1], 1);
  // The flag is set as soon as the page is opened, before anything is visible, and is cleared when
  // the page closes.
  EXPECT_TRUE(ads().IsMenuadloaded);
  advance(0.5);
  EXPECT_FALSE(shown("MenuAdPage")) << "it shows after menuAdDelay";
  // The page is still hidden at 0.5 s and visible at 1.2 s, which places the delay between the
  // two.
  advance(0.7);
  ASSERT_TRUE(shown("MenuAdPage"));
  EXPECT_EQ(MenuAdPageHandler::instance->picture->texture, ads().MenuAdTextures[1]);
  ASSERT_TRUE(tap("MenuAdImgNew"));
  EXPECT_EQ(opened, std::vector<std::string>{"market://one"});
  EXPECT_FALSE(shown("MenuAdPage"));
  EXPECT_FALSE(ads().IsMenuadloaded);
  // The tap opened the link of index 1, the one passed to Open, and only then does the index move
  // on to 2.
  EXPECT_EQ(ads().CurrentMenuAdIndex, 2);
}

struct RewardPopups : Promotion {
  // No network takes the offer: the test plays the video's outcome itself.
  void start() {
    Promotion::start();
    // Clearing comes after the base start, so nothing the start put in the rotation remains.
    ads().RotationVideoAdsList.clear();
  }
};

TEST_F(RewardPopups, TheDispatchOpensTheCoinPopUpAndAnotherVideoPaysOnlyWhenWatched) {
  start();
  // The 40 coins are paid by this call itself; the pop-up only reports them and offers more.
  RewardCallbacksHandler::instance->AddCoins(40, RewardDescType::Sharing, RewardType::Coins);
  frames(1);
  ASSERT_TRUE(shown("CoinsClaimPop"));
  CoinsClaimPopHandler& pop = *CoinsClaimPopHandler::instance;
  EXPECT_EQ(pop.Desc->text, "Thank you for Sharing!");
  EXPECT_EQ(pop.RewardDesc->text, "Your reward 40 Coins");
  EXPECT_EQ(store().getInt("TotalMoney"), 40);
  // A scale near zero is how a button that has not appeared yet is recognised.
  EXPECT_LT(pop.CloseBtn->transform().localScale.x, 0.1f) << "the close button comes late";

  ASSERT_TRUE(tap("CoinsClaimWatchBtn"));
  // A video that was not watched leaves the pop-up open and the balance at 40, so the offer can be
  // taken again.
  ads().VideoWatchedSuccessfully(false);
  EXPECT_TRUE(shown("CoinsClaimPop"));
  EXPECT_EQ(store().getInt("TotalMoney"), 40);
  ASSERT_TRUE(tap("CoinsClaimWatchBtn"));
  ads().VideoWatchedSuccessfully(true);
  frames(1);
  EXPECT_FALSE(shown("CoinsClaimPop"));
  EXPECT_EQ(store().getInt("TotalMoney"), 40 + ads().RewardToWatchAnotherVideo);
  EXPECT_EQ(toast(), std::to_string(ads().RewardToWatchAnotherVideo) + " coins added successfully");

  struct Words {
    RewardDescType desc;
    const char* thanks;
  };
  // A marker text shows which reasons write the line at all. WelcomeGift must come first in the
  // loop to find it untouched, whereas Notification empties the text.
  pop.Desc->text = "kept";
  for (const Words& w : {Words{RewardDescType::WelcomeGift, "kept"}, Words{RewardDescType::WatchVideo, "Thank you for Watching!"},
                         Words{RewardDescType::Rating, "Thank you for Rating!"}, Words{RewardDescType::Notification, ""}}) {
    pop.Open(5, w.desc);
    EXPECT_EQ(pop.Desc->text, w.thanks);
  }
  advance(3.2);
  ASSERT_TRUE(tap("CoinsClaimClose"));
  EXPECT_FALSE(shown("CoinsClaimPop"));
}

TEST_F(RewardPopups, TheSessionRewardShowsTheStoredDesignAndItsButtonsAfterThreeSeconds) {
  // Stored before the start, as a value left by an earlier run would be.
  store().setInt("Dailyrewardpopup", 2);
  start();
  Dailyrewardscript& pop = *Dailyrewardscript::Obj;
  ASSERT_EQ(pop.Rewardpopuptypes.size(), 3u);
  pop.EnableDailyrewardpopup();
  frames(1);
  EXPECT_EQ(pop.shownDesign(), 2);
  // There are three designs, 0 to 2, so after design 2 the stored index wraps to 0, which the last
  // Open() then shows.
  EXPECT_EQ(store().getInt("Dailyrewardpopup"), 0);
  EXPECT_TRUE(ads().Sessionpopupopened);
  ads().IsMenuadloaded = true;  // the menu-ad page over it holds the buttons back
  advance(3.5);
  EXPECT_FALSE(shown("SessionRewardPopClaimBtn"));
  ads().IsMenuadloaded = false;
  // The 3.5 s spent under the menu-ad page brought no buttons, so more than 3 s pass again once
  // the flag is cleared.
  advance(3.1);
  ASSERT_TRUE(shown("SessionRewardPopClaimBtn"));
  advance(0.5);
  ASSERT_TRUE(tap("SessionRewardPopClaimBtn"));
  EXPECT_FALSE(shown("SessionRewardPop"));
  // Claiming pays ClaimCoins and passes on to the coin-claim pop-up, which appears as the reward
  // pop-up closes.
  EXPECT_EQ(store().getInt("TotalMoney"), pop.ClaimCoins);
  EXPECT_TRUE(shown("CoinsClaimPop"));

  pop.Open();
  EXPECT_EQ(pop.shownDesign(), 0);
}

TEST_F(RewardPopups, TheMenuOpensTheSessionRewardOnEveryThirdSessionOnceARun) {
  start();
  struct Case {
    int sessions;
    bool opens;
  };
  for (const Case& c : {Case{1, false}, Case{2, false}, Case{3, true}, Case{4, false}, Case{6, true}}) {
    SCOPED_TRACE(c.sessions);
    store().setInt("SessionCount", c.sessions);
    // Clearing the flag makes each case act like a new run, since the flag is what limits the
    // pop-up to one opening.
    ads().Sessionpopupopened = false;
    ads().Opensessionbasedpopups();
    EXPECT_EQ(shown("SessionRewardPop"), c.opens);
    if (c.opens) {
      // The pop-up is hidden by hand so that a second opening would be visible if the flag let it
      // through.
      Dailyrewardscript::Obj->gameObject().setActive(false);
      ads().Opensessionbasedpopups();
      EXPECT_FALSE(shown("SessionRewardPop")) << "once a run";
    }
  }
  // Never over the daily reward panel.
  engine().scenes().activeScene().createObject("daily");
  // The session count is still 6 from the last case, which would open the pop-up, so only the
  // object named "daily" can hold it back.
  ads().Sessionpopupopened = false;
  ads().Opensessionbasedpopups();
  EXPECT_FALSE(shown("SessionRewardPop"));
}

TEST_F(RewardPopups, TheUpgradePopUpAlternatesItsDesignsAndGrantsOnlyAWatchedVideo) {
  start();
  Watchvideoupgradescript& pop = *Watchvideoupgradescript::Obj;
  ASSERT_EQ(pop.Rewardpopuptypes.size(), 2u);
  int granted = 0;
  std::vector<int> designs;
  for (int i = 0; i < 3; ++i) {
    // The callback is set for each round; of the three videos the middle one is skipped, which
    // leaves two grants.
    pop.upgradeGranted = [&] { ++granted; };
    EXPECT_TRUE(pop.Open());
    designs.push_back(pop.shownDesign());
    pop.WatchvideoUpgradebuttonfunction();
    ads().VideoWatchedSuccessfully(i != 1);
    if (i == 1) {
      EXPECT_TRUE(pop.gameObject().activeSelf()) << "a skipped video leaves it open";
      // The skipped video left the pop-up open, so it is closed by hand before the next round
      // opens it again.
      pop.Closebuttonfunction();
    }
  }
  EXPECT_EQ(designs, (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(granted, 2);
  // The designs ran 0, 1, 0, so the stored index now points to 1.
  EXPECT_EQ(store().getInt("Watchvideoupgradepopup"), 1) << "the next run starts with the other design";
}

TEST_F(RewardPopups, ARewardNotificationOpensItsPopUpWhoseClaimMakesWayForContinue) {
  // The scheduler has to be in place before start(), because the start is what leads to the
  // pop-up.
  engine::installNotificationScheduler(
      engine(), std::make_unique<engine::NotificationScheduler>(run->dir, std::string("Reward")));
  // start() uses up game time itself, so the opening is measured from a clock value taken before
  // it.
  const double started = clock();
  start();
  // The pop-up opens 2 s of game time after the start, however quickly the documents fail.
  advanceTo(started + 2.1);
  ASSERT_TRUE(shown("NotificationRewardPop"));
  advance(0.9);
  ASSERT_TRUE(tap("NotificationClaimBtn"));
  advance(0.9);
  // After the claim its button has shrunk away and the continue button takes taps instead.
  EXPECT_LT(NotificationRewardHandler::instance->ClaimBtn->transform().localScale.x, 0.1f);
  ASSERT_TRUE(tap("NotificationContinueBtn"));
  EXPECT_FALSE(shown("NotificationRewardPop"));
  EXPECT_EQ(store().getInt("TotalMoney"), 0) << "the claim pays nothing itself";
}

}  // namespace
