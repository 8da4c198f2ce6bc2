#include "apps/trainsim/runner.hpp"

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <thread>

#include "apps/trainsim/display.hpp"
#include "apps/trainsim/frame_counter.hpp"
#include "apps/trainsim/input_setup.hpp"
#include "apps/trainsim/media_setup.hpp"
#include "apps/trainsim/replay.hpp"
#include "apps/trainsim/save_notice.hpp"
#include "apps/trainsim/autopilot.hpp"
#include "apps/trainsim/soak.hpp"
#include "apps/trainsim/trace_writer.hpp"
#include "content/level_scene.hpp"
#include "content/scenes.hpp"
#include "engine/core/core.hpp"
#include "engine/gui/gui.hpp"
#include "engine/input/input.hpp"
#include "engine/net/net.hpp"
#include "engine/platform/desktop_input.hpp"
#include "engine/platform/desktop_notifications.hpp"
#include "engine/platform/local_notifications.hpp"
#include "engine/physics/physics.hpp"
#include "engine/platform/platform.hpp"
#include "engine/store/store_module.hpp"
#include "game/ads/ads.hpp"
#include "game/screens/screens.hpp"
#include "game/shell/scene_catalogue.hpp"
#include "game/shell/shell.hpp"

namespace trainsim {
namespace {

std::atomic<bool> g_interrupted{false};

void onSignal(int) { g_interrupted = true; }

}  // namespace

int run(const Options& given) {
  // A replay runs with the start of its recording; everything below sees those options.
  std::unique_ptr<ReplayPlayer> replay;
  Options options = given;
  if (!given.replayFile.empty()) {
    std::string error;
    replay = ReplayPlayer::load(given.replayFile, error);
    std::optional<Options> recorded = replay ? replay->options(given, error) : std::nullopt;
    if (!recorded) {
      std::fprintf(stderr, "trainsim: %s\n", error.c_str());
      return 2;
    }
    options = *recorded;
  }
  if (!options.logFile.empty() && !engine::log::toFile(options.logFile)) {
    std::fprintf(stderr, "trainsim: cannot write the log file %s\n", options.logFile.c_str());
    return 2;
  }
  const bool realTime = !options.headless;

  // Declared before the engine so that it outlives it: the renderer, an engine module,
  // frees its GL objects on the window's context.
  std::unique_ptr<Display> display;
  engine::Engine e({options.width, options.height, options.seed});
  e.install(std::make_unique<engine::ScreenGui>());
  std::string inputError = installInput(e, options);
  if (!inputError.empty()) {
    std::fprintf(stderr, "trainsim: %s\n", inputError.c_str());
    return 2;
  }
  // Headless runs make no GL context unless a screenshot asks for one (offscreen).
  if (!options.headless || !options.screenshot.empty()) {
    std::string why;
    display = Display::open(e, options, why);
    if (!display) {
      if (options.headless)
        std::fprintf(stderr, "trainsim: --screenshot: %s\n", why.c_str());
      else
        std::fprintf(stderr, "trainsim: %s; use --headless to run without a window\n", why.c_str());
      return 2;
    }
  }
  e.setDraws(display != nullptr);

  // A recorded run pins its clock to when it began, so that its replay reads the same dates.
  if (options.now.empty() && !options.recordFile.empty())
    options.now = engine::formatLocalTime(std::chrono::system_clock::now());
  if (!options.now.empty()) engine::installWallClock(e, engine::WallClock(e, *engine::parseGivenTime(options.now)));

  const std::filesystem::path dataDir = options.dataDir.empty() ? defaultDataDir() : options.dataDir;
  engine::PrefsStore& store =
      engine::installStore(e, replay ? replay->store() : engine::PrefsStore::open(dataDir / "prefs.db"));
  // A run that only prints the store or the settings reads; any other headless run would
  // play on without its progress reaching the disk, which a script must hear about.
  const bool onlyDumping = (options.dumpStore || options.dumpConfig) && options.script.empty();
  if (!store.canSave() && options.headless && !onlyDumping) {
    std::fprintf(stderr, "trainsim: progress cannot be saved: %s\n", store.saveProblem().c_str());
    return 4;
  }
  installSaveProblemNotice(e);
  // A replay keeps its reminders in memory: the recorded run's folder is not its own.
  engine::installNotificationScheduler(
      e, std::make_unique<engine::NotificationScheduler>(replay ? std::filesystem::path() : dataDir,
                                                         options.openedFromNotification,
                                                         options.headless ? engine::NotificationScheduler::Presenter()
                                                                          : engine::desktopNotificationPresenter()));
  engine::installHttp(e);  // polled at input sampling, before anything waits on a request
  if (options.network) engine::forceReachability(*options.network);
  game::ads::RemoteConfig& remote = game::ads::RemoteConfig::current();
  if (auto fromFile = game::ads::RemoteConfig::fromFile(engine::assetsDir() / "config" / "remote.json"))
    remote = *fromFile;
  if (!options.configBase.empty()) remote.useBaseForAll(options.configBase);
  remote.dataDir = dataDir;
  game::ads::AdNetworkSettings& networks = game::ads::AdNetworkSettings::current();
  if (auto fromFile = game::ads::AdNetworkSettings::fromFile(engine::assetsDir() / "config" / "ad_networks.json"))
    networks = *fromFile;
  if (!options.adNetworks.empty()) networks.apply(options.adNetworks);
  engine::WebViewPlugin::setPlatformClipboard(engine::setSdlClipboardText);
  e.install(std::make_unique<engine::PhysicsWorld>());
  installMedia(e, options);
  if (options.headless)
    engine::installSystemBridge(e, std::make_unique<engine::HeadlessSystemBridge>(e));
  else
    engine::installSystemBridge(e, std::make_unique<engine::DesktopSystemBridge>(e));
  if (options.train) game::screens::TrainSelection::trainno = *options.train;

  content::registerScenes(e.scenes());
  if (options.level) game::screens::LevelSelection1::level = *options.level;
  std::optional<Soak> soak;
  if (options.soakRounds > 0) {
    soak.emplace(options.soakRounds);
    if (auto* in = e.service<engine::Input>())
      if (auto* autopilot = dynamic_cast<Autopilot*>(in->source())) autopilot->playMenus(soak->choice());
    soak->start(e);
  } else if (options.level && options.startScene.empty()) {
    // The way level selection starts a level: the level number, then the loading screen.
    e.scenes().loadScene(game::scenes::Loading);
  } else if (!options.startScene.empty()) {
    if (!e.scenes().loadScene(options.startScene)) {
      std::fprintf(stderr, "trainsim: --start-scene: no scene named \"%s\"\n", options.startScene.c_str());
      return 2;
    }
  } else {
    e.scenes().loadScene(0);
  }
  std::optional<int> untilIndex;
  if (!options.untilScene.empty()) {
    untilIndex = e.scenes().indexOf(options.untilScene);
    if (!untilIndex) {
      std::fprintf(stderr, "trainsim: --until-scene: no scene named \"%s\"\n", options.untilScene.c_str());
      return 2;
    }
  }

  TraceWriter trace;
  if (!options.traceFile.empty() && !trace.open(options.traceFile)) {
    std::fprintf(stderr, "trainsim: cannot write the trace file %s\n", options.traceFile.c_str());
    return 2;
  }

  // Windowed runs count their frames; the trace records the count of every second.
  FrameCounter frameCounter;
  engine::TracedValue tracedFps, tracedSlowest;
  if (realTime) {
    tracedFps = engine::TracedValue(e.trace(), "fps", [&frameCounter] { return engine::TraceValue(static_cast<long long>(frameCounter.fps())); });
    tracedSlowest = engine::TracedValue(e.trace(), "slowestFrameMs", [&frameCounter] {
      return engine::TraceValue(std::round(frameCounter.slowestMs() * 10.0) / 10.0);
    });
  }

  ReplayRecorder recorder;
  if (!options.recordFile.empty()) {
    if (!recorder.open(options.recordFile)) {
      std::fprintf(stderr, "trainsim: cannot write the recording %s\n", options.recordFile.c_str());
      return 2;
    }
    recorder.begin(e, options);
  }
  if (replay) replay->install(e);

  bool reachedUntil = false;
  // Waiting for one result screen, the other ends the run as a failed test of the level.
  std::string wrongResult;
  if (untilIndex) {
    const auto complete = e.scenes().indexOf(game::scenes::LevelComplete);
    const auto failed = e.scenes().indexOf(game::scenes::LevelFailed);
    const bool waitsForResult = *untilIndex == complete || *untilIndex == failed;
    e.scenes().addSceneLoadedListener([&, complete, failed, waitsForResult](engine::Scene& s) {
      if (s.buildIndex() == *untilIndex) reachedUntil = true;
      else if (waitsForResult && (s.buildIndex() == complete || s.buildIndex() == failed)) wrongResult = s.name();
    });
  }

  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);

