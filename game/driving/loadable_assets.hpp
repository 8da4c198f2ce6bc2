#pragma once
// Objects the level rules create at run time by asset name ("Explosion", "XPPop"). The
// content layer registers how each is made; a name nobody registered makes nothing.
#include <functional>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/core/core.hpp"

namespace game::driving {

using AssetMaker = std::function<engine::GameObject*(engine::Scene& scene, glm::vec3 position)>;

void registerLoadableAsset(std::string name, AssetMaker make);
// The new object, or null (the name is unknown, or its maker failed).
engine::GameObject* instantiateAsset(engine::Scene& scene, std::string_view name, glm::vec3 position);

}  // namespace game::driving
