#pragma once
// The orbit camera: a drag that starts anywhere but on the HUD's controls turns the camera
// round its target, and a drag released away from the controls carries on as a fling that
// slows down by itself.
#include <array>

#include "engine/core/core.hpp"
#include "engine/gui/gui.hpp"

namespace game::driving {

class MouseorbitImproved : public engine::Component {
 public:
  engine::GameObject* target = nullptr;
  float distance = 5.0f;
  float xSpeed = 120.0f;
  float ySpeed = 120.0f;
  float yMinLimit = -20.0f;
  float yMaxLimit = 80.0f;
  float x = 0.0f;  // yaw, degrees
  float y = 0.0f;  // pitch, degrees
  glm::vec3 IniialValue{0.0f};  // last pointer sample, viewport units
  glm::vec3 DiffValue{0.0f};    // smoothed drag per frame
  glm::vec3 temp{0.0f};         // the fling after release
  bool Scroller = false;
  bool CanMove = true;
  engine::ScreenImage* AccelBg = nullptr;      // throttle lever area
  engine::ScreenImage* LeftRightBg = nullptr;  // left/right button area
  engine::ScreenImage* LightBtn = nullptr;     // "LightsBtn"
  engine::ScreenImage* PauseBtn = nullptr;     // "PauseBtn"
  engine::ScreenImage* BellBtn = nullptr;      // "BellBtn"
  engine::ScreenImage* HornBtn = nullptr;      // "HornBtn"
  engine::ScreenImage* breakBtn = nullptr;     // "Slider (1)"

  static float ClampAngle(float angle, float min, float max);

  void start() override;
  void update() override;
  void lateUpdate() override;

 private:
  std::array<engine::ScreenImage*, 7> areas() const;
  bool insideHud(glm::vec2 pointer) const;
};

}  // namespace game::driving
