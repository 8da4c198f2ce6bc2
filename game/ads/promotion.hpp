#pragma once
// Our other games inside this one, with the media the loader caches: the menu-ad page (a
// full-screen picture with its link), the house video with its overlay, mini videos on the
// screens, more-games tiles and the more-games list. A missing picture or video hides its
// element; every element opens the promoted game's store page when tapped.
#include <array>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/texture.hpp"
#include "game/ads/ad_types.hpp"
#include "game/ads/popups.hpp"

namespace engine {
class GameObject;
class ScreenImage;
class VideoPlayer;
}  // namespace engine

namespace game::ads {

// Depth of the promotion pages: above the pop-ups, below the networks' ad pages.
inline constexpr float kPromotionDepth = 900.0f;

class MenuAdPageHandler : public engine::Component {
 public:
  static MenuAdPageHandler* instance;
  static void resetStatics() { instance = nullptr; }

  engine::GameObject* MenuAdImg = nullptr;  // fades in
  engine::TextureRef MenuAdImgNew;          // the picture the page shows
  engine::GameObject* CloseBtn = nullptr;
  int OpenedMenuAdIndex = -1;
  // The picture's surface (a tap on it follows the link).
  engine::ScreenImage* picture = nullptr;

  // Pages opened so far.
  int opened = 0;

  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
  void update() override;

  // Puts the picture on the page and shows it after AdManager's menuAdDelay.
  void Open(engine::TextureRef picture, int index);
  void Close();
  void MenuAdClick();
  bool isShowing() const;

 protected:
  void declareOperations(engine::OperationTable& ops) override;

 private:
  void Show();
  ModalFloor floor_;
};

class MoreGamesHandler : public engine::Component {
 public:
  static MoreGamesHandler* instance;
  static void resetStatics() { instance = nullptr; }

  std::vector<engine::GameObject*> MGList;
  bool IsCreatedMGList = false;
  int MgListCount = 0;

  void awake() override;
  void onDestroy() override;
  void update() override;
  // Tile i shows picture i of AdManager's MgImgList.
  void CreateMGList(int count);
  // Shows the list with the tile after the one shown last.
  void Open();
  void Close();
  void MGBtnClick(int index);
  // The tile on show, -1 for none.
  int shownTile() const;
};

class GameAdController : public engine::Component {
 public:
  static GameAdController* instance;
  static void resetStatics() { instance = nullptr; }

  engine::ScreenImage* CloseFillImg = nullptr;
  engine::ScreenImage* CloseBtn = nullptr;
  int CurrentGameAdIndex = 0;
  bool IsGameAdClicked = false;
  // The video's surface; a tap on it opens the promoted game.
  engine::ScreenImage* surface = nullptr;

  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
  void update() override;

  void Open();
  void Close();
  void GameAdClick();
  void FillCloseButton(float value);
  bool closable() const { return closable_; }

 private:
  bool closable_ = false;
  float fullFillWidth_ = 0.0f;
  ModalFloor floor_;
};

class VideoController : public engine::Component {
 public:
  static VideoController* instance;
  static void resetStatics() { instance = nullptr; }

  engine::ScreenImage* m_rawImage = nullptr;
  engine::VideoPlayer* m_videoPlayer = nullptr;
  std::string VideoClipUrl;
  int version = 10;
  int videoClipsStarted = 0;

  void awake() override { instance = this; }
  void onDestroy() override;
  void update() override;
  // Downloads the house video of the current rotation turn unless it is cached.
  void LoadGameAd();
  // Plays the house video of the current slot over the game, with its overlay.
  void Start_VideoClip();
  void Start_VideoClip(const std::string& path);
  void StopVideo();
  // Whether the house video of that slot is in the cache folder now.
  static bool IsGameAdCached(int index);

 private:
  bool preparing_ = false;
};

// A small looping video of one of our games, on the menu or a result screen.
class MiniVideoAdController : public engine::Component {
 public:
  engine::ScreenImage* m_rawImage = nullptr;
  engine::VideoPlayer* m_videoPlayer = nullptr;
  PageType currentPageType = PageType::Menu;
  int MiniGameAdIndexToShow = 0;

  void onEnable() override;
  void update() override;
  // The cache slot (from 1) on show, 0 for none.
  int shownSlot() const { return shownSlot_; }

 private:
  void hide();
  int shownSlot_ = 0;
};

// A tile with the picture of one entry of the more-games list.
class Internaladvertisement : public engine::Component {
 public:
  enum class Game { Game1 = 0, Game2, Game3, Game4, Game5 };
  engine::ScreenImage* Gameimage = nullptr;
  Game Advertisementgames = Game::Game1;
  std::array<std::string, 5> Gamenavigationlinks{defaultLink(), defaultLink(), defaultLink(), defaultLink(),
                                                 defaultLink()};
  int Gameindexvalue = 0;

  static std::string defaultLink();
  void onEnable() override;
  void update() override;
};

// Builds the menu-ad page and the house video's overlay on the ads object.
void buildPromotionPages(engine::GameObject& adsObject);

}  // namespace game::ads
