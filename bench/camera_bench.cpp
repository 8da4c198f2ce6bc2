// Frame cost of the level cameras: the follow camera chasing a moving train (view 2) and
// the orbit camera turning under a held drag, each a whole engine frame of a scene that
// holds only the cameras, the train body and the HUD areas they test against.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/gui/gui.hpp"
#include "engine/input/input.hpp"
#include "engine/render/components.hpp"
#include "engine/store/store_module.hpp"
#include "game/driving/driving.hpp"

namespace {

namespace d = game::driving;
constexpr double kFrame = 1.0 / 60.0;

struct CameraScene {
  engine::Engine e{{1280, 800}};
  engine::LiveInputSource* live = nullptr;
  engine::GameObject* train = nullptr;

  CameraScene() {
    d::resetStatics();
    e.install(std::make_unique<engine::ScreenGui>());
    auto queue = std::make_unique<engine::LiveInputSource>();
    live = queue.get();
    e.install(std::make_unique<engine::Input>(std::move(queue)));
    engine::installStore(e, engine::PrefsStore::inMemory());
    engine::Scene& s = e.scenes().activeScene();
    train = &s.createObject("Train");
    train->setTag("Playerbody");
    for (const char* name : {"PauseBtn", "LightsBtn", "HornBtn", "BellBtn", "BrakeBtn", "cam"}) {
      auto& image = s.createObject(name).addComponent<engine::ScreenImage>();
      image.pixelInset = {0, 0, 88, 88};
    }
    for (const char* name : {"StartPos", "Driverposition", "CrashCamera"}) s.createObject(name);
    engine::GameObject& orbit = s.createObject("Main Camera (2)");
    orbit.addComponent<engine::Camera>();
    auto& orbiter = orbit.addComponent<d::MouseorbitImproved>();
    orbiter.target = train;
    orbiter.distance = 24.0f;
    engine::GameObject& follow = s.createObject("Main Camera (1)");
    follow.addComponent<engine::Camera>();
    follow.addComponent<d::CamFollow>().Camera1 = &orbit;
    e.frame(kFrame);
  }
  ~CameraScene() { d::resetStatics(); }

  void step() {
    train->transform().translate({0.0f, 0.0f, 0.2f});
    e.frame(kFrame);
  }
};

// The engine's own share of a frame with the cameras idle, to subtract from the two below.
void BM_FrameWithCamerasIdle(benchmark::State& state) {
  CameraScene scene;
  for (auto _ : state) {
    d::CamFollow::camview = 7;  // a view no rule knows: neither camera moves
    scene.step();
  }
}
BENCHMARK(BM_FrameWithCamerasIdle);

void BM_FrameFollowCameraChasing(benchmark::State& state) {
  CameraScene scene;
  for (auto _ : state) {
    d::CamFollow::camview = 2;
    scene.step();
  }
}
BENCHMARK(BM_FrameFollowCameraChasing);

void BM_FrameOrbitCameraDragged(benchmark::State& state) {
  CameraScene scene;
  scene.live->push(engine::InputEvent::pointerDown({640.0f, 400.0f}));
  float x = 640.0f;
  for (auto _ : state) {
    x = x > 1200.0f ? 200.0f : x + 3.0f;
    scene.live->push(engine::InputEvent::pointerMove({x, 400.0f}));
    d::CamFollow::camview = 1;
    scene.step();
  }
}
BENCHMARK(BM_FrameOrbitCameraDragged);

}  // namespace
