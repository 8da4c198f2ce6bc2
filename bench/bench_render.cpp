// Frame time of the renderer at 1280 x 800 on whatever GL the machine has (llvmpipe on
// CI): the showcase scene (track, station, scenery and the eight trains) with a driving
// HUD over it, the drive scene, the first level as it opens (its help page over the
// dimmed world) and the HUD alone. Each run draws 600 frames and reports the median and
// the 95th percentile in milliseconds. Set TRAINSIM_BENCH_SHOT to a folder to also get a
// PNG of each to look at.
//
// Wall time on shared cores moves with the machine's load; instructions per frame do not.
// TRAINSIM_BENCH_FRAMES=N draws N timed frames after three more warm-up frames, and under
// callgrind counts only those (every thread, the rasteriser's included):
//   taskset -c 0 env TRAINSIM_BENCH_FRAMES=4 LP_NUM_THREADS=2 valgrind --tool=callgrind
//     --instr-atstart=no --separate-threads=yes build/bench/bench_render --benchmark_filter=BM_DriveTestFrame/
#include <benchmark/benchmark.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#endif

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "bench/render_hud.hpp"
#include "content/scenes.hpp"
#include "engine/audio/audio.hpp"
#include "engine/input/input.hpp"
#include "engine/net/net.hpp"
#include "engine/physics/physics.hpp"
#include "engine/store/store_module.hpp"
#include "game/driving/driving.hpp"
#include "game/screens/train_selection.hpp"
#include "engine/platform/platform.hpp"
#include "engine/render/render.hpp"

namespace {

constexpr int kWidth = 1280, kHeight = 800, kFrames = 600;

// scene: the one to draw (nullptr: the HUD alone). Scenes other than the showcase bring
// their own HUD. renderScale: the 3D view's, or <= 0 for the renderer's own choice.
void timeFrames(benchmark::State& state, const char* scene, float renderScale = 0.0f) {
  const bool world = scene != nullptr;
  std::string error;
  engine::WindowOptions options;
  options.width = kWidth;
  options.height = kHeight;
  options.offscreen = true;
  auto window = engine::Window::open(options, error);
  if (!window) {
    state.SkipWithError(("no GL context: " + error).c_str());
    return;
  }
  engine::log::setMinimumLevel(engine::LogLevel::Warning);
  game::driving::resetStatics();
  game::screens::TrainSelection::trainno = 1;
  {
    engine::Engine e({kWidth, kHeight, 1});
    e.install(std::make_unique<engine::ScreenGui>());
    if (world && std::string(scene) == "Level1") {
      // A level runs on the game's modules.
      e.install(std::make_unique<engine::Input>(std::make_unique<engine::LiveInputSource>()));
      engine::installStore(e, engine::PrefsStore::inMemory());
      engine::installHttp(e);
      e.install(std::make_unique<engine::Audio>(std::make_unique<engine::HeadlessAudioBackend>(), engine::ClipLibrary{}));
      e.install(std::make_unique<engine::PhysicsWorld>());
    }
    auto& renderer = e.install(std::make_unique<engine::Renderer>(window->isGles()));
    if (renderScale > 0.0f) renderer.setRenderScale(renderScale);
    if (world) {
      content::registerScenes(e.scenes());
      if (!e.scenes().loadScene(scene)) {
        state.SkipWithError((std::string("no scene ") + scene + " in this build").c_str());
        return;
      }
      e.frame(1.0 / 60.0);  // the load happens at the end of this frame
    }
    if (!world || std::string(scene) == "Showcase") benchhud::buildHud(e.scenes().activeScene(), kWidth, kHeight);
    engine::Camera* camera = engine::Camera::drawing();
    e.frame(1.0 / 60.0);  // uploads
    if (const char* dir = std::getenv("TRAINSIM_BENCH_SHOT"))
      renderer.saveScreenshot(std::string(dir) + "/" + (world ? scene : "hud") + ".png", kWidth, kHeight);

    // Processor time of every thread (the rasteriser's included) per frame: on a machine
    // shared with other work it says what a frame costs where wall time cannot.
    auto cpuNow = [] {
      timespec ts{};
      clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
      return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
    };
    std::vector<double> ms, cpuMs;
    std::size_t mostTriangles = 0;
    int mostMeshes = 0;
    const char* counted = std::getenv("TRAINSIM_BENCH_FRAMES");
    const int frames = counted ? std::clamp(std::atoi(counted), 1, kFrames) : kFrames;
    if (counted) {
      for (int i = 0; i < 3; ++i) {
        e.frame(1.0 / 60.0);
        engine::Renderer::finish();
      }
      CALLGRIND_START_INSTRUMENTATION;
    }
    for (auto _ : state) {
      ms.clear();
      cpuMs.clear();
      for (int i = 0; i < frames; ++i) {
        // The view turns slowly, as a following camera does on a curve.
        if (camera) camera->transform().rotate({0.0f, 0.05f, 0.0f}, true);
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = cpuNow();
        e.frame(1.0 / 60.0);
        engine::Renderer::finish();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        cpuMs.push_back(cpuNow() - c0);
        mostTriangles = std::max(mostTriangles, renderer.stats().trianglesDrawn);
        mostMeshes = std::max(mostMeshes, renderer.stats().meshesDrawn);
      }
    }
    if (counted) CALLGRIND_STOP_INSTRUMENTATION;
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p95_ms"] = ms[ms.size() * 95 / 100];
    // The fastest tenth: what a frame costs when nothing else wants the cores.
    state.counters["p10_ms"] = ms[ms.size() / 10];
    std::sort(cpuMs.begin(), cpuMs.end());
    state.counters["cpu_ms"] = cpuMs[cpuMs.size() / 2];
    // Beside p95_ms: a slow frame that also took more processor time was more work of ours;
    // one that did not waited for the cores.
    state.counters["cpu_p95_ms"] = cpuMs[cpuMs.size() * 95 / 100];
    state.counters["most_triangles"] = static_cast<double>(mostTriangles);
    state.counters["most_meshes"] = mostMeshes;
    state.counters["render_scale"] = renderer.renderScale();
    state.SetLabel(engine::Renderer::glRendererName());
  }
  game::driving::resetStatics();
}

void BM_DriveSceneFrame(benchmark::State& state) { timeFrames(state, "Showcase"); }
// The drive scene standing at its start, under its chase camera.
void BM_DriveTestFrame(benchmark::State& state) { timeFrames(state, "DriveTest"); }
// The first level as a new player opens it: its help page up over the world.
void BM_Level1Frame(benchmark::State& state) { timeFrames(state, "Level1"); }
void BM_HudOnlyFrame(benchmark::State& state) { timeFrames(state, nullptr); }
// The same at set render scales (in percent), to choose the software default from.
void BM_DriveTestFrameAtScale(benchmark::State& state) {
  timeFrames(state, "DriveTest", static_cast<float>(state.range(0)) / 100.0f);
}

BENCHMARK(BM_DriveSceneFrame)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DriveTestFrame)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Level1Frame)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HudOnlyFrame)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DriveTestFrameAtScale)->Arg(100)->Arg(75)->Arg(60)->Arg(50)->Arg(25)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
