#pragma once
// A passive picture of the lever: sized at start, it takes no input and nothing reads it.
#include "engine/core/core.hpp"
#include "engine/gui/gui.hpp"

namespace game::driving {

class TrainMoveController : public engine::Component {
 public:
  engine::ScreenImage* AccelBg = nullptr;
  engine::ScreenImage* Accel = nullptr;
  float buildTexPageWidth = 1280.0f;
  float buildTexPageHeight = 800.0f;

  static float StartValue;
  static float MovedValue;
  static float DiffValue;
  static void resetStatics();

  void start() override;
};

}  // namespace game::driving
