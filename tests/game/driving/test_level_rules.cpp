// The level rules on the volumes of a level, called as the physics calls them.
#include <gtest/gtest.h>

#include "tests/game/driving/level_fixture.hpp"

using namespace game::driving;
namespace keys = game::keys;

namespace {

// Calls the trigger and collision handlers directly with volumes placed in the scene, so no train
// has to travel. A handler call starts an effect, and the frames run afterwards let its timers and
// removals happen. The outcome is read from the store, the scene loads and the static fields that
// the driving scripts share, which is why several tests set those first.
class LevelRules : public level_test::LevelFixture {
 protected:
  // The stop rule as the physics drives it: a stay every step while the train is in the zone.
  void stayFor(engine::BoxCollider& zone, double seconds) {
    // Sixty frames make a second. Adding 0.5 rounds to the nearest frame, so 2.1 s gives 126 even
    // if the product comes out slightly below it and the cast would otherwise cut it to 125.
    const int frames = static_cast<int>(seconds * 60.0 + 0.5);
    for (int i = 0; i < frames && loads.empty(); ++i) {  // the scene is gone after a result
      rules->onTriggerStay(zone);
      frame();
    }
  }
};

}  // namespace

TEST_F(LevelRules, LevelStartResetsTheBlackboardAndNightLevelsLightUp) {
  for (const char* scene : {"Level1", "Level2", "Level10"}) {
    // The keys are given leftover values before the level opens, so the zeros below can come only
    // from the level start. BrakeValue is the exception, as it goes back to 100.
    store->setInt(keys::LevelXp, 75);
    store->setInt(keys::LevelFailCondition, 3);
    store->setInt(keys::CanMoveRight, 1);
    store->setInt(keys::BrakeValue, 40);
    openRules(scene);
    EXPECT_EQ(key(keys::LevelXp), 0) << scene;
    EXPECT_EQ(key(keys::LevelFailCondition), 0) << scene;
    EXPECT_EQ(key(keys::CanMoveRight), 0) << scene;
    EXPECT_EQ(key(keys::BrakeValue), 100) << scene;
    const bool night = std::string(scene) != "Level1";
    EXPECT_EQ(key(keys::LightOn), night ? 1 : 0) << scene;
    EXPECT_EQ(rules->LightObj->activeSelf(), night) << scene;
    EXPECT_FALSE(rules->MorePassengersTex->enabled()) << scene;
  }
}

TEST_F(LevelRules, TheLightButtonTogglesTheHeadLight) {
  openRules("Level1");
  tap(*rules->LightTex);
  EXPECT_EQ(key(keys::LightOn), 1);
  EXPECT_TRUE(rules->LightObj->activeSelf());
  tap(*rules->LightTex);
  EXPECT_EQ(key(keys::LightOn), 0);
  EXPECT_FALSE(rules->LightObj->activeSelf());
}

TEST_F(LevelRules, SpeedWatchOverTheLimitFromTheFirstStepOnlyTakesXpAndBelowZero) {
  openRules("Level1");
  auto& limit = volume("SpeedLimit", "BrakeTrigger");
  limit.gameObject().addComponent<BrakeScript>().BrakeLimitValue = 40;
  auto& watch = volume("SpeedWatch", "SpeedMaintainObj");
  rules->onTriggerEnter(limit);
  EXPECT_EQ(key(keys::BrakeValue), 40);
  Checking::MappedSpeed = 55;
  rules->onTriggerStay(watch);
  EXPECT_EQ(key(keys::NormalSpeed), 1);
  // XP falls by 2 at the end of each full second: at 1, 2 and 3 s, which makes -6. The extra 0.05
  // s keeps the check clear of the third tick.
  seconds(3.05);
  EXPECT_EQ(key(keys::LevelXp), -6);
  // The loss goes on after the zone is left, until keeping to the limit replaces it.
  rules->onTriggerExit(watch);
  seconds(1.0);
  EXPECT_EQ(key(keys::LevelXp), -8);
  Checking::MappedSpeed = 40;  // at the limit counts as keeping to it
  rules->onTriggerStay(watch);
  EXPECT_EQ(key(keys::NormalSpeed), 0);
  // Keeping to the limit starts a new count of its own, so two full seconds give +2 twice and lift
  // -8 to -4.
  seconds(2.05);
  EXPECT_EQ(key(keys::LevelXp), -4);
  // A volume without its limit is a scene error that changes nothing.
  auto& broken = volume("SpeedLimit", "BrakeTrigger");
  rules->onTriggerEnter(broken);
  EXPECT_EQ(key(keys::BrakeValue), 40);
}

