/*
 * Gathers events from push() under a mutex and appends them, in arrival order, to the caller's
 * list at each poll().
 */
#include "engine/input/input_source.hpp"

namespace engine {

void LiveInputSource::push(InputEvent event) {
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(event));
}

void LiveInputSource::poll(Engine&, std::vector<InputEvent>& out) {
  std::lock_guard lock(mutex_);
  out.insert(out.end(), std::make_move_iterator(queue_.begin()), std::make_move_iterator(queue_.end()));
  queue_.clear();
}

}  // namespace engine
