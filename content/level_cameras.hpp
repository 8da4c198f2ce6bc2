#pragma once
// A level's cameras: the intro camera that glides in, the follow camera with its posts
// (the driver's seat in the cab of the chosen train, the station view, the crash view) and
// the orbit camera, with the dark overlay and the cab overlay they show.
#include <vector>

#include "content/route.hpp"
#include "engine/core/core.hpp"
#include "engine/gui/gui.hpp"
#include "game/driving/driving.hpp"

namespace content {

struct StationView {
  glm::vec3 stop{0.0f};     // the far end of the stop zone
  glm::vec3 along{0.0f, 0.0f, 1.0f};  // the way the line runs there
  float side = -1.0f;       // the platform's side: -1 left, +1 right
};

struct LevelCameraSetup {
  engine::GameObject* body = nullptr;  // the player's train body
  const Route* route = nullptr;        // the line it starts on
  float start = 0.0f;                  // where its middle stands
  engine::GameObject* buttons = nullptr;      // the HUD group the intro hides
  engine::ScreenImage* camButton = nullptr;
  std::vector<StationView> stations;
};

struct LevelCameras {
  engine::GameObject* follow = nullptr;  // "Main Camera (1)", with CamFollow
  engine::GameObject* orbit = nullptr;   // "Main Camera (2)", with MouseorbitImproved
  engine::GameObject* intro = nullptr;   // "Intro", with IntroScript
  engine::GameObject* startPos = nullptr;
  engine::GameObject* driver = nullptr;
  engine::GameObject* crash = nullptr;
  game::driving::CamFollow* camFollow = nullptr;
  game::driving::MouseorbitImproved* orbitCamera = nullptr;
  game::driving::IntroScript* introScript = nullptr;
  engine::ScreenImage* black = nullptr;
  engine::ScreenImage* driverView = nullptr;
};

// Where the driver's view of train n starts, in the model's own axes (origin: the middle
// of the first vehicle at rail height, +z forward).
glm::vec3 driverSeat(int trainNumber);

// Builds the cameras, posts and overlays round a train body built by buildTrainRig.
LevelCameras buildLevelCameras(engine::Scene& scene, const LevelCameraSetup& setup);

// Keeps "StartPos" at the view of the station nearest the train once the intro is over,
// and "Driverposition" in the cab of the train model shown.
class CameraPosts : public engine::Component {
 public:
  engine::GameObject* startPos = nullptr;
  engine::GameObject* driver = nullptr;
  engine::GameObject* body = nullptr;
  std::vector<StationView> stations;
  float axleHeight = 0.0f;  // the body's origin above the rails

  void start() override;
  void update() override;

 private:
  int seatFor_ = -1;
};

}  // namespace content
