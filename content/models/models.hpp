#pragma once
// The door to content/models: the game's meshes built from its own geometry (the eight
// trains, track, ground, trees, buildings, signals, water) and the helpers that put them
// into scenes.
#include "content/models/mesh_builder.hpp"
#include "content/models/objects.hpp"
#include "content/models/scenery.hpp"
#include "content/models/textures.hpp"
#include "content/models/track.hpp"
#include "content/models/trains.hpp"
