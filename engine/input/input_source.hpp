#pragma once
// Where the raw events of a frame come from. The Input module polls its source once per
// frame, at the start of the frame.
#include <mutex>
#include <vector>

#include "engine/input/input_event.hpp"

namespace engine {

class InputSource {
 public:
  virtual ~InputSource() = default;
  // Appends the events that arrived since the last poll, oldest first.
  virtual void poll(Engine& engine, std::vector<InputEvent>& out) = 0;
};

// The platform layer pushes what the device reports; each frame takes everything queued
// so far. Pushing is safe from the platform's own event thread.
class LiveInputSource : public InputSource {
 public:
  void push(InputEvent event);
  void poll(Engine& engine, std::vector<InputEvent>& out) override;

 private:
  std::mutex mutex_;
  std::vector<InputEvent> queue_;
};

}  // namespace engine
