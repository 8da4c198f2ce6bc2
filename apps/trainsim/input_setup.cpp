#include "apps/trainsim/input_setup.hpp"

namespace trainsim {

std::string installInput(engine::Engine&, const Options& options) {
  if (!options.script.empty()) return "--script: scripted input is not wired yet";
  return {};
}

}  // namespace trainsim
