// Wheel propulsion and braking, the displayed speed, the train's sounds, the model
// chooser and the scenery pieces.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/game/driving/driving_fixture.hpp"

using namespace game::driving;

namespace {

class WheelTest : public driving_test::DrivingFixture {
 protected:
  // Starting the wheel clears vSliderRam::TrainSpeedValue, so the tests must set their demand
  // after this frame. A value set earlier would be lost.
  WheelTest() {
    engine::GameObject& o = scene().createObject("Wheel");
    o.setLayer(kWheelLayer);
    rb = &o.addComponent<engine::Rigidbody>();
    wheel = &o.addComponent<MoveTrain>();
    frame();  // start
  }
  engine::Rigidbody* rb = nullptr;
  MoveTrain* wheel = nullptr;
};

}  // namespace

TEST_F(WheelTest, StartCapsTheWheelAndClearsTheDemand) {
  EXPECT_EQ(wheel->rb, rb);
  EXPECT_EQ(rb->maxAngularVelocity, 50.0f);
  EXPECT_TRUE(wheel->TempBoolForSpeed);

  // Any value other than 0 would do: it shows whether the start of the second component clears the
  // demand.
  vSliderRam::TrainSpeedValue = 42;
  engine::GameObject& spare = scene().createObject("SpareWheel");
  auto& spareBody = spare.addComponent<engine::Rigidbody>();
  spare.addComponent<Tyrecheck>();
  frame();
  EXPECT_EQ(spareBody.maxAngularVelocity, 50.0f);
  EXPECT_EQ(vSliderRam::TrainSpeedValue, 42);  // only the driven wheels reset it
}

// Kept apart from WheelTest, whose constructor starts a wheel before a test could install the
// physics world that receives the rules.
class LayerRulesTest : public driving_test::DrivingFixture {};

TEST_F(LayerRulesTest, EveryWheelSetsTheGlobalLayerRulesAgain) {
  auto& world = e.install(std::make_unique<engine::PhysicsWorld>());
  world.ignoreLayerCollision(kWheelLayer, kWheelLayer, true);  // as another scene left it
  scene().createObject("Wheel").addComponent<MoveTrain>();
  frame();
  EXPECT_TRUE(world.getIgnoreLayerCollision(0, kWheelLayer));
  EXPECT_FALSE(world.getIgnoreLayerCollision(kWheelLayer, kWheelLayer));

  // The rule is undone so that its return can only come from Tyrecheck. The check below names the
  // layers in the opposite order, since the rule holds for the pair.
  world.ignoreLayerCollision(0, kWheelLayer, false);
  scene().createObject("Tyre").addComponent<Tyrecheck>();
  frame();
  EXPECT_TRUE(world.getIgnoreLayerCollision(kWheelLayer, 0));
}

TEST_F(WheelTest, DemandBecomesTorqueOrBrakingDrag) {
  // Brake drag grows by 2 per second, so one frame adds 2/60, about 0.033, and 4 becomes 4.033.
  // The torque share is (1/60) / 0.02, about 0.833, so a demand of -3 leaves -2.5 pending.
  constexpr float dt = 1.0f / 60.0f;
  // The brake takes hold at a demand of 0 or 1: torque is cut, drag rises and the mass goes to 10.
  // From 2 upwards the demand wins even with the brake held, and the drag is cleared to 0.
  struct Case {
    int demand;
    bool braking;
    float dragBefore;
    float torque, drag, mass;
  } cases[] = {
      {1, false, 0.0f, 1.0f, 0.0f, 0.5f},
      {1, true, 0.0f, 0.0f, 2.0f * dt, 10.0f},
      {0, true, 4.0f, 0.0f, 4.0f + 2.0f * dt, 10.0f},
      {0, true, 10.0f, 0.0f, 10.0f, 0.5f},   // at the cap the drag and mass stay as they are
      {2, true, 6.0f, 2.0f, 0.0f, 0.5f},     // the brake only works at the bottom of the lever
      {0, false, 6.0f, 0.0f, 0.0f, 0.5f},    // released at the bottom: rolls freely
      {-3, false, 0.0f, -3.0f, 0.0f, 0.5f},
  };
  for (const Case& c : cases) {
    // The cases share one body, so drag, mass and pending torque are set afresh; otherwise the
    // result of one case would leak into the next.
    rb->drag = c.dragBefore;
    rb->mass = 0.5f;
    rb->clearPending();
    vSliderRam::TrainSpeedValue = c.demand;
    vSliderRam::isBraking = c.braking;
    frame();
    SCOPED_TRACE(testing::Message() << "demand " << c.demand << (c.braking ? " braking" : ""));
    EXPECT_EQ(wheel->TrainSpeed, c.torque);
    // A torque held in a frame update counts for the frame's share of a physics step.
    EXPECT_NEAR(rb->pending().torque.x, c.torque * dt / 0.02f, 1e-5f);
    EXPECT_FLOAT_EQ(rb->drag, c.drag);
    EXPECT_EQ(rb->mass, c.mass);
  }
}

