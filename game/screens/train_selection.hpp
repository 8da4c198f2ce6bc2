#pragma once
// Train selection: browse the eight trains with a camera gliding between them, buy the
// ones not owned with coins, earn coins from the channel reward or a rewarded video, and
// go on to level selection with an owned train.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/audio.hpp"
#include "engine/core/core.hpp"
#include "engine/gui/gui.hpp"

namespace game::screens {

class TrainSelection : public engine::Component {
 public:
  // The train shown and chosen (1 to 8); it lives for the run, across scene loads.
  static std::int32_t trainno;
  static void resetStatics() { trainno = 1; }

  // Coins of each train; element n-1 is train n, element 0 (train 1, always owned) unused.
  static constexpr std::array<int, 8> kBuyPrices{0, 1500, 1500, 1900, 2300, 2700, 3100, 3500};

  std::string buttonsound = "button_click";
  engine::AudioSource* btnSnd = nullptr;
  engine::AudioSource* nxtBtnSound = nullptr;
  std::string nextButtonSound = "rail_clack";
  engine::ScreenImage* Backbtn = nullptr;
  engine::ScreenImage* YouTubeBtn = nullptr;
  engine::ScreenImage* watchVideoBtn = nullptr;
  engine::ScreenImage* play = nullptr;
  engine::ScreenImage* cost = nullptr;
  std::vector<engine::TextureRef> traincosts;
  engine::ScreenImage* buy = nullptr;
  std::vector<int> buyprices{kBuyPrices.begin(), kBuyPrices.end()};
  engine::GameObject* cam = nullptr;
  engine::ScreenImage* Trainimage = nullptr;
  std::vector<engine::TextureRef> trainimg;
  std::vector<engine::GameObject*> points;
  engine::ScreenImage* left = nullptr;
  engine::ScreenImage* right = nullptr;
  engine::ScreenText* skilltext = nullptr;
  engine::ScreenText* totalcoins = nullptr;
  float ScreenWidth = 1280.0f;
  float ScreenHeight = 800.0f;
  std::vector<engine::ScreenImage*> allTextures;
  // Written on the price tag (the price of a train not owned) and on the name plate.
  engine::ScreenText* costtext = nullptr;
  engine::ScreenText* trainname = nullptr;
  std::vector<std::string> trainnames;
  std::string channelPage;
  // The lock overlay of one train (shown while that train is on display and not owned).
  class WatchToUnlockWeapon* watchUnlock = nullptr;

  void start() override;
  void update() override;

  void CheckTrainNo();
  void CheckLocks();
  engine::Routine MoveObject(engine::Transform* target, glm::quat from, glm::quat to);
  void PreviousPage();
  void addCoins();
  void PlayButtonSound();
  void PlayNextBtnSound();
  void SetUIResolution();

  bool owned(int n) const;

 protected:
  void declareOperations(engine::OperationTable& ops) override;

 private:
  void buyShownTrain();
  void showBalance();
  engine::RoutineId turning_ = 0;
};

}  // namespace game::screens
