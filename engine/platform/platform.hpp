#pragma once
// The door to engine/platform: the SDL window with its GL context, SDL's events as input
// events, the desktop controls that work the on-screen ones, the stand-in of the web-view
// plug-in, the local-notification scheduler with the desktop's notification service, and
// the system bridge (links, leaving the program). Game code that needs only the bridge
// includes system_bridge.hpp, which pulls in no SDL.
#include "engine/platform/desktop_input.hpp"
#include "engine/platform/desktop_notifications.hpp"
#include "engine/platform/desktop_system_bridge.hpp"
#include "engine/platform/local_notifications.hpp"
#include "engine/platform/sdl_clipboard.hpp"
#include "engine/platform/sdl_events.hpp"
#include "engine/platform/system_bridge.hpp"
#include "engine/platform/web_view_plugin.hpp"
#include "engine/platform/window.hpp"
