#pragma once
// Writes one JSON line per second of run time: t, scene, timeScale and every value
// the game has registered for tracing.
#include <fstream>
#include <string>

#include "engine/core/engine.hpp"

namespace trainsim {

class TraceWriter {
 public:
  bool open(const std::string& path);
  // Call after each frame; writes a line whenever the run clock passes a whole second.
  void afterFrame(engine::Engine& engine);

 private:
  std::ofstream out_;
  long nextSecond_ = 1;
};

}  // namespace trainsim
