#pragma once
#include "apps/trainsim/options.hpp"

namespace trainsim {

// Runs the game with these options; returns the process exit code.
int run(const Options& options);

}  // namespace trainsim
