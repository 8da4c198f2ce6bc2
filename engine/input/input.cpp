/*
 * Polls the source, shows the raw events to the observer, then advances the state; input()
 * installs a sourceless Input on demand.
 */
#include "engine/input/input_module.hpp"

namespace engine {

void Input::sampleInput(Engine& engine) {
  events_.clear();
  if (source_) source_->poll(engine, events_);
  if (observer_) observer_(events_);
  state_.advance(events_);
}

Input& input() {
  Engine& e = Engine::current();
  if (Input* in = e.service<Input>()) return *in;
  return e.install(std::make_unique<Input>());
}

}  // namespace engine
