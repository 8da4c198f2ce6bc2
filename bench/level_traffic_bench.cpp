// The real-time factor of a whole headless level with four awake wheel-driven AI trains on
// two crossing lines (target: at least 60 simulated seconds per second on one core), far
// from the player's standing train, so that they cruise wherever nothing can see or touch
// them; the same with all four kept on their wheels, and the level without them, for
// comparison. One iteration is one simulated second (60 frames); "on_wheels" is how many
// of the four ran physically, on average over the seconds.
#include <benchmark/benchmark.h>

#include <memory>

#include <nlohmann/json.hpp>

#include "content/level_file.hpp"
#include "content/level_scene.hpp"
#include "engine/audio/audio.hpp"
#include "engine/gui/gui.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/physics.hpp"
#include "engine/store/store_module.hpp"
#include "game/driving/driving.hpp"
#include "game/screens/train_selection.hpp"
#include "game/shell/prefs_keys.hpp"

namespace {

constexpr double kFrame = 1.0 / 60.0;

// The two AI lines run clear of each other (at -60 degrees the second one ran into the
// first one's rails, where one of its trains then stood pushing).
content::LevelFile benchLevel(bool withTrains) {
  nlohmann::json level = nlohmann::json::parse(R"({
    "scene": "Level3", "stops": 1, "trainStart": 40,
    "route": {"segments": [{"straight": 1500}, {"curve": 400, "angle": 30}, {"straight": 1500}]},
    "stations": [{"stop": 2900}],
    "crossings": [{"signal": 1, "at": 1200, "angle": 70, "before": 900, "after": 900},
                  {"signal": 2, "at": 2200, "angle": 60, "before": 900, "after": 900}],
    "scenery": {"seed": 5}
  })");
  if (withTrains)
    level["aiTrains"] = nlohmann::json::parse(R"([
      {"kind": "wheels", "train": 7, "crossing": 1, "start": 300, "torque": 50, "wake": 41},
      {"kind": "wheels", "train": 3, "crossing": 1, "start": 100, "torque": 50, "wake": 41},
      {"kind": "wheels", "train": 4, "crossing": 2, "start": 300, "torque": 50, "wake": 41},
      {"kind": "wheels", "train": 8, "crossing": 2, "start": 100, "torque": 50, "wake": 41}])");
  auto read = content::parseLevelFile(level.dump(), "bench.json");
  return std::get<content::LevelFile>(read);
}

struct LevelScene {
  engine::Engine e;
  content::LevelFile level;

  explicit LevelScene(bool withTrains) : level(benchLevel(withTrains)) {
    game::driving::resetStatics();
    game::screens::TrainSelection::trainno = 4;
    e.install(std::make_unique<engine::ScreenGui>());
    e.install(std::make_unique<engine::Input>(std::make_unique<engine::LiveInputSource>()));
    engine::installStore(e, engine::PrefsStore::inMemory());
    e.install(std::make_unique<engine::Audio>(std::make_unique<engine::HeadlessAudioBackend>(), engine::ClipLibrary{}));
    e.install(std::make_unique<engine::PhysicsWorld>());
    e.scenes().add("Level3", [this](engine::SceneBuild& b) { content::buildLevelFrom(b, level); });
    e.scenes().loadScene("Level3");
    e.frame(kFrame);
    e.frame(kFrame);
    auto* page = e.scenes().activeScene().findComponent<game::driving::ObjectiveScript>();
    page->ThisGameObj->setActive(false);
    page->OtherObj->setActive(true);
    auto* lever = e.scenes().activeScene().findComponent<game::driving::vSliderRam>();
    lever->moveThumb(0.0f, lever->minY + (lever->maxY - lever->minY) * 0.3f);
    for (int i = 0; i < 120; ++i) e.frame(kFrame);  // everyone awake and under way
  }
  ~LevelScene() { game::driving::resetStatics(); }
};

void runLevel(benchmark::State& state, bool withTrains) {
  auto scene = std::make_unique<LevelScene>(withTrains);
  int seconds = 0;
  // How many of the trains ran on their wheels, second by second: the rest cruised.
  double onWheels = 0.0;
  for (auto _ : state) {
    for (int i = 0; i < 60; ++i) scene->e.frame(kFrame);
    for (const auto* cruise : scene->e.scenes().activeScene().findComponents<game::driving::AiTrainCruise>())
      if (!cruise->cruising()) onWheels += 1.0;
    if (++seconds == 60) {  // the AI lines are about a minute long at their speed
      state.PauseTiming();
      scene = std::make_unique<LevelScene>(withTrains);
      seconds = 0;
      state.ResumeTiming();
    }
  }
  state.counters["rtf"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  if (withTrains) state.counters["on_wheels"] = onWheels / double(std::max<benchmark::IterationCount>(1, state.iterations()));
}

void BM_LevelWithFourAiTrainsRealTimeFactor(benchmark::State& state) { runLevel(state, true); }
// The same with every AI train kept on its wheels, out of sight or not: what cruising saves.
void BM_LevelWithFourAiTrainsOnTheirWheelsRealTimeFactor(benchmark::State& state) {
  game::driving::AiTrainCruise::allowed = false;
  runLevel(state, true);
  game::driving::AiTrainCruise::allowed = true;
}
void BM_LevelWithoutAiTrainsRealTimeFactor(benchmark::State& state) { runLevel(state, false); }
BENCHMARK(BM_LevelWithFourAiTrainsRealTimeFactor)->Unit(benchmark::kMillisecond)->MinTime(5.0);
BENCHMARK(BM_LevelWithFourAiTrainsOnTheirWheelsRealTimeFactor)->Unit(benchmark::kMillisecond)->MinTime(5.0);
BENCHMARK(BM_LevelWithoutAiTrainsRealTimeFactor)->Unit(benchmark::kMillisecond)->MinTime(5.0);

}  // namespace
