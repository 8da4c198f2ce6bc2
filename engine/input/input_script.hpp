#pragma once
// Input scripts: one event per line, the time first, in unscaled seconds since the start
// of the run.
//   1.5 tap play                  press at the centre of the element, release a frame later
//   2.0 press 0.5 0.3             pointer down; positions are viewport units from bottom-left
//   2.05 move 0.6 0.3             pointer moves while held
//   2.1 release [X Y | @NAME]
//   3.0 touch 0 began @SliderThumb  touch FINGER began|moved|stationary|ended|cancelled [POS]
//   4.0 back
//   5.0 key h                     press and release of a key
//   5.0 key up down               a key pressed and held ...
//   7.0 key up up                 ... until released (keys are lower-case names)
// @NAME (the rest of the line) is the centre of the named element as drawn at play time.
// Blank lines and lines starting with '#' are ignored.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/input_event.hpp"

namespace engine {

enum class ScriptCommand { Tap, Press, Move, Release, Touch, Back, Key };

// A place on the screen: viewport units, or the centre of a named element.
struct ScriptPoint {
  glm::vec2 viewport{0.0f};
  std::string element;  // non-empty for @NAME and for tap
};

struct ScriptEvent {
  int line = 0;
  double time = 0.0;
  ScriptCommand command = ScriptCommand::Back;
  // Tap, press, move, touch began and moved always have one; release, ended and
  // cancelled may.
  std::optional<ScriptPoint> at;
  int finger = 0;                          // touch
  TouchPhase phase = TouchPhase::Began;    // touch
  std::string key;                         // key, lower case
  enum class KeyAction { Tap, Down, Up };
  KeyAction keyAction = KeyAction::Tap;    // key
};

struct InputScriptError {
  int line = 0;         // 0 when the fault is not in a line (the file cannot be read)
  std::string message;  // complete, naming the line: "line 3: unknown command \"jump\""
};

struct InputScript {
  std::vector<ScriptEvent> events;
  std::optional<InputScriptError> error;
  bool ok() const { return !error.has_value(); }
};

// Larger files are refused unread: no run needs more, and reading one must not take gigabytes.
inline constexpr std::uintmax_t maxInputScriptBytes = 4u << 20;

// Stops at the first bad line. Never throws.
InputScript parseInputScript(std::string_view text);
// As parseInputScript, with the path in front of the message; a missing file, one that is
// not a regular file or one over maxInputScriptBytes is an error.
InputScript loadInputScript(const std::string& path);

}  // namespace engine
