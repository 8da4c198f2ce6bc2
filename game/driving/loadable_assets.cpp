/*
 * Keeps one map from asset name to maker function; registering a name again replaces its maker.
 */
#include "game/driving/loadable_assets.hpp"

#include <map>

namespace game::driving {
namespace {

// Built on first use, so registration also works during static initialisation. The transparent
// std::less lets find take a string_view without making a string.
std::map<std::string, AssetMaker, std::less<>>& makers() {
  static std::map<std::string, AssetMaker, std::less<>> all;
  return all;
}

}  // namespace

void registerLoadableAsset(std::string name, AssetMaker make) { makers()[std::move(name)] = std::move(make); }

engine::GameObject* instantiateAsset(engine::Scene& scene, std::string_view name, glm::vec3 position) {
  auto it = makers().find(name);
  if (it == makers().end() || !it->second) {
    engine::log::warn("no loadable asset named \"", name, "\"; nothing is shown");
    return nullptr;
  }
  return it->second(scene, position);
}

}  // namespace game::driving
