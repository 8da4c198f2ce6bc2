/*
 * Turns a drag on the zoom knob into an integer zoom step. Touches on the knob set the hold flag
 * and the last position, that position becomes a clamped viewport height which moves the knob, and
 * the height is mapped linearly to the step.
 */
#include "game/driving/slider.hpp"

#include <algorithm>

#include "engine/input/input.hpp"
#include "game/driving/rounding.hpp"
#include "game/shell/shell.hpp"

namespace game::driving {
namespace {

constexpr float kLowest = 0.37f;
constexpr float kHighest = 0.61f;
constexpr float kKnobDepth = 2.0f;

}  // namespace

void Slider::awake() { ishold = false; }

void Slider::start() {
  TouchingTheSlider = false;
  if (ZoomSlider) shell::GuiTextureSizer(*ZoomSlider, 128, 32, buildTexPageWidth, buildTexPageHeight);
  if (ZoomBg) shell::GuiTextureSizer(*ZoomBg, 128, 256, buildTexPageWidth, buildTexPageHeight);
}

void Slider::update() {
  const engine::Input& in = engine::input();
  if (ZoomSlider) {
    const bool knobActive = ZoomSlider->gameObject().activeInHierarchy();
    for (const engine::Touch& touch : in.state().touches()) {
      const bool onKnob = knobActive && ZoomSlider->hit(touch.position);
      if (onKnob && touch.phase == engine::TouchPhase::Moved) {
        ishold = true;
        Pos = touch.position;
      }
      if (onKnob && touch.phase == engine::TouchPhase::Ended) ishold = false;
    }
  }
  if (ishold) {
    const auto height = static_cast<float>(engine().screenHeight());
    // A screen without height keeps the previous Yval, which avoids dividing by zero.
    if (height > 0.0f) Yval = std::clamp(Pos.y / height, kLowest, kHighest);
    engine::Transform& self = transform();
    self.setPosition({self.position().x, Yval, kKnobDepth});
  }
  // The slope is negative, so higher means a smaller step: 0.37 gives 23.74, rounded to 24, and
  // 0.61 gives 0.22, rounded to 0.
  TempValue = Yval * -98.0f + 60.0f;
  ZoomValue = roundHalfEven(TempValue);
  Convertinvalue = static_cast<float>(ZoomValue);
}

}  // namespace game::driving
