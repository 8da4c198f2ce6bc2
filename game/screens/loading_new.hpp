#pragma once
// The loading screen: loads the chosen level's scene in the background and shows how far
// it has come. The read-out runs half again as fast as the load and stops at 100 %.
#include <memory>
#include <vector>

#include "engine/core/core.hpp"
#include "engine/gui/gui.hpp"

namespace game::screens {

class LoadingNew : public engine::Component {
 public:
  static LoadingNew* instance;
  static void resetStatics() { instance = nullptr; }

  engine::ScreenText* LoadingText = nullptr;
  engine::ScreenText* ProgressStatus = nullptr;
  engine::ScreenImage* fillbg = nullptr;
  engine::ScreenImage* bg = nullptr;
  engine::GameObject* ProgressBar = nullptr;
  std::shared_ptr<engine::AsyncSceneLoad> AsyncOperationObj;
  int progressScaleValue = 0;
  float filllength = 0.0f;
  float perlength = 0.0f;
  float ScreenWidth = 1280.0f;
  float ScreenHeight = 800.0f;
  std::vector<engine::ScreenImage*> allTextures;

  void awake() override;
  void update() override;
  void onDestroy() override;
  void NextScene();

  // The shown percentage for a load progress from 0 to 1.
  static int shownPercent(float progress);

 protected:
  void declareOperations(engine::OperationTable& ops) override;
};

}  // namespace game::screens