TEST_F(LevelRules, TheHornAwardsOncePerZoneWithAFloatingPop) {
  int pops = 0;
  registerLoadableAsset("XPPop", [&pops](engine::Scene& s, glm::vec3) {
    ++pops;
    engine::GameObject& o = s.createObject("XPPop");
    o.addComponent<engine::ScreenText>();
    return &o;
  });
  openRules("Level1");
  auto& horn = volume("HornTrigger");
  rules->onTriggerStay(horn);  // not pressed: nothing
  EXPECT_EQ(key(keys::LevelXp), 0);
  // The pointer is kept down, because the award needs ClickingHorn to be true at the moment the
  // stay handler runs.
  live->push(engine::InputEvent::pointerDown(rules->HornTex->screenRect().center()));
  frame();
  ASSERT_TRUE(rules->ClickingHorn);
  rules->onTriggerStay(horn);
  // The used zone leaves the scene only with a later frame, so a second physics step can still
  // reach it. The award has to be barred by the first call, or the XP would be 100 with two pops.
  rules->onTriggerStay(horn);  // a second step in the same frame
  EXPECT_EQ(key(keys::LevelXp), 50);
  EXPECT_EQ(pops, 1);
  live->push(engine::InputEvent::pointerUp());
  frame();
  EXPECT_EQ(e.find("HornTrigger"), nullptr);
  ASSERT_NE(e.find("XPPop"), nullptr);
  seconds(1.1);
  EXPECT_EQ(e.find("XPPop"), nullptr);  // gone after its second
}

TEST_F(LevelRules, AStopCountsAfterTwoSecondsAndOpensTheWayAfterFive) {
  // The 2 is the number of stops the level needs. With one still to go, serving this stop opens
  // the way and does not end the level.
  openRules("Level1", 2);
  Stop s = stop("Stop 1");
  stayFor(*s.zone, 2.1);
  EXPECT_EQ(rules->LevelCompleteTarget, 1);
  EXPECT_EQ(CamFollow::camview, 5);
  EXPECT_EQ(timesPlayed("train station announcement"), 1);  // once in Level1
  EXPECT_TRUE(s.crash->activeSelf());
  // With the 2.1 s before, the stay now totals 5.1 s, just past the five-second mark at which the
  // barrier goes.
  stayFor(*s.zone, 3.0);
  EXPECT_FALSE(s.crash->activeSelf());
  EXPECT_FALSE(s.barrier->activeSelf());
  EXPECT_FALSE(s.parent->getComponent<engine::MeshRenderer>()->enabled());
  seconds(0.5);
  EXPECT_EQ(CamFollow::camview, 1);
  EXPECT_TRUE(TrainSound::MakeSound);
  EXPECT_TRUE(rules->MorePassengersTex->enabled());
  seconds(3.6);
  EXPECT_FALSE(rules->MorePassengersTex->enabled());
  EXPECT_TRUE(loads.empty());
}