  const double dt = 1.0 / options.fps;
  engine::Http* http = e.service<engine::Http>();
  // Without vsync the loop paces itself at the display's rate.
  const auto framePeriod = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(1.0 / (display ? display->window().refreshRate() : options.fps)));
  auto last = std::chrono::steady_clock::now();
  auto next = last;
  bool screenshotDone = options.screenshot.empty();
  bool levelFailed = false;
  bool screenshotFailed = false;
  // A headless screenshot run with no other end ends with its picture.
  const bool endWithScreenshot = options.headless && !options.maxSeconds && options.untilScene.empty();
  while (!g_interrupted && !e.quitRequested() && !reachedUntil && wrongResult.empty()) {
    if (options.maxSeconds && e.time().unscaledTime() + 1e-9 >= *options.maxSeconds) break;
    if (display && !display->pumpEvents(e)) break;
    if (replay && replay->finished()) break;
    double frameDt = dt;
    if (realTime) {
      const auto now = std::chrono::steady_clock::now();
      frameDt = std::chrono::duration<double>(now - last).count();
      last = now;
      if (frameCounter.add(frameDt) && options.showFps) display->renderer().setCornerText(frameCounter.text());
    }
    if (replay) frameDt = replay->beforeFrame(e);
    if (!options.recordFile.empty()) recorder.beforeFrame(e, frameDt);
    e.frame(frameDt);
    trace.afterFrame(e);
    if (soak) {
      soak->afterFrame(e);
      if (soak->finished()) break;
    }
    // A level that could not be built goes back to the menu on screen; a headless run
    // has nobody to look at the menu, so it ends here with the reason.
    if (auto failed = content::takeLevelLoadError(); failed && options.headless) {
      std::fprintf(stderr, "trainsim: %s\n", failed->c_str());
      levelFailed = true;
      break;
    }
    // Headless frames run far faster than any network: while requests are open, give the
    // transfers a moment per frame so that a run of N seconds sees its downloads finish.
    if (!realTime && http && http->inFlight() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Run time goes on while the game is paused, so --at-run can picture a pause.
    const double shotClock = options.screenshotAtRunTime ? e.time().unscaledTime() : e.time().time();
    if (!screenshotDone && shotClock + 1e-9 >= *options.screenshotAt) {
      screenshotDone = true;
      screenshotFailed = !display->saveScreenshot(e, options.screenshot);
      if (screenshotFailed)
        std::fprintf(stderr, "trainsim: cannot write the screenshot %s\n", options.screenshot.c_str());
      else
        engine::log::info("screenshot: ", options.screenshot, " at ", shotClock, " s");
      if (endWithScreenshot) break;
    }
    if (realTime) {
      display->present();
      if (!display->window().vsync()) {
        next += framePeriod;
        // A slow frame (a scene load, a video starting) does not buy a burst of unpaced
        // frames after it: a loop that fell more than a frame behind paces on from now.
        const auto now = std::chrono::steady_clock::now();
        if (next + framePeriod < now) next = now;
        std::this_thread::sleep_until(next);
      }
    }
  }
  // Read before shutdown: the settings live on components that shutdown destroys.
  const std::string config = options.dumpConfig ? game::ads::configJson() : std::string();
  e.shutdown();
  if (!options.recordFile.empty()) recorder.finish(e);
  const bool replayedAsRecorded = !replay || replay->verify(e);

  if (options.dumpStore) {
    std::cout << store.toJson() << std::endl;
  }
  if (options.dumpConfig) std::cout << config << std::endl;
  // Scripts may tap before a screen is up, so this is a report, not a failure.
  if (auto* in = e.service<engine::Input>()) {
    engine::InputSource* source = in->source();
    // A script plays through the desktop bindings, which hold it.
    if (auto* desktop = dynamic_cast<engine::DesktopInputSource*>(source); desktop && desktop->inner())
      source = desktop->inner();
    if (auto* scripted = dynamic_cast<engine::ScriptedInputSource*>(source))
      if (const std::vector<int>& missed = scripted->missedTapLines(); !missed.empty()) {
        std::string lines;
        for (int line : missed) lines += (lines.empty() ? "" : ", ") + std::to_string(line);
        std::fprintf(stderr, "trainsim: %zu script tap%s hit nothing (line%s %s)\n", missed.size(),
                     missed.size() == 1 ? "" : "s", missed.size() == 1 ? "" : "s", lines.c_str());
      }
  }
  if (options.headless && !onlyDumping && store.hasPendingChanges()) {
    std::fprintf(stderr, "trainsim: progress was not saved: %s\n", store.saveProblem().c_str());
    return 4;
  }
  if (soak) {
    for (const std::string& line : soak->rounds()) std::fprintf(stderr, "%s\n", line.c_str());
    if (!soak->stuck().empty()) {
      std::fprintf(stderr, "trainsim: %s\n", soak->stuck().c_str());
      return 3;
    }
    if (!soak->finished() && !g_interrupted) {
      std::fprintf(stderr, "trainsim: the soak ended after %zu of %d rounds\n", soak->rounds().size(), options.soakRounds);
      return 3;
    }
    if (soak->lost() > 0 && options.autopilot == "careful") {
      std::fprintf(stderr, "trainsim: the careful autopilot lost %d levels in the soak\n", soak->lost());
      return 3;
    }
  }
  if (screenshotFailed || levelFailed) return 2;
  if (!replayedAsRecorded) {
    std::fprintf(stderr, "trainsim: the replay took another course than its recording (see the log)\n");
    return 3;
  }
  if (!screenshotDone && !g_interrupted) {
    std::fprintf(stderr, "trainsim: the run ended before %s time %.2f s; no screenshot\n",
                 options.screenshotAtRunTime ? "run" : "game", *options.screenshotAt);
    return 3;
  }
  if (!wrongResult.empty()) {
    std::fprintf(stderr, "trainsim: the level ended on \"%s\", not \"%s\"\n", wrongResult.c_str(), options.untilScene.c_str());
    return 3;
  }
  if (!options.untilScene.empty() && !reachedUntil && !g_interrupted) {
    std::fprintf(stderr, "trainsim: scene \"%s\" was not reached in %.1f s\n", options.untilScene.c_str(),
                 e.time().unscaledTime());
    return 3;
  }
  return 0;
}

}  // namespace trainsim
