#pragma once
#include "apps/trainsim/options.hpp"
#include "engine/core/engine.hpp"

namespace trainsim {

// Installs the audio module (headless runs keep the sound state without a device,
// windowed runs play on the sound card) and sets how videos keep time.
void installMedia(engine::Engine& engine, const Options& options);

}  // namespace trainsim
