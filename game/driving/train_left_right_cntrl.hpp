#pragma once
// The junction control on the HUD: a small knob that slides left and right and springs
// back, and a left and a right button. They raise the player's turn requests, which the
// level rules use when the train is at a junction.
#include "engine/core/core.hpp"
#include "engine/gui/gui.hpp"

namespace game::driving {

class TrainLeftRightCntrl : public engine::Component {
 public:
  float Xval = 0.0f;
  engine::ScreenImage* Accelator = nullptr;  // "Controller"
  engine::ScreenImage* AccelBg = nullptr;    // "Controller1"
  engine::ScreenImage* AccelBg1 = nullptr;   // "Controller2"
  glm::vec3 Startpos{0.0f};
  bool ishold = false;
  bool Reposition = false;
  glm::vec3 Mousepoint{0.0f};
  engine::ScreenImage* LeftBtn = nullptr;
  engine::ScreenImage* RightBtn = nullptr;
  float buildTexPageWidth = 1280.0f;
  float buildTexPageHeight = 800.0f;

  void start() override;
  void update() override;
  void Getposition();

 protected:
  void declareOperations(engine::OperationTable& ops) override;
};

}  // namespace game::driving
