#pragma once
// The promotion pages as far as the loader reaches them: where the first menu-ad picture
// goes, the more-games list it builds, and the house-video download. Showing, tapping and
// playing are a later piece of work.
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/texture.hpp"

namespace engine {
class GameObject;
}

namespace game::ads {

class MenuAdPageHandler : public engine::Component {
 public:
  static MenuAdPageHandler* instance;
  static void resetStatics() { instance = nullptr; }

  engine::GameObject* MenuAdImg = nullptr;
  engine::TextureRef MenuAdImgNew;  // the picture the page shows
  engine::GameObject* CloseBtn = nullptr;
  int OpenedMenuAdIndex = -1;

  // Pages opened so far.
  int opened = 0;

  void awake() override { instance = this; }
  void onDestroy() override;
  // Puts the picture on the page and opens it. The page itself (its look, its tap and
  // close) comes with the cross-promotion work; until then this records and logs it.
  void Open(engine::TextureRef picture, int index);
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
  // First version: records the count; the tiles are built with the screens.
  void CreateMGList(int count);
};

class GameAdController : public engine::Component {
 public:
  static GameAdController* instance;
  static void resetStatics() { instance = nullptr; }

  engine::GameObject* CloseFillImg = nullptr;
  engine::GameObject* CloseBtn = nullptr;
  int CurrentGameAdIndex = 0;
  bool IsGameAdClicked = false;

  void awake() override { instance = this; }
  void onDestroy() override;
};

class VideoController : public engine::Component {
 public:
  static VideoController* instance;
  static void resetStatics() { instance = nullptr; }

  std::string VideoClipUrl;
  int version = 10;

  void awake() override { instance = this; }
  void onDestroy() override;
  // Downloads the house video of the current rotation turn unless it is cached.
  void LoadGameAd();
  // Plays the current house video over the game. Its overlay comes with the
  // cross-promotion work; until then this logs that it would play.
  void Start_VideoClip();
  int videoClipsStarted = 0;
  // Whether the house video of that slot is in the cache folder now.
  static bool IsGameAdCached(int index);
};

}  // namespace game::ads
