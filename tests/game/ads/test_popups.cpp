// The engagement pop-ups and the web-view plug-in stand-in, driven by taps and the back key.
#include <gtest/gtest.h>

#include "engine/platform/system_bridge.hpp"
#include "engine/platform/web_view_plugin.hpp"
#include "game/shell/buttons.hpp"
#include "tests/game/ads/ads_world.hpp"

using namespace game::ads;
using ads_test::AdsWorld;

namespace {

// Runs the pop-ups in a started ad world. A test sets the ad settings or stored values it needs,
// opens a pop-up through ads() or a handler's instance, lets game time pass, taps objects by name,
// then reads the outcome from the screen, the store, the log or the list of opened links. start()
// comes first in each test, as web() and the handlers are reached through instance pointers that
// are dereferenced without a check.
struct Popups : AdsWorld {
  engine::WebViewPlugin& web() { return *engine::WebViewPlugin::instance(); }
  // A star counts by its own active flag, so the result is the number of fill objects switched on,
  // whichever star was tapped last.
  int filledStars() {
    int n = 0;
    for (engine::GameObject* s : RatePopHandler::instance->FillStars) n += s->activeSelf() ? 1 : 0;
    return n;
  }
};

TEST_F(Popups, TheRatePopUpNeverOpensWhileAppReviewIsOn) {
  start();
  ads().IsAppReviewOn = 1;
  ads().ShowRatePopUp();
  frames(2);
  EXPECT_FALSE(shown("RatePop"));
  // The refusal logs the setting's value, which tells it from a pop-up that merely failed to open.
  EXPECT_TRUE(log.contains("-------- RatePop reviewonoff=1"));
}

TEST_F(Popups, FiveStarsThenTwoKeepTheUpperStarsButOfferThanks) {
  start();
  ads().RateCoins = 15;
  ads().ShowRatePopUp();
  advance(0.5);
  ASSERT_TRUE(tap("Star5"));
  EXPECT_EQ(filledStars(), 5);
  EXPECT_TRUE(shown("RateBtn"));
  // The second tap is lower than the first. The fill count stays at 5, yet the buttons follow the
  // latest tap: two stars swap RateBtn for ThankYouBtn.
  ASSERT_TRUE(tap("Star2"));
  EXPECT_EQ(filledStars(), 5) << "stars 3 to 5 keep their state";
  EXPECT_FALSE(shown("RateBtn"));
  EXPECT_TRUE(shown("ThankYouBtn"));
  ASSERT_TRUE(tap("ThankYouBtn"));
  EXPECT_FALSE(shown("RatePop"));
  EXPECT_EQ(store().getString("IsRated"), "true");
  // Other payments here arrive a little over 2 s after the tap at the latest, so 2.5 s rules out
  // coins that are still on their way.
  advance(2.5);
  EXPECT_EQ(store().getInt("TotalMoney"), 0) << "thanks pays nothing";
  EXPECT_TRUE(opened.empty());
}

TEST_F(Popups, RatingOpensTheStorePageAndPaysTheRateCoins) {
  start();
  ads().RateCoins = 15;
  int fired = 0;
  // The handler list is static and the lambda holds a reference to the local counter, so the id is
  // kept and unsubscribed before the counter goes out of scope.
  const int id = RatePopHandler::subscribeRateSuccess([&] { ++fired; });
  ads().ShowRatePopUp();
  advance(0.5);
  ASSERT_TRUE(tap("Star4"));
  ASSERT_TRUE(tap("RateBtn"));
  RatePopHandler::unsubscribeRateSuccess(id);
  EXPECT_EQ(fired, 1);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], "market://details?id=net.example.trainsim");
  // The store page opens at once, but the coins follow with a delay, so the balance is read only
  // after 2.2 s.
  advance(2.2);
  EXPECT_EQ(store().getInt("TotalMoney"), 15);
  EXPECT_EQ(RewardCallbacksHandler::instance->lastClaimDesc, RewardDescType::Rating);
}

TEST_F(Popups, ThePopUpTakesTheTapsMeantForTheScreenBelow) {
  start();
  engine::GameObject& o = engine().scenes().activeScene().createObject("MenuButton");
  o.transform().localPosition = {0.5f, 0.5f, 10.0f};
  // Centred at 0.5, 0.5 with a scale of 1 by 1, the image lies under the point 100, 100 used
  // below. The last expectation proves that it can be pressed there.
  auto& below = o.addComponent<engine::ScreenImage>();
  below.scale = {1.0f, 1.0f};
  ads().ShowSharePopUp();
  frames(2);
  input->push(engine::InputEvent::pointerDown({100.0f, 100.0f}));
  frames(1);
  EXPECT_FALSE(game::shell::pressedOn(below));
  // The pointer is released before the pop-up closes, so that the later press is a new one and not
  // the first one still held.
  input->push(engine::InputEvent::pointerUp());
  frames(1);
  SharePopHandler::instance->Close();
  frames(1);
  input->push(engine::InputEvent::pointerDown({100.0f, 100.0f}));
  frames(1);
  EXPECT_TRUE(game::shell::pressedOn(below));
}