TEST_F(WheelTest, TorqueIsAboutTheWheelsOwnAxle) {
  // A quarter turn about y lays the wheel's own x axis along world z, so the torque must leave x
  // and appear on z. With a demand of 5 it is about 4.17; std::abs leaves the direction open.
  rb->transform().setRotation(engine::quatFromEulerDegrees({0.0f, 90.0f, 0.0f}));
  rb->clearPending();
  vSliderRam::TrainSpeedValue = 5;
  frame();
  const glm::vec3 t = rb->pending().torque;
  EXPECT_NEAR(t.x, 0.0f, 1e-5f);
  EXPECT_NEAR(std::abs(t.z), 5.0f * (1.0f / 60.0f) / 0.02f, 1e-4f);
}

TEST_F(WheelTest, BrakeDragRisesTwoPerSecondToTenAtThirtyFrames) {
  vSliderRam::TrainSpeedValue = 0;
  vSliderRam::isBraking = true;
  std::vector<float> drags;
  int framesToTen = 0;
  for (int i = 1; i <= 180; ++i) {
    // At 30 frames a second each step adds 2/30, about 0.0667, so 10 is reached after about 150
    // frames. The tolerance of one frame allows for rounding in the repeated sums, and the loop
    // runs on to 180 to show the drag stops there.
    frame(1, 1.0 / 30.0);
    drags.push_back(rb->drag);
    if (!framesToTen && rb->drag >= 10.0f) framesToTen = i;
  }
  EXPECT_NEAR(drags[0], 0.0667f, 1e-4f);
  EXPECT_NEAR(drags[1], 0.1333f, 1e-4f);
  EXPECT_NEAR(drags[2], 0.2f, 1e-4f);
  EXPECT_NEAR(framesToTen, 150, 1);  // about 5 s
  EXPECT_EQ(drags.back(), drags[static_cast<std::size_t>(framesToTen) - 1]);
  // The cap is tested before adding, so the last step may overshoot, but by no more than one step:
  // 10.067 at the most, apart from rounding.
  EXPECT_LT(drags.back(), 10.1f);
}


namespace {

class TrainBodyTest : public driving_test::DrivingFixture {
 protected:
  // The engine clips last 100 s, longer than any of these tests runs, and the pitch test also uses
  // that length to pick out the engine loop among the voices.
  TrainBodyTest() {
    for (const char* clip : {"engine_slow", "engine_medium", "engine_fast"}) audio->clips().add({clip, {}, 100.0});
    audio->clips().add({"trainHorn", {}, 2.0});
    audio->clips().add({"train station announcement", {}, 4.0});
    body = &scene().createObject("Train (1)");
    rb = &body->addComponent<engine::Rigidbody>();
    source = &body->addComponent<engine::AudioSource>();
    source->loop = true;
  }
  engine::GameObject* body = nullptr;
  engine::Rigidbody* rb = nullptr;
  engine::AudioSource* source = nullptr;
};

}  // namespace

