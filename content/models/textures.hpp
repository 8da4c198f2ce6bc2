#pragma once
// Small textures drawn in code: noise for grass, ballast and concrete, ripples for water
// (all tile seamlessly), and signboards with a name in the game's own block letters.
#include <string_view>

#include <glm/glm.hpp>

#include "engine/core/texture.hpp"

namespace content::models {

enum class Surface { Grass, Ballast, Water, Concrete, Bark };

// Made once per run and shared; 128 x 128, seamless.
engine::TextureRef surfaceTexture(Surface surface);

// A board with `text` centred in capitals (letters, digits, space, '-', '.', '\''; others
// are left blank), `pixelsPerLetter` wide; the board is letters + margins.
engine::TextureRef signTexture(std::string_view text, glm::vec3 ink, glm::vec3 board, int pixelsPerLetter = 12);

// How many letter cells a sign of `text` needs, margins included: its width / height ratio.
float signAspect(std::string_view text);

}  // namespace content::models
