/*
 * Gives each driving test its own engine with the modules the components need, and no level
 * content beyond a camera. A test builds objects in scene(), sends touches through live, runs time
 * with frame() or seconds(), and reads the store or the played clips. The engine owns the
 * installed modules, so the pointers to them are valid only as long as e.
 */
#pragma once
// A level-scene engine for the driving components: screen GUI, live input with
// multi-touch, an in-memory store, headless audio and a main camera.
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/audio.hpp"
#include "engine/gui/gui.hpp"
#include "engine/input/input.hpp"
#include "engine/store/store_module.hpp"
#include "game/driving/driving.hpp"
#include "game/screens/train_selection.hpp"
#include "game/shell/prefs_keys.hpp"
#include "tests/support/recorder.hpp"

namespace driving_test {

class DrivingFixture : public ::testing::Test {
 protected:
  explicit DrivingFixture(engine::EngineConfig config = {1280, 800}) : e(config) {
    // Static game state outlives an engine, so it is reset before anything is built; the
    // destructor resets the driving part again for whatever test follows.
    game::driving::resetStatics();
    game::screens::TrainSelection::resetStatics();
    e.install(std::make_unique<engine::ScreenGui>());
    auto queue = std::make_unique<engine::LiveInputSource>();
    // The pointer is taken before the queue is moved into the input module, which owns it from
    // then on.
    live = queue.get();
    input = &e.install(std::make_unique<engine::Input>(std::move(queue)));
    input->setMultiTouchEnabled(true);
    store = &engine::installStore(e, engine::PrefsStore::inMemory());
    audio = &e.install(std::make_unique<engine::Audio>(std::make_unique<engine::HeadlessAudioBackend>(),
                                                       engine::ClipLibrary{}));
    engine::GameObject& cam = scene().createObject("Main Camera");
    cam.setTag("MainCamera");
    cam.transform().setPosition({3.0f, 4.0f, 5.0f});
    cam.addComponent<engine::Camera>();
  }
  ~DrivingFixture() override { game::driving::resetStatics(); }

  engine::Scene& scene() { return e.scenes().activeScene(); }

  // x and y give the position on the screen and z the depth.
  engine::ScreenImage& image(const char* name, glm::vec3 anchorAndDepth, engine::Transform* parent = nullptr) {
    engine::GameObject& o = scene().createObject(name, parent);
    o.transform().localPosition = anchorAndDepth;
    return o.addComponent<engine::ScreenImage>();
  }

  void frame(int n = 1, double dt = 1.0 / 60.0) { testing_support::runFrames(e, n, dt); }
  void seconds(double s, double dt = 1.0 / 60.0) { testing_support::runSeconds(e, s, dt); }

  int timesPlayed(const std::string& clip) const {
    int n = 0;
    for (const auto& p : audio->played()) n += p.clip == clip ? 1 : 0;
    return n;
  }

  engine::Engine e;
  engine::LiveInputSource* live = nullptr;
  engine::Input* input = nullptr;
  engine::PrefsStore* store = nullptr;
  engine::Audio* audio = nullptr;
};

}  // namespace driving_test
