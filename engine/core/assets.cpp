/*
 * Resolves the assets folder afresh on each call, treating an empty TRAINSIM_ASSETS as unset.
 */
#include "engine/core/assets.hpp"

#include <cstdlib>

namespace engine {

std::string_view assetsDirName() {
  if (const char* env = std::getenv("TRAINSIM_ASSETS"); env && *env) return env;
  return TRAINSIM_DEFAULT_ASSETS_DIR;
}

std::filesystem::path assetsDir() { return assetsDirName(); }

}  // namespace engine
