// Level crossings driven through their physics, on small level files of the tests' own:
// the AI train over the crossing before the player comes, and the player's train into the
// closed crossing with the signal dark or red, which freezes the sliding trains but not
// the wheel-driven one.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "game/shell/prefs_keys.hpp"
#include "tests/scenarios/level_run.hpp"

namespace {

using game::driving::kSignalDark;
using game::driving::kSignalGreen;
using game::driving::kSignalRed;
using level_run::LevelRun;
using nlohmann::json;
namespace keys = game::keys;

// A straight along +z with a crossing at 400 m; the AI train waits 25 m before it on its
// line and wakes with the player's train, a sliding train beside the line does too.
json crossingLevel(float trainStart) {
  json level = json::parse(R"({
    "scene": "Level1", "stops": 1,
    "route": {"segments": [{"straight": 900}]},
    "stations": [{"stop": 880}],
    "crossings": [{"at": 400, "angle": 70, "approach": 60, "before": 200, "after": 300}],
    "aiTrains": [{"kind": "wheels", "train": 2, "crossing": 1, "start": 175, "torque": 60},
                 {"kind": "sliding", "train": 6, "start": 40, "length": 700, "offset": -8, "speed": 6}],
    "scenery": {"trees": 0, "houses": 0}
  })");
  level["trainStart"] = trainStart;
  for (auto& t : level["aiTrains"]) t["wake"] = trainStart - 2.0f;
  return level;
}

}  // namespace

TEST(CrossingLevels, TheAiTrainPassingFirstLeavesADarkSignalAndAnOpenCrossing) {
  LevelRun run(crossingLevel(300.0f), 1);
  // The player waits short of the approach; the AI train crosses and the signal goes
  // from dark straight to green, then dark again five seconds later.
  int seen = kSignalDark;
  run.run(40.0, [&] {
    seen = std::max(seen, run.store->getInt(keys::SignalSet));
    return seen == kSignalGreen;
  });
  ASSERT_EQ(seen, kSignalGreen) << "the AI train never reported";
  EXPECT_TRUE(run.e.find("OURTrack1"));
  EXPECT_FALSE(run.e.find("AiTrack1"));
  run.run(5.2, [] { return false; });
  EXPECT_EQ(run.store->getInt(keys::SignalSet), kSignalDark);
  // Then the player drives over the crossing on its own crossing piece.
  run.leverTo(1.0f);
  run.run(40.0, [&] { return run.onMain().distance > 440.0f; });
  EXPECT_EQ(run.scene, "Level1");
  EXPECT_GT(run.onMain().distance, 440.0f);
  EXPECT_FALSE(run.flanges->derailed);
  EXPECT_EQ(run.store->getInt(keys::SignalSet), kSignalRed);  // it passed the approach on the way
}

TEST(CrossingLevels, IntoTheClosedCrossingWithTheSignalDarkOrRedIsACrash) {
  const struct {
    float start;
    int signal;  // when the train reaches the crossing
  } cases[] = {{360.0f, kSignalDark}, {300.0f, kSignalRed}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.signal == kSignalDark ? "dark: started past the approach" : "red");
    LevelRun run(crossingLevel(c.start), 1);
    engine::GameObject* slider = run.e.find("SlidingTrain2");
    engine::GameObject* ai = run.e.find("AiTrain1/AiTrain1 Body");
    ASSERT_NE(slider, nullptr);
    run.leverTo(1.0f);
    int signal = -1;
    engine::LogCapture log;
    run.run(30.0, [&] {
      if (log.contains("LevelFailedDuEtoCrossing")) return true;
      signal = run.store->getInt(keys::SignalSet);
      return false;
    });
    ASSERT_TRUE(log.contains("LevelFailedDuEtoCrossing"));
    EXPECT_EQ(signal, c.signal);
    ASSERT_NE(ai, nullptr);
    // The sliding train stops at once; the wheel-driven one keeps rolling.
    run.run(0.2, [] { return false; });
    const glm::vec3 slideAt = slider->transform().position(), aiAt = ai->transform().position();
    run.run(1.0, [] { return false; });
    EXPECT_EQ(slider->transform().position(), slideAt);
    EXPECT_GT(glm::distance(ai->transform().position(), aiAt), 0.5f);
    run.run(2.0, [] { return false; });
    EXPECT_EQ(run.scene, "LevelFailed");
    EXPECT_EQ(run.store->getInt(keys::LevelFailCondition), 2);
  }
}
