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
};

// Builds the controls into a scene under construction. Every image is named after the
// field that holds it, so scripts can say "touch 0 began @SliderThumb" or "press @BrakeBtn".
DriveHud buildDriveHud(engine::Scene& scene);

}  // namespace content
