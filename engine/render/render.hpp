#pragma once
// The door to engine/render: the look of a scene as components, and the GL renderer.
#include "engine/render/components.hpp"
#include "engine/render/renderer.hpp"
