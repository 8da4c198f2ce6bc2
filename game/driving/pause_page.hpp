#pragma once
// Screen pieces a level can carry besides its HUD: the second pause page (Pausepage), the
// paged help overlay (HelpImage), a drag-to-pan control for a camera (leveltest) and a
// fixed text box (DemoScript).
#include <vector>

#include "engine/core/core.hpp"
#include "engine/gui/gui.hpp"

namespace game::driving {

// Hides itself at start; shown (Show) it offers home and retry, and resume goes back to
// what was under it.
class Pausepage : public engine::Component {
 public:
  engine::ScreenImage* resume = nullptr;
  engine::ScreenImage* home = nullptr;
  engine::ScreenImage* retry = nullptr;
  float DivideX = 0.0f, DivideY = 0.0f, DivideWidth = 0.0f, DivideHeight = 0.0f;
  float ScreenWidth = 1280.0f, ScreenHeight = 800.0f;
  std::vector<engine::ScreenImage*> allTextures;

  void start() override;
  void update() override;
  void Show();

 private:
  long shownFrame_ = -1;
};

// The help pages, one per tap; after the last one the overlay empties and the game runs.
class HelpImage : public engine::Component {
 public:
  std::vector<engine::TextureRef> helptex;
  engine::ScreenImage* help = nullptr;
  float DivideX = 0.0f, DivideY = 0.0f, DivideWidth = 0.0f, DivideHeight = 0.0f;
  float ScreenWidth = 1280.0f, ScreenHeight = 800.0f;
  std::vector<engine::ScreenImage*> allTextures;
  bool helpenabled = false;
  int i = 0;

  static HelpImage* instance;

  void awake() override;
  void start() override;
  void update() override;
  void onDestroy() override;
  // From the first page, with the game held still until the last page is tapped away.
  void Show();

 private:
  long shownFrame_ = -1;  // the tap that opened the pages does not also turn the first one
};

// Shows the help pages before driving until the player has once tapped through them
// before this level ("1_HelpSeen"); a retry after that drives at once.
class HelpOnFirstPlay : public engine::Component {
 public:
  int level = 1;
  void start() override;
  void update() override;

 private:
  bool showing_ = false;
};

// Dragging a finger sideways moves the camera object along its own x axis, 1 unit per
// 100 pixels.
class leveltest : public engine::Component {
 public:
  bool moving = true;
  bool onpress = false;
  float inity = 0.0f;  // pointer x of the previous frame
  float ydiff = 0.0f;
  float offset = 0.0f;
  engine::GameObject* cam = nullptr;

  static leveltest* instance;
  static bool isEnabled;
  static void resetStatics();

  void awake() override;
  void update() override;
  void onDestroy() override;
};

// How DemoScript draws its box.
struct GuiSkin {
  engine::TextureRef textArea;
  engine::Color background{0.1f, 0.1f, 0.12f, 0.8f};
  engine::Color textColor{1.0f, 1.0f, 1.0f, 1.0f};
  int fontSize = 16;
};

// "Click Here" in a 200 x 30 pixel box centred across the top of the screen.
class DemoScript : public engine::Component {
 public:
  GuiSkin guiSkin;

  void awake() override;
  void onGui() override;

 private:
  engine::ScreenImage* box_ = nullptr;
  engine::ScreenText* label_ = nullptr;
};

}  // namespace game::driving
