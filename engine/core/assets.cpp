#include "engine/core/assets.hpp"

#include <cstdlib>

namespace engine {

std::filesystem::path assetsDir() {
  if (const char* env = std::getenv("TRAINSIM_ASSETS"); env && *env) return env;
  return TRAINSIM_DEFAULT_ASSETS_DIR;
}

}  // namespace engine
