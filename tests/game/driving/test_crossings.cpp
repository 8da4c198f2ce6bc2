// Crossing signals and the AI trains: the signal's states and its five-second green, the
// crossing opening for good, the AI reporters; waking, sliding, freezing, removing and
// halting AI trains.
#include "engine/physics/physics.hpp"
#include "tests/game/driving/driving_fixture.hpp"

using namespace game::driving;
namespace keys = game::keys;

namespace {

// Shared by the tests of both crossing scripts. They have the same field names but differ in their
// store key and HUD lamp names, so the lamp names are handed to build() and the keys stay with the
// derived classes or tests.
template <typename Signal>
class SignalTestBase : public driving_test::DrivingFixture {
 protected:
  // The HUD lamps must exist under the right names and the five scene objects must be assigned
  // before frame(), because that frame runs the signal's start, which looks up the lamps and sets
  // the first state.
  void build(const char* red, const char* green) {
    redHud = &image(red, {0.9f, 0.5f, 1.0f});
    greenHud = &image(green, {0.9f, 0.5f, 1.0f});
    redLamp = &scene().createObject("RedLamp");
    greenLamp = &scene().createObject("GreenLamp");
    aiTrack = &scene().createObject("AiTrack");
    ourTrack = &scene().createObject("OURTrack");
    crashVolume = &scene().createObject("SignalCrossingLevelfail");
    signal = &scene().createObject("Signal").template addComponent<Signal>();
    signal->RedSignalObj = redLamp;
    signal->GreenSignalObj = greenLamp;
    signal->AiTrack = aiTrack;
    signal->OURTrack = ourTrack;
    signal->LevelFailSignal = crashVolume;
    frame();
  }

  // Each lamp exists twice, as a HUD picture that is enabled or not and as a scene object that is
  // active or not. Both copies have to agree. The text in when is printed on failure to tell which
  // phase went wrong.
  void expectLamps(bool red, bool green, const char* when) {
    EXPECT_EQ(redHud->enabled(), red) << when;
    EXPECT_EQ(redLamp->activeSelf(), red) << when;
    EXPECT_EQ(greenHud->enabled(), green) << when;
    EXPECT_EQ(greenLamp->activeSelf(), green) << when;
  }
  // Open means three things at once: the AI track is off, our track is on and the volume that
  // fails the level is off. Closed is the exact reverse.
  void expectOpen(bool open, const char* when) {
    EXPECT_EQ(aiTrack->activeSelf(), !open) << when;
    EXPECT_EQ(ourTrack->activeSelf(), open) << when;
    EXPECT_EQ(crashVolume->activeSelf(), !open) << when;
  }

  engine::ScreenImage *redHud = nullptr, *greenHud = nullptr;
  engine::GameObject *redLamp = nullptr, *greenLamp = nullptr, *aiTrack = nullptr, *ourTrack = nullptr,
                     *crashVolume = nullptr;
  Signal* signal = nullptr;
};

class SignalTest : public SignalTestBase<SignalScript> {
 protected:
  SignalTest() { build("RedSignal", "GreenSignal"); }
  // Only the store is written. The signal reads its key in its own update, so a frame has to run
  // before lamps and tracks follow.
  void set(int state) { store->setInt(keys::SignalSet, state); }
  int state() const { return store->getInt(keys::SignalSet); }
};

class SecondSignalTest : public SignalTestBase<SignalScript1> {
 protected:
  SecondSignalTest() { build("RedSignal1", "GreenSignal1"); }
};

}  // namespace

TEST_F(SignalTest, StartsDarkWithTheCrossingClosed) {
  EXPECT_EQ(signal->RedSignal, redHud);
  EXPECT_FLOAT_EQ(redHud->pixelInset.width, 72.0f);
  EXPECT_FLOAT_EQ(greenHud->pixelInset.height, 172.0f);
  // This flag has to be true whenever no green phase is running; the five-second test checks that
  // it comes back to true once the signal is dark again.
  EXPECT_TRUE(signal->TempBoolForGreenSignal);
  expectLamps(false, false, "at start");
  expectOpen(false, "at start");
}

