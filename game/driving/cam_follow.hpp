#pragma once
// The level's two cameras. The follow camera (CamFollow, on "Main Camera (1)") serves the
// intro, chase, driver, far chase, station and crash views; the orbit camera
// (MouseorbitImproved, on "Main Camera (2)") circles the train under the player's finger.
// The current view is the static camview, which the level rules switch too.
#include <cstdint>

#include "engine/core/core.hpp"
#include "engine/gui/gui.hpp"
#include "engine/render/components.hpp"

namespace game::driving {

class MouseorbitImproved : public engine::Component {
 public:
  engine::Transform* target = nullptr;
  float distance = 17.0f;
  float xSpeed = 120.0f;  // degrees per screen width dragged
  float ySpeed = 60.0f;
  float yMinLimit = 5.0f, yMaxLimit = 60.0f;
  float x = -20.0f;  // yaw from behind the train, degrees
  float y = 16.0f;   // pitch

  void lateUpdate() override;

 private:
  bool dragging_ = false;
  glm::vec2 last_{0.0f};
  float spin_ = 0.0f;  // keeps turning a moment after the finger lifts
  glm::vec3 look_{0.0f};
  bool started_ = false;
};

class CamFollow : public engine::Component {
 public:
  // 0 intro, 1 orbit, 2 chase, 3 driver, 4 far chase, 5 station, 6 crash.
  static std::int32_t camview;
  static float angle;
  static float height;
  static void resetStatics();

  float distance = 10.0f;
  float heightDamping = 2.0f;
  float rotationDamping = 3.0f;
  engine::Transform* Player1 = nullptr;
  engine::Transform* Driver = nullptr;
  engine::Transform* Crashcamera = nullptr;
  engine::Transform* StartPos = nullptr;
  engine::GameObject* Camera1 = nullptr;  // orbit
  engine::GameObject* Camera2 = nullptr;  // follow (this one)
  engine::ScreenImage* cam1 = nullptr;    // the camera button
  engine::ScreenImage* DriverView = nullptr;
  // The intro waits for this to become active (the HUD, once the objective page closes).
  engine::GameObject* Buttons = nullptr;
  bool StartCamera = true;

  void start() override;
  void update() override;
  void lateUpdate() override;

  void EndIntro();

 protected:
  void declareOperations(engine::OperationTable& ops) override;

 private:
  void place(glm::vec3 position, glm::vec3 lookAt, float blend);
  std::int32_t applied_ = -1;
  glm::vec3 position_{0.0f}, look_{0.0f};
  glm::vec3 fixedSpot_{0.0f};  // of the station and crash views, chosen when they begin
  float followDistance_ = 10.0f;
};

}  // namespace game::driving
