#pragma once
// The door to game/shell: scene catalogue, screen sizing and the store's key names.
#include "game/shell/buttons.hpp"
#include "game/shell/gui_sizing.hpp"
#include "game/shell/prefs_keys.hpp"
#include "game/shell/scene_catalogue.hpp"
