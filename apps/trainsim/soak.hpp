#pragma once
// The soak: the twenty levels back to back, round after round, played through the whole
// game as a player goes: from the first screen to the menu, train selection (the train
// changing every level, bought once the coins are there), level selection, the level and
// its result screen, and on. The autopilot works every screen; the soak only tells it what
// to pick next. After every round it logs the levels won and lost and the process's
// resident memory, so that a leak shows as a figure that keeps growing.
#include <memory>
#include <string>
#include <vector>

#include "apps/trainsim/autopilot.hpp"
#include "engine/core/core.hpp"

namespace trainsim {

class Soak {
 public:
  explicit Soak(int rounds) : rounds_(rounds), choice_(std::make_shared<MenuChoice>()) {}
  // Opens the game at its first screen, wanting Level1 with train 1.
  void start(engine::Engine& engine);
  // After every frame: counts each result and moves the choice on to the next level.
  void afterFrame(engine::Engine& engine);
  bool finished() const { return round_ >= rounds_ || !stuck_.empty(); }
  // Why the soak stopped short: a screen it could not get past; empty otherwise.
  const std::string& stuck() const { return stuck_; }
  // What the autopilot is to pick in the menus.
  std::shared_ptr<const MenuChoice> choice() const { return choice_; }
  // One line per round: "soak: round R: W won, L lost, resident memory M MiB".
  const std::vector<std::string>& rounds() const { return lines_; }
  int lost() const { return lostTotal_; }

 private:
  void choose();
  int rounds_;
  int round_ = 0;
  int level_ = 1;
  int won_ = 0, lost_ = 0, lostTotal_ = 0;
  std::shared_ptr<MenuChoice> choice_;
  std::string scene_;
  double sceneSince_ = 0.0;
  std::string stuck_;
  std::vector<std::string> lines_;
};

// The process's resident memory in KiB (0 where the system does not tell).
long residentKiB();

}  // namespace trainsim
