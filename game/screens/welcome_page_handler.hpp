#pragma once
// The first-run welcome page: shown by the start-up until the player accepts the terms
// of service and privacy policy once. It also offers a gift and a way to close the program.
#include <string>

#include "engine/audio/audio.hpp"
#include "engine/core/core.hpp"
#include "engine/gui/gui.hpp"
#include "game/ads/ad_manager.hpp"

namespace game::screens {

class WelcomePageHandler : public engine::Component, public game::ads::FirstRunPage {
 public:
  static WelcomePageHandler* instance;
  static void resetStatics() { instance = nullptr; }

  engine::GameObject* PopUp = nullptr;
  engine::ScreenImage* ClaimBtn = nullptr;
  engine::ScreenText* Desc = nullptr;
  // The page's buttons, pressed through the pointer like every other screen's.
  engine::ScreenImage* AcceptBtn = nullptr;
  engine::ScreenImage* TermsBtn = nullptr;
  engine::ScreenImage* PrivacyBtn = nullptr;
  engine::ScreenImage* CloseAppBtn = nullptr;
  std::string buttonsound = "button_click";
  engine::AudioSource* btnSnd = nullptr;

  void awake() override;
  void update() override;
  void onDestroy() override;

  void Open() override;
  bool isOpen() const override { return gameObject().activeSelf(); }
  void Close();
  void Acceptbuttonclicked();
  void claimBtnClick();
  void Closeappclicked();
  void Termsbuttonclicked();
  void Privacypolicyclicked();

  // The gift can be claimed once per page; after that the button no longer reacts.
  bool claimInteractive() const { return claimInteractive_; }

 private:
  bool claimInteractive_ = true;
};

}  // namespace game::screens