TEST_F(TrainBodyTest, DisplayedSpeedIsAPercentageOfMaxSpeedRoundedHalfToEven) {
  auto& checking = body->addComponent<Checking>();
  // The speed is the length of the velocity, whatever its direction: (3, 0, 4) gives 5, and 5 of
  // 30 is 16.7 %, shown as 17. Values above 100 are not clamped. 2.5 goes to 2 and 3.5 to 4, and a
  // maximum of 0 gives 0 instead of a division by zero.
  struct Case {
    glm::vec3 velocity;
    float maxSpeed;
    int mapped;
  } cases[] = {
      {{0, 0, 0}, 30, 0},     {{3, 0, 4}, 30, 17},  {{0, -30, 0}, 30, 100}, {{45, 0, 0}, 30, 150},
      {{2.5f, 0, 0}, 100, 2}, {{3.5f, 0, 0}, 100, 4}, {{10, 0, 0}, 0, 0},
  };
  for (const Case& c : cases) {
    rb->reportState(c.velocity, glm::vec3(0.0f));
    checking.MaxSpeed = c.maxSpeed;
    frame();
    EXPECT_EQ(Checking::MappedSpeed, c.mapped) << c.velocity.x << "," << c.velocity.y << "," << c.velocity.z
                                               << " of " << c.maxSpeed;
  }
  // The last case has a maximum of 0, yet the actual speed is still updated; only the percentage
  // falls back to 0.
  EXPECT_FLOAT_EQ(checking.ActualSpeed, 10.0f);
}

