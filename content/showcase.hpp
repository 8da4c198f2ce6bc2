#pragma once
#include "engine/core/core.hpp"

namespace content {

// A stretch of curved line through hills with a station, a signal, a level crossing, a
// pond and the eight trains on parallel sidings: what the renderer draws until the
// driving scenes exist.
void buildShowcase(engine::SceneBuild& build);

// The same scene seen from one of its viewpoints in turn, a few seconds each.
void buildShowcaseTour(engine::SceneBuild& build);

}  // namespace content