TEST_F(SignalTest, RedThenGreenForFiveSecondsThenDarkWithTheCrossingLeftOpen) {
  set(kSignalRed);
  frame();
  expectLamps(true, false, "red");
  expectOpen(false, "red");
  set(kSignalGreen);
  frame();
  expectLamps(false, true, "green");
  expectOpen(true, "green");
  // With the frame above this is about 4.92 s of green, still inside the five seconds. The next
  // 0.2 s passes the limit.
  seconds(4.9);
  EXPECT_EQ(state(), kSignalGreen);
  seconds(0.2);
  // The signal itself writes the dark state back into the store, so other readers of the key see
  // it as well.
  EXPECT_EQ(state(), kSignalDark);
  expectLamps(false, false, "after green");
  // Dark turns off the lamps only. It does not close the crossing again.
  expectOpen(true, "after green");
  EXPECT_TRUE(signal->TempBoolForGreenSignal);
}

TEST_F(SignalTest, TheAiTrainPassingFirstGoesFromDarkStraightToGreen) {
  set(kSignalGreen);
  frame();
  expectLamps(false, true, "green");
  seconds(5.1);
  EXPECT_EQ(state(), kSignalDark);
  // The player's train then meets a dark signal and an open crossing.
  expectLamps(false, false, "dark");
  expectOpen(true, "dark");
}

TEST_F(SignalTest, RedDuringGreenShowsUntilTheFiveSecondResetTurnsItDark) {
  set(kSignalGreen);
  frame();
  seconds(2.0);
  set(kSignalRed);  // the player's train reaches the approach volume
  frame();
  expectLamps(true, false, "red in the green phase");
  // Red changes the lamps but does not take back an opening that has already happened.
  expectOpen(true, "red in the green phase");
  // The five seconds run from the start of green, not from red: 2.0 + 3.1 s is past them, so red
  // shows for only about three seconds.
  seconds(3.1);
  EXPECT_EQ(state(), kSignalDark);
  frame();
  expectLamps(false, false, "reset");
}

TEST_F(SignalTest, ASecondGreenPhaseSchedulesItsOwnReset) {
  set(kSignalGreen);
  seconds(5.2);
  // Asserted, not just expected: unless the first phase has ended, a second green would prove
  // nothing.
  ASSERT_EQ(state(), kSignalDark);
  set(kSignalGreen);
  frame();
  expectLamps(false, true, "second green");
  // About 4.82 s into the second phase, so a reset left over from the first would already have
  // shown. Another 0.3 s passes five seconds and must bring the second phase's own reset.
  seconds(4.8);
  EXPECT_EQ(state(), kSignalGreen);
  seconds(0.3);
  EXPECT_EQ(state(), kSignalDark);
}

TEST_F(SignalTest, AMissingHudLampIsAnErrorAndTheRestStillWorks) {
  engine::LogCapture log;
  // This scene has lamps for the first crossing only, so the lookup of RedSignal1 fails. None of
  // the script's scene objects are assigned either, and its green phase must still time out.
  auto& other = scene().createObject("Lonely").addComponent<SignalScript1>();
  frame();
  EXPECT_TRUE(log.contains("no HUD lamp \"RedSignal1\""));
  store->setInt(keys::SignalSetNew, kSignalGreen);
  seconds(5.1);
  EXPECT_EQ(store->getInt(keys::SignalSetNew), kSignalDark);
  EXPECT_EQ(other.RedSignal, nullptr);
}

TEST_F(SecondSignalTest, UsesItsOwnKeyAndLampsAndLogsItsDarkState) {
  engine::LogCapture log;
  // The other crossing's key goes red first. If this script read the wrong key, its red lamps
  // would light here.
  store->setInt(keys::SignalSet, kSignalRed);  // the other crossing's state is not ours
  frame();
  expectLamps(false, false, "other key");
  store->setInt(keys::SignalSetNew, kSignalRed);
  frame();
  expectLamps(true, false, "red");
  store->setInt(keys::SignalSetNew, kSignalDark);
  frame(3);
  EXPECT_TRUE(log.contains("1"));
  EXPECT_TRUE(log.contains("2"));
}

