// A level crossing under physics: the wheel-driven AI train runs on its own line, over the
// crossing piece, reports that it has passed and the crossing opens; a sliding train on a
// neighbouring track slides until the crossing crash freezes it.
#include <gtest/gtest.h>

#include <memory>

#include "content/level_traffic.hpp"
#include "content/train_rig.hpp"
#include "engine/audio/audio.hpp"
#include "engine/gui/gui.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/physics.hpp"
#include "engine/store/store_module.hpp"
#include "game/driving/driving.hpp"
#include "game/shell/prefs_keys.hpp"

namespace {

namespace d = game::driving;
namespace keys = game::keys;
constexpr double kFrame = 1.0 / 60.0;

class TrafficRun : public ::testing::Test {
 protected:
  TrafficRun() {
    d::resetStatics();
    e.install(std::make_unique<engine::ScreenGui>());
    e.install(std::make_unique<engine::Input>());
    store = &engine::installStore(e, engine::PrefsStore::inMemory());
    e.install(std::make_unique<engine::Audio>(std::make_unique<engine::HeadlessAudioBackend>(), engine::ClipLibrary{}));
    e.install(std::make_unique<engine::PhysicsWorld>());
  }
  ~TrafficRun() override { d::resetStatics(); }

  void build(const std::vector<content::AiTrainPlan>& trains) {
    content::RouteDescription line;
    line.segments = {content::RouteSegment::straight(1400.0f)};
    main = content::Route::build(line);
    e.scenes().add("Traffic", [this, trains](engine::SceneBuild& b) {
      engine::Scene& s = b.scene();
      engine::GameObject& hud = s.createObject("Hud");
      content::TrafficSetup setup;
      setup.main = &main;
      setup.hud = &hud.transform();
      content::CrossingPlan crossing;
      crossing.at = 700.0f;
      traffic = content::buildLevelTraffic(s, setup, {crossing}, trains);
      aiLine = content::crossingLine(main, crossing);
    });
    e.scenes().loadScene("Traffic");
    e.frame(kFrame);
    e.frame(kFrame);
  }
  engine::GameObject* find(const char* name) const { return e.scenes().activeScene().find(name); }
  template <typename T>
  T* component() const {
    return e.scenes().activeScene().findComponent<T>(true);
  }
  void run(double seconds) {
    for (int i = 0; i < int(seconds / kFrame + 0.5); ++i) e.frame(kFrame);
  }

  engine::Engine e;
  engine::PrefsStore* store = nullptr;
  content::Route main, aiLine;
  content::LevelTraffic traffic;
};

}  // namespace

TEST_F(TrafficRun, TheAiTrainCrossesOnItsOwnLineAndOpensTheCrossing) {
  content::AiTrainPlan ai;
  ai.train = 3;
  ai.start = 450.0f - 40.0f;  // 40 m before the crossing
  ai.torque = 60;
  build({ai});
  EXPECT_EQ(traffic.mainGaps.size(), 1u);
  EXPECT_EQ(traffic.hudLamps.size(), 2u);
  engine::GameObject* root = e.scenes().activeScene().find("AiTrain1");
  ASSERT_EQ(root, nullptr);  // asleep: hidden
  auto* wake = component<d::ActivateAiTrain>();
  ASSERT_NE(wake, nullptr);
  for (engine::GameObject* tyre : wake->tyres()) ASSERT_NE(tyre, nullptr);
  wake->Wake();
  run(0.1);
  root = find("AiTrain1");
  ASSERT_NE(root, nullptr);
  engine::GameObject* body = find("AiTrain1/AiTrain1 Body");
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(store->getInt(keys::SignalSet), d::kSignalDark);

  // It rolls to the crossing and beyond without leaving its line; once it has cleared
  // the crossing the signal goes green and the crossing opens.
  float worstOff = 0.0f;
  double greenAt = -1.0;
  for (int second = 0; second < 60 && greenAt < 0.0; ++second) {
    run(1.0);
    const content::RouteProjection q = aiLine.project(body->transform().position());
    worstOff = std::max(worstOff, std::abs(q.lateral));
    if (store->getInt(keys::SignalSet) == d::kSignalGreen) greenAt = e.time().time();
  }
  ASSERT_GT(greenAt, 0.0) << "the AI train never reported";
  const content::RouteProjection q = aiLine.project(body->transform().position());
  EXPECT_GT(q.distance, 450.0f + 90.0f);
  EXPECT_LT(worstOff, 0.3f);
  // Its body rides at its own wheels' height in the grooves.
  EXPECT_NEAR(q.vertical, content::TrackProfile::wheelCentreHeight(content::trainPhysics(3).wheelRadius), 0.3f);
  run(0.1);
  EXPECT_FALSE(find("AiTrack1"));
  EXPECT_TRUE(find("OURTrack1"));
  EXPECT_FALSE(find("SignalCrossingLevelfail") && find("SignalCrossingLevelfail")->transform().position().z < 700.0f);
  // Beyond the crossing it keeps to its line until it leaves the level at the end.
  run(40.0);
  EXPECT_FALSE(find("AiTrain1"));
}

TEST_F(TrafficRun, ASlidingTrainSlidesAlongTheNeighbouringTrackUntilACrashFreezesIt) {
  content::AiTrainPlan slide;
  slide.kind = content::AiTrainPlan::Kind::Sliding;
  slide.train = 6;
  slide.start = 200.0f;
  slide.offset = -7.0f;
  slide.speed = 10.0f;
  slide.length = 500.0f;
  build({slide});
  engine::GameObject* train = find("SlidingTrain1");
  ASSERT_NE(train, nullptr);
  const glm::vec3 at = train->transform().position();
  EXPECT_NEAR(at.x, -7.0f, 1e-3f);
  run(1.0);
  EXPECT_EQ(train->transform().position(), at);  // asleep
  auto* wake = component<d::ActivateDummyAi>();
  ASSERT_NE(wake, nullptr);
  EXPECT_EQ(wake->gameObject().name(), "MoveDummyAiTrainZPlus");
  wake->Wake();
  run(2.0);
  EXPECT_NEAR(train->transform().position().z - at.z, 20.0f, 0.5f);
  store->setInt(keys::CanMoveAiTrain, 1);
  const glm::vec3 frozen = train->transform().position();
  run(1.0);
  EXPECT_EQ(train->transform().position(), frozen);
  store->setInt(keys::CanMoveAiTrain, 0);
  run(60.0);  // on to the end of its track, where it leaves
  EXPECT_FALSE(find("SlidingTrain1"));
}
