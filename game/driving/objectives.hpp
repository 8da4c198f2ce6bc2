#pragma once
// The smaller actors around the stops: the objective page that opens a level, the
// passengers who walk to the train at a station, and the rule that a train touching the
// ground has left the rails and failed the level.
#include <vector>

#include "engine/core/core.hpp"
#include "engine/gui/gui.hpp"
#include "engine/physics/physics.hpp"

namespace game::driving {

class ObjectiveScript : public engine::Component {
 public:
  engine::GameObject* ThisGameObj = nullptr;  // the page
  engine::GameObject* OtherObj = nullptr;     // what it hides while open (the HUD)
  engine::ScreenImage* BlackBg = nullptr;
  engine::ScreenImage* ObjBg = nullptr;
  engine::ScreenImage* ContinueBtn = nullptr;
  engine::ScreenText* Dest = nullptr;
  engine::ScreenText* TimeText = nullptr;
  engine::ScreenText* Stations = nullptr;
  engine::ScreenText* XpReq = nullptr;
  engine::ScreenText* Levelno = nullptr;
  engine::ScreenText* Objective = nullptr;
  engine::ScreenText* Objective1 = nullptr;
  float buildTexPageWidth = 1280.0f;
  float buildTexPageHeight = 800.0f;
  // The level being played (1 to 20); another number leaves the page's own destination.
  int level = 0;

  void start() override;
  void update() override;
};

// The walking animation of a passenger: while CanMove is set, its legs and arms swing.
class WalkCycle : public engine::Component {
 public:
  bool CanMove = false;
  engine::Transform* leftLeg = nullptr;
  engine::Transform* rightLeg = nullptr;
  engine::Transform* leftArm = nullptr;
  engine::Transform* rightArm = nullptr;
  float stridesPerSecond = 1.6f;
  float swingDegrees = 28.0f;

  void update() override;

 private:
  float phase_ = 0.0f;
  bool atRest_ = false;  // standing with the limbs straight: nothing to pose until it walks
};

class MoveChar : public engine::Component {
 public:
  bool CanMove = false;
  engine::GameObject* MoveToObj = nullptr;

  void start() override;
  void update() override;

 private:
  WalkCycle* animator_ = nullptr;
};

class PickUpChars : public engine::Component {
 public:
  std::vector<MoveChar*> Chars;

  void StartMove();
  void HideThem();
};

class GroundLevelFail : public engine::Component {
 public:
  void onCollisionEnter(const engine::Collision& collision) override;
  void onTriggerEnter(engine::Collider& other) override;

 private:
  void fail();
};

}  // namespace game::driving
