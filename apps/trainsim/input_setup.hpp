#pragma once
#include <string>

#include "apps/trainsim/options.hpp"
#include "engine/core/engine.hpp"

namespace trainsim {

// Installs the input module with the scripted or live source; returns an error message
// (naming the file or line) or an empty string.
std::string installInput(engine::Engine& engine, const Options& options);

}  // namespace trainsim
