#pragma once
// The persisted player store.
#include "engine/store/prefs_store.hpp"
