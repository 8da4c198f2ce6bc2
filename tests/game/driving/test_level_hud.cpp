// The level HUD: the session controller's countdown, pause panel, horn and bell, pop-ups
// and read-outs; the junction control; the objective page.
#include <gtest/gtest.h>

#include "content/level_hud.hpp"
#include "tests/game/driving/level_fixture.hpp"

using namespace game::driving;
namespace keys = game::keys;

namespace {

// Drives the HUD through the inputs the game would give it: pointer and key events pushed to live,
// integers in store, and frames that let the controller react. openHud must come first in a test,
// because it fills the pointers that the checks read back. The pointer state outlives a single
// call, so a hold lasts until release or a pointer-up event.
class LevelHudTest : public level_test::LevelFixture {
 protected:
  // The lambda fills hud and orbit while the scene is being built, and m is taken once open has
  // returned. A second call replaces hud, m and orbit, so references kept from an earlier scene
  // must not be used after it. The orbit starts disabled because enabling it brings up the lever
  // pop-up.
  void openHud(const std::string& scene = "Level1", bool withObjective = false, int level = 1) {
    open(scene, [this, withObjective, level](engine::Scene& s) {
      hud = content::buildLevelHud(s);
      s.createObject("Main Camera (1)").addComponent<engine::AudioListener>();
      engine::GameObject& cam2 = s.createObject("Main Camera (2)");
      orbit = &cam2.addComponent<MouseorbitImproved>();
      orbit->setEnabled(false);
      if (withObjective) objective = &content::buildObjectivePage(s, *hud.root, {level, "02:50", "2", "25", "LEVEL 1", ""});
    });
    m = hud.manager;
  }
  const engine::ScreenImage& image(const char* name) const { return *e.find(name)->getComponent<engine::ScreenImage>(); }
  // Leaves the pointer down, so later frames still see a held finger. One frame runs at once, and
  // the checks after it see the reaction to the press itself.
  void hold(glm::vec2 at) {
    live->push(engine::InputEvent::pointerDown(at));
    frame();
  }
  void release() {
    live->push(engine::InputEvent::pointerUp());
    frame();
  }
  float timeScale() const { return const_cast<engine::Engine&>(e).time().timeScale(); }

  content::LevelHud hud;
  GameManagerScript* m = nullptr;
  MouseorbitImproved* orbit = nullptr;
  ObjectiveScript* objective = nullptr;
};

}  // namespace

TEST_F(LevelHudTest, TheCountdownReadsOutRoundedUpAndFailsOnceAtTimeUp) {
  openHud();
  EXPECT_EQ(m->countDownSeconds, 170.0f);
  // 170 seconds are 2 x 60 + 50, hence 02:50.
  EXPECT_EQ(m->TimeLimit->text, "02:50");
  while (m->restSeconds > 59.2f) frame();
  // The loop stops on the first frame at or below 59.2, and a frame takes 1/60 s, so the rest lies
  // just above 59.18. Rounded up that is 60 whole seconds, shown as 01:00; rounding down would
  // show 00:59.
  EXPECT_GT(m->restSeconds, 59.18f);
  EXPECT_EQ(m->TimeLimit->text, "01:00");
  // About 0.2 s are left after these 59 seconds, so nothing may load yet. The next 0.3 s cross
  // zero, and the half second after that shows that the failure does not repeat.
  seconds(59.0);
  EXPECT_TRUE(loads.empty());
  seconds(0.3);
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_EQ(loads[0], "LevelFailed");
  EXPECT_EQ(key(keys::LevelFailCondition), 3);
  seconds(0.5);
  EXPECT_EQ(loads.size(), 1u);
}

TEST_F(LevelHudTest, APauseUsesNoTimeAndTheBackKeyKeepsItOpen) {
  openHud();
  const float before = m->restSeconds;
  tap(image("PauseBtn"));
  EXPECT_EQ(timeScale(), 0.0f);
  EXPECT_TRUE(image("Resume").isDrawn());
  EXPECT_EQ(audio->listenerVolume(), 0.0f);
  seconds(30.0);
  live->push(engine::InputEvent::back());
  frame();
  EXPECT_EQ(timeScale(), 0.0f);
  EXPECT_TRUE(image("PauseBg").isDrawn());
  // Thirty seconds of frames ran at time scale 0. The tolerance of 0.05 s, three frames, covers
  // what the tap used before the pause took hold.
  EXPECT_NEAR(m->restSeconds, before, 0.05f);
  tap(image("Resume"));
  EXPECT_EQ(timeScale(), 1.0f);
  EXPECT_EQ(audio->listenerVolume(), 1.0f);
  EXPECT_FALSE(image("PauseBlack").isDrawn());
}

