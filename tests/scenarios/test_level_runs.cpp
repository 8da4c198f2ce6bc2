// Whole runs through a level's physics, labelled heavy: Level1 driven as a player would,
// and a curve taken at its limit and far above it.
#include <gtest/gtest.h>

#include <cstdio>

#include <nlohmann/json.hpp>

#include "content/level_file.hpp"
#include "game/shell/prefs_keys.hpp"
#include "tests/scenarios/level_run.hpp"

using game::driving::Checking;
using level_run::LevelRun;
namespace keys = game::keys;

namespace {

// A long straight into a 100 m curve.
nlohmann::json curveLevel() {
  return nlohmann::json::parse(R"({
    "scene": "Level1", "stops": 1, "trainStart": 30,
    "route": {"segments": [{"straight": 800}, {"curve": 100, "angle": 50}, {"straight": 400}]},
    "stations": [{"stop": 1150}],
    "scenery": {"trees": 0, "houses": 0}
  })");
}

}  // namespace

TEST(LevelCurve, ACurveAtTheLimitHoldsAndWellAboveItDerails) {
  // 100 m radius: the flanges hold 3.5 m/s2 there up to about 18.7 m/s (62 on the read-out
  // of MaxSpeed 30). A driver keeping to a limit of 40 (12 m/s) asks 1.4 m/s2 of them.
  constexpr int kHeldUpTo = 62;
  for (bool keepsToTheLimit : {true, false}) {
    LevelRun run(curveLevel(), 8);
    run.leverTo(1.0f);
    int fastest = 0;
    float worst = 0.0f;
    bool derailed = false;
    run.run(150.0, [&] {
      const float d = run.onMain().distance;
      // The careful driver keeps to 40 all the way by easing off the power.
      if (keepsToTheLimit) run.leverTo(Checking::MappedSpeed >= 33 ? 0.0f : 0.4f);
      if (d < 800.0f) fastest = std::max(fastest, int(Checking::MappedSpeed));
      worst = run.flanges->worstLateral;
      derailed = run.flanges->derailed;
      return d > 900.0f;
    });
    std::printf("%s: %d at the curve, worst %.2f m/s2 on the flanges, %s\n", keepsToTheLimit ? "at the limit" : "full power",
                fastest, worst, derailed ? "derailed" : "on the rails");
    EXPECT_EQ(derailed, !keepsToTheLimit);
    if (!keepsToTheLimit) {
      EXPECT_GT(fastest, kHeldUpTo);
      run.run(10.0, [] { return false; });
      EXPECT_EQ(run.scene, "LevelFailed");
      EXPECT_EQ(run.store->getInt(keys::LevelFailCondition), 2);
    } else {
      EXPECT_LE(fastest, 40);
      EXPECT_EQ(run.scene, "Level1");
    }
  }
}

// Level1 from its own file, driven by a driver who watches the road: full power, down to
// the limit before the speed-watch zone, the horn at the horn board, a stop at each
// platform, the pop-ups read and tapped away. Whatever the trains' tuning, this wins.
TEST(Level1Drive, AWatchfulDriverWinsLevel1) {
  auto read = content::loadLevelFile(1);
  ASSERT_TRUE(std::holds_alternative<content::LevelFile>(read));
  LevelRun run(std::get<content::LevelFile>(read), 1);
  auto* input = dynamic_cast<engine::LiveInputSource*>(run.e.service<engine::Input>()->source());
  const content::LevelFile& level = run.level;
  auto distance = [&] {
    for (auto& [name, value] : run.e.trace().sample())
      if (name == "trainDistance") return float(std::get<double>(value));
    return 0.0f;
  };
  auto shown = [&](const char* name) -> const engine::ScreenImage* {
    engine::GameObject* o = run.e.find(name);
    auto* image = o ? o->getComponent<engine::ScreenImage>() : nullptr;
    return image && image->isDrawn() ? image : nullptr;
  };
  const auto* brake = run.lever->BrakeBtn;
  bool braking = false, tapping = false, honked = false;
  std::size_t station = 0;
  double standingSince = -1.0;
  int stopsBefore = 0;
  auto* rules = run.e.scenes().activeScene().findComponent<game::driving::CheckTrigger>();
  run.leverTo(1.0f);
  run.run(200.0, [&] {
    if (tapping) {  // a tap lasts a frame
      input->push(engine::InputEvent::pointerUp());
      tapping = false;
      return false;
    }
    for (const char* popUp : {"SliderPopUp", "CameraPopup", "SpeedPopup", "TimePopUp", "StopPopUp", "HornPopUp"})
      if (const auto* p = shown(popUp); p && !braking) {
        input->push(engine::InputEvent::pointerDown(p->screenRect().center()));
        tapping = true;
        return false;
      }
    const float d = distance();
    const float v = float(Checking::MappedSpeed);
    const auto& limit = level.speedLimits[0];
    const bool nearLimit = d > limit.from - 80.0f && d < limit.to;
    bool wantBrake = false;
    if (station < level.stations.size()) {
      const auto& st = level.stations[station];
      const float target = st.stop - st.zone * 0.5f + 6.0f;
      // Braking distance grows with the square of the speed; brake once it reaches the stop.
      const float needed = 0.03f * v * v + 4.0f;
      if (d > st.stop - st.zone - 200.0f && target - d < needed) wantBrake = true;
      if (rules->LevelCompleteTarget > stopsBefore) {
        if (standingSince < 0.0) standingSince = run.e.time().time();
        wantBrake = run.e.time().time() - standingSince < 6.0;
        if (!wantBrake) {
          ++station;
          stopsBefore = rules->LevelCompleteTarget;
          standingSince = -1.0;
        }
      }
    }
    if (nearLimit && v > float(limit.limit) - 4.0f) wantBrake = true;
    if (wantBrake != braking) {
      braking = wantBrake;
      input->push(braking ? engine::InputEvent::pointerDown(brake->screenRect().center()) : engine::InputEvent::pointerUp());
      if (!braking) run.leverTo(nearLimit ? 0.5f : 1.0f);
      return false;
    }
    if (!braking && nearLimit && run.lever->outputValue > 30.0f) run.leverTo(0.5f);
    if (!braking && !nearLimit && d > limit.to && station < level.stations.size() && run.lever->outputValue < 30.0f &&
        standingSince < 0.0)
      run.leverTo(1.0f);
    const auto& horn = level.horns[0];
    if (!honked && !braking && d > horn.from + 3.0f && d < horn.to - 3.0f) {
      input->push(engine::InputEvent::pointerDown(shown("HornBtn")->screenRect().center()));
      tapping = honked = true;
    }
    return false;
  });
  EXPECT_EQ(run.scene, "LevelComplete") << "at " << distance() << " m, stops " << stopsBefore;
  EXPECT_GT(run.store->getInt(keys::LevelXp), 25);
}
