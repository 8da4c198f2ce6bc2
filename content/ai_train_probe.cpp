/*
 * Builds a level from JSON in memory, runs it frame by frame without a window and measures how its
 * AI trains move. Both entry points set up a probe level, find its trains, step the engine in
 * frames of 1/60 s and return the figures gathered. The permission to cruise and the driving
 * statics are shared by the whole process, so the probe sets them before the level is built and
 * puts them back when it goes. Two probes must therefore not be alive at once.
 */
#include "content/ai_train_probe.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <variant>

#include <nlohmann/json.hpp>

#include "content/level_file.hpp"
#include "content/level_scene.hpp"
#include "engine/audio/audio.hpp"
#include "engine/gui/gui.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/physics.hpp"
#include "engine/store/store_module.hpp"
#include "game/driving/driving.hpp"
#include "game/shell/prefs_keys.hpp"

namespace content {
namespace {
constexpr double kFrame = 1.0 / 60.0;
constexpr float kStart = 100.0f;
}  // namespace

namespace {

// The probe's level: the player's train standing at its start, the crossing 1500 m down its
// line, so that the AI line's start lies well beyond the fog of its cameras; the AI trains
// woken at once. Cruising is allowed or not for as long as the level stands.
struct ProbeLevel {
  // The scene builder registered with the engine reads this through the captured pointer. Members
  // are destroyed in reverse order, so the engine goes before the file it refers to.
  LevelFile file;
  bool wasAllowed;
  engine::Engine e;

  ProbeLevel(float before, const nlohmann::json& trains, bool cruise)
      : file(levelWith(before, trains)), wasAllowed(game::driving::AiTrainCruise::allowed) {
    // Set before the scene is built, and after the old value was saved in the initialiser list, so
    // that the destructor can restore it.
    game::driving::AiTrainCruise::allowed = cruise;
    game::driving::resetStatics();
    e.install(std::make_unique<engine::ScreenGui>());
    e.install(std::make_unique<engine::Input>(std::make_unique<engine::LiveInputSource>()));
    engine::installStore(e, engine::PrefsStore::inMemory());
    e.install(std::make_unique<engine::Audio>(std::make_unique<engine::HeadlessAudioBackend>(), engine::ClipLibrary{}));
    e.install(std::make_unique<engine::PhysicsWorld>());
    e.scenes().add("Level3", [this](engine::SceneBuild& b) { buildLevelFrom(b, file); });
    e.scenes().loadScene("Level3");
    // The first frame runs here, before the callers look up the trains.
    e.frame(kFrame);
  }
  ~ProbeLevel() {
    game::driving::resetStatics();
    game::driving::AiTrainCruise::allowed = wasAllowed;
  }
  // The scene builder holds this object's address, and a copy would also restore the cruise
  // setting a second time.
  ProbeLevel(const ProbeLevel&) = delete;
  ProbeLevel& operator=(const ProbeLevel&) = delete;

  static LevelFile levelWith(float before, const nlohmann::json& trains) {
    nlohmann::json level = nlohmann::json::parse(R"({
      "scene": "Level3", "stops": 1, "trainStart": 40,
      "route": {"segments": [{"straight": 3000}]},
      "stations": [{"stop": 2900}],
      "scenery": {"seed": 5}
    })");
    level["crossings"] =
        nlohmann::json::array({{{"signal", 1}, {"at", 1500}, {"angle", 70}, {"before", before}, {"after", 1500}}});
    level["aiTrains"] = trains;
    // If the text does not parse to a level, std::get throws std::bad_variant_access, so a broken
    // probe level cannot pass for a run.
    return std::get<LevelFile>(parseLevelFile(level.dump(), "ai_train_probe.json"));
  }
  static nlohmann::json train(int model, int torque, float start) {
    return {{"kind", "wheels"}, {"train", model}, {"crossing", 1}, {"start", start}, {"torque", torque}, {"wake", 40}};
  }
  // Inactive objects are searched too, because runAiTrain picks up its train before it has woken.
  std::vector<game::driving::AiTrainCruise*> trains() const {
    return e.scenes().activeScene().findComponents<game::driving::AiTrainCruise>(true);
  }
};

}  // namespace

