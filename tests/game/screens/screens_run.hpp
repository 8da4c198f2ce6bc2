#pragma once
// One run of the game's screens in this process, as the runner makes it: screen GUI,
// scripted input, an in-memory store, headless audio with the game's clips, the headless
// system bridge and the scene catalogue.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "content/scenes.hpp"
#include "engine/audio/audio.hpp"
#include "engine/core/core.hpp"
#include "engine/gui/gui.hpp"
#include "engine/input/input.hpp"
#include "engine/platform/system_bridge.hpp"
#include "engine/store/store_module.hpp"
#include "game/ads/ads.hpp"
#include "game/screens/screens.hpp"
#include "game/shell/shell.hpp"
#include "tests/support/recorder.hpp"

namespace screens_test {

// A player who has claimed today's daily reward already: the menu opens without its panel.
inline void dailyClaimedToday(engine::PrefsStore& s) {
  s.setInt(game::keys::Daily, 1);
  s.setString(game::keys::PlayDate, engine::formatLocalTime(engine::wallNow()));
  s.setInt(game::keys::TotalDays, 1);
  s.setInt(game::keys::RewardClaimed, 1);
}

struct ScreensRun {
  // Keys are written before the first scene wakes, as a store from an earlier run would hold them.
  ScreensRun(const std::string& startScene, const std::string& script, std::function<void(engine::PrefsStore&)> keys = {},
             engine::EngineConfig config = {1280, 800})
      : e(config) {
    game::screens::resetStatics();
    game::ads::resetAdsStatics();
    e.install(std::make_unique<engine::ScreenGui>());
    engine::InputScript parsed = engine::parseInputScript(script);
    EXPECT_TRUE(parsed.ok()) << (parsed.ok() ? "" : parsed.error->message);
    e.install(std::make_unique<engine::Input>(std::make_unique<engine::ScriptedInputSource>(std::move(parsed.events))));
    store = &engine::installStore(e, engine::PrefsStore::inMemory());
    if (keys) keys(*store);
    audio = &e.install(std::make_unique<engine::Audio>(std::make_unique<engine::HeadlessAudioBackend>(),
                                                       engine::ClipLibrary::scan(engine::assetsDir() / "audio")));
    bridge = &engine::installSystemBridge(e, std::make_unique<engine::HeadlessSystemBridge>(e));
    content::registerScenes(e.scenes());
    EXPECT_TRUE(e.scenes().loadScene(startScene));
  }
  ~ScreensRun() {
    e.shutdown();
    game::screens::resetStatics();
    game::ads::resetAdsStatics();
  }

  void seconds(double s) { testing_support::runSeconds(e, s); }
  const std::string& scene() const { return e.scenes().activeSceneName(); }
  int coins() const { return store->getInt(game::keys::TotalMoney); }
  template <typename T>
  T* find() const { return e.scenes().activeScene().findComponent<T>(); }

  engine::Engine e;
  engine::PrefsStore* store = nullptr;
  engine::Audio* audio = nullptr;
  engine::SystemBridge* bridge = nullptr;
  engine::LogCapture log;
};

}  // namespace screens_test
