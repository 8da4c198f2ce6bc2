#pragma once
// The daily reward panel of the menu scene: seven day tiles, the claim button and the
// stamp, over a dark background. Returns the panel's object (the menu camera waits for it).
#include "engine/core/core.hpp"

namespace content {

engine::GameObject& buildDailyRewardPanel(engine::Scene& scene);

}  // namespace content
