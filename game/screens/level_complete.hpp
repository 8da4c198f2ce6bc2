#pragma once
// The level complete screen: pays the level's coins, unlocks the next level on a first
// win, shows XP, coins and balance with the stars stamping in, and leads on to train
// selection or the menu, asking for a rating or a share at fixed points of the progress.
#include <array>
#include <string>
#include <vector>

#include "engine/audio/audio.hpp"
#include "engine/core/core.hpp"
#include "engine/gui/gui.hpp"

namespace game::screens {

// Coins of each level: entry i belongs to level i + 1.
inline constexpr std::array<int, 20> kLevelScores{400,  500,  600,  700,  800,  900,  1000, 1100, 1200, 1300,
                                                  1400, 1500, 1600, 1700, 1800, 1900, 2000, 2100, 2200, 2300};

class LevelComplete : public engine::Component {
 public:
  std::string buttonsound = "button_click";
  engine::AudioSource* buttonSource = nullptr;  // the controller's own source
  engine::GameObject* ratepopup = nullptr;
  engine::ScreenImage* rateit = nullptr;
  engine::ScreenImage* rateclose = nullptr;
  engine::GameObject* friendspopup = nullptr;
  engine::ScreenImage* share = nullptr;
  engine::ScreenImage* shareclose = nullptr;
  engine::ScreenImage* star1 = nullptr;
  engine::ScreenImage* star2 = nullptr;
  engine::ScreenImage* star3 = nullptr;
  engine::ScreenImage* home = nullptr;
  engine::ScreenImage* next = nullptr;
  engine::ScreenImage* moregames = nullptr;
  engine::ScreenImage* watchVideoBtn = nullptr;
  engine::ScreenText* coinstext = nullptr;
  engine::ScreenText* xptext = nullptr;
  engine::ScreenText* scoretext = nullptr;
  float ScreenWidth = 1280.0f;
  float ScreenHeight = 800.0f;
  std::vector<engine::ScreenImage*> allTextures;
  std::vector<int> levelscores{kLevelScores.begin(), kLevelScores.end()};
  int xpoints = 0;
  int totalxpoints = 0;
  int tcoins = 0;
  int totalscore = 0;
  std::string nextlevel;

  static constexpr std::array<int, 6> kRateMoments{3, 6, 9, 12, 15, 19};
  static constexpr std::array<int, 6> kShareMoments{4, 7, 10, 13, 16, 18};

  void awake() override;
  void start() override;
  void update() override;

  void ShowAd();
  // The upgrade-for-a-video pop-up at the levels the common document lists: the next
  // train not owned for one watched video.
  void OfferUpgrade();
  void HomePage();
  void NextPage();
  void ShowNextLevel();
  void SetUIResolution();
  void PlayButtonSound();
  void ShowRatePopup();
  void ShowFriendsPopup();

 protected:
  void declareOperations(engine::OperationTable& ops) override;

 private:
  void payReward();
  void entrance();
  // Rate and share prompts before leaving for target; otherwise on to it after 0.3 s.
  void leaveFor(const std::string& target, const char* continuation);
};

}  // namespace game::screens