TEST_F(LevelRules, LeavingAStopEarlyCountsNothingOrKeepsTheBarrier) {
  struct Case {
    double leaveAfter;
    int counted;
  };
  // Leaving after 1 s is short of the two seconds, so nothing is counted. Leaving after 3 s keeps
  // the count but misses the five seconds that open the barrier.
  for (Case c : {Case{1.0, 0}, Case{3.0, 1}}) {
    openRules("Level1", 2);
    Stop s = stop("Stop 1");
    stayFor(*s.zone, c.leaveAfter);
    rules->onTriggerExit(*s.zone);
    // Six seconds are longer than both waits, so a timer that survived the exit would show its
    // effect here.
    seconds(6.0);
    EXPECT_EQ(rules->LevelCompleteTarget, c.counted) << c.leaveAfter;
    EXPECT_TRUE(s.crash->activeSelf()) << c.leaveAfter;
    EXPECT_TRUE(s.barrier->activeSelf()) << c.leaveAfter;
    // The zone is used up either way.
    EXPECT_FALSE(s.zone->gameObject().getComponent<Status>()->Active) << c.leaveAfter;
  }
}

TEST_F(LevelRules, AnOverlappingZoneArmsOnlyAfterTheTrainHasLeftAStopZone) {
  openRules("Level1", 3);
  Stop first = stop("Stop 1");
  Stop second = stop("Stop 2");
  rules->onTriggerStay(*first.zone);
  // The train is still in the first zone, so this stay is ignored and the second zone remains
  // Active, which means not yet used. The same call takes effect once the first zone has been
  // left.
  rules->onTriggerStay(*second.zone);
  EXPECT_TRUE(second.zone->gameObject().getComponent<Status>()->Active);
  rules->onTriggerExit(*first.zone);
  rules->onTriggerStay(*second.zone);
  EXPECT_FALSE(second.zone->gameObject().getComponent<Status>()->Active);
  EXPECT_TRUE(rules->LevelCompleteBool);
}

TEST_F(LevelRules, TheLastStopDecidesByTheXpTarget) {
  // Level1's target is 25: above it wins; at it or below it fails at once with reason 4.
  struct Case {
    int xp;
    const char* result;
    int reason;
  };
  // 26 is above 25 and wins, while 25 itself fails, so the comparison is strict.
  for (Case c : {Case{26, "LevelComplete", 0}, Case{25, "LevelFailed", 4}, Case{-10, "LevelFailed", 4}}) {
    openRules("Level1", 1);
    Stop s = stop("Stop 1");
    store->setInt(keys::LevelXp, c.xp);
    stayFor(*s.zone, 2.1);
    // The verdict is written when the stop counts, after two seconds, but the result scene loads
    // only later in the stay. In between, the reason is already set and loads is still empty.
    EXPECT_EQ(key(keys::LevelFailCondition), c.reason) << c.xp;
    EXPECT_TRUE(loads.empty()) << c.xp;
    stayFor(*s.zone, 3.5);
    ASSERT_EQ(loads.size(), 1u) << c.xp;
    EXPECT_EQ(loads[0], c.result) << c.xp;
  }
}

TEST_F(LevelRules, OutsideTheTwentyLevelsAStopOnlyTurnsToTheStationView) {
  openRules("TestTrack", 1);
  Stop s = stop("Stop 1");
  // 900 is above even the Level20 target of 710, so a lack of XP cannot be why no result follows.
  store->setInt(keys::LevelXp, 900);
  stayFor(*s.zone, 6.0);
  EXPECT_EQ(CamFollow::camview, 5);
  EXPECT_EQ(rules->LevelCompleteTarget, 0);
  EXPECT_EQ(timesPlayed("train station announcement"), 0);
  seconds(4.0);
  EXPECT_TRUE(loads.empty());
}

