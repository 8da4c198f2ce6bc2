#pragma once
// "Progress cannot be saved: ..." across the top of every screen outside the levels while
// the player store cannot write its file. It is drawn only (never hit-tested), so it does
// not stand in the way of play, and it goes away by itself once a save succeeds.
#include <string>

#include "engine/core/core.hpp"
#include "engine/gui/gui.hpp"

namespace trainsim {

class SaveProblemNotice : public engine::Component {
 public:
  void update() override;

  engine::ScreenText* text = nullptr;
  engine::ScreenImage* strip = nullptr;  // behind the text, so it reads on any screen

 private:
  std::string shown_;
};

// Adds the notice to each scene that is not a level as it loads.
void installSaveProblemNotice(engine::Engine& engine);

// The line the notice shows for a store problem.
std::string saveProblemLine(const std::string& problem);

}  // namespace trainsim
