#pragma once
// The driving controls of a level's HUD: the throttle lever with its brake button on the
// right, under the player's right thumb, and the zoom knob on the left.
#include "engine/core/core.hpp"
#include "game/driving/driving.hpp"

namespace content {

struct DriveHud {
  engine::GameObject* root = nullptr;            // "DriveHud", at the origin
  game::driving::vSliderRam* lever = nullptr;    // on "ThrottleLever"
  game::driving::Slider* zoom = nullptr;         // on "Slider", the zoom knob's holder
  game::driving::TrainMoveController* display = nullptr;  // on "AccelBg"
  engine::ScreenText* speed = nullptr;           // "SpeedText", when asked for
};

struct DriveHudOptions {
  // A speedometer in km/h at the top of the screen. The level HUD has its own speed
  // read-out; the drive scene asks for this one.
  bool speedReadout = false;
};

// Builds the controls into a scene under construction. Every image is named after the
// field that holds it, so scripts can say "touch 0 began @SliderThumb" or "press @BrakeBtn".
DriveHud buildDriveHud(engine::Scene& scene, const DriveHudOptions& options);
inline DriveHud buildDriveHud(engine::Scene& scene) { return buildDriveHud(scene, {}); }

// The smallest text the HUD draws, in pixels: legible on a small phone's screen.
inline constexpr int kMinHudFontSize = 16;

// A dark copy of its object's text a little below and to the right, so that light text
// reads on a light sky as well as on dark ground. It follows the text's content and size.
class TextShadow : public engine::Component {
 public:
  engine::ScreenText* of = nullptr;
  void lateUpdate() override;
};
// Gives a label its shadow, a child just behind it.
void addTextShadow(engine::Scene& scene, engine::GameObject& label);

// Shows the speed the train is doing in km/h, from the train's Checking.
class SpeedReadout : public engine::Component {
 public:
  engine::ScreenText* text = nullptr;
  void start() override;
  void update() override;

 private:
  game::driving::Checking* checking_ = nullptr;
  int shown_ = -1;
};

// Moves the passive display's marker with the power the lever asks for, so it reads as a
// gauge of the lever rather than as a second lever.
class DemandGauge : public engine::Component {
 public:
  engine::ScreenImage* background = nullptr;
  engine::ScreenImage* marker = nullptr;
  game::driving::vSliderRam* lever = nullptr;
  void lateUpdate() override;
};

}  // namespace content
