#pragma once
// The zoom knob beside the view: dragged up and down, it publishes a zoom step.
// It sits on the knob's own object, which it moves.
#include <cstdint>

#include "engine/core/core.hpp"
#include "engine/gui/gui.hpp"

namespace game::driving {

class Slider : public engine::Component {
 public:
  bool ishold = false;
  glm::vec3 Mousepoint{0.0f};
  float Yval = 0.0f;            // knob height, viewport units, once dragged
  float Convertinvalue = 0.0f;
  float TempValue = 0.0f;
  engine::ScreenImage* ZoomSlider = nullptr;
  engine::ScreenImage* ZoomBg = nullptr;
  std::int32_t ZoomValue = 0;   // 24 at the bottom of the travel, 0 at the top
  bool TouchingTheSlider = false;
  glm::vec2 Pos{0.0f};          // last touch on the knob, pixels
  float buildTexPageWidth = 1280.0f;
  float buildTexPageHeight = 800.0f;

  void awake() override;
  void start() override;
  void update() override;
};

}  // namespace game::driving
