// Heap allocations per steady frame of whole scenes, headless and drawn (offscreen GL), so
// that a regression shows as a number: the game and the engine are meant to make none.
// new_per_frame counts operator new called from our code (and the standard library on
// its behalf); the same calls made inside the GL driver (llvmpipe compiles shaders with
// LLVM, which is C++) are counted apart as gl_new_per_frame, and malloc_per_frame is every
// malloc of the process, the C libraries' (Mesa, SDL, the font stack) included. Each run
// settles for 3 s, then counts 10 s.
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

#include "content/scenes.hpp"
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
std::atomic<long> g_mallocs{0};
std::atomic<bool> g_sorting{false};  // while counting: tell the driver's calls from ours
thread_local bool t_inside = false;

// Whether the caller chain runs through the GL driver or the LLVM it compiles with.
bool calledFromDriver() {
  void* frames[32];
  const int n = backtrace(frames, 32);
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
  if (g_sorting.load(std::memory_order_relaxed) && !t_inside) {
    t_inside = true;
    (calledFromDriver() ? g_glNews : g_news).fetch_add(1, std::memory_order_relaxed);
    t_inside = false;
    return;
  }
  g_news.fetch_add(1, std::memory_order_relaxed);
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

double residentMiB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * 4096.0 / (1024.0 * 1024.0);
}

// The runner's modules around one scene, with train 8 and the lever at the top where the
// scene has one. drawn: with a renderer on an offscreen GL context.
void countFrames(benchmark::State& state, const char* scene, bool drawn) {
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
  engine::log::setMinimumLevel(engine::LogLevel::Warning);
  game::driving::resetStatics();
  game::screens::TrainSelection::trainno = 8;
  {
    engine::Engine e({kWidth, kHeight, 1});
    e.install(std::make_unique<engine::ScreenGui>());
    e.install(std::make_unique<engine::Input>(std::make_unique<engine::LiveInputSource>()));
    engine::installStore(e, engine::PrefsStore::inMemory());
    engine::installHttp(e);
    e.install(std::make_unique<engine::Audio>(std::make_unique<engine::HeadlessAudioBackend>(), engine::ClipLibrary{}));
    e.install(std::make_unique<engine::PhysicsWorld>());
    if (window) e.install(std::make_unique<engine::Renderer>(window->isGles()));
    content::registerScenes(e.scenes());
    if (!e.scenes().loadScene(scene)) {
      state.SkipWithError((std::string("no scene ") + scene + " in this build").c_str());
      return;
    }
    e.frame(kFrame);
    e.frame(kFrame);
    if (auto* lever = e.scenes().activeScene().findComponent<game::driving::vSliderRam>())
      lever->moveThumb(0.0f, lever->maxY);
    for (int i = 0; i < kSettleFrames; ++i) e.frame(kFrame);

    void* warm[4];
    backtrace(warm, 4);  // its first call loads the unwinder, which allocates
    long news = 0, glNews = 0, mallocs = 0;
    for (auto _ : state) {
      const long news0 = g_news.load(), glNews0 = g_glNews.load(), mallocs0 = g_mallocs.load();
      g_sorting = true;
      for (int i = 0; i < kCountedFrames; ++i) e.frame(kFrame);
      g_sorting = false;
      news += g_news.load() - news0;
      glNews += g_glNews.load() - glNews0;
      mallocs += g_mallocs.load() - mallocs0;
    }
    const double frames = static_cast<double>(state.iterations()) * kCountedFrames;
    state.counters["new_per_frame"] = static_cast<double>(news) / frames;
    state.counters["gl_new_per_frame"] = static_cast<double>(glNews) / frames;
    state.counters["malloc_per_frame"] = static_cast<double>(mallocs) / frames;
    state.counters["resident_mib"] = residentMiB();
    state.SetLabel(std::string(scene) + (drawn ? ", drawn on " + engine::Renderer::glRendererName() : ", headless"));
  }
  game::driving::resetStatics();
}

void BM_SteadyFrameAllocations(benchmark::State& state, const char* scene, bool drawn) { countFrames(state, scene, drawn); }

BENCHMARK_CAPTURE(BM_SteadyFrameAllocations, DriveTestHeadless, "DriveTest", false)->Iterations(1);
BENCHMARK_CAPTURE(BM_SteadyFrameAllocations, Level1Headless, "Level1", false)->Iterations(1);
BENCHMARK_CAPTURE(BM_SteadyFrameAllocations, ShowcaseHeadless, "Showcase", false)->Iterations(1);
BENCHMARK_CAPTURE(BM_SteadyFrameAllocations, DriveTestDrawn, "DriveTest", true)->Iterations(1);
BENCHMARK_CAPTURE(BM_SteadyFrameAllocations, Level1Drawn, "Level1", true)->Iterations(1);
BENCHMARK_CAPTURE(BM_SteadyFrameAllocations, ShowcaseDrawn, "Showcase", true)->Iterations(1);

}  // namespace