TEST_F(SignalTest, TheAiReportersOpenOnlyTheirOwnCrossing) {
  engine::LogCapture log;
  engine::GameObject& ai = scene().createObject("AiBody");
  auto& first = ai.addComponent<AiTrainSignalCheck>();
  auto& second = ai.addComponent<AiTrainSignalCheck1>();
  auto& elsewhere = scene().createObject("SignalTrigger1").addComponent<engine::BoxCollider>();
  // The handlers are called directly, without physics, so only the collider passed in decides. A
  // volume of another name must leave the state alone.
  first.onTriggerEnter(elsewhere);
  EXPECT_EQ(state(), kSignalDark);
  auto& crossing = crashVolume->addComponent<engine::BoxCollider>();
  first.onTriggerEnter(crossing);
  // No frame has run since the call: the reporter writes the store at once. The other crossing's
  // key is still untouched.
  EXPECT_EQ(state(), kSignalGreen);
  EXPECT_EQ(store->getInt(keys::SignalSetNew), 0);
  EXPECT_TRUE(log.contains("MakeSiganlfalse"));
  // The same volume works for both reporters; which crossing opens depends on the reporter
  // component.
  second.onTriggerEnter(crossing);
  EXPECT_EQ(store->getInt(keys::SignalSetNew), kSignalGreen);
}

// ---- AI trains

namespace {

class AiTrainTest : public driving_test::DrivingFixture {
 protected:
  // Makes a train at the origin with one flag for each direction. The flags and the speed are in
  // place before the next frame runs the component's start.
  engine::GameObject& slider(bool xp, bool xm, bool zp, bool zm, float speed) {
    engine::GameObject& o = scene().createObject("Slider");
    auto& m = o.addComponent<MoveAiTrain>();
    m.MovingXPlus = xp;
    m.MovingXMinus = xm;
    m.MovingZPlus = zp;
    m.MovingZMinus = zm;
    m.Speed = speed;
    return o;
  }
};

}  // namespace

