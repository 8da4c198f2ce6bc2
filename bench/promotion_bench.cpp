// The menu of a returning player with the daily reward panel open and a mini video of one of
// our games playing: one whole headless frame, the GUI pass alone, and with a GL context the
// upload of the mini video's new pictures. The budget is for two cores:
//   taskset -c 0,1 env LP_NUM_THREADS=2 build/bench/bench_promotion
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>

#include "content/scenes.hpp"
#include "engine/audio/audio.hpp"
#include "engine/core/core.hpp"
#include "engine/gui/gui.hpp"
#include "engine/input/input.hpp"
#include "engine/platform/platform.hpp"
#include "engine/platform/system_bridge.hpp"
#include "engine/render/gpu_cache.hpp"
#include "engine/store/store_module.hpp"
#include "engine/video/video.hpp"
#include "game/ads/ads.hpp"
#include "game/screens/screens.hpp"
#include "game/shell/shell.hpp"

namespace {

namespace fs = std::filesystem;

double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Menu {
  Menu() : e({1280, 800}) {
    game::screens::resetStatics();
    game::ads::resetAdsStatics();
    engine::log::setMinimumLevel(engine::LogLevel::Error);
    engine::VideoPlayer::setLockstep(false);  // as in a windowed run
    dir = fs::temp_directory_path() / ("bench_promotion_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::copy_file(engine::assetsDir() / "video" / "SplashVideo.mp4", dir / "mini_bench.MP4",
                  fs::copy_options::overwrite_existing);
    game::ads::RemoteConfig::current().dataDir = dir;
    e.install(std::make_unique<engine::ScreenGui>());
    e.install(std::make_unique<engine::Input>(
        std::make_unique<engine::ScriptedInputSource>(std::vector<engine::ScriptEvent>{})));
    engine::PrefsStore& store = engine::installStore(e, engine::PrefsStore::inMemory());
    store.setString(game::keys::IsGotWelcomeGift, "true");
    store.setInt(game::keys::SessionCount, 4);
    store.setString(game::keys::miniGameVideoFileName(1), "mini_bench.MP4");
    e.install(std::make_unique<engine::Audio>(std::make_unique<engine::HeadlessAudioBackend>(),
                                              engine::ClipLibrary::scan(engine::assetsDir() / "audio")));
    engine::installSystemBridge(e, std::make_unique<engine::HeadlessSystemBridge>(e));
    content::registerScenes(e.scenes());
    game::ads::createAdsObject(e);
    game::ads::AdManager::instance->MiniGameAdsDownloadedIndexList = {0};
    e.scenes().loadScene(game::scenes::Menu);
    // The panel is open (day 1 waits to be claimed) and the menu has settled behind it.
    for (int i = 0; i < 60 * 6; ++i) e.frame(1.0 / 60.0);
    engine::GameObject* daily = e.find("daily");
    auto* mini = e.scenes().activeScene().findComponent<game::ads::MiniVideoAdController>();
    ok = daily && mini && mini->shownSlot() == 1;
    player = mini ? mini->m_videoPlayer : nullptr;
  }
  ~Menu() {
    e.shutdown();
    game::screens::resetStatics();
    game::ads::resetAdsStatics();
    fs::remove_all(dir);
  }
  fs::path dir;
  engine::Engine e;
  engine::VideoPlayer* player = nullptr;
  bool ok = false;
};

void BM_MenuFrameDailyPanelAndMiniVideo(benchmark::State& state) {
  Menu m;
  if (!m.ok) return state.SkipWithError("the panel or the mini video is not on the menu");
  const double cpu0 = cpuSeconds();
  long frames = 0;
  for (auto _ : state) {
    m.e.frame(1.0 / 60.0);
    ++frames;
  }
  state.counters["cpu_ms/frame"] = (cpuSeconds() - cpu0) * 1e3 / static_cast<double>(frames);
}
BENCHMARK(BM_MenuFrameDailyPanelAndMiniVideo)->Unit(benchmark::kMicrosecond);

void BM_MenuGuiPassDailyPanelAndMiniVideo(benchmark::State& state) {
  Menu m;
  if (!m.ok) return state.SkipWithError("the panel or the mini video is not on the menu");
  auto* gui = m.e.service<engine::ScreenGui>();
  for (auto _ : state) {
    gui->guiPass(m.e);
    benchmark::DoNotOptimize(gui->drawList().data());
  }
  state.counters["elements_drawn"] = static_cast<double>(gui->drawList().size());
}
BENCHMARK(BM_MenuGuiPassDailyPanelAndMiniVideo)->Unit(benchmark::kMicrosecond);

// A new picture of the mini video on the GPU: the texture cache's upload of a frame of the
// size the menu's mini video has (its revision bumped each frame, as the player does).
// Timed as processor time of every thread (the rasteriser's included).
void BM_MiniVideoUpload(benchmark::State& state) {
  int w = 0, h = 0;
  {
    Menu m;
    if (!m.ok) return state.SkipWithError("the panel or the mini video is not on the menu");
    w = m.player->width();
    h = m.player->height();
  }
  // Arg: another width (16:9) than the clip's, for the sizes mini videos come in.
  if (state.range(0) > 0) {
    w = static_cast<int>(state.range(0));
    h = w * 9 / 16;
  }
  std::string error;
  engine::WindowOptions options;
  options.width = 1280;
  options.height = 800;
  options.offscreen = true;
  auto window = engine::Window::open(options, error);
  if (!window) return state.SkipWithError(("no GL context: " + error).c_str());
  auto frame = std::make_shared<engine::Texture>();
  frame->width = w;
  frame->height = h;
  frame->rgba.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4u, 128);
  engine::gl::TextureCache cache;
  const double cpu0 = cpuSeconds();
  long uploads = 0;
  for (auto _ : state) {
    ++frame->revision;
    benchmark::DoNotOptimize(cache.get(frame));
    ++uploads;
  }
  state.counters["upload_cpu_ms"] = (cpuSeconds() - cpu0) * 1e3 / static_cast<double>(uploads);
  state.counters["video_w"] = w;
  state.counters["video_h"] = h;
}
BENCHMARK(BM_MiniVideoUpload)->Arg(0)->Arg(640)->Arg(320)->Unit(benchmark::kMicrosecond)->Iterations(300);

}  // namespace
