// Levels driven through their physics: small level files of the tests' own for the
// junction and the derailing rule.
#include <gtest/gtest.h>

#include <cstdio>

#include <nlohmann/json.hpp>

#include "game/shell/prefs_keys.hpp"
#include "tests/scenarios/level_run.hpp"

namespace {

using game::driving::Checking;
using level_run::LevelRun;
using nlohmann::json;
namespace keys = game::keys;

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