TEST_F(LevelHudTest, RetryAndHomeLeaveThePauseWithTheSoundBackOn) {
  struct Case {
    const char* button;
    const char* loads;
  };
  // loads[0] is checked in both rounds, so it has to be the first load since that round's openHud.
  // Retry asks for the scene that was opened, Home for the menu.
  for (Case c : {Case{"Retry", "Level1"}, Case{"Home", "Menu"}}) {
    openHud();
    live->push(engine::InputEvent::back());
    frame();
    ASSERT_EQ(audio->listenerVolume(), 0.0f) << c.button;
    tap(image(c.button));
    EXPECT_EQ(timeScale(), 1.0f) << c.button;
    EXPECT_EQ(audio->listenerVolume(), 1.0f) << c.button;
    ASSERT_FALSE(loads.empty()) << c.button;
    EXPECT_EQ(loads[0], c.loads) << c.button;
  }
}

TEST_F(LevelHudTest, TheHornAndTheBellSoundAtMostOnceInFourSeconds) {
  openHud();
  // The tap at 0 s sounds, the one at 2 s falls within the four seconds and is refused, and the
  // one at 4.5 s sounds again: two plays for each button. Both are tapped at each time, so one
  // sounding does not block the other.
  for (double at : {0.0, 2.0, 4.5}) {
    while (e.time().time() - GameManagerScript::startTime < at) frame();
    tap(image("HornBtn"));
    tap(image("BellBtn"));
  }
  EXPECT_EQ(timesPlayed("train_horn_02"), 2);
  EXPECT_EQ(timesPlayed("trainBell"), 2);
}

TEST_F(LevelHudTest, AFlagPopUpPushesTheHudBackAndAHeldFingerDismissesIt) {
  openHud();
  // 1 asks for the pop-up and the controller answers by writing 2, which keeps the same request
  // from raising it again on the next frame.
  store->setInt(keys::ShowStopPopup, 1);
  frame();
  EXPECT_TRUE(m->StopPopUp->isDrawn());
  EXPECT_EQ(timeScale(), 0.0f);
  EXPECT_EQ(key(keys::ShowStopPopup), 2);
  // StopBtn is put one step above AlphaImg, 28 against 27, while the other controls checked here
  // drop to -10. Closing the pop-up gives each control its own depth again, not a common one.
  EXPECT_EQ(m->AlphaImg->depth(), 27.0f);
  EXPECT_EQ(m->StopBtn->depth(), 28.0f);
  EXPECT_EQ(m->PauseBtn->depth(), -10.0f);
  EXPECT_EQ(m->TimeLimit->depth(), -10.0f);
  hold(m->StopPopUp->screenRect().center());
  EXPECT_FALSE(m->StopPopUp->isDrawn());
  EXPECT_FALSE(m->AlphaImg->isDrawn());
  EXPECT_EQ(timeScale(), 1.0f);
  EXPECT_EQ(m->StopBtn->depth(), 32.0f);
  EXPECT_EQ(m->SpeedLimitHud->depth(), 29.0f);
  EXPECT_EQ(m->CamBtn->depth(), 22.0f);
  release();
  // A finger already held where a pop-up comes up dismisses it in the same frame.
  hold(m->CameraPopup->screenRect().center());
  store->setInt(keys::ShowCamPopup, 1);
  frame();
  EXPECT_FALSE(m->CameraPopup->isDrawn());
  // The 2 is the proof that the pop-up did come up in that frame; without it the test would also
  // pass if the request had been ignored.
  EXPECT_EQ(key(keys::ShowCamPopup), 2);
  EXPECT_EQ(timeScale(), 1.0f);
}

TEST_F(LevelHudTest, TheLeverPopUpFreezesHalfASecondLaterUnlessAlreadyDismissed) {
  struct Case {
    bool dismissEarly;
    float scaleAfter;
  };
  // The freeze is delayed, so the scale is still 1 when the pop-up appears. 0.6 s later it is 0 if
  // the pop-up was left alone, and still 1 if a finger closed it first.
  for (Case c : {Case{false, 0.0f}, Case{true, 1.0f}}) {
    openHud();
    orbit->setEnabled(true);
    frame();
    ASSERT_TRUE(m->SliderPopUp->isDrawn()) << c.dismissEarly;
    EXPECT_EQ(timeScale(), 1.0f);
    if (c.dismissEarly) {
      hold(m->SliderPopUp->screenRect().center());
      release();
    }
    seconds(0.6);
    EXPECT_EQ(timeScale(), c.scaleAfter) << c.dismissEarly;
    EXPECT_FALSE(m->TempBoolForSliderPopUp);
    // The first round ends frozen, and both rounds share one engine, so the scale is put back
    // before the next scene opens.
    e.time().setTimeScale(1.0f);
  }
}

TEST_F(LevelHudTest, TheSpeedReadOutTurnsRedWithTheWarningOverTheLimit) {
  openHud();
  Checking::MappedSpeed = 47;
  store->setInt(keys::BrakeValue, 40);
  store->setInt(keys::LevelXp, -6);
  frame();
  EXPECT_EQ(m->CurrentSpeed->text, "47");
  EXPECT_EQ(m->SpeedLimit->text, "40");
  EXPECT_EQ(m->CurrentXp->text, "-6");
  // 47 is already above 40 here, yet no warning shows: the read-out follows the NormalSpeed key
  // and does not compare the two numbers itself.
  EXPECT_FALSE(m->OverSpeedTex->isDrawn());
  const engine::Color yellow = m->CurrentSpeed->color;
  store->setInt(keys::NormalSpeed, 1);
  frame();
  EXPECT_TRUE(m->OverSpeedTex->isDrawn());
  EXPECT_GT(m->CurrentSpeed->color.r, m->CurrentSpeed->color.g);
  store->setInt(keys::NormalSpeed, 0);
  frame();
  EXPECT_EQ(m->CurrentSpeed->color, yellow);
}

