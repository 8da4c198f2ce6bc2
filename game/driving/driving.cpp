/*
 * Gathers the static resets of the driving classes; a static left out of it carries its old value
 * into the next run.
 */
#include "game/driving/driving.hpp"

namespace game::driving {

void resetStatics() {
  vSliderRam::resetStatics();
  TrainMoveController::resetStatics();
  Checking::resetStatics();
  TrainSound::resetStatics();
  CamFollow::resetStatics();
  GameManagerScript::resetStatics();
  leveltest::resetStatics();
}

}  // namespace game::driving
