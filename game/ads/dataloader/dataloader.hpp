#pragma once
// The door to game/ads/dataloader: the common document with the per-app override merged in.
#include "game/ads/dataloader/data_handler.hpp"
