#pragma once
// A player of our own. It works the level's HUD exactly as a person would, through input
// events: the lever by a touch on its knob, the brake held with the pointer, taps on the
// horn and junction buttons, the objective page's continue button and the tutorial
// pop-ups. It reads what a driver sees (the speed read-out, the XP, the lever, the track
// ahead from the level's description) and looks ahead along the way to the destination for
// limits, stops, horn zones and junctions. Being only an input source, a --record of it
// replays without it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/level_path.hpp"
#include "engine/input/input.hpp"

namespace trainsim {

enum class AutopilotMode {
  Careful,   // keeps under every limit, stops at every station, sounds every horn point
  Reckless,  // full lever from the start, never brakes
  Stopped,   // opens the level and never moves
};
std::optional<AutopilotMode> parseAutopilotMode(std::string_view text);
const char* toString(AutopilotMode mode);

// What the autopilot picks when it plays through the menus too: the level and the train
// it wants next. It buys that train when the coins are there, and otherwise takes the
// nearest one below it that it owns.
struct MenuChoice {
  int level = 1;
  int train = 1;
};

class Autopilot : public engine::InputSource {
 public:
  explicit Autopilot(AutopilotMode mode);
  ~Autopilot() override;
  void poll(engine::Engine& engine, std::vector<engine::InputEvent>& out) override;
  // From now on it also works the menus, the train and level selection and the result
  // screens, as a player would, to play what `choice` says. Without it, it leaves them alone.
  void playMenus(std::shared_ptr<const MenuChoice> choice) { menus_ = std::move(choice); }

 private:
  struct Level;
  void startLevel(engine::Engine& engine, int number);
  // The objective page and the tutorial pop-ups: pressed away first.
  bool tapShownControls(std::vector<engine::InputEvent>& out);
  void drive(engine::Engine& engine, std::vector<engine::InputEvent>& out);
  // Where the train is along the way, from its body's position.
  std::optional<float> trainDistance();
  // The displayed speed to keep at a place: under the limit, braking in time for what is ahead.
  float targetSpeed(float s) const;
  // A drag of the lever's knob to the height for this demand (over the next frames).
  bool setLever(engine::Engine& engine, int demand);
  bool tap(const char* element, std::vector<engine::InputEvent>& out);
  void holdBrake(bool hold, std::vector<engine::InputEvent>& out);
  void releaseAll(std::vector<engine::InputEvent>& out);
  void driveMenus(engine::Engine& engine, std::vector<engine::InputEvent>& out);
  // A tap on a button of the screen by its name, once it is drawn and has come in.
  bool tapButton(engine::Engine& engine, const char* name, std::vector<engine::InputEvent>& out);

  AutopilotMode mode_;
  std::unique_ptr<Level> level_;
  std::shared_ptr<long> loads_;  // scene loads seen by the listener
  long seenLoads_ = -1;
  bool listening_ = false;
  // Gestures in flight: the events of the next frames, one list per frame.
  std::vector<std::vector<engine::InputEvent>> pending_;
  bool braking_ = false;
  glm::vec2 brakeAt_{0.0f};  // where the finger holds the brake, and lifts from it
  bool leverAtTop_ = false;
  double lastLever_ = -10.0;
  int leverDemand_ = 0;
  std::shared_ptr<const MenuChoice> menus_;
  std::string menuScene_;     // the screen the menus were last worked on
  double menuTapAt_ = 0.0;    // unscaled time of the last tap there (or of the screen's opening)
};

}  // namespace trainsim