TEST_F(LevelRules, ACrashFreezesTheTrainAndFailsTheLevelOnce) {
  int explosions = 0;
  registerLoadableAsset("Explosion", [&explosions](engine::Scene& s, glm::vec3 at) {
    ++explosions;
    engine::GameObject& o = s.createObject("Explosion");
    o.transform().localPosition = at;
    return &o;
  });
  openRules("Level1", 2);
  Stop s = stop("Stop 1");
  // The flag is static and may hold a value from an earlier test. Setting it to true makes the
  // false below the work of the crash.
  TrainSound::MakeSound = true;
  rules->onTriggerStay(*s.zone);  // a stop pending when the crash comes
  auto& first = volume("CrashVolume", "LevelFail");
  auto& second = volume("CrashVolume", "LevelFail");
  first.transform().localPosition = {10.0f, 0.0f, 50.0f};
  rules->onTriggerEnter(first);
  seconds(0.3);
  // A second crash explodes and sounds again but must not restart the wait. Counted from here the
  // result would come at 2.5 s; the checks below expect it between 2.1 and 2.3 s after the first
  // crash.
  rules->onTriggerEnter(second);
  EXPECT_EQ(explosions, 2);
  EXPECT_EQ(CamFollow::camview, 6);
  EXPECT_FALSE(TrainSound::MakeSound);
  EXPECT_TRUE(rules->gameObject().getComponent<engine::Rigidbody>()->isKinematic);
  EXPECT_EQ(timesPlayed("trainCrash01"), 2);
  seconds(1.8);
  EXPECT_TRUE(loads.empty());  // 2.2 s after the first crash, not before
  seconds(0.2);
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_EQ(loads[0], "LevelFailed");
  EXPECT_EQ(key(keys::LevelFailCondition), 2);
}

TEST_F(LevelRules, AJunctionSwitchesOnTheRequestOfItsSideAndNotWithout) {
  struct Case {
    bool requestFirst;  // raised before the junction, kept until used
    bool switches;
  };
  for (Case c : {Case{true, true}, Case{false, false}}) {
    engine::MeshCollider* oldTrack = nullptr;
    engine::MeshCollider* newTrack = nullptr;
    openRules("Level1", 2, [&](engine::Scene& s) {
      oldTrack = &s.createObject("Junction main").addComponent<engine::MeshCollider>();
      newTrack = &s.createObject("Junction branch").addComponent<engine::MeshCollider>();
      auto& v = s.createObject("Junction");
      v.setTag("Righttrigger");
      v.addComponent<engine::BoxCollider>().isTrigger = true;
      auto& pair = v.addComponent<MakeTrackTrue>();
      // The pair sits in the fields named Left although this is a right junction; the side comes
      // from the tag on the volume.
      pair.OldTrackLeft = &oldTrack->gameObject();
      pair.NewTrackLeft = &newTrack->gameObject();
    });
    EXPECT_TRUE(oldTrack->enabled());
    EXPECT_FALSE(newTrack->enabled());  // every junction starts on its old track
    // The request has to be raised after openRules, since the level start sets CanMoveRight back
    // to 0.
    if (c.requestFirst) store->setInt(keys::CanMoveRight, 1);
    auto* junction = e.find("Junction")->getComponent<engine::BoxCollider>();
    rules->onTriggerEnter(*junction);
    EXPECT_EQ(key(keys::CanRight), 1);
    frame();
    EXPECT_EQ(newTrack->enabled(), c.switches);
    EXPECT_EQ(oldTrack->enabled(), !c.switches);
    // Switching uses up the open junction at once. Without a request it stays open until the train
    // leaves the volume, and the exit then clears it.
    EXPECT_EQ(key(keys::CanRight), c.switches ? 0 : 1);
    rules->onTriggerExit(*junction);
    frame();
    EXPECT_EQ(key(keys::CanRight), 0);
    EXPECT_EQ(key(keys::CanMoveRight), 0);
    // Leaving closes the junction but does not undo a switch already made.
    EXPECT_EQ(newTrack->enabled(), c.switches);
    // A left request is not used by a right junction.
    store->setInt(keys::CanMoveLeft, 1);
    rules->onTriggerEnter(*junction);
    frame();
    EXPECT_EQ(key(keys::CanMoveLeft), 1);
  }
}

