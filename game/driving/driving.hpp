#pragma once
// The door to game/driving: the components of a level scene that drive the train.
#include "game/driving/ai_trains.hpp"
#include "game/driving/cam_follow.hpp"
#include "game/driving/change_the_train.hpp"
#include "game/driving/check_trigger.hpp"
#include "game/driving/game_manager_script.hpp"
#include "game/driving/level_tables.hpp"
#include "game/driving/loadable_assets.hpp"
#include "game/driving/objectives.hpp"
#include "game/driving/checking.hpp"
#include "game/driving/intro_script.hpp"
#include "game/driving/motion.hpp"
#include "game/driving/mouseorbit_improved.hpp"
#include "game/driving/move_train.hpp"
#include "game/driving/pause_page.hpp"
#include "game/driving/rounding.hpp"
#include "game/driving/scenery.hpp"
#include "game/driving/signal_script.hpp"
#include "game/driving/slider.hpp"
#include "game/driving/train_left_right_cntrl.hpp"
#include "game/driving/train_move_controller.hpp"
#include "game/driving/train_sound.hpp"
#include "game/driving/v_slider_ram.hpp"

namespace game::driving {

// Back to a fresh run: every static of the driving components.
void resetStatics();

}  // namespace game::driving
