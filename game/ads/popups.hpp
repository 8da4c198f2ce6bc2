#pragma once
// The engagement pop-ups on the ads layer's persistent interface: rate, share, like, the
// social buttons and the social panel, the exit pop-up, and the bridge to the web-view
// plug-in. Each is the single instance of its class for the whole run. A pop-up that
// shows is modal: taps reach only it.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.hpp"

namespace engine {
class Engine;
class GameObject;
class ScreenImage;
class ScreenText;
}  // namespace engine

namespace game::ads {

// Pop-up pages draw above every screen, below the ad pages and the web view.
inline constexpr float kPopupDepth = 500.0f;

// Pop-ups hide themselves when they are made.
void hideOwnObject(engine::Component& component);

// Keeps taps on a pop-up while it shows.
class ModalFloor {
 public:
  void raise(engine::Engine& engine, float depth);
  void lower(engine::Engine& engine);

 private:
  int id_ = 0;
};

// A pop-up page: the single instance of its class, hidden when it is made, modal while
// it shows.
template <typename T>
class PopupPage : public engine::Component {
 public:
  static inline T* instance = nullptr;
  static void resetStatics() { instance = nullptr; }

  void awake() override {
    instance = static_cast<T*>(this);
    hideOwnObject(*this);
  }
  void onEnable() override { floor_.raise(engine(), kPopupDepth); }
  void onDisable() override { floor_.lower(engine()); }
  void onDestroy() override {
    floor_.lower(engine());
    if (instance == this) instance = nullptr;
  }

 private:
  ModalFloor floor_;
};

class RatePopHandler : public PopupPage<RatePopHandler> {
 public:
  // Also forgets the rate-success subscribers.
  static void resetStatics();

  engine::GameObject* PopUp = nullptr;
  std::vector<engine::GameObject*> FillStars;
  engine::GameObject* RateBtn = nullptr;
  engine::GameObject* ThankYouBtn = nullptr;
  engine::ScreenText* Desc = nullptr;
  // The empty stars the player taps, and the close button.
  std::vector<engine::ScreenImage*> Stars;
  engine::ScreenImage* CloseBtn = nullptr;

  // Fires when the player rated or said thank you.
  static int subscribeRateSuccess(std::function<void()> handler);
  static void unsubscribeRateSuccess(int id);

  void update() override;

  void Open();
  void StarClick(int stars);
  void ThankYouClick();
  void RateClick();
  void Close();

 private:
  static void fireRateSuccess();
};

// A rate button of a screen (the component sits on the button's image).
class RateBtnHandler : public engine::Component {
 public:
  bool interactable = true;
  void start() override;
  void onEnable() override;
  void onDisable() override;
  void update() override;

 private:
  int subscription_ = 0;
};

class SharePopHandler : public PopupPage<SharePopHandler> {
 public:
  engine::GameObject* PopUp = nullptr;
  engine::GameObject* CloseBtn = nullptr;
  engine::ScreenText* Desc = nullptr;
  engine::ScreenImage* ShareBtn = nullptr;

  void update() override;

  void Open();
  void ShareClick();
  void Close();
};

// A like button (on its image).
class FBLikeNewHandler : public engine::Component {
 public:
  void update() override;
  void press();
};

// One button per social action (on its image), paying its RewardCoins.
class SocialActionButton : public engine::Component {
 public:
  int RewardCoins = 0;
  void update() override;
  void press();

 protected:
  virtual void act(int coins) = 0;
};
class FBLikeHandler : public SocialActionButton {
  void act(int coins) override;
};
class FBShareHandler : public SocialActionButton {
  void act(int coins) override;
};
class TwitterFollowHandler : public SocialActionButton {
  void act(int coins) override;
};
class InstagramFollowHandler : public SocialActionButton {
  void act(int coins) override;
};
class YoutubeSubscribeHandler : public SocialActionButton {
  void act(int coins) override;
};

class SocialBtnsController : public PopupPage<SocialBtnsController> {
 public:
  engine::GameObject* FacebookBtn = nullptr;
  engine::GameObject* YoutubeBtn = nullptr;
  engine::GameObject* TwitterBtn = nullptr;
  engine::GameObject* InstagramBtn = nullptr;
  engine::ScreenText* FBCoinsTxt = nullptr;
  engine::ScreenText* YoutubeCoinsTxt = nullptr;
  engine::ScreenText* TwitterCoinsTxt = nullptr;
  engine::ScreenText* InstagramCoinsTxt = nullptr;
  int FBRewardCoins = 50;
  int YoutubeRewardCoins = 50;
  int TwitterRewardCoins = 50;
  int InstagramRewardCoins = 50;
  int currentBtn = 0;
  engine::ScreenImage* CloseBtn = nullptr;

  void onEnable() override;
  void update() override;

  void Open();
  void Close();
  // network: 0 social network page, 1 video channel, 2 short-message network, 3 photo network.
  void BtnClick(int network);
  // The button the panel offers now, -1 for none.
  int shownButton() const;

 private:
  void refresh();
  void displayStep();
  engine::GameObject* button(int network) const;
};

class ExitPopHandler : public engine::Component {
 public:
  static ExitPopHandler* instance;
  static void resetStatics() { instance = nullptr; }

  engine::GameObject* ExitInNoNet = nullptr;
  engine::GameObject* PopUp = nullptr;
  engine::GameObject* YesBtn = nullptr;
  engine::GameObject* NoBtn = nullptr;
  bool isNativeExtiOpened = false;

  void awake() override;
  void onDestroy() override;
  void update() override;

  void NoClick();
  void YesClick();
  bool isOpen() const;

 private:
  void open();
  ModalFloor floor_;
};

class WebViewController : public engine::Component {
 public:
  static WebViewController* instance;
  static void resetStatics() { instance = nullptr; }

  bool showWebView = false;
  bool showExitView = false;

  void awake() override;
  void start() override;
  void onDestroy() override;

  void ShowToastMsg(const std::string& text);
  void ShowMoreGames();
  void BackPressedAction();
  void OnWebViewHidden();
  void OpenLink(std::string_view id);
  void ExitApp();

 private:
  // The plug-in's callbacks, by operation name.
  void receive(std::string_view operation, std::string_view argument);
  bool connected_ = false;
};

// Leaves the app cleanly (the store commits on the way out).
void quitApp(engine::Engine& engine);

// Whether the running scene is a level, where the back key pauses instead.
bool inLevelScene(const engine::Engine& engine);

// The pop-up pages under the canvas, in the order AdManager registers them, then the three
// holders that are not pop-ups (exit watch, web-view bridge, ad page).
engine::GameObject& buildPopupCanvas(engine::GameObject& adsObject);

}  // namespace game::ads
