// Levels driven through their physics: small level files of the tests' own for the
// junction, its branch and its end.
#include <gtest/gtest.h>

#include <cstdio>

#include <nlohmann/json.hpp>

#include "game/shell/prefs_keys.hpp"
#include "tests/scenarios/level_run.hpp"

namespace {

using level_run::LevelRun;
using nlohmann::json;
namespace keys = game::keys;

// A straight with a junction to the right; its station lies beyond the test.
json baseLevel() {
  return json::parse(R"({
    "scene": "Level1", "stops": 1, "trainStart": 30,
    "route": {"segments": [{"straight": 600}]},
    "junctions": [{"name": "Siding", "at": 120, "side": "right",
                   "branch": [{"curve": 300, "angle": 12}, {"straight": 150}]}],
    "stations": [{"stop": 550}],
    "scenery": {"trees": 0, "houses": 0}
  })");
}

}  // namespace

TEST(LevelPhysics, TheJunctionIsTakenOnRequestAndTheBranchEndDerailsTheTrain) {
  // Also built as a headless run builds it, without the scenery: the rules and the
  // ground must not go with it.
  const struct {
    bool request, draws;
  } cases[] = {{false, true}, {true, true}, {true, false}};
  for (const auto [request, draws] : cases) {
    SCOPED_TRACE(draws ? "drawn" : "not drawn");
    LevelRun run(baseLevel(), 8, "Level1", draws);
    ASSERT_NE(run.body, nullptr);
    EXPECT_EQ(run.e.find("Trees") != nullptr, draws);
    if (request) run.store->setInt(keys::CanMoveRight, 1);  // raised before the junction
    run.leverTo(0.45f);
    float lateral = 0.0f;  // read while the scene lives: a derailment ends it
    run.run(60.0, [&] {
      lateral = run.onMain().lateral;
      return run.onMain().distance > 230.0f;
    });
    if (!request) {
      EXPECT_LT(std::abs(lateral), 0.5f) << "stayed on the main line";
      EXPECT_EQ(run.scene, "Level1");
      EXPECT_FALSE(run.flanges->derailed);  // the scene is still there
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
