#include "game/screens/welcome_page_handler.hpp"

#include <exception>

#include "engine/platform/system_bridge.hpp"
#include "engine/store/store_module.hpp"
#include "engine/tween/tween.hpp"
#include "game/ads/ad_manager.hpp"
#include "game/ads/reward_callbacks_handler.hpp"
#include "game/screens/screen_support.hpp"
#include "game/shell/shell.hpp"

namespace game::screens {

WelcomePageHandler* WelcomePageHandler::instance = nullptr;

void WelcomePageHandler::awake() {
  instance = this;
  FirstRunPage::instance = this;
  gameObject().setActive(false);
}

void WelcomePageHandler::onDestroy() {
  if (instance == this) instance = nullptr;
  if (FirstRunPage::instance == this) FirstRunPage::instance = nullptr;
}

void WelcomePageHandler::Open() {
  engine::log::error("----------- welcomegift open");
  gameObject().setActive(true);
  if (PopUp) {
    PopUp->transform().localPosition = {0.0f, 0.0f, PopUp->transform().localPosition.z};
    engine::TweenOptions spring;
    spring.duration = 0.4f;
    spring.ease = engine::Ease::Spring;
    spring.local = true;
    // The page is laid out in viewport units, so 1000 pixels of the design page is 1000/800 of the height.
    engine::tween::moveFromY(*PopUp, 1000.0f / 800.0f, spring);
  }
}

void WelcomePageHandler::Close() {
  gameObject().setActive(false);
  if (game::ads::AdManager* ads = game::ads::AdManager::instance) ads->LoadFirstScene();
}

void WelcomePageHandler::update() {
  using game::shell::pressedOn;
  auto pressed = [&](engine::ScreenImage* button) { return button && button->isDrawn() && pressedOn(*button); };
  if (pressed(AcceptBtn)) {
    playOn(btnSnd, buttonsound);
    Acceptbuttonclicked();
  } else if (claimInteractive_ && pressed(ClaimBtn)) {
    playOn(btnSnd, buttonsound);
    claimBtnClick();
  } else if (pressed(TermsBtn)) {
    playOn(btnSnd, buttonsound);
    Termsbuttonclicked();
  } else if (pressed(PrivacyBtn)) {
    playOn(btnSnd, buttonsound);
    Privacypolicyclicked();
  } else if (pressed(CloseAppBtn)) {
    playOn(btnSnd, buttonsound);
    Closeappclicked();
  }
}

void WelcomePageHandler::Acceptbuttonclicked() {
  engine::prefs().setString(game::keys::IsGotWelcomeGift, "true");
  Close();
}

void WelcomePageHandler::claimBtnClick() {
  // The gift is paid as coins: a gift button that adds nothing would tell the player a lie.
  // The dispatcher pays it and shows its claim pop-up (or a toast) with the gift's wording.
  const int gift = game::ads::AdManager::instance ? game::ads::AdManager::instance->WelcomeGiftReward : 0;
  if (game::ads::RewardCallbacksHandler* rewards = game::ads::RewardCallbacksHandler::instance) {
    rewards->AddCoins(gift, game::ads::RewardDescType::WelcomeGift, game::ads::RewardType::Coins);
  } else {
    engine::PrefsStore& store = engine::prefs();
    store.setInt(game::keys::TotalMoney, store.getInt(game::keys::TotalMoney) + gift);
    engine::log::info("welcome gift: ", gift, " coins");
  }
  claimInteractive_ = false;
  if (ClaimBtn) ClaimBtn->color.a = 0.45f;
  Close();
}

void WelcomePageHandler::Closeappclicked() {
  engine::SystemBridge* bridge = engine::systemBridge();
  if (!bridge) {
    engine::log::warn("close application: no system bridge in this run");
    return;
  }
  // The platform's refusal must not take the game down: the page stays open.
  try {
    bridge->closeApplication();
  } catch (const std::exception& e) {
    engine::log::error("close application failed: ", e.what());
  }
}

void WelcomePageHandler::Termsbuttonclicked() {
  if (game::ads::AdManager* ads = game::ads::AdManager::instance) ads->Termsofserviceuttonfunction();
}

void WelcomePageHandler::Privacypolicyclicked() {
  if (game::ads::AdManager* ads = game::ads::AdManager::instance) ads->Privacypolicybuttonfunction();
}

}  // namespace game::screens
