#include "game/driving/v_slider_ram.hpp"

#include <algorithm>

#include "engine/audio/audio.hpp"
#include "engine/input/input.hpp"
#include "engine/render/components.hpp"
#include "engine/store/store.hpp"
#include "engine/store/store_module.hpp"
#include "game/driving/rounding.hpp"
#include "game/shell/shell.hpp"

namespace game::driving {
namespace {

constexpr float kThumbDepth = 25.0f;
constexpr float kLabelLift = 0.046f;      // the value label rides just above the knob
constexpr float kLabelClampLift = 0.042f;
constexpr float kBrakeGlideRate = 5.0f;   // lerp factor per second while the brake is held
constexpr float kBrakeSoundRearm = 6.0f;

// std::clamp is undefined when the bounds cross, which a degenerate layout can cause.
float clampTo(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

std::int32_t vSliderRam::TrainSpeedValue = 0;
bool vSliderRam::isBraking = false;

void vSliderRam::resetStatics() {
  TrainSpeedValue = 0;
  isBraking = false;
}

float vSliderRam::maxLimitForTrain(int trainNumber, float sceneValue) {
  static constexpr float limits[] = {50, 60, 70, 80, 80, 90, 100, 100};
  if (trainNumber < 1 || trainNumber > 8) return sceneValue;
  return limits[trainNumber - 1];
}

void vSliderRam::declareOperations(engine::OperationTable& ops) {
  ops.add("CanBrakeSound1", &vSliderRam::CanBrakeSound1);
}

void vSliderRam::start() {
  CanBrakeSound = true;
  maxLimit = maxLimitForTrain(engine::prefs().getInt(keys::SelectedTrainNumber), maxLimit);
  ZoomSlidebgClicking = false;
  if (engine::GameObject* label = engine().find("SliderValue"))
    if (auto* text = label->getComponent<engine::ScreenText>()) text->text.clear();

  if (SliderBG) shell::GuiTextureSizerTruncated(*SliderBG, 102, 358);
  if (ZoomSliderTempBg) shell::GuiTextureSizerTruncated(*ZoomSliderTempBg, 102, 358);
  if (SliderThumb) shell::GuiTextureSizerTruncated(*SliderThumb, 140, 88);
  if (BrakeBtn) shell::GuiTextureSizerTruncated(*BrakeBtn, 88, 88);

  const auto screenHeight = static_cast<float>(engine().screenHeight());
  if (SliderBG && screenHeight > 0.0f) {
    BounderyRect = SliderBG->screenRect();
    const float thumbHeight = SliderThumb ? SliderThumb->screenRect().height : 0.0f;
    minY = BounderyRect.y / screenHeight;
    maxY = BounderyRect.top() / screenHeight - thumbHeight / screenHeight;
  }
  outputValue = minLimit;
}

void vSliderRam::update() {
  TrainSpeedValue = roundHalfEven(outputValue);

  if (BrakeBtn && shell::pressedOn(*BrakeBtn) && CanBrakeSound) {
    CanBrakeSound = false;
    // No clip, audio or camera only skips the sound; the re-arm runs all the same.
    if (engine::Audio* audio = engine::audioOrNull())
      if (engine::Camera* cam = engine::Camera::main()) audio->playClipAtPoint("BRAKE", cam->transform().position());
    invoke("CanBrakeSound1", kBrakeSoundRearm);
  }

  if (BrakeBtn && shell::heldOn(*BrakeBtn)) {
    if (SliderThumb) {
      engine::Transform& knob = SliderThumb->transform();
      const glm::vec3 from = knob.position();
      const glm::vec3 to{from.x, minY, kThumbDepth};
      const float t = std::min(1.0f, kBrakeGlideRate * engine().time().deltaTime());
      knob.setPosition(from + (to - from) * t);
    }
    isBraking = true;
    recomputeOutput();
  }

  const engine::Input& in = engine::input();
  if (in.pointerReleased()) {
    canMove = false;
    isBraking = false;
  }
  handleTouches();
}

void vSliderRam::handleTouches() {
  const engine::Input& in = engine::input();
  const int count = in.touchCount();
  const auto width = static_cast<float>(engine().screenWidth());
  const auto height = static_cast<float>(engine().screenHeight());
  for (int i = 0; i < count; ++i) {
    const engine::Touch touch = in.touch(i);
    if (SliderThumb && SliderThumb->hit(touch.position)) {
      canMove = true;
      touchid = i;
    }
    // The background only hands the knob to a new finger; it never starts a drag.
    if (ZoomSliderTempBg && ZoomSliderTempBg->hit(touch.position)) touchid = i;
    if (canMove && touchid >= 0 && touchid < count) {
      const engine::Touch driver = in.touch(touchid);
      moveThumb(driver.position.x / width, driver.position.y / height);
      // A cancelled touch is gone next frame like an ended one; keeping the drag would
      // hand the knob to whichever finger takes its index.
      if (driver.phase == engine::TouchPhase::Ended || driver.phase == engine::TouchPhase::Canceled) canMove = false;
    }
  }
}

void vSliderRam::moveThumb(float /*x*/, float y) {
  if (!SliderThumb) return;
  engine::Transform& knob = SliderThumb->transform();
  knob.setPosition({knob.position().x, clampTo(y, minY, maxY), kThumbDepth});
  if (OutPutValueText) {
    engine::Transform& label = OutPutValueText->transform();
    label.setPosition({label.position().x,
                       clampTo(y + kLabelLift, minY + kLabelClampLift, maxY + kLabelClampLift), kThumbDepth});
  }
  recomputeOutput();
}

void vSliderRam::recomputeOutput() {
  if (!SliderThumb) return;
  const float travel = maxY - minY;
  // A lever with no travel (no background, zero-sized screen) stays at its lower limit.
  if (!(travel > 0.0f)) {
    outputValue = minLimit;
    return;
  }
  const float height = SliderThumb->transform().position().y;
  outputValue = minLimit + (height - minY) / travel * (maxLimit - minLimit);
}

void vSliderRam::CanBrakeSound1() { CanBrakeSound = true; }

}  // namespace game::driving
