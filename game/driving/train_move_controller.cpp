/*
 * Sizes the two lever images at start and sets two shared statics to the same starting value,
 * leaving DiffValue alone.
 */
#include "game/driving/train_move_controller.hpp"

#include "game/shell/shell.hpp"

namespace game::driving {

float TrainMoveController::StartValue = 0.0f;
float TrainMoveController::MovedValue = 0.0f;
float TrainMoveController::DiffValue = 0.0f;

// Statics outlive any one component, so values from an earlier run stay until this clears them.
void TrainMoveController::resetStatics() {
  StartValue = 0.0f;
  MovedValue = 0.0f;
  DiffValue = 0.0f;
}

void TrainMoveController::start() {
  if (AccelBg) shell::GuiTextureSizer(*AccelBg, 100, 248, buildTexPageWidth, buildTexPageHeight);
  if (Accel) shell::GuiTextureSizer(*Accel, 124, 44, buildTexPageWidth, buildTexPageHeight);
  StartValue = 0.06f;
  MovedValue = 0.06f;
}

}  // namespace game::driving
