// Levels driven through their physics: small level files of the tests' own for the
// junction and the derailing rule, and Level1 itself through the runner.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include <nlohmann/json.hpp>

#include "content/level_file.hpp"
#include "content/level_scene.hpp"
#include "engine/audio/audio.hpp"
#include "engine/core/assets.hpp"
#include "engine/gui/gui.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/physics.hpp"
#include "engine/store/store_module.hpp"
#include "game/driving/driving.hpp"
#include "game/screens/train_selection.hpp"
#include "game/shell/prefs_keys.hpp"

namespace {

using game::driving::Checking;
using nlohmann::json;
namespace keys = game::keys;

constexpr double kFrame = 1.0 / 60.0;

// A straight with a junction to the right and, further on, a curve; no stations to stop at.
json baseLevel() {
  return json::parse(R"({
    "scene": "Level1", "stops": 1, "trainStart": 30,
    "route": {"segments": [{"straight": 700}, {"curve": 120, "angle": 45}, {"straight": 400}]},
    "junctions": [{"name": "Siding", "at": 200, "side": "right",
                   "branch": [{"curve": 300, "angle": 12}, {"straight": 150}]}],
    "stations": [{"stop": 1150}],
    "scenery": {"trees": 0, "houses": 0}
  })");
}

class LevelRun {
 public:
  LevelRun(const json& file, int train, const std::string& sceneName = "Level1") {
    game::driving::resetStatics();
    game::screens::TrainSelection::trainno = train;
    e.install(std::make_unique<engine::ScreenGui>());
    e.install(std::make_unique<engine::Input>(std::make_unique<engine::LiveInputSource>())).setMultiTouchEnabled(true);
    store = &engine::installStore(e, engine::PrefsStore::inMemory());
    e.install(std::make_unique<engine::Audio>(std::make_unique<engine::HeadlessAudioBackend>(), engine::ClipLibrary{}));
    e.install(std::make_unique<engine::PhysicsWorld>());
    auto read = content::parseLevelFile(file.dump(), "test.json");
    if (auto* bad = std::get_if<content::LevelFileError>(&read)) ADD_FAILURE() << bad->message;
    level = std::get<content::LevelFile>(read);
    e.scenes().add(sceneName, [this](engine::SceneBuild& b) { content::buildLevelFrom(b, level); });
    for (const char* name : {"LevelComplete", "LevelFailed", "Menu"}) e.scenes().add(name, [](engine::SceneBuild&) {});
    e.scenes().addSceneLoadedListener([this](engine::Scene& s) { scene = s.name(); });
    e.scenes().loadScene(sceneName);
    e.frame(kFrame);
    e.frame(kFrame);
    // Straight to driving: the objective page closed, no tutorials.
    auto* page = e.scenes().activeScene().findComponent<game::driving::ObjectiveScript>();
    page->ThisGameObj->setActive(false);
    page->OtherObj->setActive(true);
    e.scenes().activeScene().findComponent<game::driving::GameManagerScript>()->TempBoolForSliderPopUp = false;
    lever = e.scenes().activeScene().findComponent<game::driving::vSliderRam>();
    flanges = e.scenes().activeScene().findComponent<content::FlangeWatch>();
    body = e.find("Playerbody") ? e.find("Playerbody") : e.find("Train");
    lines = content::buildLevelLines(level);
  }
  ~LevelRun() { game::driving::resetStatics(); }

  void leverTo(float fraction) { lever->moveThumb(0.0f, lever->minY + (lever->maxY - lever->minY) * fraction); }
  // Runs until the scene changes, `until` holds or the time is up.
  template <typename Fn>
  void run(double seconds, Fn&& until) {
    const double end = e.time().time() + seconds;
    while (e.time().time() < end && scene == "Level1" && !until()) e.frame(kFrame);
  }
  content::RouteProjection onMain() const { return lines.main.project(body->transform().position()); }

  engine::Engine e;
  engine::PrefsStore* store = nullptr;
  content::LevelFile level;
  content::LevelLines lines;
  std::string scene = "Level1";
  game::driving::vSliderRam* lever = nullptr;
  content::FlangeWatch* flanges = nullptr;
  engine::GameObject* body = nullptr;
};

}  // namespace

TEST(LevelPhysics, TheJunctionIsTakenOnRequestAndTheBranchEndDerailsTheTrain) {
  for (bool request : {false, true}) {
    LevelRun run(baseLevel(), 8);
    ASSERT_NE(run.body, nullptr);
    if (request) run.store->setInt(keys::CanMoveRight, 1);  // raised before the junction
    run.leverTo(0.45f);
    run.run(60.0, [&] { return run.onMain().distance > 330.0f; });
    const float lateral = run.onMain().lateral;
    if (!request) {
      EXPECT_LT(std::abs(lateral), 0.5f) << "stayed on the main line";
      EXPECT_EQ(run.scene, "Level1");
      EXPECT_FALSE(run.flanges->derailed);
      continue;
    }
    EXPECT_GT(lateral, 3.0f) << "took the branch to the right";
    EXPECT_EQ(run.store->getInt(keys::CanMoveRight), 0);
    // The branch ends 200 m past the points: the train runs off it onto the ground.
    run.run(60.0, [] { return false; });
    EXPECT_EQ(run.scene, "LevelFailed");
    EXPECT_EQ(run.store->getInt(keys::LevelFailCondition), 2);
  }
}

TEST(LevelPhysics, ACurveAtTheLimitHoldsAndWellAboveItDerails) {
  // 120 m radius: the flanges hold 3.5 m/s2, so about 20 m/s (68 on the read-out). A limit of
  // 40 (12 m/s) asks 1.2 m/s2 of them.
  struct Case {
    float lever;
    bool derails;
  };
  for (Case c : {Case{0.32f, false}, Case{1.0f, true}}) {
    LevelRun run(baseLevel(), 8);
    run.leverTo(c.lever);
    int fastest = 0;
    run.run(150.0, [&] {
      if (run.onMain().distance < 780.0f) fastest = std::max(fastest, int(Checking::MappedSpeed));
      return run.onMain().distance > 880.0f;
    });
    std::printf("lever %.2f: %d at the curve, worst %.2f m/s2 on the flanges, %s\n", c.lever, fastest,
                run.flanges->worstLateral, run.flanges->derailed ? "derailed" : "on the rails");
    EXPECT_EQ(run.flanges->derailed, c.derails) << c.lever;
    if (c.derails) {
      EXPECT_GT(fastest, 80);
      run.run(10.0, [] { return false; });
      EXPECT_EQ(run.scene, "LevelFailed");
      EXPECT_EQ(run.store->getInt(keys::LevelFailCondition), 2);
    } else {
      EXPECT_LE(fastest, 40);
      EXPECT_EQ(run.scene, "Level1");
    }
  }
}
