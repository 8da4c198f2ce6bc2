/*
 * Declares the component that runs the HUD, the pause panel and the time limit of a level. The
 * engine drives it through the start, update and onGui overrides, and the private helpers split
 * that work into sizing, pop-ups, depth changes and read-outs. The widget pointers all start null,
 * so whatever builds the scene has to fill them in. Only the start time is static and shared by
 * all instances; the other data belongs to one component.
 */
#pragma once
// The session controller of a level: the HUD around the driving controls (pause, lights,
// horn, bell, the speed-limit panel and its read-outs, the over-speed warning), the pause
// panel, the countdown that fails the level at time-up, the tutorial pop-ups of the first
// levels, and the in-game page report.
#include <array>
#include <cstdint>
#include <string>

#include "engine/core/core.hpp"
#include "engine/gui/gui.hpp"

namespace game::driving {

class GameManagerScript : public engine::Component {
 public:
  // Raw pointers with no destructor declared here: destroying the component does not free the
  // widgets.
  engine::ScreenImage* InGameHud = nullptr;
  engine::ScreenImage* PauseBtn = nullptr;
  engine::ScreenImage* SpeedLimitHud = nullptr;
  engine::ScreenImage* LightsBtn = nullptr;
  engine::ScreenImage* HornBtn = nullptr;
  engine::ScreenImage* BellBtn = nullptr;
  engine::ScreenImage* CamBtn = nullptr;
  engine::ScreenImage* StopBtn = nullptr;
  engine::ScreenImage* LeftRightBg = nullptr;
  engine::ScreenImage* LeftRightController = nullptr;
  engine::ScreenText* SpeedLimit = nullptr;
  engine::ScreenText* CurrentSpeed = nullptr;
  engine::ScreenText* CurrentXp = nullptr;
  engine::ScreenText* TimeLimit = nullptr;
  float countDownSeconds = 0.0f;
  float restSeconds = 0.0f;
  std::int32_t displaySeconds = 0;
  std::int32_t displayMinutes = 0;
  std::int32_t roundedRestSeconds = 0;
  std::string text;
  engine::ScreenImage* SliderPopUp = nullptr;
  engine::ScreenImage* CameraPopup = nullptr;
  engine::ScreenImage* SpeedPopup = nullptr;
  engine::ScreenImage* TimePopUp = nullptr;
  engine::ScreenImage* StopPopUp = nullptr;
  engine::ScreenImage* HornPopUp = nullptr;
  engine::ScreenImage* SignalPopUp = nullptr;
  engine::ScreenImage* AlphaImg = nullptr;
  engine::GameObject* MainCam2 = nullptr;
  bool TempBoolForSliderPopUp = true;
  engine::ScreenImage* RightTurn = nullptr;
  engine::ScreenImage* LeftTurn = nullptr;
  engine::ScreenImage* PauseBg = nullptr;
  engine::ScreenImage* PauseBlack = nullptr;
  engine::ScreenImage* Retry = nullptr;
  engine::ScreenImage* Home = nullptr;
  engine::ScreenImage* Resume = nullptr;
  engine::ScreenImage* OverSpeedTex = nullptr;
  engine::ScreenImage* Temp = nullptr;
  bool HornSoundBool = true;
  bool BellSoundBool = true;
  // The same default page as IntroScript and ObjectiveScript pass to GuiTextureSizer, where a
  // full-page image measures 1280 by 800.
  float buildTexPageWidth = 1280.0f;
  float buildTexPageHeight = 800.0f;

  // The scaled clock when the level started.
  static float startTime;
  // A static keeps its value when a component is destroyed, so startTime needs a reset that does
  // not depend on an instance.
  static void resetStatics();

  void start() override;
  void update() override;
  void onGui() override;

  void ShowAd();
  void MakeTimeScale0();
  void MakeBellSoundTrue();
  void MakeHornSoundTrue();
  void TimeForLevels();
  void ResetTimer();

  void showPausePanel(bool show);
  bool paused() const;

 protected:
  // As in IntroScript, methods started by name through invoke must be registered under exactly
  // that string; the compiler cannot check the match.
  void declareOperations(engine::OperationTable& ops) override;

 private:
  // Five values for seven pop-up pointers: the slider and signal pop-ups have none.
  enum class Tutorial { Camera, Speed, Time, Stop, Horn };
  void sizeHud();
  void levelOnePopUps();
  // The flag and the list are views of the caller's data. Copy them if they must outlive the call.
  void showFlagPopUp(engine::ScreenImage* popUp, std::string_view flag, float alphaDepth,
                     std::initializer_list<std::pair<engine::ScreenElement*, float>> inFront);
  void dismissIfHeld(engine::ScreenImage* popUp, bool restoreDepths);
  void setDepths(float others, std::initializer_list<std::pair<engine::ScreenElement*, float>> inFront);
  void restoreDepths();
  void simplePopUp(engine::ScreenImage* popUp, std::string_view flag);
  void readOuts();
  // The length is part of the type, so adding an element means changing the 12 here and in the
  // definition; a slot left without an initialiser would be null.
  std::array<engine::ScreenElement*, 12> depthElements() const;

  bool failedForTime_ = false;
  bool isLevelOne_ = false;
  int levelNumber_ = 0;
  std::array<engine::TracedValue, 7> traces_;
};

}  // namespace game::driving
