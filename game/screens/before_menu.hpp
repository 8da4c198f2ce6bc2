#pragma once
// The title screen: the game's title zooms in for a second, then the menu loads.
#include <vector>

#include "engine/core/core.hpp"
#include "engine/gui/gui.hpp"

namespace game::screens {

class BeforeMenu : public engine::Component {
 public:
  engine::ScreenImage* tap = nullptr;
  engine::ScreenImage* bg = nullptr;
  engine::ScreenImage* title = nullptr;
  float ScreenWidth = 1280.0f;
  float ScreenHeight = 800.0f;
  std::vector<engine::ScreenImage*> allTextures;

  void awake() override;
  void start() override;
  void update() override;
  void Check();
  void NextLevel();

 protected:
  void declareOperations(engine::OperationTable& ops) override;
};

}  // namespace game::screens