TEST_F(AiTrainTest, SlidingTrainsMoveAlongTheirFlagsAtTheirSpeed) {
  // Each flag adds its own full movement. Two flags on different axes give (6, 0, 6) without
  // scaling the diagonal down, and opposite flags cancel out.
  const struct {
    bool xp, xm, zp, zm;
    glm::vec3 perSecond;
  } cases[] = {
      {false, false, false, true, {0, 0, -6}}, {false, false, true, false, {0, 0, 6}},
      {true, false, false, false, {6, 0, 0}},  {false, true, false, false, {-6, 0, 0}},
      {true, false, true, false, {6, 0, 6}},   {true, true, false, false, {0, 0, 0}},
      {false, false, false, false, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    // Any value other than 0 would do; it makes the reset by start visible for every new train.
    store->setInt(keys::CanMoveAiTrain, 7);  // each start sets it back to 0
    engine::GameObject& o = slider(c.xp, c.xm, c.zp, c.zm, 6.0f);
    frame(60);  // start, and a second of movement from the same frame on
    EXPECT_EQ(store->getInt(keys::CanMoveAiTrain), 0);
    EXPECT_LT(glm::distance(o.transform().position(), c.perSecond), 1e-3f)
        << c.xp << c.xm << c.zp << c.zm;
    // Switched off so that trains from earlier cases do not go on running beside the next one.
    o.setActive(false);
  }
}

TEST_F(AiTrainTest, ASlowFrameMovesAtMostTwoAndAHalfUnitsPerFlag) {
  engine::GameObject& o = slider(true, false, true, false, 100.0f);
  // An ordinary frame first, to get start out of the way. At 100 units a second it asks for about
  // 1.67 units, which is under the limit, so the position afterwards is a clean base for the slow
  // frame.
  frame(1, 1.0 / 60.0);
  const glm::vec3 at = o.transform().position();
  frame(1, 0.25);  // 25 units wanted on each axis
  EXPECT_LT(glm::distance(o.transform().position(), at + glm::vec3(2.5f, 0.0f, 2.5f)), 1e-4f);
}

TEST_F(AiTrainTest, ACrossingCrashFreezesSlidingTrainsButNotTheWheels) {
  engine::GameObject& o = slider(false, false, true, false, 6.0f);
  engine::GameObject& wheel = scene().createObject("AiWheel");
  auto& body = wheel.addComponent<engine::Rigidbody>();
  auto& drive = wheel.addComponent<AiTrainMove>();
  drive.SpeedOfTrain = 40;
  frame(30);
  // Written after the first frames on purpose: the start of a MoveAiTrain sets this key to 0 and
  // would undo the freeze.
  store->setInt(keys::CanMoveAiTrain, 1);
  const glm::vec3 at = o.transform().position();
  // Drops the torque gathered before the freeze, so any torque found afterwards was added while
  // the sliding train stood still.
  body.clearPending();
  frame(30);
  EXPECT_EQ(o.transform().position(), at);
  EXPECT_GT(glm::length(body.pending().torque), 0.0f);  // still driven
  EXPECT_EQ(body.maxAngularVelocity, 50.0f);
}

TEST_F(AiTrainTest, WakingAWheelDrivenTrainShowsItAndDrivesEveryWheel) {
  engine::GameObject& train = scene().createObject("AiTrain");
  engine::GameObject& volume = scene().createObject("MoveAITrain");
  auto& wake = volume.addComponent<ActivateAiTrain>();
  wake.Train = &train;
  std::vector<AiTrainMove*> drives;
  engine::GameObject* slots[8];
  for (int n = 0; n < 8; ++n) {
    // The wheels are children of the train, so hiding the train stops them too. Their drives are
    // also disabled, which means waking has to undo both.
    engine::GameObject& w = scene().createObject("Wheel " + std::to_string(n), &train.transform());
    w.addComponent<engine::Rigidbody>();
    auto& d = w.addComponent<AiTrainMove>();
    d.setEnabled(false);
    drives.push_back(&d);
    slots[n] = &w;
  }
  wake.Tyre1 = slots[0], wake.Tyre2 = slots[1], wake.Tyre3 = slots[2], wake.Tyre4 = slots[3];
  wake.Tyre5 = slots[4], wake.Tyre6 = slots[5], wake.Tyre7 = slots[6], wake.Tyre8 = slots[7];
  engine::LogCapture log;
  frame();
  // Start hides the train. With all eight slots filled correctly it must not log anything.
  EXPECT_FALSE(train.activeSelf());
  EXPECT_TRUE(log.lines().empty());
  wake.Wake();
  wake.Wake();  // again: no effect
  frame();
  EXPECT_TRUE(train.activeSelf());
  // True only if the drive is enabled and the train above it is active, so one check covers both
  // halves of waking.
  for (AiTrainMove* d : drives) EXPECT_TRUE(d->isActiveAndEnabled());
}

TEST_F(AiTrainTest, EmptyOrIncompleteWheelSlotsAreSceneErrors) {
  engine::LogCapture log;
  auto& wake = scene().createObject("MoveAITrain").addComponent<ActivateAiTrain>();
  // Tyre1 stays empty while Tyre2 holds an object without the needed components, which gives two
  // different messages. Both are logged at start, before anyone wakes the train.
  wake.Tyre2 = &scene().createObject("Bare wheel");
  frame();
  EXPECT_TRUE(log.contains("wheel slot Tyre1 is empty"));
  EXPECT_TRUE(log.contains("Bare wheel needs a rigid body and an AiTrainMove"));
  wake.Wake();  // and waking it does not crash
}

TEST_F(AiTrainTest, DummyAndShownTrainsWakeOnTheirVolumes) {
  engine::GameObject& sliding = slider(false, false, true, false, 3.0f);
  // The two kinds wait differently: the dummy train stays active with its movement disabled, while
  // the other train is hidden by the start of MoAiTrain2.
  sliding.getComponent<MoveAiTrain>()->setEnabled(false);
  auto& dummy = scene().createObject("MoveDummyAiTrainZPlus").addComponent<ActivateDummyAi>();
  dummy.ThisTrain = &sliding;
  engine::GameObject& shown = scene().createObject("Parked");
  auto& show = scene().createObject("MoveAITrain1").addComponent<MoAiTrain2>();
  show.ThisTrainObj = &shown;
  frame(10);
  EXPECT_EQ(sliding.transform().position(), glm::vec3(0.0f));
  EXPECT_FALSE(shown.activeSelf());
  dummy.Wake();
  show.Wake();
  // Eleven frames at 3 units a second make 0.55 units, which leaves room above 0.4 even if one
  // frame brought no movement.
  frame(11);
  EXPECT_GT(sliding.transform().position().z, 0.4f);
  EXPECT_TRUE(shown.activeSelf());

  engine::LogCapture log;
  auto& empty = scene().createObject("MoveDummyAiTrainZMinus").addComponent<ActivateDummyAi>();
  // ThisTrain was never assigned, so waking must end in a logged error instead of a crash.
  empty.Wake();
  EXPECT_TRUE(log.contains("no train with a MoveAiTrain"));
}

TEST_F(AiTrainTest, ADestroyVolumeRemovesTheTrainForGood) {
  engine::GameObject& train = scene().createObject("AiTrain");
  engine::GameObject& body = scene().createObject("Body", &train.transform());
  auto& check = body.addComponent<AiTriggerCheck>();
  check.AiTrain = &train;
  auto& other = scene().createObject("SignalTrigger1").addComponent<engine::BoxCollider>();
  check.onTriggerEnter(other);
  // A volume of another name must not remove the train; only the one called DestroyThis does.
  EXPECT_TRUE(train.activeSelf());
  auto& end = scene().createObject("DestroyThis").addComponent<engine::BoxCollider>();
  check.onTriggerEnter(end);
  EXPECT_FALSE(train.activeSelf());
}

TEST_F(AiTrainTest, APlatformHaltsTheTrainAndNoVolumeRestartsTheLevel) {
  bool loaded = false;
  // Registers a scene whose builder only sets a flag. If a volume restarted the level through the
  // Loading scene, the flag would show it.
  e.scenes().add("Loading", [&](engine::SceneBuild&) { loaded = true; });
  engine::GameObject& train = scene().createObject("AiTrain");
  engine::GameObject& body = scene().createObject("Body", &train.transform());
  auto& bodyRb = body.addComponent<engine::Rigidbody>();
  // A real speed to begin with, so that a velocity of zero at the end shows that the body was
  // stopped.
  bodyRb.setVelocity({0.0f, 0.0f, 8.0f});
  auto& station = body.addComponent<CheckStation>();
  std::vector<engine::Rigidbody*> wheels;
  for (int n = 0; n < 3; ++n) {
    engine::GameObject& w = scene().createObject("Wheel", &train.transform());
    wheels.push_back(&w.addComponent<engine::Rigidbody>());
    w.addComponent<AiTrainMove>().SpeedOfTrain = 30;
    station.Tyres.push_back(&w);
  }
  frame();
  engine::GameObject& wakeUp = scene().createObject("MoveAITrain");
  // This volume does not have the Platform tag, so the train must keep running.
  station.onTriggerEnter(wakeUp.addComponent<engine::BoxCollider>());
  frame(2);
  EXPECT_FALSE(station.halted());
  EXPECT_FALSE(bodyRb.isKinematic);

  engine::GameObject& platform = scene().createObject("Platform 2");
  // The tag marks the platform; the object's name is not what CheckStation goes by.
  platform.setTag("Platform");
  station.onTriggerEnter(platform.addComponent<engine::BoxCollider>());
  frame(2);
  EXPECT_TRUE(station.halted());
  // Every wheel is stopped in three ways: it becomes kinematic, its drag goes up to 1000, and its
  // drive speed drops to 0 so that no further torque is asked for.
  for (engine::Rigidbody* rb : wheels) {
    EXPECT_TRUE(rb->isKinematic);
    EXPECT_EQ(rb->drag, 1000.0f);
    EXPECT_EQ(rb->gameObject().getComponent<AiTrainMove>()->SpeedOfTrain, 0);
  }
  EXPECT_TRUE(bodyRb.isKinematic);
  EXPECT_EQ(bodyRb.velocity(), glm::vec3(0.0f));
  EXPECT_FALSE(loaded);
}
