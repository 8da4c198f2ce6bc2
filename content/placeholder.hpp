#pragma once
#include "engine/core/core.hpp"

namespace content {

// A scene whose screen is not built yet: it says so in the log and on screen.
void buildPlaceholder(engine::SceneBuild& build);

}  // namespace content
