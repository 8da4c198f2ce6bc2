#pragma once
// The level intro: the intro camera glides along the world z axis, the screen darkens and
// brightens again, and the follow camera takes over.
#include "engine/core/core.hpp"
#include "engine/gui/gui.hpp"

namespace game::driving {

class IntroScript : public engine::Component {
 public:
  bool MovingZPlus = false;
  bool MovingZMinus = false;
  engine::ScreenImage* BlackImage = nullptr;
  engine::ScreenImage* CamBtn = nullptr;
  engine::GameObject* Camera1 = nullptr;  // carries the CamFollow enabled at the end
  engine::GameObject* Buttons = nullptr;
  bool TempBool = false;
  float buildTexPageWidth = 1280.0f;
  float buildTexPageHeight = 800.0f;

  void start() override;
  void update() override;
  void MakeBlackImageTrue();
  void MakeBlackImageFalse();

 protected:
  void declareOperations(engine::OperationTable& ops) override;

 private:
  void setFollowEnabled(bool on);
};

}  // namespace game::driving
