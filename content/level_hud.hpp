#pragma once
// The HUD of a level scene around the driving controls: pause, lights, camera, horn and
// bell buttons, the speed-limit panel with its four read-outs, the over-speed warning, the
// junction control, the pause panel, the tutorial pop-ups and the passengers notice; and
// the objective page that opens the level. Every element's object is named after the
// field that holds it, so scripts can say "tap PauseBtn" or "tap ContinueBtn".
#include <string>

#include "content/drive_hud.hpp"
#include "engine/core/core.hpp"
#include "game/driving/driving.hpp"

namespace content {

struct LevelHud {
  engine::GameObject* root = nullptr;  // "HUD": hidden while the objective page is open
  DriveHud drive;
  game::driving::GameManagerScript* manager = nullptr;  // on "GameManager", outside the HUD
  game::driving::TrainLeftRightCntrl* junction = nullptr;
  engine::ScreenImage* hornBtn = nullptr;
  engine::ScreenImage* lightsBtn = nullptr;
  engine::ScreenImage* camBtn = nullptr;
  engine::ScreenImage* morePassengers = nullptr;
};

struct ObjectivePageTexts {
  int level = 0;
  std::string time, stations, xp, levelLabel, line;
};

LevelHud buildLevelHud(engine::Scene& scene);
game::driving::ObjectiveScript& buildObjectivePage(engine::Scene& scene, engine::GameObject& hud,
                                                   const ObjectivePageTexts& texts);

// The floating "+50 XP" text of a horn point, made on demand ("XPPop").
engine::GameObject* makeXpPop(engine::Scene& scene, glm::vec3 position);

// Keeps a text shown exactly while an image is: the notices carry their words this way.
class ShowWithImage : public engine::Component {
 public:
  engine::ScreenImage* image = nullptr;
  void lateUpdate() override;
};

// Shows the head-light button's on or off picture as the light is.
class LightButtonLook : public engine::Component {
 public:
  engine::ScreenImage* button = nullptr;
  void lateUpdate() override;
};

}  // namespace content
