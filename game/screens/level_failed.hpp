#pragma once
// The level failed screen: names the reason in a headline with a line of advice, and
// offers retry (through the loading screen), home and more games.
#include <vector>

#include "engine/core/core.hpp"
#include "engine/gui/gui.hpp"

namespace game::screens {

class LevelFailed : public engine::Component {
 public:
  engine::ScreenText* failtextmain = nullptr;
  engine::ScreenText* failtext = nullptr;
  engine::ScreenImage* bg = nullptr;
  engine::ScreenImage* retryBtn = nullptr;
  engine::ScreenImage* homeBtn = nullptr;
  engine::ScreenImage* mgBtn = nullptr;
  glm::vec3 homePos{0.42f, 0.2f, 5.0f};
  glm::vec3 mgPos{0.58f, 0.2f, 5.0f};
  float ScreenWidth = 1280.0f;
  float ScreenHeight = 800.0f;
  std::vector<engine::ScreenImage*> allTextures;
  int RanDomNumber = 0;

  void awake() override;
  void start() override;
  void update() override;

  void ShowAd();
  void MouseClicked(glm::vec2 pointer);
  void SetUIResolution();
  void UiTween();

 protected:
  void declareOperations(engine::OperationTable& ops) override;

 private:
  void showReason();
};

}  // namespace game::screens
