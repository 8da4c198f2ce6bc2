#pragma once
// Level selection: four pages of five level buttons; the levels play has unlocked can be
// chosen, the newest of them in yellow. The chosen level is the current level of the run.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/audio.hpp"
#include "engine/core/core.hpp"
#include "engine/gui/gui.hpp"

namespace game::screens {

class LevelSelection1 : public engine::Component {
 public:
  // The level being played (1-based); it lives for the run, across scene loads.
  static std::int32_t level;
  static void resetStatics() { level = 1; }

  engine::GameObject* LevelSet1 = nullptr;
  engine::GameObject* LevelSet2 = nullptr;
  std::string buttonsound = "button_click";
  engine::AudioSource* btnSnd = nullptr;
  engine::ScreenImage* home = nullptr;
  engine::ScreenImage* bg = nullptr;
  std::vector<engine::ScreenImage*> LevelsNew;
  std::vector<engine::TextureRef> Button;
  std::vector<engine::GameObject*> Worlds;
  std::int32_t CurWorld = 1;
  engine::ScreenImage* Next = nullptr;
  engine::ScreenImage* Prev = nullptr;
  float ScreenWidth = 1280.0f;
  float ScreenHeight = 800.0f;
  std::vector<engine::ScreenImage*> allTextures;

  // The newest unlocked level's tint.
  static constexpr engine::Color kNewest{1.0f, 235.0f / 255.0f, 4.0f / 255.0f, 1.0f};

  void start() override;
  void update() override;

  void PlayButtonSound();
  void CheckWorlds();
  void LoadingPage();
  void HomePage();
  void PreviousLevel();
  void backBtn();
  void PrevSet();
  void NextSet();

 protected:
  void declareOperations(engine::OperationTable& ops) override;
};

class LevelSelectionButton : public engine::Component {
 public:
  std::int32_t currentLevel = 1;
  engine::ScreenImage* lockImg = nullptr;

  void start() override;
  void LoadNextLevel();
};

}  // namespace game::screens
