#pragma once
// The door to engine/physics: bodies, colliders, triggers, contacts and layers.
#include "engine/physics/collider.hpp"
#include "engine/physics/layer_matrix.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
