// Level3, the signal level, in-process through its physics: a driver who stops at the red
// signal and waits for the freight train to pass wins it; one who drives through the red
// crashes at the crossing. Whole-level runs: labelled heavy.
#include <gtest/gtest.h>

#include "content/level_file.hpp"
#include "content/level_traffic.hpp"
#include "game/shell/prefs_keys.hpp"
#include "tests/scenarios/level_run.hpp"

using game::driving::Checking;
using level_run::LevelRun;
namespace keys = game::keys;

namespace {

// A load error becomes a test failure carrying the loader's message, but ADD_FAILURE does not end
// the test: the caller still gets a level, an empty one, because std::get on the error variant
// would throw.
content::LevelFile level3() {
  auto read = content::loadLevelFile(3);
  if (auto* bad = std::get_if<content::LevelFileError>(&read)) ADD_FAILURE() << bad->message;
  return std::holds_alternative<content::LevelFile>(read) ? std::get<content::LevelFile>(read) : content::LevelFile{};
}

// A driver who watches the road: the limits, the horn boards, the stops, the pop-ups; and,
// when `obeySignal`, the red signal before the crossing.
struct Driver {
  LevelRun& run;
  bool obeySignal = true;
  engine::LiveInputSource* input = nullptr;
  // `braking` holds while the pointer is kept down on the brake button, `tapping` for the one step
  // between a tap's press and its release. Both use the same pointer, so a tap is begun only while
  // the brake is off.
  bool braking = false, tapping = false;
  std::size_t station = 0, horn = 0;
  // Negative means no stop is being waited out; otherwise the game time at which the current stop
  // was counted.
  double standingSince = -1.0;
  int stopsBefore = 0;
  double waitedAtRed = 0.0;
  bool sawGreen = false;
  game::driving::CheckTrigger* rules = nullptr;

  explicit Driver(LevelRun& r, bool obey) : run(r), obeySignal(obey) {
    input = dynamic_cast<engine::LiveInputSource*>(run.e.service<engine::Input>()->source());
    rules = run.e.scenes().activeScene().findComponent<game::driving::CheckTrigger>();
  }
  // Reads the train's distance from the trace sample, and gives 0 while the sample has no such
  // entry.
  float distance() const {
    for (auto& [name, value] : run.e.trace().sample())
      if (name == "trainDistance") return float(std::get<double>(value));
    return 0.0f;
  }
  const engine::ScreenImage* shown(const char* name) const {
    engine::GameObject* o = run.e.find(name);
    auto* image = o ? o->getComponent<engine::ScreenImage>() : nullptr;
    return image && image->isDrawn() ? image : nullptr;
  }
  // Brakes in time to stand with the train's middle at `target`.
  bool stopFor(float d, float v, float target) const { return target - d < 0.045f * v * v + 6.0f; }