TEST_F(TrainBodyTest, HornAnnouncementAndEngineSoundStartOnTheirTimes) {
  auto& sound = body->addComponent<TrainSound>();
  frame();  // start, at 1/60 s
  EXPECT_EQ(sound.rb, rb);
  EXPECT_EQ(sound.Source, source);

  // Returns -1 for a clip that was not played, which lies outside the tolerance of both time
  // checks, so a missing sound fails them.
  auto firstTime = [&](const char* clip) {
    for (const auto& p : audio->played())
      if (p.clip == clip) return p.time;
    return -1.0;
  };
  // With the first frame this stops at about 7.92 s and the next stretch ends at about 8.12 s, so
  // the engine must come on between the two, around 8 s.
  seconds(7.9);
  EXPECT_FALSE(TrainSound::MakeSound);
  EXPECT_FALSE(source->isPlaying());
  seconds(0.2);
  EXPECT_TRUE(TrainSound::MakeSound);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_EQ(source->clip(), "engine_slow");  // standing still

  // The delays count from the start frame, which is itself 1/60 s into the run. The tolerance is
  // one and a half frames.
  EXPECT_NEAR(firstTime("trainHorn"), 1.0 + 1.0 / 60, 1.5 / 60);
  EXPECT_NEAR(firstTime("train station announcement"), 3.5 + 1.0 / 60, 1.5 / 60);
  EXPECT_EQ(timesPlayed("trainHorn"), 1);
  EXPECT_EQ(audio->played().front().position, glm::vec3(3.0f, 4.0f, 5.0f));  // at the main camera

  // The level rules switch the engine off at a station.
  TrainSound::MakeSound = false;
  frame();
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(TrainBodyTest, EngineClipFollowsTheDisplayedSpeedAndHoldsAtFiveAndThirty) {
  body->addComponent<TrainSound>();
  frame();
  // Setting the static flag directly skips the eight seconds of waiting before the engine comes
  // on.
  TrainSound::MakeSound = true;
  // Exactly 5 and exactly 30 select nothing, so the current clip stays: 5 keeps engine_slow on the
  // way up and engine_medium on the way down. Even a jump from 30 to 5 keeps engine_fast, and only
  // 4 brings engine_slow back.
  struct Step {
    int speed;
    const char* clip;
  } steps[] = {
      {0, "engine_slow"},   {5, "engine_slow"},   {6, "engine_medium"}, {5, "engine_medium"},
      {29, "engine_medium"}, {30, "engine_medium"}, {31, "engine_fast"}, {30, "engine_fast"},
      {5, "engine_fast"},   {4, "engine_slow"},   {-2, "engine_slow"},
  };
  int switches = 0;
  std::string previous;
  for (const Step& s : steps) {
    // The speed can be written straight into the static because this test adds no Checking, which
    // would work it out again from the body's velocity.
    Checking::MappedSpeed = s.speed;
    frame();
    EXPECT_EQ(source->clip(), s.clip) << "speed " << s.speed;
    EXPECT_TRUE(source->isPlaying()) << "speed " << s.speed;
    // The empty previous name makes the first clip count as a switch, so the steps give four:
    // slow, medium, fast and slow again. The number of engine clips played must match.
    if (previous != s.clip) ++switches;
    previous = s.clip;
  }
  // A clip that stays selected is not restarted.
  int starts = 0;
  for (const auto& p : audio->played()) starts += p.clip.rfind("engine_", 0) == 0 ? 1 : 0;
  EXPECT_EQ(starts, switches);
}

// A steam engine's beats come in time with the wheels and each axle clacks at every rail
// joint, so both follow the speed; the brakes squeal only while they are on at speed.
TEST_F(TrainBodyTest, RunningSoundBeatsWithTheWheelsClacksAtTheJointsAndSquealsWhileBraking) {
  audio->clips().add({"steam_chuff", {}, 0.26});
  audio->clips().add({"rail_joint", {}, 0.16});
  audio->clips().add({"brake_squeal", {}, 100.0});
  body->addComponent<TrainSound>();
  auto& running = body->addComponent<TrainRunningSound>();
  running.steam = true;
  running.beatsPerMetre = 0.5f;
  running.jointSpacing = 25.0f;
  // The second axle reaches each joint 2.4 m after the first, so every joint gives two clacks.
  running.axlesBehind = {0.0f, 2.4f};
  running.Squeal = &scene().createObject("BrakeSqueal", &body->transform()).addComponent<engine::AudioSource>();
  frame();
  TrainSound::MakeSound = true;
  // Both moving legs cover 100 m, as 10 m/s for 10 s and 20 m/s for 5 s. That gives 100 * 0.5 = 50
  // beats and 100 / 25 = 4 joints times two axles = 8 clacks, so the counts depend on distance and
  // not on time.
  struct Leg {
    float speed, seconds;
    int beats, clacks;  // over the leg
  } legs[] = {{10.0f, 10.0f, 50, 8}, {20.0f, 5.0f, 50, 8}, {0.0f, 2.0f, 0, 0}};
  for (const Leg& leg : legs) {
    // The counts run on through the whole test, so each leg is measured as a difference. A beat or
    // clack falling right at the edge of a leg may land on either side, hence the tolerance of 1.
    const int beats = timesPlayed("steam_chuff"), clacks = timesPlayed("rail_joint");
    rb->reportState({0.0f, 0.0f, leg.speed}, glm::vec3(0.0f));
    seconds(leg.seconds);
    EXPECT_NEAR(timesPlayed("steam_chuff") - beats, leg.beats, 1) << leg.speed << " m/s";
    EXPECT_NEAR(timesPlayed("rail_joint") - clacks, leg.clacks, 1) << leg.speed << " m/s";
  }
  rb->reportState({0.0f, 0.0f, 15.0f}, glm::vec3(0.0f));
  frame();
  EXPECT_FALSE(running.Squeal->isPlaying());
  vSliderRam::isBraking = true;  // the brake held, the lever at the bottom
  frame();
  EXPECT_TRUE(running.Squeal->isPlaying());
  // The brake is still on, so only the drop from 15 to 2 m/s can silence the squeal.
  rb->reportState({0.0f, 0.0f, 2.0f}, glm::vec3(0.0f));  // slow: the squeal dies away
  frame();
  EXPECT_FALSE(running.Squeal->isPlaying());
}

// The engine loop is pitched up as the speed climbs through each clip's speeds and as more
// power is asked for, and it grows louder with both.
TEST_F(TrainBodyTest, EngineLoopRisesInPitchAndLevelWithSpeedAndPower) {
  auto& lever = scene().createObject("Lever").addComponent<vSliderRam>();
  // With limits of 0 and 100, an outputValue of power * 100 puts the lever at that share of its
  // range.
  lever.minLimit = 0.0f;
  lever.maxLimit = 100.0f;
  body->addComponent<TrainSound>();
  auto& running = body->addComponent<TrainRunningSound>();
  running.pitchBySpeed = 0.3f;
  running.pitchByDemand = 0.2f;
  frame();
  TrainSound::MakeSound = true;
  // The voices can be read only from the headless backend. The assertion ends the test before a
  // null pointer could be used below.
  auto* backend = dynamic_cast<engine::HeadlessAudioBackend*>(&audio->backend());
  ASSERT_NE(backend, nullptr);
  auto heard = [&](int speed, float power) {
    Checking::MappedSpeed = speed;
    lever.outputValue = power * 100.0f;
    seconds(3.0);  // the engine eases onto the new power
    EXPECT_TRUE(source->isPlaying());
    // The horn and the announcement also play during these seconds, so the engine is recognised by
    // looping and by its 100 s length. The result is a pitch and gain pair.
    for (const auto& v : backend->voices())
      if (v.loop && v.length == 100.0) return std::pair{v.pitch, v.gain};
    ADD_FAILURE() << "no engine loop at " << speed;
    return std::pair{0.0f, 0.0f};
  };
  // The three calls run from left to right and share one engine. Speeds 8 and 28 both belong to
  // engine_medium, so the first two differ only in speed and the last two only in power.
  const auto slowMedium = heard(8, 0.0f), fastMedium = heard(28, 0.0f), worked = heard(28, 1.0f);
  EXPECT_EQ(source->clip(), "engine_medium");
  EXPECT_GT(fastMedium.first, slowMedium.first + 0.2f);
  EXPECT_GT(fastMedium.second, slowMedium.second);
  EXPECT_GT(worked.first, fastMedium.first + 0.15f);
  EXPECT_GT(worked.second, 1.5f * fastMedium.second);
  // The next clip takes over low again.
  const auto fast = heard(32, 1.0f);
  EXPECT_EQ(source->clip(), "engine_fast");
  EXPECT_LT(fast.first, worked.first - 0.2f);
}

TEST_F(TrainBodyTest, MissingClipsAndCameraOnlySkipTheirSounds) {
  body->addComponent<TrainSound>().Slow = "no such clip";
  engine::GameObject* cam = e.find("Main Camera");
  ASSERT_NE(cam, nullptr);
  cam->setActive(false);
  frame();
  TrainSound::MakeSound = true;
  // Four seconds is past both the horn at 1 s and the announcement at 3.5 s, so the horn's absence
  // is not a matter of timing.
  seconds(4.0);
  EXPECT_EQ(timesPlayed("trainHorn"), 0);
  EXPECT_FALSE(source->isPlaying());
  // A speed of 10 selects engine_medium, which does exist: the missing slow clip must not keep a
  // later one from starting.
  Checking::MappedSpeed = 10;
  frame();
  EXPECT_TRUE(source->isPlaying());
}

namespace {

// Loads a scene filled by the given builder, so that fields are set before the first wake
// as in a level.
void loadBuilt(engine::Engine& e, const std::function<void(engine::Scene&)>& fill) {
  // The counter lives as long as the process, so each call registers its scene under a new name,
  // even when one test calls this several times.
  static int serial = 0;
  const std::string name = "Built" + std::to_string(++serial);
  e.scenes().add(name, [fill](engine::SceneBuild& b) { fill(b.scene()); });
  e.scenes().loadScene(name);
  e.frame(1.0 / 60);  // replaced at the end of this frame
  e.frame(1.0 / 60);  // wakes and starts
}

}  // namespace

class ChooserTest : public driving_test::DrivingFixture {};

TEST_F(ChooserTest, ChosenTrainIsTheOnlyOneShown) {
  // A number from 1 to 8 hides every model but its own, and choosing the missing 3 therefore shows
  // none. 0 and 9 are out of range and must leave the scene as it was built.
  struct Case {
    int trainno;
    std::vector<bool> shown;  // models 1..8; model 3 is missing from the scene
  } cases[] = {
      {5, {false, false, false, false, true, false, false, false}},
      {1, {true, false, false, false, false, false, false, false}},
      {3, {false, false, false, false, false, false, false, false}},
      {0, {true, false, true, true, true, true, false, true}},  // as built: 2 and 7 hidden
      {9, {true, false, true, true, true, true, false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "train " << c.trainno);
    game::screens::TrainSelection::trainno = c.trainno;
    std::vector<engine::GameObject*> models;
    // The builder runs inside loadBuilt, so it may capture the locals by reference. The chooser's
    // fields are set there before it wakes.
    loadBuilt(e, [&](engine::Scene& s) {
      auto& chooser = s.createObject("ChangeTheTrain").addComponent<ChangeTheTrain>();
      engine::GameObject** fields[] = {&chooser.Train1, &chooser.Train2, &chooser.Train3, &chooser.Train4,
                                       &chooser.Train5, &chooser.Train6, &chooser.Train7, &chooser.Train8};
      for (int n = 1; n <= 8; ++n) {
        engine::GameObject& m = s.createObject("Train" + std::to_string(n));
        m.setActive(n != 2 && n != 7);
        models.push_back(&m);
        // An object for model 3 is built but not handed to the chooser, so the check below skips
        // it.
        if (n != 3) *fields[n - 1] = &m;
      }
    });
    // The number is stored even when it is out of range. The default of -1 tells a stored 0 from a
    // key that was not written.
    EXPECT_EQ(store->getInt(game::keys::SelectedTrainNumber, -1), c.trainno);
    for (std::size_t i = 0; i < 8; ++i) {
      if (i == 2) continue;
      EXPECT_EQ(models[i]->activeSelf(), c.shown[i]) << "model " << i + 1;
    }
  }
}

TEST_F(ChooserTest, LeverGetsTheChosenTrainWhicheverStartsFirst) {
  // The lever is created before the chooser while the store still holds 7. Its limit must be the
  // 70 that belongs to train 3, so the stale number must not decide it.
  game::screens::TrainSelection::trainno = 3;
  store->setInt(game::keys::SelectedTrainNumber, 7);  // left over from the last level
  vSliderRam* lever = nullptr;
  loadBuilt(e, [&](engine::Scene& s) {
    lever = &s.createObject("ThrottleLever").addComponent<vSliderRam>();
    s.createObject("ChangeTheTrain").addComponent<ChangeTheTrain>();
  });
  EXPECT_EQ(lever->maxLimit, 70.0f);
}

namespace {

class SceneryTest : public driving_test::DrivingFixture {};

}  // namespace

TEST_F(SceneryTest, WaterJumpsToMinusOneThenSlidesATenthPerSecond) {
  engine::GameObject& o = scene().createObject("Water");
  auto& look = o.addComponent<engine::MeshRenderer>();
  auto& water = o.addComponent<WaterMove>();
  // The texture offset is the negative of Offset, so -1 shows as 1. After one second at 0.1 per
  // second they are -0.9 and 0.9.
  frame();
  EXPECT_EQ(water.Offset, -1.0f);
  EXPECT_EQ(look.material.textureOffset, glm::vec2(0.0f, 1.0f));
  seconds(1.0);
  EXPECT_NEAR(water.Offset, -0.9f, 1e-4f);
  EXPECT_NEAR(look.material.textureOffset.y, 0.9f, 1e-4f);
  // One full texture height later it is back at the start.
  seconds(9.0);
  // Ten seconds bring Offset to about 0. The extra frame carries it past the wrap whatever the
  // rounding, and it starts again close to -1.
  frame();
  EXPECT_LT(water.Offset, -0.99f);
}

TEST_F(SceneryTest, FanTurnsAboutItsOwnZAxisAtFiftyDegreesPerSecond) {
  engine::GameObject& o = scene().createObject("Fan");
  const glm::quat tilted = engine::quatFromEulerDegrees({90.0f, 0.0f, 0.0f});
  o.transform().localRotation = tilted;
  o.addComponent<RotateFan>();
  seconds(1.0);
  // Multiplying on the right applies the spin in the fan's own tilted frame; on the left it would
  // turn about the parent's z axis. The turn is negative, 50 degrees in one second.
  const glm::quat expected = tilted * engine::quatFromEulerDegrees({0.0f, 0.0f, -50.0f});
  // A quaternion and its negative are the same rotation, so the absolute value of the dot product
  // is compared with 1.
  EXPECT_NEAR(std::abs(glm::dot(o.transform().localRotation, expected)), 1.0f, 1e-5f);
}
