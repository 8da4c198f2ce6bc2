// The ads layer's cost per frame: idle (nothing of it on screen, as on the menu) and while
// a stand-in rewarded video plays, with the heap allocations an idle frame makes.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/alloc_counter.hpp"
#include "engine/core/core.hpp"
#include "engine/gui/gui.hpp"
#include "engine/input/input.hpp"
#include "engine/store/store_module.hpp"
#include "engine/video/video.hpp"
#include "game/ads/ads.hpp"


namespace {

struct World {
  std::unique_ptr<engine::Engine> e;
  explicit World(bool withAds) {
    engine::log::setMinimumLevel(engine::LogLevel::Warning);
    game::ads::resetAdsStatics();
    e = std::make_unique<engine::Engine>();
    engine::installStore(*e, engine::PrefsStore::inMemory());
    e->install(std::make_unique<engine::ScreenGui>());
    e->install(std::make_unique<engine::Input>());
    if (withAds) game::ads::createAdsObject(*e);
    // Past start-up: the documents have failed (no hosts), the networks are idle.
    for (int i = 0; i < 120; ++i) e->frame(1.0 / 60.0);
  }
  ~World() {
    e->shutdown();
    e.reset();
    game::ads::resetAdsStatics();
  }
};

void idleFrame(benchmark::State& state, bool withAds) {
  World w(withAds);
  long frames = 0;
  const long before = bench_support::allocationCount();
  for (auto _ : state) {
    w.e->frame(1.0 / 60.0);
    ++frames;
  }
  state.counters["allocs/frame"] = static_cast<double>(bench_support::allocationCount() - before) / static_cast<double>(frames);
}

void BM_IdleFrameWithoutAdsLayer(benchmark::State& state) { idleFrame(state, false); }
void BM_IdleFrameWithAdsLayer(benchmark::State& state) { idleFrame(state, true); }

void BM_FrameWhileAStandInVideoShows(benchmark::State& state) {
  World w(true);
  engine::VideoPlayer::setLockstep(false);  // as in a windowed run: frames never wait for the decoder
  game::ads::AdPage& page = *game::ads::AdPage::instance;
  auto show = [&] { page.show(game::ads::AdPage::Kind::Rewarded, "Bench", {}); };
  show();
  for (auto _ : state) {
    w.e->frame(1.0 / 60.0);
    if (page.secondsLeft() == 0 && page.isShowing()) {
      state.PauseTiming();
      // The clip ended: start it again so every timed frame has a video on screen.
      page.dismiss();
      show();
      state.ResumeTiming();
    }
  }
}

}  // namespace

BENCHMARK(BM_IdleFrameWithoutAdsLayer);
BENCHMARK(BM_IdleFrameWithAdsLayer);
BENCHMARK(BM_FrameWhileAStandInVideoShows);
