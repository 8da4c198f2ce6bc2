// Levels: building each level from its file (request to first frame, with the meshes already
// made by an earlier build, as on a retry), and a steady frame of a level's own components
// with 200 rule volumes placed, the train standing in a speed-watch zone and a stop zone,
// with the heap allocations such a frame makes (none: the XP timer repeats without copying
// its call and the store's commit of the changed XP reuses its rows; what is left over a
// run are the one-off calls of the stop).
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <string>

#include "bench/alloc_counter.hpp"
#include "content/level_file.hpp"
#include "content/level_hud.hpp"
#include "content/level_scene.hpp"
#include "engine/audio/audio.hpp"
#include "engine/gui/gui.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/physics.hpp"
#include "engine/store/store_module.hpp"
#include "game/driving/driving.hpp"

namespace {

constexpr double kFrame = 1.0 / 60.0;

void installServices(engine::Engine& e, bool physics) {
  e.install(std::make_unique<engine::ScreenGui>());
  e.install(std::make_unique<engine::Input>(std::make_unique<engine::LiveInputSource>()));
  engine::installStore(e, engine::PrefsStore::inMemory());
  e.install(std::make_unique<engine::Audio>(std::make_unique<engine::HeadlessAudioBackend>(), engine::ClipLibrary{}));
  if (physics) e.install(std::make_unique<engine::PhysicsWorld>());
}

// Every level by its number; "cold_ms" is the level's first build in the process, which also
// makes the level's meshes from its file (and, for the first level run, the trains' models).
// The benchmark library calls this more than once to choose the iterations: only the first
// call builds cold, so its figure is kept for the later ones.
void BM_BuildLevel(benchmark::State& state) {
  static std::map<int, double> coldByLevel;
  const int number = static_cast<int>(state.range(0));
  const std::string name = "Level" + std::to_string(number);
  engine::Engine e({1280, 800});
  installServices(e, true);
  e.scenes().add(name, [number](engine::SceneBuild& b) { content::buildLevel(b, number); });
  e.scenes().add("Empty", [](engine::SceneBuild&) {});
  const auto coldStart = std::chrono::steady_clock::now();
  e.scenes().loadScene(name);  // the first build makes the meshes
  e.frame(kFrame);
  e.frame(kFrame);
  const double cold = coldByLevel.try_emplace(number, std::chrono::duration<double, std::milli>(
                                                         std::chrono::steady_clock::now() - coldStart).count())
                          .first->second;
  for (auto _ : state) {
    state.PauseTiming();
    e.scenes().loadScene("Empty");
    e.frame(kFrame);
    state.ResumeTiming();
    e.scenes().loadScene(name);
    e.frame(kFrame);  // built and swapped in at the end of this frame
    e.frame(kFrame);  // its first frame: every component wakes and starts
  }
  state.counters["objects"] = static_cast<double>(e.scenes().activeScene().objects().size());
  state.counters["cold_ms"] = cold;
  game::driving::resetStatics();
}
BENCHMARK(BM_BuildLevel)->DenseRange(1, 20)->Unit(benchmark::kMillisecond);

// 200 volumes of every kind along 6 km; the train body stands in one watch and one stop zone.
void BM_LevelRulesFrame200Volumes(benchmark::State& state) {
  engine::Engine e({1280, 800});
  installServices(e, false);
  game::driving::CheckTrigger* rules = nullptr;
  game::driving::GameManagerScript* manager = nullptr;
  std::vector<engine::Collider*> inside;
  e.scenes().add("Level1", [&](engine::SceneBuild& b) {
    engine::Scene& s = b.scene();
    const content::LevelHud hud = content::buildLevelHud(s);
    manager = hud.manager;
    engine::GameObject& root = s.createObject("Train (1)");
    engine::GameObject& body = s.createObject("Train", &root.transform());
    body.addComponent<engine::Rigidbody>().setVelocity({9.0f, 0.0f, 0.0f});
    body.addComponent<game::driving::Checking>();
    rules = &body.addComponent<game::driving::CheckTrigger>();
    rules->TotalNoOfStops = 60;
    rules->HornTex = hud.hornBtn;
    rules->LightTex = hud.lightsBtn;
    rules->MorePassengersTex = hud.morePassengers;
    auto box = [&](const std::string& name, const std::string& tag, float z) -> engine::GameObject& {
      engine::GameObject& o = s.createObject(name);
      o.setTag(tag);
      o.transform().localPosition = {0.0f, 0.0f, z};
      o.addComponent<engine::BoxCollider>().isTrigger = true;
      return o;
    };
    for (int i = 0; i < 40; ++i) {
      const float z = 150.0f * float(i);
      box("SpeedLimit", "BrakeTrigger", z).addComponent<game::driving::BrakeScript>().BrakeLimitValue = 40;
      engine::GameObject& watch = box("SpeedWatch", "SpeedMaintainObj", z + 20.0f);
      engine::GameObject& stop = s.createObject("Stop");
      engine::GameObject& zone = box("StopZone", "LevelComplete", z + 60.0f);
      zone.transform().setParent(&stop.transform());
      zone.addComponent<game::driving::Status>();
      box("LevelFail", "LevelFail", z + 70.0f).transform().setParent(&stop.transform());
      box("HornTrigger", "Untagged", z + 100.0f);
      if (i == 0) {
        inside.push_back(watch.getComponent<engine::Collider>());
        inside.push_back(zone.getComponent<engine::Collider>());
      }
    }
  });
  e.scenes().loadScene("Level1");
  for (int i = 0; i < 3; ++i) e.frame(kFrame);
  manager->countDownSeconds = 1e9f;  // no time-up in the middle of the measurement
  // The steady state: the stop is pending, the XP timer running.
  for (int i = 0; i < 10; ++i) {
    for (engine::Collider* c : inside) rules->onTriggerStay(*c);
    e.frame(kFrame);
  }
  const long before = bench_support::allocationCount();
  for (auto _ : state) {
    // As the physics step would: a stay for each volume the train is in.
    for (engine::Collider* c : inside) rules->onTriggerStay(*c);
    e.frame(kFrame);
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(bench_support::allocationCount() - before) / static_cast<double>(state.iterations());
  game::driving::resetStatics();
}
BENCHMARK(BM_LevelRulesFrame200Volumes)->Unit(benchmark::kMicrosecond);

}  // namespace
