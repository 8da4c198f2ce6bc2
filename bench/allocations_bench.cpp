// Heap allocations per steady frame of whole scenes, headless and drawn (offscreen GL), so
// that a regression shows as a number: the game and the engine are meant to make none, and a
// row that counts any says ALLOCATES in its label. new_per_frame counts operator new called
// from our code (and the standard library on its behalf); the same calls made inside the GL
// driver (llvmpipe compiles shaders with LLVM, which is C++) are counted apart as
// gl_new_per_frame, those of the autopilot that plays a level as driver_new_per_frame, and
// malloc_per_frame is every malloc of the process, the C libraries' (Mesa, SDL, the font
// stack) included. The game's sounds play as in a headless run. The drive scene runs with the lever at the top; a level is played by the
// careful autopilot from its start. Each run settles for 3 s, then counts 10 s; the level's
// whole run counts every frame from the first after its build to its result.
// BENCH_ALLOC_TRACE=N prints where the first N of our counted allocations were made.
#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <execinfo.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <unistd.h>

#include "apps/trainsim/autopilot.hpp"

#include "content/scenes.hpp"
#include "engine/core/assets.hpp"
#include "engine/audio/audio.hpp"
#include "engine/gui/gui.hpp"
#include "engine/input/input.hpp"
#include "engine/net/net.hpp"
#include "engine/physics/physics.hpp"
#include "engine/platform/platform.hpp"
#include "engine/render/render.hpp"
#include "engine/store/store_module.hpp"
#include "game/driving/driving.hpp"
#include "game/screens/train_selection.hpp"

