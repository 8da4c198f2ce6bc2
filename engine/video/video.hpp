#pragma once
// The door to engine/video: the video player onto a texture, and its decoder.
#include "engine/video/video_decoder.hpp"
#include "engine/video/video_player.hpp"
