// A frame of the driving controls and one train's components (lever held by a finger,
// four driven wheels, the displayed speed, the engine sound), with the heap allocations
// each frame makes: the driving code is meant to make none.
#include <benchmark/benchmark.h>

#include "bench/alloc_counter.hpp"
#include "content/drive_hud.hpp"
#include "engine/audio/audio.hpp"
#include "engine/gui/gui.hpp"
#include "engine/input/input.hpp"
#include "engine/store/store_module.hpp"


namespace {

using namespace game::driving;

void BM_DrivingFrame(benchmark::State& state) {
  engine::Engine e({1920, 1080});
  e.install(std::make_unique<engine::ScreenGui>());
  auto queue = std::make_unique<engine::LiveInputSource>();
  engine::LiveInputSource& live = *queue;
  e.install(std::make_unique<engine::Input>(std::move(queue)));
  engine::installStore(e, engine::PrefsStore::inMemory());
  engine::ClipLibrary clips;
  for (const char* clip : {"engine_slow", "engine_medium", "engine_fast"}) clips.add({clip, {}, 1000.0});
  e.install(std::make_unique<engine::Audio>(std::make_unique<engine::HeadlessAudioBackend>(), std::move(clips)));

  e.scenes().add("Bench", [](engine::SceneBuild& b) {
    engine::Scene& s = b.scene();
    content::buildDriveHud(s);
    engine::GameObject& body = s.createObject("Train (1)");
    body.addComponent<engine::Rigidbody>().setVelocity({8.0f, 0.0f, 0.0f});
    body.addComponent<engine::AudioSource>().loop = true;
    body.addComponent<Checking>();
    body.addComponent<TrainSound>();
    for (int i = 0; i < 4; ++i) {
      engine::GameObject& wheel = s.createObject("Wheel", &body.transform());
      wheel.addComponent<engine::Rigidbody>();
      wheel.addComponent<MoveTrain>();
    }
  });
  e.scenes().loadScene("Bench");
  for (int i = 0; i < 3; ++i) e.frame(1.0 / 60.0);
  TrainSound::MakeSound = true;
  const auto* thumb = dynamic_cast<const engine::ScreenImage*>(engine::ScreenGui::findElement(e, "SliderThumb"));
  live.push(engine::InputEvent::touchBegin(0, thumb->screenRect().center()));
  for (int i = 0; i < 3; ++i) e.frame(1.0 / 60.0);  // the finger now holds the knob

  const long before = bench_support::allocations.load();
  for (auto _ : state) e.frame(1.0 / 60.0);
  state.counters["allocs_per_frame"] =
      static_cast<double>(bench_support::allocations.load() - before) / static_cast<double>(state.iterations());
  resetStatics();
}
BENCHMARK(BM_DrivingFrame);

}  // namespace
