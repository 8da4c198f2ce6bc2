#pragma once
// The daily reward panel of the menu: a calendar of seven days, the claim button and the
// stamp on the claimed day. It shows while today's coins wait to be claimed and hides
// itself 3 s after the claim; the menu camera waits for it (MenuCamera::daily).
#include <array>
#include <vector>

#include "engine/core/core.hpp"
#include "engine/gui/gui.hpp"
#include "game/ads/popups.hpp"
#include "game/screens/daily_streak.hpp"

namespace game::screens {

class DailyReward : public engine::Component {
 public:
  std::array<engine::ScreenImage*, 7> daytex{};
  engine::ScreenImage* claim = nullptr;
  engine::ScreenImage* today = nullptr;
  engine::ScreenImage* blackbg = nullptr;
  std::array<float, 7> pos{};
  std::array<int, 7> totalcoinsadded{kDailyCoins};
  int totaldays = 1;
  bool testing = false;
  float ScreenWidth = 1280.0f;
  float ScreenHeight = 800.0f;
  float DivideX = 0.0f, DivideY = 0.0f, DivideWidth = 0.0f, DivideHeight = 0.0f;
  std::vector<engine::ScreenImage*> allTextures;
  // Shown on a tile once its day is behind the player (claimed or let go).
  engine::TextureRef pastDayTile;

  void start() override;
  void update() override;
  // While the panel shows, taps reach only it (the menu's buttons wait behind it).
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

  void dayCheck();
  void GiveGift();
  void ShowPointsEarned();
  void Check();
  void SetUIResolution();

 protected:
  void declareOperations(engine::OperationTable& ops) override;

 private:
  ads::ModalFloor floor_;
};

}  // namespace game::screens
