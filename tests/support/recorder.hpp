#pragma once
// A component that writes every hook it receives into a shared list, for tests that pin
// down when the engine calls what.
#include <string>
#include <vector>

#include "engine/core/core.hpp"

namespace testing_support {

using Calls = std::vector<std::string>;

class Recorder : public engine::Component {
 public:
  Recorder(Calls& calls, std::string label) : calls_(calls), label_(std::move(label)) {}
  void awake() override { note("awake"); }
  void start() override { note("start"); }
  void onEnable() override { note("onEnable"); }
  void onDisable() override { note("onDisable"); }
  void update() override { note("update"); }
  void fixedUpdate() override { note("fixedUpdate"); }
  void lateUpdate() override { note("lateUpdate"); }
  void onGui() override { note("onGui"); }
  void onDestroy() override { note("onDestroy"); }

  void note(const std::string& what) { calls_.push_back(label_.empty() ? what : label_ + "." + what); }

 private:
  Calls& calls_;
  std::string label_;
};

// Runs frames of a fixed length, as the headless runner does.
inline void runFrames(engine::Engine& e, int frames, double dt = 1.0 / 60.0) {
  for (int i = 0; i < frames; ++i) e.frame(dt);
}

inline void runSeconds(engine::Engine& e, double seconds, double dt = 1.0 / 60.0) {
  runFrames(e, static_cast<int>(seconds / dt + 0.5), dt);
}

}  // namespace testing_support