TEST_F(LevelHudTest, TheJunctionKnobStopsAtItsLimitsAndSpringsBack) {
  openHud();
  seconds(0.6);  // its rest position is taken after half a second
  const engine::ScreenImage& knob = image("Controller");
  const float rest = knob.transform().position().x;
  const float w = float(e.screenWidth()), y = knob.screenRect().center().y;
  hold(knob.screenRect().center());
  // The pointer goes far past both ends, and the knob stops at 0.04 and 0.22 of the screen width.
  for (auto [x, expected] : {std::pair{-0.5f, 0.04f}, std::pair{0.9f, 0.22f}}) {
    live->push(engine::InputEvent::pointerMove({x * w, y}));
    frame();
    EXPECT_FLOAT_EQ(knob.transform().position().x, expected);
  }
  // The left request needs the knob left of 0.08 while a left junction is open.
  store->setInt(keys::CanLeft, 1);
  live->push(engine::InputEvent::pointerMove({0.08f * w, y}));
  frame();
  EXPECT_EQ(key(keys::CanMoveLeft), 0);
  live->push(engine::InputEvent::pointerMove({0.079f * w, y}));
  frame();
  EXPECT_EQ(key(keys::CanMoveLeft), 1);
  // 0.2 lies within the limits, so the knob really starts its return from there and the fraction
  // computed below is measured against the true distance.
  live->push(engine::InputEvent::pointerMove({0.2f * w, y}));
  frame();
  release();
  seconds(1.0);
  const float left = std::abs(knob.transform().position().x - rest) / std::abs(0.2f - rest);
  EXPECT_LT(left, 0.01f);
}

TEST_F(LevelHudTest, TheTurnButtonsRaiseARequestAnyTimeAndGrowWhileHeld) {
  openHud();
  const engine::ScreenImage& right = image("RightBtn");
  hold(right.screenRect().center());
  EXPECT_EQ(key(keys::CanMoveRight), 1);  // no junction near: raised all the same
  EXPECT_EQ(right.scale, glm::vec2(0.01f, 0.01f));
  // The pointer is still down here. Leaving the button is enough to end the growth, without a
  // release.
  live->push(engine::InputEvent::pointerMove({1.0f, 1.0f}));  // slid off
  frame();
  EXPECT_EQ(right.scale, glm::vec2(0.0f, 0.0f));
  release();
}

TEST_F(LevelHudTest, TheObjectivePageNamesTheDestinationAndASlideOntoContinueClosesIt) {
  openHud("Level1", true, 1);
  ASSERT_NE(objective, nullptr);
  EXPECT_EQ(objective->Dest->text, "Jakarta");
  EXPECT_EQ(objective->Objective->text, " : Reach the destination within time!");
  EXPECT_FALSE(hud.root->activeSelf());
  const engine::PixelRect button = objective->ContinueBtn->screenRect();
  // The press starts 40 pixels left of the button and must not close the page. Sliding onto the
  // button with the same finger does, so the press need not begin on it.
  hold({button.x - 40.0f, button.center().y});
  EXPECT_TRUE(objective->ThisGameObj->activeSelf());
  live->push(engine::InputEvent::pointerMove(button.center()));
  frame();
  EXPECT_FALSE(objective->ThisGameObj->activeSelf());
  EXPECT_TRUE(hud.root->activeSelf());
}

TEST(LevelTables, CountdownsTargetsAndDestinationsByLevel) {
  EXPECT_EQ(countdownFor("Level1"), 170.0f);
  EXPECT_EQ(countdownFor("level3"), 450.0f);
  EXPECT_EQ(xpTargetFor("Level20"), 710);
  EXPECT_EQ(destinationOf(4), "Cirebon ");
  EXPECT_EQ(destinationOf(10), destinationOf(11));
  // A name counts only if a number from 1 to 20 follows the word and nothing comes after it:
  // Level01 fails on its leading zero and Level1x on its tail.
  for (const char* notALevel : {"Level0", "Level21", "Level01", "Levels", "Menu", "Level1x"}) {
    EXPECT_FALSE(levelNumberOf(notALevel)) << notALevel;
    EXPECT_FALSE(countdownFor(notALevel)) << notALevel;
  }
  EXPECT_FALSE(destinationOf(0));
  EXPECT_FALSE(destinationOf(21));
  // Level10 begins with Level1, so this pair shows that the whole number is compared and not a
  // prefix.
  EXPECT_TRUE(startsWithHeadLight("Level10"));
  EXPECT_FALSE(startsWithHeadLight("Level1"));
}
