#pragma once
// The keyboard and gamepad controls of the desktop game, in one table: each works one of
// the HUD's on-screen controls by its object name.
#include <vector>

#include "engine/platform/platform.hpp"

namespace trainsim {

const std::vector<engine::ControlBinding>& desktopBindings();

}  // namespace trainsim
