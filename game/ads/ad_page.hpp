#pragma once
// The full-screen page our stand-in networks show as their ads: an interstitial of one of
// our own games with a close button that comes late, or a rewarded video (our own clip)
// with a countdown and a skip button that ends it without the reward. One page at a time;
// while it shows, taps reach only the page. Its timers run on the unscaled clock, so a
// paused game does not hold an ad's close button back.
#include <functional>
#include <string>

#include "engine/core/component.hpp"

namespace engine {
class GameObject;
class ScreenImage;
class ScreenText;
class VideoPlayer;
}  // namespace engine

namespace game::ads {

class AdPage : public engine::Component {
 public:
  static AdPage* instance;
  static void resetStatics() { instance = nullptr; }
  static constexpr float kDepth = 1200.0f;

  enum class Kind { Interstitial, Rewarded };
  struct Handlers {
    std::function<void()> started;           // the video began playing (rewarded)
    std::function<void()> completed;         // the video played to its end (rewarded)
    std::function<void()> clicked;           // the player followed the ad's link
    std::function<void(bool completed)> closed;  // the page is gone
  };

  // False (and nothing shown) while another ad shows or when the clip cannot be played.
  bool show(Kind kind, std::string networkName, Handlers handlers);
  bool isShowing() const { return showing_; }
  // Takes the page away as if the player had closed it now.
  void dismiss() {
    if (showing_) close(videoDone_);
  }
  Kind kind() const { return kind_; }
  // Whole seconds of video left, as the countdown shows them.
  int secondsLeft() const;

  void awake() override;
  void onDestroy() override;
  void update() override;

 private:
  void build();
  void layout();
  void close(bool completed);

  bool showing_ = false;
  Kind kind_ = Kind::Interstitial;
  bool videoDone_ = false;
  double shownAt_ = 0.0;
  int lastShownSeconds_ = -2;  // the countdown text is rebuilt only when its number changes
  int floorId_ = 0;
  Handlers handlers_;

  engine::GameObject* root_ = nullptr;
  engine::GameObject* house_ = nullptr;
  engine::GameObject* video_ = nullptr;
  engine::ScreenImage* backdrop_ = nullptr;
  engine::ScreenImage* picture_ = nullptr;
  engine::ScreenImage* install_ = nullptr;
  engine::ScreenImage* closeBtn_ = nullptr;
  engine::ScreenImage* skipBtn_ = nullptr;
  engine::ScreenImage* screen_ = nullptr;
  engine::ScreenText* tag_ = nullptr;
  engine::ScreenText* countdown_ = nullptr;
  engine::ScreenText* title_ = nullptr;
  engine::ScreenText* blurb_ = nullptr;
  engine::ScreenText* installText_ = nullptr;
  engine::ScreenText* skipText_ = nullptr;
  engine::VideoPlayer* player_ = nullptr;
};

}  // namespace game::ads
