#pragma once
// The ads layer at work, headless: an AdsRun with the screen GUI, live input the test
// pushes into, quick stand-in networks and the network reachable. Documents come from the
// local server (none by default, so the built-in settings hold).
#include <gtest/gtest.h>

#include "engine/gui/gui.hpp"
#include "engine/input/input.hpp"
#include "engine/video/video.hpp"
#include "tests/game/ads/ads_test_support.hpp"

namespace ads_test {

struct AdsWorld : ::testing::Test {
  testing_support::HttpTestServer server;
  std::unique_ptr<AdsRun> run;
  engine::LiveInputSource* input = nullptr;
  engine::LogCapture log;

  std::string name() const { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }

  // Settings changes (AdNetworkSettings::apply) go in before start.
  void SetUp() override {
    run = std::make_unique<AdsRun>(server, name());
    engine::forceReachability(true);
    engine::VideoPlayer::setLockstep(true);  // the clip's frames land on the same frames every run
    run->engine->install(std::make_unique<engine::ScreenGui>());
    auto source = std::make_unique<engine::LiveInputSource>();
    input = source.get();
    run->engine->install(std::make_unique<engine::Input>(std::move(source)));
    game::ads::AdNetworkSettings::current().apply("primary.latency=0.2,video.latency=0.2,retrySeconds=5");
    game::ads::setLinkOpener([this](const std::string& url) {
      opened.push_back(url);
      return openerWorks;
    });
  }
  void TearDown() override { run.reset(); }

  // Starts the layer and lets the (absent) documents fail, so the built-in settings hold.
  void start() {
    run->start();
    run->settle();
  }

  engine::Engine& engine() { return *run->engine; }
  game::ads::AdManager& ads() { return run->ads(); }
  game::ads::AllAdsHandler& networks() { return run->networks(); }
  engine::PrefsStore& store() { return run->store(); }
  double clock() { return engine().time().time(); }

  void frames(int n) {
    for (int i = 0; i < n; ++i) engine().frame(1.0 / 60.0);
  }
  void advance(double seconds) { frames(static_cast<int>(seconds * 60.0 + 0.5)); }
  // Runs until the game clock reaches t.
  void advanceTo(double t) {
    while (clock() + 1e-9 < t) engine().frame(1.0 / 60.0);
  }

  // A tap at the centre of the named element as drawn now.
  bool tap(const std::string& objectName) {
    frames(1);  // draw list and sizes of this state
    const engine::ScreenElement* e = engine::ScreenGui::findElement(engine(), objectName);
    if (!e) return false;
    const glm::vec2 at = e->screenRect().center();
    input->push(engine::InputEvent::pointerDown(at));
    frames(1);
    input->push(engine::InputEvent::pointerUp(at));
    frames(1);
    return true;
  }
  void back() {
    input->push(engine::InputEvent::back());
    frames(1);
  }

  bool shown(const std::string& objectName) {
    engine::GameObject* o = engine().find(objectName);
    return o && o->activeInHierarchy();
  }
  bool pageShowing() { return game::ads::AdPage::instance && game::ads::AdPage::instance->isShowing(); }

  std::vector<std::string> opened;
  bool openerWorks = true;
};

}  // namespace ads_test
