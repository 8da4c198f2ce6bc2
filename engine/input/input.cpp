#include "engine/input/input_module.hpp"

namespace engine {

void Input::sampleInput(Engine& engine) {
  events_.clear();
  if (source_) source_->poll(engine, events_);
  state_.advance(events_);
}

}  // namespace engine
