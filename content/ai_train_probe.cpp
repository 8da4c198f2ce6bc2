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

AiTrainRun runAiTrain(int model, int torque, float seconds, float every, float crossingAhead, bool cruise) {
  nlohmann::json level = nlohmann::json::parse(R"({
    "scene": "Level3", "stops": 1, "trainStart": 40,
    "route": {"segments": [{"straight": 3000}]},
    "stations": [{"stop": 2900}],
    "scenery": {"seed": 5}
  })");
  // The crossing lies 1500 m down the player's line: the AI line's start is well beyond the
  // fog of the standing train's cameras.
  level["crossings"] = nlohmann::json::array(
      {{{"signal", 1}, {"at", 1500}, {"angle", 70}, {"before", kStart + crossingAhead}, {"after", 1500}}});
  level["aiTrains"] = nlohmann::json::array(
      {{{"kind", "wheels"}, {"train", model}, {"crossing", 1}, {"start", kStart}, {"torque", torque}, {"wake", 40}}});
  const auto read = parseLevelFile(level.dump(), "ai_train_probe.json");
  const LevelFile file = std::get<LevelFile>(read);

  const bool wasAllowed = game::driving::AiTrainCruise::allowed;
  game::driving::AiTrainCruise::allowed = cruise;
  game::driving::resetStatics();
  AiTrainRun run;
  {
    engine::Engine e;
    e.install(std::make_unique<engine::ScreenGui>());
    e.install(std::make_unique<engine::Input>(std::make_unique<engine::LiveInputSource>()));
    engine::installStore(e, engine::PrefsStore::inMemory());
    e.install(std::make_unique<engine::Audio>(std::make_unique<engine::HeadlessAudioBackend>(), engine::ClipLibrary{}));
    e.install(std::make_unique<engine::PhysicsWorld>());
    e.scenes().add("Level3", [&](engine::SceneBuild& b) { buildLevelFrom(b, file); });
    e.scenes().loadScene("Level3");
    e.frame(kFrame);
    engine::Scene& scene = e.scenes().activeScene();
    auto* train = scene.findComponent<game::driving::AiTrainCruise>(true);
    if (!train || !train->body) return run;
    const bool greenBefore = engine::prefs().getInt(game::keys::SignalSet) == game::driving::kSignalGreen;
    double wokeAt = -1.0, nextSample = 0.0;
    float startAt = 0.0f, lastSpeed = 0.0f;
    int lastStep = -1;
    const double end = seconds;
    while (true) {
      e.frame(kFrame);
      const double now = e.time().time();
      if (wokeAt < 0.0) {
        if (!train->gameObject().activeInHierarchy()) continue;
        wokeAt = now;
        startAt = train->alongLine();
      }
      const double since = now - wokeAt;
      if (since > end) break;
      const float speed = glm::dot(train->velocity(), train->lineDirection);
      const int step = static_cast<int>(std::floor(now / engine::Time::fixedDeltaTime));
      if (step != lastStep && lastStep >= 0 && since > 0.5)
        run.largestStepChange = std::max(run.largestStepChange, std::abs(speed - lastSpeed));
      lastStep = step;
      lastSpeed = speed;
      if (run.reportedAt < 0.0f && !greenBefore &&
          engine::prefs().getInt(game::keys::SignalSet) == game::driving::kSignalGreen)
        run.reportedAt = static_cast<float>(since);
      if (since + 1e-6 >= nextSample) {
        run.speeds.push_back(speed);
        run.distances.push_back(train->alongLine() - startAt);
        if (train->cruising()) ++run.cruisingSamples;
        nextSample += every;
      }
    }
  }
  game::driving::resetStatics();
  game::driving::AiTrainCruise::allowed = wasAllowed;
  return run;
}

}  // namespace content