TEST_F(Popups, SharingMarksTheShareAndPaysOnlyWhenTheShareWentOut) {
  start();
  ads().ShareCoins = 20;
  // The failing share runs first, while no earlier pass has set IsFBShared. This shows that the
  // mark does not depend on the share going out; only the payment does.
  for (bool works : {false, true}) {
    SCOPED_TRACE(works);
    openerWorks = works;
    // The store lives through both passes, so the balance is cleared to make each pass's payment
    // readable on its own.
    store().setInt("TotalMoney", 0);
    ads().ShowSharePopUp();
    advance(0.5);
    ASSERT_TRUE(tap("ShareBtn"));
    EXPECT_FALSE(shown("SharePop"));
    EXPECT_EQ(store().getString("IsFBShared"), "true");
    advance(2.2);
    EXPECT_EQ(store().getInt("TotalMoney"), works ? 20 : 0);
  }
}

TEST_F(Popups, TheSocialPanelOffersTheNextNetworkNotYetUsed) {
  start();
  const char* keys[4] = {"FacebookUsed", "YoutubeUsed", "TwitterUsed", "InstagramUsed"};
  // type is the stored starting index and used lists the networks already marked. In the first
  // case the search starts at 0, passes 0 and 1 as used, shows button 2 and stores 3 for the next
  // showing.
  const struct {
    const char* name;
    std::vector<int> used;
    int type;
    // -1 means that no button is shown.
    int shown;
    // Where a button is shown this is the index after it; with all four used the stored value
    // stays as it was, 1 in the last case.
    int stored;
  } cases[] = {
      {"page and channel used", {0, 1}, 0, 2, 3},
      {"a type past the end counts as 0", {}, 5, 0, 1},
      {"wraps past the photo network", {3}, 3, 0, 1},
      {"all used: an empty panel", {0, 1, 2, 3}, 1, -1, 1},
  };
  SocialBtnsController& panel = *SocialBtnsController::instance;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // All four flags are rewritten for each case, since the store still holds those of the case
    // before.
    for (int i = 0; i < 4; ++i) store().setString(keys[i], "false");
    for (int i : c.used) store().setString(keys[i], "true");
    store().setInt("ScocialBtnType", c.type);
    ads().ShowSocialBtns();
    EXPECT_EQ(panel.shownButton(), c.shown);
    EXPECT_EQ(store().getInt("ScocialBtnType"), c.stored);
    ads().HideSocialBtns();
  }
  // A press follows the network and moves on to the next one.
  for (int i = 0; i < 4; ++i) store().setString(keys[i], "false");
  store().setInt("ScocialBtnType", 0);
  ads().ShowSocialBtns();
  ASSERT_TRUE(tap("FacebookBtn"));
  EXPECT_EQ(store().getString("FacebookUsed"), "true");
  // The panel moves on in response to the tap itself, while the coins for the press come about 2 s
  // later.
  EXPECT_EQ(panel.shownButton(), 1);
  advance(2.2);
  EXPECT_EQ(store().getInt("TotalMoney"), panel.FBRewardCoins);
}

TEST_F(Popups, TheBackKeyOpensAndClosesTheExitPopUpWithoutANetwork) {
  start();
  // Without a network the back key uses the in-game exit pop-up; with one it would go to the web
  // exit page.
  engine::forceReachability(false);
  back();
  EXPECT_TRUE(shown("ExitInNoNet"));
  EXPECT_TRUE(ExitPopHandler::instance->isNativeExtiOpened);
  back();
  EXPECT_FALSE(shown("ExitInNoNet"));
  // The second press closed the pop-up, so a third is needed to open it again before YesBtn can be
  // tapped.
  back();
  advance(0.6);
  ASSERT_TRUE(tap("YesBtn"));
  EXPECT_TRUE(engine().quitRequested());
}

TEST_F(Popups, YesLeavesThroughThePlatformAndARefusalStillEndsTheRun) {
  // Throws from closeApplication to force the refusal path. The exception's text has to turn up in
  // the log, and the engine must still be asked to quit.
  struct Refusing : engine::SystemBridge {
    void closeApplication() override { throw std::runtime_error("finish() refused"); }
    bool handOver(const std::string&) override { return true; }
  };
  start();
  engine::installSystemBridge(engine(), std::make_unique<Refusing>());
  engine::forceReachability(false);
  back();
  advance(0.6);
  ASSERT_TRUE(tap("YesBtn"));
  EXPECT_TRUE(engine().quitRequested());
  EXPECT_TRUE(log.contains("the platform refused (finish() refused)"));
}

