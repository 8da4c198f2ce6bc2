#pragma once
// The door to engine/core: objects, components, scenes, clocks, the scheduler and log.
#include "engine/core/component.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "engine/core/random.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scene_manager.hpp"
#include "engine/core/scheduler.hpp"
#include "engine/core/texture.hpp"
#include "engine/core/time.hpp"
#include "engine/core/trace.hpp"
