#include "apps/trainsim/input_setup.hpp"

#include "apps/trainsim/autopilot.hpp"
#include "apps/trainsim/desktop_bindings.hpp"
#include "engine/input/input.hpp"

namespace trainsim {

std::string installInput(engine::Engine& engine, const Options& options) {
  if (!options.autopilot.empty()) {
    auto mode = parseAutopilotMode(options.autopilot);
    if (!mode) return "--autopilot: no mode \"" + options.autopilot + "\"";
    engine.install(std::make_unique<engine::Input>(std::make_unique<Autopilot>(*mode)));
    return {};
  }
  if (options.script.empty()) {
    // The window feeds the desktop source (mouse, touch, keys and the control bindings);
    // headless runs without a script get no input.
    if (options.headless)
      engine.install(std::make_unique<engine::Input>(std::make_unique<engine::LiveInputSource>()));
    else
      engine.install(std::make_unique<engine::Input>(
          std::make_unique<engine::DesktopInputSource>(desktopBindings())));
    return {};
  }
  engine::InputScript script = engine::loadInputScript(options.script);
  if (!script.ok()) return "--script " + script.error->message;
  // Scripted keys work the HUD through the same bindings as live ones.
  engine.install(std::make_unique<engine::Input>(std::make_unique<engine::DesktopInputSource>(
      desktopBindings(), std::make_unique<engine::ScriptedInputSource>(std::move(script.events)))));
  return {};
}

}  // namespace trainsim
