#include "apps/trainsim/input_setup.hpp"

#include "engine/input/input.hpp"

namespace trainsim {

std::string installInput(engine::Engine& engine, const Options& options) {
  if (options.script.empty()) {
    // The window layer feeds the live source; headless runs without a script get no input.
    engine.install(std::make_unique<engine::Input>(std::make_unique<engine::LiveInputSource>()));
    return {};
  }
  engine::InputScript script = engine::loadInputScript(options.script);
  if (!script.ok()) return "--script " + script.error->message;
  engine.install(std::make_unique<engine::Input>(
      std::make_unique<engine::ScriptedInputSource>(std::move(script.events))));
  return {};
}

}  // namespace trainsim
