#pragma once
// The door to game/screens: the start-up, menu, train and level selection, loading and
// result screens.
#include "game/screens/before_menu.hpp"
#include "game/screens/daily_reward.hpp"
#include "game/screens/daily_streak.hpp"
#include "game/screens/level_complete.hpp"
#include "game/screens/level_failed.hpp"
#include "game/screens/level_selection.hpp"
#include "game/screens/loading_new.hpp"
#include "game/screens/newmenu.hpp"
#include "game/screens/screen_support.hpp"
#include "game/screens/train_selection.hpp"
#include "game/screens/video_unlocks.hpp"
#include "game/screens/welcome_page_handler.hpp"

namespace game::screens {

// Forgets every static of the screens, for a test that starts a new run.
inline void resetStatics() {
  TrainSelection::resetStatics();
  LevelSelection1::resetStatics();
  Newmenu::resetStatics();
  LoadingNew::resetStatics();
  WelcomePageHandler::resetStatics();
}

}  // namespace game::screens
