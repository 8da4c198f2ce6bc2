#pragma once
// Plays a parsed input script against the unscaled clock: an event is played in the first
// frame whose unscaled time has reached its time. Headless runs advance by exactly 1/fps,
// so a script lands on the same frames every run.
#include <cstddef>
#include <vector>

#include "engine/input/input_script.hpp"
#include "engine/input/input_source.hpp"

namespace engine {

class ScriptedInputSource : public InputSource {
 public:
  explicit ScriptedInputSource(std::vector<ScriptEvent> events);
  void poll(Engine& engine, std::vector<InputEvent>& out) override;
  // Every event has been played.
  bool finished() const { return next_ >= events_.size(); }
  // Lines of the taps played so far whose element was not on screen (they did nothing).
  const std::vector<int>& missedTapLines() const { return missedTapLines_; }

 private:
  void play(Engine& engine, const ScriptEvent& e, std::vector<InputEvent>& out);

  std::vector<ScriptEvent> events_;
  std::size_t next_ = 0;
  std::vector<int> missedTapLines_;
};

}  // namespace engine
