#pragma once
// The door to engine/platform: the SDL window with its GL context, SDL's events as input
// events, and the desktop controls that work the on-screen ones.
#include "engine/platform/desktop_input.hpp"
#include "engine/platform/sdl_events.hpp"
#include "engine/platform/window.hpp"