TEST_F(LevelRules, TutorialAndCameraVolumesRaiseTheirKeysOnce) {
  openRules("Level1");
  for (const char* name : {"CameraPopUp", "BrakePopUp", "TimePopUp", "StopPopUp", "HornPopUp", "SignalPopUp"})
    rules->onTriggerEnter(volume(name));
  frame();
  for (std::string_view k : {keys::ShowCamPopup, keys::ShowBrakePopup, keys::ShowTimePopup, keys::ShowStopPopup,
                             keys::HornPopUp, keys::SignalPopUp})
    EXPECT_EQ(key(k), 1) << k;
  // The volume is gone after the frame, so the train cannot raise the same pop-up a second time.
  EXPECT_EQ(e.find("CameraPopUp"), nullptr);
  rules->onTriggerEnter(volume("CameraChangeEnter"));
  EXPECT_EQ(CamFollow::camview, 2);
  rules->onTriggerEnter(volume("CameraChangeExit"));
  EXPECT_EQ(CamFollow::camview, 1);
}

TEST_F(LevelRules, GroundContactFailsTheLevelOnceHoweverManyContacts) {
  openRules("Level1");
  auto& fail = rules->gameObject().addComponent<GroundLevelFail>();
  engine::GameObject& ground = e.scenes().activeScene().createObject("Ground main");
  ground.setTag("Ground");
  engine::Collision hit;
  hit.gameObject = &ground;
  hit.contacts = {{}, {}, {}};
  // The copy keeps the three contacts and changes only the object touched, so the missing Ground
  // tag is what makes the difference.
  engine::Collision other = hit;
  other.gameObject = e.find("HornBtn");
  fail.onCollisionEnter(other);  // not ground
  frame();
  EXPECT_TRUE(loads.empty());
  // Three contacts in each of two calls, all before the next frame, still have to end in a single
  // load.
  fail.onCollisionEnter(hit);
  fail.onCollisionEnter(hit);
  frame();
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_EQ(loads[0], "LevelFailed");
  EXPECT_EQ(key(keys::LevelFailCondition), 2);
}

// A passenger swings its legs only while it walks, and stands straight again when it stops.
TEST(WalkCycle, SwingsWhileWalkingAndStandsStraightWhenStopped) {
  engine::Engine e({1280, 800});
  engine::GameObject& person = e.scenes().activeScene().createObject("Passenger");
  engine::GameObject& left = e.scenes().activeScene().createObject("Left leg", &person.transform());
  engine::GameObject& right = e.scenes().activeScene().createObject("Right leg", &person.transform());
  auto& walk = person.addComponent<WalkCycle>();
  walk.leftLeg = &left.transform();
  walk.rightLeg = &right.transform();
  const glm::quat straight(1.0f, 0.0f, 0.0f, 0.0f);
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) e.frame(1.0 / 60.0);
  };
  // The walk is stopped twice and started again in between, so both the return to rest and a fresh
  // start from rest are covered.
  for (bool walking : {false, true, false, true, false}) {
    walk.CanMove = walking;
    frames(10);
    const float swing = glm::angle(left.transform().localRotation);
    if (walking) {
      EXPECT_GT(swing, 0.1f);
      // The dot product of two unit quaternions is 1 when they are the same rotation. Comparing
      // the left leg with the inverse of the right one therefore asks for equal angles in opposite
      // directions.
      EXPECT_NEAR(glm::dot(left.transform().localRotation, glm::inverse(right.transform().localRotation)), 1.0f, 1e-4f)
          << "the legs swing opposite ways";
    } else {
      // The comparison is exact, so the legs must be set back to the identity rotation; easing
      // towards it would not pass.
      EXPECT_EQ(left.transform().localRotation, straight);
      EXPECT_EQ(right.transform().localRotation, straight);
    }
  }
}
