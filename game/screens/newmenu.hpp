#pragma once
// The main menu: coins and experience, play (to train selection), the settings page with
// the sound switch, more games and the game-service buttons; the elements slide in and
// out with tweens while the camera flies over the station to its menu pose.
#include <string>
#include <vector>

#include "engine/audio/audio.hpp"
#include "engine/core/core.hpp"
#include "engine/gui/gui.hpp"

namespace game::screens {

class Newmenu : public engine::Component {
 public:
  static Newmenu* instance;
  // The sound switch, on at every program start (the stored "sound" is not read back).
  static bool sound;
  static void resetStatics() {
    instance = nullptr;
    sound = true;
  }

  engine::ScreenImage* dummy = nullptr;
  std::string buttonsound = "button_click";
  engine::AudioSource* btnSnd = nullptr;
  engine::ScreenImage* Title = nullptr;
  engine::GameObject* topbar = nullptr;
  engine::ScreenText* totalcoins = nullptr;
  engine::ScreenText* skilltext = nullptr;
  engine::ScreenImage* settingsbutton = nullptr;
  engine::ScreenImage* fb = nullptr;
  engine::ScreenImage* leaderboard = nullptr;
  engine::ScreenImage* achievements = nullptr;
  engine::ScreenImage* moregames = nullptr;
  engine::ScreenImage* play = nullptr;
  engine::GameObject* gplus = nullptr;
  engine::ScreenImage* signin = nullptr;
  engine::ScreenImage* signout = nullptr;
  engine::GameObject* sbg = nullptr;
  engine::ScreenImage* settings_home = nullptr;
  engine::ScreenImage* settings_moregames = nullptr;
  engine::ScreenImage* soundbutton = nullptr;
  engine::ScreenImage* sounddummy = nullptr;
  engine::ScreenImage* bg = nullptr;
  bool menupage = false;
  bool settingspage = false;
  float ScreenWidth = 1280.0f;
  float ScreenHeight = 800.0f;
  std::vector<engine::ScreenImage*> allTextures;

  void awake() override;
  void start() override;
  void update() override;
  void onDestroy() override;

  void ShowMenu();
  engine::Routine ShowMenuElements();
  engine::Routine HideMenuElements();
  engine::Routine ShowSettingspage();
  engine::Routine HideSettingspage();
  void CheckSound();
  void ShowAd();
  void NextPage();
  void PlayButtonSound();
  void SetUIResolution();

 protected:
  void declareOperations(engine::OperationTable& ops) override;

 private:
  void feedback(engine::ScreenImage& button);
};

// The camera's flight from its start pose to the menu pose, once the daily panel is closed.
class MenuCamera : public engine::Component {
 public:
  engine::ScreenImage* dummy = nullptr;
  engine::GameObject* daily = nullptr;
  engine::GameObject* test = nullptr;
  engine::GameObject* t3 = nullptr;
  bool test1 = false;
  // The clip played once on the camera's own source during the flight.
  std::string introClip = "train station announcement";

  void update() override;

 private:
  engine::Routine intro();
  void setTestSound(bool on);
};

}  // namespace game::screens
