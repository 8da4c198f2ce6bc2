#pragma once
// A level scene reduced to what the level rules and the HUD touch: the player's train
// body with its rules, HUD buttons, and volumes made on demand. The scene's name is the
// test's choice ("Level1" counts stops, any other name does not); the result scenes are
// empty and every load is recorded.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/audio/audio.hpp"
#include "engine/core/assets.hpp"
#include "engine/gui/gui.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/physics.hpp"
#include "engine/store/store_module.hpp"
#include "game/driving/driving.hpp"
#include "game/shell/shell.hpp"
#include "tests/support/recorder.hpp"

namespace level_test {

class LevelFixture : public ::testing::Test {
 protected:
  LevelFixture() {
    game::driving::resetStatics();
    e.install(std::make_unique<engine::ScreenGui>());
    auto queue = std::make_unique<engine::LiveInputSource>();
    live = queue.get();
    e.install(std::make_unique<engine::Input>(std::move(queue)));
    store = &engine::installStore(e, engine::PrefsStore::inMemory());
    audio = &e.install(std::make_unique<engine::Audio>(std::make_unique<engine::HeadlessAudioBackend>(),
                                                       engine::ClipLibrary::scan(engine::assetsDir() / "audio")));
    for (const char* name : {"LevelComplete", "LevelFailed", "Menu"}) e.scenes().add(name, [](engine::SceneBuild&) {});
    e.scenes().addSceneLoadedListener([this](engine::Scene& s) { loads.push_back(s.name()); });
  }
  ~LevelFixture() override { game::driving::resetStatics(); }

  // Loads a scene of that name built by `build` and runs it to its first frame update.
  void open(const std::string& sceneName, std::function<void(engine::Scene&)> build) {
    // A catalogue entry per name, once; it builds whatever the test asks for this time.
    currentBuild_ = std::move(build);
    if (!e.scenes().indexOf(sceneName))
      e.scenes().add(sceneName, [this](engine::SceneBuild& b) { currentBuild_(b.scene()); });
    e.scenes().loadScene(sceneName);
    frame(2);
    loads.clear();
  }

  // The rules on a train body under "Train (1)", with a horn and a light button.
  void openRules(const std::string& sceneName, int stops = 2, std::function<void(engine::Scene&)> more = {}) {
    open(sceneName, [this, stops, more](engine::Scene& s) {
      engine::GameObject& root = s.createObject("Train (1)");
      engine::GameObject& body = s.createObject("Train", &root.transform());
      body.addComponent<engine::Rigidbody>();
      rules = &body.addComponent<game::driving::CheckTrigger>();
      rules->TotalNoOfStops = stops;
      rules->HornTex = &button(s, "HornBtn", {0.7f, 0.2f});
      rules->LightTex = &button(s, "LightsBtn", {0.9f, 0.85f});
      rules->MorePassengersTex = &button(s, "MorePassengersTex", {0.3f, 0.45f});
      rules->LightObj = &s.createObject("HeadLight", &body.transform());
      s.createObject("Main Camera (1)").addComponent<engine::AudioListener>();
      if (more) more(s);
    });
  }

  engine::ScreenImage& button(engine::Scene& s, const char* name, glm::vec2 at, glm::vec2 size = {88, 88}) {
    engine::GameObject& o = s.createObject(name);
    o.transform().localPosition = {at.x, at.y, 0.0f};
    auto& image = o.addComponent<engine::ScreenImage>();
    game::shell::GuiTextureSizer(image, size.x, size.y);
    return image;
  }

  // A trigger volume of that name and tag.
  engine::BoxCollider& volume(const std::string& name, const std::string& tag = "Untagged", engine::Transform* parent = nullptr) {
    engine::GameObject& o = e.scenes().activeScene().createObject(name, parent);
    o.setTag(tag);
    auto& box = o.addComponent<engine::BoxCollider>();
    box.isTrigger = true;
    return box;
  }

  // A stop as the level builder makes it: the zone with its crash volume and barrier.
  struct Stop {
    engine::GameObject* parent;
    engine::BoxCollider* zone;
    engine::GameObject* crash;
    engine::GameObject* barrier;
  };
  Stop stop(const std::string& name) {
    engine::GameObject& parent = e.scenes().activeScene().createObject(name);
    parent.addComponent<engine::MeshRenderer>();
    Stop s{&parent, &volume("StopZone", "LevelComplete", &parent.transform()), nullptr, nullptr};
    s.zone->gameObject().addComponent<game::driving::Status>();
    s.crash = &volume("LevelFail", "LevelFail", &parent.transform()).gameObject();
    s.barrier = &e.scenes().activeScene().createObject("baricade", &parent.transform());
    frame();  // the new components start
    return s;
  }

  void frame(int n = 1) { testing_support::runFrames(e, n); }
  void seconds(double s) { testing_support::runSeconds(e, s); }
  void tap(const engine::ScreenImage& image) {
    live->push(engine::InputEvent::pointerDown(image.screenRect().center()));
    frame();
    live->push(engine::InputEvent::pointerUp());
    frame();
  }
  int timesPlayed(const std::string& clip) const {
    int n = 0;
    for (const auto& p : audio->played()) n += p.clip == clip ? 1 : 0;
    return n;
  }
  int key(std::string_view k) const { return store->getInt(k); }
  int loadsOf(const std::string& scene) const {
    int n = 0;
    for (const auto& l : loads) n += l == scene ? 1 : 0;
    return n;
  }

  engine::Engine e;
  engine::LiveInputSource* live = nullptr;
  engine::PrefsStore* store = nullptr;
  engine::Audio* audio = nullptr;
  game::driving::CheckTrigger* rules = nullptr;
  std::vector<std::string> loads;

 private:
  std::function<void(engine::Scene&)> currentBuild_;
};

}  // namespace level_test