namespace {
std::atomic<long> g_news{0};
std::atomic<long> g_glNews{0};
std::atomic<long> g_driverNews{0};
std::atomic<long> g_mallocs{0};
std::atomic<bool> g_sorting{false};  // while counting: tell the driver's calls from ours
thread_local bool t_inside = false;
thread_local bool t_autopilot = false;  // inside the autopilot's poll

// Where our counted allocations came from, for BENCH_ALLOC_TRACE (kept without allocating).
constexpr int kTraceDepth = 24, kMaxTraces = 64;
void* g_traces[kMaxTraces][kTraceDepth];
int g_traceDepths[kMaxTraces];
std::atomic<int> g_traced{0};
int g_traceWanted = 0;

// Whether the caller chain runs through the GL driver or the LLVM it compiles with.
bool calledFromDriver(void* const* frames, int n) {
  for (int i = 2; i < n; ++i) {
    Dl_info info{};
    if (dladdr(frames[i], &info) && info.dli_fname &&
        (std::strstr(info.dli_fname, "_dri.so") || std::strstr(info.dli_fname, "libLLVM") ||
         std::strstr(info.dli_fname, "libgallium")))
      return true;
  }
  return false;
}

void countNew() {
  if (!g_sorting.load(std::memory_order_relaxed) || t_inside) {
    g_news.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  if (t_autopilot) {
    g_driverNews.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  t_inside = true;
  void* frames[kTraceDepth];
  const int n = backtrace(frames, kTraceDepth);
  if (calledFromDriver(frames, n)) {
    g_glNews.fetch_add(1, std::memory_order_relaxed);
  } else {
    g_news.fetch_add(1, std::memory_order_relaxed);
    if (const int slot = g_traced.load(); slot < g_traceWanted && slot < kMaxTraces) {
      g_traced = slot + 1;
      std::memcpy(g_traces[slot], frames, sizeof(void*) * static_cast<std::size_t>(n));
      g_traceDepths[slot] = n;
    }
  }
  t_inside = false;
}

void printTraces() {
  for (int i = 0; i < g_traced.load() && i < kMaxTraces; ++i) {
    std::fprintf(stderr, "allocation %d:\n", i + 1);
    std::fflush(stderr);
    backtrace_symbols_fd(g_traces[i] + 2, g_traceDepths[i] - 2, STDERR_FILENO);
  }
  g_traced = 0;
}
}  // namespace

// Every malloc of the process, Mesa's included, goes through these.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);

void* malloc(std::size_t size) {
  g_mallocs.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(size);
}
void* calloc(std::size_t n, std::size_t size) {
  g_mallocs.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t size) {
  g_mallocs.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(p, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
  g_mallocs.fetch_add(1, std::memory_order_relaxed);
  return __libc_memalign(alignment, size);
}
void* memalign(std::size_t alignment, std::size_t size) {
  g_mallocs.fetch_add(1, std::memory_order_relaxed);
  return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
  g_mallocs.fetch_add(1, std::memory_order_relaxed);
  *out = __libc_memalign(alignment, size);
  return *out ? 0 : ENOMEM;
}
void free(void* p) { __libc_free(p); }
}

// Replacing the global operators to count them trips GCC's new/delete pairing check.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  countNew();
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  countNew();
  return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void* operator new(std::size_t size, std::align_val_t align) {
  countNew();
  if (void* p = aligned_alloc(static_cast<std::size_t>(align), (size + static_cast<std::size_t>(align) - 1) &
                                                                    ~(static_cast<std::size_t>(align) - 1)))
    return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) { return operator new(size, align); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kSettleFrames = 180, kCountedFrames = 600;
constexpr int kWidth = 1280, kHeight = 800;
constexpr int kMaxRunFrames = 60 * 60 * 10;

double residentMiB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * 4096.0 / (1024.0 * 1024.0);
}

// Plays through the autopilot, its own allocations counted apart from the game's.
class CountedApart : public engine::InputSource {
 public:
  explicit CountedApart(std::unique_ptr<engine::InputSource> inner) : inner_(std::move(inner)) {}
  void poll(engine::Engine& engine, std::vector<engine::InputEvent>& out) override {
    t_autopilot = true;
    inner_->poll(engine, out);
    t_autopilot = false;
  }

 private:
  std::unique_ptr<engine::InputSource> inner_;
};

enum class Counted { Window, WholeLevel };

struct Tally {
  long news = 0, glNews = 0, driverNews = 0, mallocs = 0;
  long frames = 0, framesAllocating = 0;
  void add(const Tally& t) {
    news += t.news, glNews += t.glNews, driverNews += t.driverNews, mallocs += t.mallocs;
    frames += t.frames, framesAllocating += t.framesAllocating;
  }
};

Tally since(const Tally& start) {
  return {g_news.load() - start.news, g_glNews.load() - start.glNews, g_driverNews.load() - start.driverNews,
          g_mallocs.load() - start.mallocs, 0, 0};
}
Tally now() { return since({}); }

// The train body's place, where the scene has a train.
glm::vec3 trainAt(engine::Scene& scene) {
  auto* body = scene.findComponent<game::driving::Checking>();
  return body ? body->transform().position() : glm::vec3(0.0f);
}

// The runner's modules around one scene, with train 8. A level is played by the careful
// autopilot; elsewhere the lever goes to the top where the scene has one.
// drawn: with a renderer on an offscreen GL context.
void countFrames(benchmark::State& state, const char* scene, bool drawn, Counted counted) {
  std::unique_ptr<engine::Window> window;
  if (drawn) {
    std::string error;
    engine::WindowOptions options;
    options.width = kWidth;
    options.height = kHeight;
    options.offscreen = true;
    window = engine::Window::open(options, error);
    if (!window) {
      state.SkipWithError(("no GL context: " + error).c_str());
      return;
    }
  }
  if (const char* wanted = std::getenv("BENCH_ALLOC_TRACE")) g_traceWanted = std::atoi(wanted);
  engine::log::setMinimumLevel(engine::LogLevel::Warning);
  game::driving::resetStatics();
  game::screens::TrainSelection::trainno = 8;
  const bool level = game::driving::levelNumberOf(scene).has_value();
  {
    engine::Engine e({kWidth, kHeight, 1});
    e.install(std::make_unique<engine::ScreenGui>());
    if (level)
      e.install(std::make_unique<engine::Input>(
          std::make_unique<CountedApart>(std::make_unique<trainsim::Autopilot>(trainsim::AutopilotMode::Careful))));
    else
      e.install(std::make_unique<engine::Input>(std::make_unique<engine::LiveInputSource>()));
    engine::installStore(e, engine::PrefsStore::inMemory());
    engine::installHttp(e);
    e.install(std::make_unique<engine::Audio>(std::make_unique<engine::HeadlessAudioBackend>(),
                                              engine::ClipLibrary::scan(engine::assetsDir() / "audio")));
    e.install(std::make_unique<engine::PhysicsWorld>());
    if (window) e.install(std::make_unique<engine::Renderer>(window->isGles()));
    content::registerScenes(e.scenes());
    if (!e.scenes().loadScene(scene)) {
      state.SkipWithError((std::string("no scene ") + scene + " in this build").c_str());
      return;
    }
    e.frame(kFrame);
    e.frame(kFrame);
    if (!level)
      if (auto* lever = e.scenes().activeScene().findComponent<game::driving::vSliderRam>())
        lever->moveThumb(0.0f, lever->maxY);
    if (counted == Counted::Window)
      for (int i = 0; i < kSettleFrames; ++i) e.frame(kFrame);

    void* warm[4];
    backtrace(warm, 4);  // its first call loads the unwinder, which allocates
    Tally total;
    float metres = 0.0f;
    for (auto _ : state) {
      const glm::vec3 from = trainAt(e.scenes().activeScene());
      glm::vec3 to = from;
      g_sorting = true;
      if (counted == Counted::Window) {
        const Tally start = now();
        for (int i = 0; i < kCountedFrames; ++i) e.frame(kFrame);
        Tally t = since(start);
        t.frames = kCountedFrames;
        total.add(t);
        to = trainAt(e.scenes().activeScene());
      } else {
        // Frame by frame up to the level's end; the frames that build the result screen
        // are a scene load, not frames of the level.
        for (int i = 0; i < kMaxRunFrames && e.scenes().activeSceneName() == scene; ++i) {
          const Tally start = now();
          const int tracedBefore = g_traced.load();
          e.frame(kFrame);
          if (e.scenes().activeSceneName() != scene || e.scenes().loadPending()) {
            g_traced = tracedBefore;  // not a frame of the level: nor are its allocations
            break;
          }
          Tally t = since(start);
          t.frames = 1;
          t.framesAllocating = t.news > 0;
          total.add(t);
          to = trainAt(e.scenes().activeScene());
        }
      }
      g_sorting = false;
      metres += glm::distance(from, to);
    }
    printTraces();
    const double frames = static_cast<double>(std::max(total.frames, 1L));
    state.counters["new_per_frame"] = static_cast<double>(total.news) / frames;
    state.counters["gl_new_per_frame"] = static_cast<double>(total.glNews) / frames;
    state.counters["malloc_per_frame"] = static_cast<double>(total.mallocs) / frames;
    if (level) state.counters["driver_new_per_frame"] = static_cast<double>(total.driverNews) / frames;
    if (counted == Counted::WholeLevel) {
      state.counters["frames"] = static_cast<double>(total.frames);
      state.counters["frames_allocating"] = static_cast<double>(total.framesAllocating);
    }
    state.counters["train_moved_m"] = metres;
    state.counters["resident_mib"] = residentMiB();
    std::string label = std::string(scene) + (drawn ? ", drawn on " + engine::Renderer::glRendererName() : ", headless");
    if (counted == Counted::WholeLevel) label += ", start to " + e.scenes().activeSceneName();
    if (total.news > 0) label += ", ALLOCATES";
    state.SetLabel(label);
  }
  game::driving::resetStatics();
}

void BM_SteadyFrameAllocations(benchmark::State& state, const char* scene, bool drawn) {
  countFrames(state, scene, drawn, Counted::Window);
}
void BM_LevelRunAllocations(benchmark::State& state, const char* scene) {
  countFrames(state, scene, false, Counted::WholeLevel);
}

BENCHMARK_CAPTURE(BM_SteadyFrameAllocations, DriveTestHeadless, "DriveTest", false)->Iterations(1);
BENCHMARK_CAPTURE(BM_SteadyFrameAllocations, Level1Headless, "Level1", false)->Iterations(1);
BENCHMARK_CAPTURE(BM_SteadyFrameAllocations, Level16Headless, "Level16", false)->Iterations(1);
BENCHMARK_CAPTURE(BM_LevelRunAllocations, Level1, "Level1")->Iterations(1);
BENCHMARK_CAPTURE(BM_LevelRunAllocations, Level16, "Level16")->Iterations(1);
BENCHMARK_CAPTURE(BM_SteadyFrameAllocations, DriveTestDrawn, "DriveTest", true)->Iterations(1);
BENCHMARK_CAPTURE(BM_SteadyFrameAllocations, Level1Drawn, "Level1", true)->Iterations(1);
BENCHMARK_CAPTURE(BM_SteadyFrameAllocations, ShowcaseDrawn, "Showcase", true)->Iterations(1);

}  // namespace