TEST_F(Popups, WithANetworkTheBackKeyGoesToTheWebExitPageAndBack) {
  start();
  // The link is set before the key press, because the page takes its address from it when it
  // opens.
  ads().ExitLink = "https://exit.example.net/trainsim";
  back();
  EXPECT_FALSE(shown("ExitInNoNet"));
  EXPECT_TRUE(web().isExitPageShowing());
  EXPECT_EQ(web().pageLink(), "https://exit.example.net/trainsim");
  // The controller keeps its own flag beside the plug-in's page state; both must change together
  // on opening and on closing.
  EXPECT_TRUE(WebViewController::instance->showExitView);
  back();
  EXPECT_FALSE(web().isPageShowing());
  EXPECT_FALSE(shown("ExitInNoNet")) << "the press that closed the page opens nothing";
  EXPECT_FALSE(WebViewController::instance->showExitView);
  // Exit from the page itself.
  back();
  ASSERT_TRUE(tap("WebViewExit"));
  EXPECT_TRUE(engine().quitRequested());
}

TEST_F(Popups, InALevelTheBackKeyOpensNoExitPage) {
  start();
  engine::forceReachability(false);
  // An empty scene is enough: only its name and the fact that it is active matter to the back key
  // here.
  engine().scenes().add("Level3", [](engine::SceneBuild&) {});
  engine().scenes().loadScene("Level3");
  frames(2);
  back();
  EXPECT_FALSE(shown("ExitInNoNet"));
  EXPECT_FALSE(web().isPageShowing());
}

TEST_F(Popups, TheMoreGamesPageOpensItsLinkOnRequestAndCloses) {
  start();
  ads().MgLink = "https://games.example.net/more";
  WebViewController::instance->ShowMoreGames();
  frames(1);
  EXPECT_TRUE(web().isPageShowing());
  // The exit button belongs to the exit page; the more-games page offers only its link and a close
  // button.
  EXPECT_FALSE(shown("WebViewExit"));
  ASSERT_TRUE(tap("WebViewOpenLink"));
  // This must be an ASSERT, as back() on an empty vector is undefined.
  ASSERT_FALSE(opened.empty());
  EXPECT_EQ(opened.back(), "https://games.example.net/more");
  ASSERT_TRUE(tap("WebViewClose"));
  EXPECT_FALSE(web().isPageShowing());
  EXPECT_FALSE(WebViewController::instance->showWebView) << "OnWebViewHidden came back";
}

TEST_F(Popups, AToastFadesAndTakesNoTaps) {
  start();
  // The input floor is read before the toast so that the toast can be shown to leave it unchanged.
  const float floorBefore = engine::ScreenGui::inputFloorOf(engine());
  ads().ShowToast("You got 50 coins!");
  frames(1);
  EXPECT_TRUE(web().isToastShowing());
  EXPECT_EQ(web().toastText(), "You got 50 coins!");
  EXPECT_EQ(engine::ScreenGui::inputFloorOf(engine()), floorBefore);
  // The toast is still up after 2.8 s and one frame, and gone 0.3 s later, so its whole life
  // including the fade ends at about 3 s.
  advance(2.8);
  EXPECT_TRUE(web().isToastShowing()) << "fading";
  advance(0.3);
  EXPECT_FALSE(web().isToastShowing());
}

TEST_F(Popups, ShareItPutsTheLinkOnTheClipboardAndSaysSo) {
  start();
  std::string clipboard;
  // The return value reports whether the copy worked. The lambda refers to the local string and is
  // replaced further down by one that captures nothing, so no reference outlives the test.
  web().clipboard = [&](const std::string& text) {
    clipboard = text;
    return true;
  };
  ads().ShareIT();
  EXPECT_EQ(clipboard, ads().ShareUrl);
  EXPECT_EQ(web().toastText(), "Link copied: " + ads().ShareUrl);
  web().clipboard = [](const std::string&) { return false; };
  ads().ShareIT();
  EXPECT_TRUE(log.contains("shareIt failed: shareIt: the clipboard is not available"));
}

TEST_F(Popups, PluginCallsThatCannotBeServedFailWithoutTakingTheGameDown) {
  start();
  EXPECT_THROW(engine::WebViewPlugin::callStatic("showAchievements"), engine::PluginCallError);
  // A number is passed where the toast call needs text, which must raise the same error type as an
  // unknown method name.
  const engine::PluginArg wrong[] = {42};
  EXPECT_THROW(engine::WebViewPlugin::callStatic("ShowToastMessage", wrong), engine::PluginCallError);
  // The first id carries an extra query part and opens nothing; the plain id becomes a store link.
  // That leaves exactly one entry in opened.
  WebViewController::instance->OpenLink("com.example.game&x=1");
  WebViewController::instance->OpenLink("com.example.game");
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], "market://details?id=com.example.game");
}

}  // namespace
