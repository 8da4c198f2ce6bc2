// The way into the game and the menu's cost per frame, headless:
// - launch to the first menu frame with the welcome page already accepted, split into the
//   splash video (its own 3 s of play, decoded in lockstep) and everything after it;
// - one frame of the menu once it has settled, and its GUI pass alone.
#include <benchmark/benchmark.h>

#include <chrono>

#include "content/scenes.hpp"
#include "engine/audio/audio.hpp"
#include "engine/core/core.hpp"
#include "engine/gui/gui.hpp"
#include "engine/input/input.hpp"
#include "engine/platform/system_bridge.hpp"
#include "engine/store/store_module.hpp"
#include "engine/video/video.hpp"
#include "game/ads/ads.hpp"
#include "game/screens/screens.hpp"
#include "game/shell/shell.hpp"

namespace {

using Clock = std::chrono::steady_clock;

struct Game {
  explicit Game(bool accepted) : e({1280, 800}) {
    game::screens::resetStatics();
    game::ads::resetAdsStatics();
    engine::log::setMinimumLevel(engine::LogLevel::Error);
    engine::VideoPlayer::setLockstep(true);
    e.install(std::make_unique<engine::ScreenGui>());
    e.install(std::make_unique<engine::Input>(std::make_unique<engine::ScriptedInputSource>(std::vector<engine::ScriptEvent>{})));
    engine::PrefsStore& store = engine::installStore(e, engine::PrefsStore::inMemory());
    if (accepted) store.setString(game::keys::IsGotWelcomeGift, "true");
    e.install(std::make_unique<engine::Audio>(std::make_unique<engine::HeadlessAudioBackend>(),
                                              engine::ClipLibrary::scan(engine::assetsDir() / "audio")));
    engine::installSystemBridge(e, std::make_unique<engine::HeadlessSystemBridge>(e));
    content::registerScenes(e.scenes());
  }
  ~Game() {
    e.shutdown();
    game::screens::resetStatics();
    game::ads::resetAdsStatics();
  }
  engine::Engine e;
};

void BM_LaunchToFirstMenuFrame(benchmark::State& state) {
  double splash = 0.0, after = 0.0;
  for (auto _ : state) {
    Game g(true);
    const auto start = Clock::now();
    g.e.scenes().loadScene(0);
    auto splashEnd = start;
    bool splashOver = false;
    while (g.e.scenes().activeSceneName() != "Menu") {
      g.e.frame(1.0 / 60.0);
      if (!splashOver && game::ads::AdManager::instance && !game::ads::AdManager::instance->isSplashPlaying()) {
        splashOver = true;
        splashEnd = Clock::now();
      }
    }
    g.e.frame(1.0 / 60.0);  // the menu's first frame
    const auto end = Clock::now();
    splash += std::chrono::duration<double>(splashEnd - start).count();
    after += std::chrono::duration<double>(end - splashEnd).count();
    state.SetIterationTime(std::chrono::duration<double>(end - splashEnd).count());
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["splash_wall_s"] = splash / n;
  state.counters["after_splash_wall_s"] = after / n;
}
BENCHMARK(BM_LaunchToFirstMenuFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The settled menu: its elements in place, the camera at its pose, the intro's sounds done.
Game& settledMenu() {
  static Game* g = [] {
    auto* game = new Game(true);
    game->e.scenes().loadScene(game::scenes::Menu);
    for (int i = 0; i < 60 * 12; ++i) game->e.frame(1.0 / 60.0);
    return game;
  }();
  return *g;
}

void BM_MenuFrame(benchmark::State& state) {
  Game& g = settledMenu();
  for (auto _ : state) g.e.frame(1.0 / 60.0);
}
BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMicrosecond);

void BM_MenuGuiPass(benchmark::State& state) {
  Game& g = settledMenu();
  auto* gui = g.e.service<engine::ScreenGui>();
  for (auto _ : state) {
    gui->guiPass(g.e);
    benchmark::DoNotOptimize(gui->drawList().data());
  }
  state.counters["elements_drawn"] = static_cast<double>(gui->drawList().size());
}
BENCHMARK(BM_MenuGuiPass)->Unit(benchmark::kMicrosecond);

}  // namespace
