// Costs of the physical train: the drive scene run headless at 60 frames per second with
// the fastest train at full lever (budget: at least 100 simulated seconds per second on
// one core, the train on the rails all the way), its first build, and one physics step
// of the world with one train in it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "content/drive_test.hpp"
#include "engine/audio/audio.hpp"
#include "engine/gui/gui.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/physics.hpp"
#include "engine/store/store_module.hpp"
#include "game/driving/driving.hpp"
#include "game/screens/train_selection.hpp"

namespace {

constexpr double kFrame = 1.0 / 60.0;

// The runner's modules, the drive scene with train 8, the lever pushed to the top.
struct DriveScene {
  engine::Engine e;
  engine::PhysicsWorld* world = nullptr;
  content::RailWatch* watch = nullptr;

  explicit DriveScene(bool draws = true) {
    game::driving::resetStatics();
    e.setDraws(draws);
    game::screens::TrainSelection::trainno = 8;
    e.install(std::make_unique<engine::ScreenGui>());
    e.install(std::make_unique<engine::Input>(std::make_unique<engine::LiveInputSource>()));
    engine::installStore(e, engine::PrefsStore::inMemory());
    e.install(std::make_unique<engine::Audio>(std::make_unique<engine::HeadlessAudioBackend>(), engine::ClipLibrary{}));
    world = &e.install(std::make_unique<engine::PhysicsWorld>());
    e.scenes().add("DriveTest", [](engine::SceneBuild& b) { content::buildDriveTest(b); });
    e.scenes().loadScene("DriveTest");
    e.frame(kFrame);
    e.frame(kFrame);
    watch = e.scenes().activeScene().findComponent<content::RailWatch>();
    auto* lever = e.scenes().activeScene().findComponent<game::driving::vSliderRam>();
    lever->moveThumb(0.0f, lever->maxY);
  }
  ~DriveScene() { game::driving::resetStatics(); }
};

// The very first build of the drive scene in a run that draws nothing (headless, as the
// tests and the level tables run): the scenery is left out, so this is the track and its
// colliders, the train and the rest. Registered first, so nothing is made before it; one
// iteration, as only the first one counts.
void BM_DriveSceneFirstBuildHeadless(benchmark::State& state) {
  for (auto _ : state) {
    DriveScene scene(false);
    benchmark::DoNotOptimize(scene.watch);
  }
}
BENCHMARK(BM_DriveSceneFirstBuildHeadless)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same where the scene is drawn, its scenery meshes made (later builds share them):
// what a player waits for when the level opens. The routes and the train's model are
// already made by the build above (about 1 % of this one).
void BM_DriveSceneFirstBuild(benchmark::State& state) {
  for (auto _ : state) {
    DriveScene scene;
    benchmark::DoNotOptimize(scene.watch);
  }
}
BENCHMARK(BM_DriveSceneFirstBuild)->Iterations(1)->Unit(benchmark::kMillisecond);

// One iteration is one simulated second (60 frames); the rate is simulated seconds per
// wall-clock second. The train runs out of route after about two minutes, so the scene
// is built afresh (outside the timing) every 100 s.
constexpr double kRealTimeBudget = 100.0;

void BM_DriveSceneRealTimeFactor(benchmark::State& state) {
  auto scene = std::make_unique<DriveScene>();
  int seconds = 0;
  // Each scene run is a window; a fast run that left the rails in any of them is no result.
  int windows = 0, windowsOnRails = 0;
  auto closeWindow = [&] {
    ++windows;
    if (scene->watch && !scene->watch->everDerailed) ++windowsOnRails;
  };
  double busy = 0.0;  // wall seconds spent in the frames
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 60; ++i) scene->e.frame(kFrame);
    busy += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (++seconds == 100) {
      state.PauseTiming();
      closeWindow();
      scene.reset();
      scene = std::make_unique<DriveScene>();
      seconds = 0;
      state.ResumeTiming();
    }
  }
  closeWindow();
  state.counters["simulated_x_real_time"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["windows"] = windows;
  state.counters["windows_on_rails"] = windowsOnRails;
  state.counters["on_rails"] = windows == windowsOnRails ? 1 : 0;
  state.counters["budget_x"] = kRealTimeBudget;
  const double rate = busy > 0.0 ? static_cast<double>(state.iterations()) / busy : 0.0;
  state.SetLabel(windows != windowsOnRails ? "OFF THE RAILS in a window"
                 : rate >= kRealTimeBudget ? "on the rails, within budget"
                                           : "on the rails, BELOW BUDGET");
}
BENCHMARK(BM_DriveSceneRealTimeFactor)->Unit(benchmark::kMillisecond)->MinTime(5.0);

// Building the drive scene and its first two frames, as the physics scenarios do many
// times: the scenery's meshes are made once per run, so this is the cost of a rebuild.
void BM_DriveSceneBuild(benchmark::State& state) {
  DriveScene first;  // makes the shared meshes outside the timing
  for (auto _ : state) {
    DriveScene scene;
    benchmark::DoNotOptimize(scene.watch);
  }
}
BENCHMARK(BM_DriveSceneBuild)->Unit(benchmark::kMillisecond);

// The world alone: one 0.02 s step with every wheel driven, as MoveTrain does each frame.
// Arguments: sub-steps, solver iterations.
void BM_PhysicsStepOneTrain(benchmark::State& state) {
  std::unique_ptr<DriveScene> scene;
  std::vector<engine::Rigidbody*> wheels;
  auto fresh = [&] {
    scene.reset();
    scene = std::make_unique<DriveScene>();
    scene->world->settings().substeps = static_cast<int>(state.range(0));
    scene->world->settings().solverIterations = static_cast<int>(state.range(1));
    wheels.clear();
    for (engine::GameObject* w : scene->watch->rig.wheels) wheels.push_back(w->getComponent<engine::Rigidbody>());
  };
  fresh();
  int steps = 0;
  for (auto _ : state) {
    for (engine::Rigidbody* rb : wheels) rb->addRelativeTorque({100.0f, 0.0f, 0.0f});
    scene->world->physicsStep(scene->e, 0.02f);
    if (++steps == 4000) {  // 80 s in: start again before the route runs out
      state.PauseTiming();
      fresh();
      steps = 0;
      state.ResumeTiming();
    }
  }
  state.counters["substeps"] = scene->world->settings().substeps;
  state.counters["solver_iterations"] = scene->world->settings().solverIterations;
}
// The settings in use (5 sub-steps, 10 iterations) against the probe's 10 x 30.
BENCHMARK(BM_PhysicsStepOneTrain)->Unit(benchmark::kMicrosecond)->Args({5, 10})->Args({10, 30});

}  // namespace
