#pragma once
// Rewards for the player's attention: the follow-the-channel bonus as a component of its
// own, and a lock overlay that a number of rewarded videos opens. (The upgrade-for-a-video
// pop-up lives with the other reward pop-ups on the ads layer's canvas.)
#include <functional>
#include <memory>
#include <string>

#include "engine/core/core.hpp"
#include "engine/gui/gui.hpp"

namespace game::screens {

class subscribeandEarn : public engine::Component {
 public:
  engine::GameObject* watchVideoBtn = nullptr;
  engine::GameObject* YouTubeBtn = nullptr;
  engine::ScreenText* TotalCoins = nullptr;
  // Settings: the makers' channel page, and what the video button pays once the channel
  // bonus is taken.
  std::string channelPage = "https://www.example.net/railwright/channel";
  int videoCoins = 100;

  void start() override;
  void update() override;
  void onDestroy() override { *alive_ = false; }
  void subscribe();
  void addCoins();

 protected:
  void declareOperations(engine::OperationTable& ops) override;

 private:
  void showButtons(bool subscribed);
  void showBalance();
  // A video's outcome can arrive after the screen is gone.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Sits on the overlay's object, whose image is what the player taps.
class WatchToUnlockWeapon : public engine::Component {
 public:
  int TotalViews = 3;
  // What the overlay unlocks: the train of this number (set with the scene).
  int GunNum = 0;
  engine::ScreenText* WatchText = nullptr;
  // The screen refreshes what the unlock changed.
  std::function<void()> unlocked;

  void start() override;
  void update() override;
  void onDestroy() override { *alive_ = false; }
  void CheckCount();

 private:
  void writeText();
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace game::screens
