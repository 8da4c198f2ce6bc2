#pragma once
// The door to engine/input: the Input service (pointer, touches, back key, keys), the raw
// events, and the live and scripted sources that feed it.
#include "engine/input/input_event.hpp"
#include "engine/input/input_module.hpp"
#include "engine/input/input_script.hpp"
#include "engine/input/input_source.hpp"
#include "engine/input/input_state.hpp"
#include "engine/input/scripted_input_source.hpp"
