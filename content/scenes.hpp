#pragma once
// The door to content/: fills the engine's scene catalogue with the game's scenes.
#include "engine/core/core.hpp"

namespace content {

// Registers every scene of the game at its build position.
void registerScenes(engine::SceneManager& scenes);

}  // namespace content
