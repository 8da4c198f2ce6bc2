#pragma once
// The soak: the twenty levels back to back, round after round, each result screen leading
// on to the next level (with the next train) as its next button would, while the
// autopilot drives. After every round it logs the levels won and lost and the process's
// resident memory, so that a leak shows as a figure that keeps growing.
#include <string>
#include <vector>

#include "engine/core/core.hpp"

namespace trainsim {

class Soak {
 public:
  explicit Soak(int rounds) : rounds_(rounds) {}
  // Loads Level1 with train 1.
  void start(engine::Engine& engine);
  // After every frame: moves on from a result screen once it has been up for a moment.
  void afterFrame(engine::Engine& engine);
  bool finished() const { return round_ >= rounds_; }
  // One line per round: "soak: round R: W won, L lost, resident memory M MiB".
  const std::vector<std::string>& rounds() const { return lines_; }
  int lost() const { return lostTotal_; }

 private:
  void load(engine::Engine& engine);
  int rounds_;
  int round_ = 0;
  int level_ = 1;
  int won_ = 0, lost_ = 0, lostTotal_ = 0;
  double resultSince_ = -1.0;
  std::vector<std::string> lines_;
};

// The process's resident memory in KiB (0 where the system does not tell).
long residentKiB();

}  // namespace trainsim
