#pragma once
// The ads layer's object that survives scene loads, and what --dump-config prints.
#include <string>

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

namespace game::ads {

// Creates "AdManager" with the layer's components once per run (a second call returns the
// object already there).
engine::GameObject& createAdsObject(engine::Engine& engine);

// Every setting of the remote documents and the loader as one JSON object, each under its
// own name; "{}" members are absent when their component is.
std::string configJson();

// Forgets every static of the layer, for a test that starts a new run.
void resetAdsStatics();

}  // namespace game::ads