  // Called by the run again and again; sends at most one pointer event a call and returns false on
  // every path, so the driver itself never asks for the run to end. A pending release goes first,
  // then a pop-up, and only then is the road looked at.
  bool step() {
    const content::LevelFile& level = run.level;
    if (tapping) {  // a tap lasts a frame
      input->push(engine::InputEvent::pointerUp());
      tapping = false;
      return false;
    }
    if (const auto* p = shown("SignalPopUp"); p && !braking) {
      input->push(engine::InputEvent::pointerDown(p->screenRect().center()));
      tapping = true;
      return false;
    }
    const float d = distance();
    const float v = float(Checking::MappedSpeed);
    const double now = run.e.time().time();
    bool nearLimit = false;
    int limit = 100;
    // A limit counts from 80 m before its zone; where zones overlap, the last listed wins. For a
    // limit of 40 the brake goes on above 36.
    for (const auto& s : level.speedLimits)
      if (d > s.from - 80.0f && d < s.to) nearLimit = true, limit = s.limit;
    bool wantBrake = nearLimit && v > float(limit) - 4.0f;
    if (station < level.stations.size()) {
      const auto& st = level.stations[station];
      // With stop 500 and zone 40 the target is 486; at speed 40 stopFor allows 0.045 * 1600 + 6 =
      // 78 m, so braking starts past 408.
      if (d > st.stop - st.zone - 200.0f && stopFor(d, v, st.stop - st.zone * 0.5f + 6.0f)) wantBrake = true;
      // A risen count means the rules have accepted this stop. The brake is then held for 6 s,
      // overriding the choice made above. Moving on to the next station matters: this one's target
      // stays within braking distance and would hold the train for good.
      if (rules->LevelCompleteTarget > stopsBefore) {
        if (standingSince < 0.0) standingSince = now;
        wantBrake = now - standingSince < 6.0;
        if (!wantBrake) {
          ++station;
          stopsBefore = rules->LevelCompleteTarget;
          standingSince = -1.0;
        }
      }
    }
    const int signal = run.store->getInt(keys::SignalSet);
    sawGreen = sawGreen || signal == game::driving::kSignalGreen;
    const auto& crossing = level.crossings.front();
    // The crossing's crash volume starts this far before the crossing; the body is 12 m long.
    const float stopLine = crossing.at - content::crossingHalfGap(crossing.angle, {}) - 6.0f - 6.0f - 8.0f;
    // The driver goes by whether this object can be found, while the stored signal value only
    // feeds `sawGreen`.
    const bool open = run.e.find("OURTrack1") != nullptr;
    if (obeySignal && !open && d > crossing.at - crossing.approach - 40.0f && d < stopLine + 5.0f &&
        stopFor(d, v, stopLine)) {
      wantBrake = true;
      // Only time spent nearly at rest counts as waiting, not the slowing down before it.
      if (v < 1.0f) waitedAtRed += run.e.time().deltaTime();
    }
    // Events go out only when the choice changes: one press holds the brake until the matching
    // release.
    if (wantBrake != braking) {
      braking = wantBrake;
      input->push(braking ? engine::InputEvent::pointerDown(run.lever->BrakeBtn->screenRect().center())
                          : engine::InputEvent::pointerUp());
      run.leverTo(braking ? 0.0f : nearLimit ? 0.5f : 1.0f);  // no power against the brake
      return false;
    }
    // Catches a limit zone begun or left while the brake stayed off, when the block above does not
    // run.
    if (!braking && nearLimit && run.lever->outputValue > 30.0f) run.leverTo(0.5f);
    if (!braking && !nearLimit && standingSince < 0.0 && run.lever->outputValue < 30.0f) run.leverTo(1.0f);
    if (horn < level.horns.size() && !braking) {
      const auto& h = level.horns[horn];
      if (d > h.to) ++horn;
      // For a board from 100 to 130 the horn is tapped between 103 and 127, once, since the index
      // moves on with the tap.
      if (d > h.from + 3.0f && d < h.to - 3.0f) {
        input->push(engine::InputEvent::pointerDown(shown("HornBtn")->screenRect().center()));
        tapping = true;
        ++horn;
      }
    }
    return false;
  }
};

}  // namespace

TEST(Level3Drive, WaitingForTheGreenSignalWinsLevel3) {
  LevelRun run(level3(), 1, "Level3");
  Driver driver(run, true);
  run.leverTo(1.0f);
  run.run(440.0, [&] { return driver.step(); });
  EXPECT_EQ(run.scene, "LevelComplete") << "at " << driver.distance() << " m, stops " << driver.stopsBefore << ", XP "
                                        << run.store->getInt(keys::LevelXp);
  EXPECT_TRUE(driver.sawGreen);
  // Without a real wait the win would not show that the red signal was obeyed.
  EXPECT_GT(driver.waitedAtRed, 1.0) << "the freight train was over the crossing before the player came";
  std::printf("waited %.1f s at the red signal\n", driver.waitedAtRed);
  EXPECT_GT(run.store->getInt(keys::LevelXp), 500);
}

TEST(Level3Drive, DrivingThroughTheRedSignalCrashesAtTheCrossing) {
  LevelRun run(level3(), 1, "Level3");
  Driver driver(run, false);
  run.leverTo(1.0f);
  engine::LogCapture log;
  run.run(200.0, [&] { return driver.step(); });
  EXPECT_EQ(run.scene, "LevelFailed");
  EXPECT_EQ(run.store->getInt(keys::LevelFailCondition), 2);
  // Fail condition 2 is also what a derailment stores, so the log line is what ties this failure
  // to the crossing.
  EXPECT_TRUE(log.contains("LevelFailedDuEtoCrossing"));
  EXPECT_EQ(run.store->getInt(keys::CanMoveAiTrain), 1);
}
