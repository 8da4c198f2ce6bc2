#pragma once
// The pages a level shows over its HUD besides the pause panel: the controls page (the
// second pause page, opened from the pause panel's CONTROLS button) and the help pages,
// opened from the controls page and shown before driving on the first play of Level1.
#include "engine/core/core.hpp"
#include "engine/gui/gui.hpp"
#include "game/driving/driving.hpp"

namespace content {

struct LevelOverlays {
  game::driving::Pausepage* pausePage = nullptr;  // on "Pausepage"
  game::driving::HelpImage* help = nullptr;       // on "HelpImage"
  engine::ScreenImage* controlsBtn = nullptr;     // "ControlsBtn", on the pause panel
  engine::ScreenImage* helpBtn = nullptr;         // "HelpBtn", on the controls page
};

// `hud` is the HUD group the pause panel belongs to; `helpFirstPlay`: the level shows the
// help pages before driving when it has never been started.
LevelOverlays buildLevelOverlays(engine::Scene& scene, engine::GameObject& hud, game::driving::GameManagerScript* manager,
                                 int level, bool helpFirstPlay);

// Shows the CONTROLS button while the pause panel is open and opens the controls page
// from it; the controls page's HELP button closes the pause panel and opens the help.
class PauseExtras : public engine::Component {
 public:
  game::driving::GameManagerScript* manager = nullptr;
  engine::ScreenImage* controlsBtn = nullptr;
  engine::ScreenImage* helpBtn = nullptr;
  game::driving::Pausepage* page = nullptr;
  game::driving::HelpImage* help = nullptr;

  void update() override;

 private:
  bool pageOpen_ = false;
};

}  // namespace content
