/*
 * Maps keyboard keys and gamepad inputs to the HUD's controls, as one constant table that both the
 * live and the scripted desktop input are built with.
 */
#include "apps/trainsim/desktop_bindings.hpp"

namespace trainsim {

using Kind = engine::ControlBinding::Kind;

// Keep the README's table of controls in step with this one.
const std::vector<engine::ControlBinding>& desktopBindings() {
  // Built on the first call and kept until exit, so the returned reference stays valid. Both lever
  // rows drag the same SliderThumb, in opposite directions; the other rows tap or hold a button.
  static const std::vector<engine::ControlBinding> table = {
      {"lever up", Kind::DragUp, "SliderThumb", {"up", "w", "gamepad dpup", "gamepad leftstick up"}},
      {"lever down", Kind::DragDown, "SliderThumb", {"down", "s", "gamepad dpdown", "gamepad leftstick down"}},
      {"brake", Kind::Hold, "BrakeBtn", {"space", "gamepad b", "gamepad lefttrigger", "gamepad righttrigger"}},
      {"horn", Kind::Tap, "HornBtn", {"h", "gamepad a"}},
      {"bell", Kind::Tap, "BellBtn", {"b", "gamepad x"}},
      {"lights", Kind::Tap, "LightsBtn", {"l", "gamepad y"}},
      {"camera", Kind::Tap, "CamBtn", {"c", "gamepad back"}},
      {"left", Kind::Tap, "LeftBtn", {"left", "a", "gamepad dpleft", "gamepad leftshoulder"}},
      {"right", Kind::Tap, "RightBtn", {"right", "d", "gamepad dpright", "gamepad rightshoulder"}},
      {"pause", Kind::Tap, "PauseBtn", {"p", "gamepad start"}},
  };
  return table;
}

}  // namespace trainsim