AiTrainRun runAiTrain(int model, int torque, float seconds, float every, float crossingAhead, bool cruise) {
  // The line's length before the crossing includes the start offset: with crossingAhead at 500 the
  // crossing lies at 600 m and the train starts at 100 m, leaving 500 m to run.
  ProbeLevel probe(kStart + crossingAhead, nlohmann::json::array({ProbeLevel::train(model, torque, kStart)}), cruise);
  engine::Engine& e = probe.e;
  AiTrainRun run;
  {
    const auto trains = probe.trains();
    // An unusable level gives back the empty run, with no samples and reportedAt at -1.
    if (trains.size() != 1 || !trains.front()->body) return run;
    game::driving::AiTrainCruise* train = trains.front();
    // The report is recognised by the signal turning green during the run. If it is green already,
    // no change can be seen and reportedAt stays -1.
    const bool greenBefore = engine::prefs().getInt(game::keys::SignalSet) == game::driving::kSignalGreen;
    double wokeAt = -1.0, nextSample = 0.0;
    float startAt = 0.0f, lastSpeed = 0.0f;
    int lastStep = -1;
    const double end = seconds;
    while (true) {
      e.frame(kFrame);
      const double now = e.time().time();
      if (wokeAt < 0.0) {
        // Time and distance count from the first frame in which the train is active, so `seconds`
        // does not include the wait for the wake.
        if (!train->gameObject().activeInHierarchy()) continue;
        wokeAt = now;
        startAt = train->alongLine();
      }
      const double since = now - wokeAt;
      if (since > end) break;
      // Speed along the line is signed: a train rolling backwards gives a negative value.
      const float speed = glm::dot(train->velocity(), train->lineDirection);
      const int step = static_cast<int>(std::floor(now / engine::Time::fixedDeltaTime));
      // Speeds are compared only when a new physics step has begun since the last frame. The first
      // half second is left out, so the jolt of waking does not count as the largest change.
      if (step != lastStep && lastStep >= 0 && since > 0.5)
        run.largestStepChange = std::max(run.largestStepChange, std::abs(speed - lastSpeed));
      lastStep = step;
      lastSpeed = speed;
      if (run.reportedAt < 0.0f && !greenBefore &&
          engine::prefs().getInt(game::keys::SignalSet) == game::driving::kSignalGreen)
        run.reportedAt = static_cast<float>(since);
      // The small tolerance keeps a sample from slipping a frame when summed frame times fall just
      // short, such as 0.9999999 for 1. The next time is counted from the planned one, not the
      // actual one, so lateness does not add up.
      if (since + 1e-6 >= nextSample) {
        run.speeds.push_back(speed);
        run.distances.push_back(train->alongLine() - startAt);
        if (train->cruising()) ++run.cruisingSamples;
        nextSample += every;
      }
    }
  }
  return run;
}

AiTrainsMeeting runTwoAiTrains(int ahead, int behind, float gap, float seconds) {
  // The crossing is 4000 m beyond the front train: with a gap of 200 the trains start at 300 m and
  // 100 m and the crossing lies at 4300 m.
  ProbeLevel probe(kStart + gap + 4000.0f,
                   nlohmann::json::array({ProbeLevel::train(ahead, 50, kStart + gap), ProbeLevel::train(behind, 50, kStart)}),
                   true);
  AiTrainsMeeting meeting;
  const auto trains = probe.trains();
  if (trains.size() != 2 || !trains[0]->body || !trains[1]->body) return meeting;
  // The sums and distances below are symmetric, so it does not matter in which order the two
  // trains were found.
  meeting.touching = trains[0]->contactExtent + trains[1]->contactExtent;
  for (int f = 0; f < static_cast<int>(seconds / kFrame); ++f) {
    probe.e.frame(kFrame);
    meeting.closest = std::min(meeting.closest, glm::distance(trains[0]->body->transform().position(),
                                                              trains[1]->body->transform().position()));
    // Looks once every 60 frames, which is one second, and counts that second once even when both
    // trains cruise.
    if (f % 60 == 0 && (trains[0]->cruising() || trains[1]->cruising())) ++meeting.cruisingSamples;
  }
  return meeting;
}

}  // namespace content
