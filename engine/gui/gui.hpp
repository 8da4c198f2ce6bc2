#pragma once
// The door to engine/gui: screen images and texts, the hit rule, sizing, the draw list.
#include "engine/gui/screen_element.hpp"
#include "engine/gui/screen_gui.hpp"
#include "engine/gui/sizing.hpp"
