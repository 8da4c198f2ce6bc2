#pragma once
// One run of the ads layer against the local test server: a fresh engine with an
// in-memory store, the HTTP module and the layer's object, and a cache folder of its own.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "engine/core/core.hpp"
#include "engine/net/net.hpp"
#include "engine/store/store_module.hpp"
#include "game/ads/ads.hpp"
#include "tests/support/http_test_server.hpp"

namespace ads_test {

namespace fs = std::filesystem;

inline std::string readFile(const fs::path& p) { return engine::readFile(p).value_or(std::string()); }

inline void writeFile(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

inline std::string fixture(const std::string& name) { return readFile(fs::path(TRAINSIM_ADS_FIXTURES) / name); }

inline std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
  return s;
}

inline engine::HttpSettings quickSettings() {
  engine::HttpSettings s;
  s.connectTimeout = std::chrono::milliseconds(2'000);
  s.documentTimeout = std::chrono::milliseconds(10'000);
  s.pictureTimeout = std::chrono::milliseconds(10'000);
  s.videoTimeout = std::chrono::milliseconds(10'000);
  return s;
}

class AdsRun {
 public:
  AdsRun(const testing_support::HttpTestServer& server, const std::string& name,
         engine::HttpSettings settings = quickSettings()) {
    game::ads::resetAdsStatics();
    dir = fs::temp_directory_path() / ("ads_test_" + std::to_string(::getpid()) + "_" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    engine = std::make_unique<engine::Engine>();
    engine::installStore(*engine, engine::PrefsStore::inMemory());
    engine::installHttp(*engine, settings);
    game::ads::RemoteConfig& remote = game::ads::RemoteConfig::current();
    remote.useBaseForAll(server.base());
    remote.dataDir = dir;
  }
  ~AdsRun() {
    engine->shutdown();
    engine.reset();
    game::ads::resetAdsStatics();
    engine::forceReachability(std::nullopt);
    fs::remove_all(dir);
  }
  AdsRun(const AdsRun&) = delete;
  AdsRun& operator=(const AdsRun&) = delete;

  engine::PrefsStore& store() { return *engine->service<engine::PrefsStore>(); }

  void start() {
    game::ads::createAdsObject(*engine);
    moreGames = &engine->scenes().activeScene().createObject("MGList").addComponent<game::ads::MoreGamesHandler>();
  }

  // Frames until the condition holds; the wall-clock bound only keeps a broken build from
  // hanging the run. A frame with requests in flight gives the server a moment.
  bool runUntil(const std::function<bool()>& done, double wallSeconds = 20.0) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      engine->frame(1.0 / 60.0);
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    return true;
  }
  // Lets every request end, then a few frames more for what they start.
  void settle() {
    engine::Http* http = engine->service<engine::Http>();
    for (int round = 0; round < 3; ++round) {
      runUntil([&] { return http->inFlight() == 0; });
      for (int i = 0; i < 5; ++i) engine->frame(1.0 / 60.0);
    }
  }

  game::ads::AdManager& ads() { return *game::ads::AdManager::instance; }
  game::ads::AllAdsHandler& networks() { return *game::ads::AllAdsHandler::instance; }
  game::ads::XMLLoadHandler& loader() { return *game::ads::XMLLoadHandler::Instance; }

  fs::path dir;
  std::unique_ptr<engine::Engine> engine;
  game::ads::MoreGamesHandler* moreGames = nullptr;
};

}  // namespace ads_test
