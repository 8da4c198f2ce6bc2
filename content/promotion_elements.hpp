#pragma once
// Our other games on the screens: a small looping video and a more-games tile, each hidden
// while its media are not in the cache. Sizes are design pixels of the 1280 x 800 page,
// made for the running screen here (the screens' own sizing rule does not reach them).
#include "engine/core/core.hpp"
#include "game/ads/ad_types.hpp"
#include "game/ads/promotion.hpp"

namespace content {

// A framed mini video, `width` design pixels wide (16:9), centred on `at`.
engine::GameObject& addMiniVideo(engine::Scene& scene, const char* name, glm::vec3 at, float width,
                                 game::ads::PageType page);
// A tile with the picture of more-games entry `game`.
engine::GameObject& addMoreGamesTile(engine::Scene& scene, const char* name, glm::vec3 at, float width,
                                     game::ads::Internaladvertisement::Game game);

}  // namespace content
