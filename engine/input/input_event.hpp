#pragma once
// Raw input events and touches. Both sources (the platform queue and the script player)
// speak these events, so one state machine turns them into the per-frame picture.
// Positions are in pixels with the origin at the bottom-left corner of the screen.
#include <string>

#include "engine/core/core.hpp"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = -1;
  glm::vec2 position{0.0f};
  // Movement since the last frame.
  glm::vec2 deltaPosition{0.0f};
  TouchPhase phase = TouchPhase::Canceled;
};

struct InputEvent {
  enum class Type { PointerDown, PointerUp, PointerMove, TouchBegin, TouchMove, TouchEnd, TouchCancel, Back, KeyDown, KeyUp };
  Type type = Type::PointerMove;
  glm::vec2 position{0.0f};
  // PointerUp, TouchEnd and TouchCancel leave the position where it was unless this is set.
  bool hasPosition = true;
  int fingerId = 0;
  std::string key;  // lower case: "h", "space", "up", "escape"

  static InputEvent pointerDown(glm::vec2 at) { return {Type::PointerDown, at, true, 0, {}}; }
  static InputEvent pointerUp() { return {Type::PointerUp, {}, false, 0, {}}; }
  static InputEvent pointerUp(glm::vec2 at) { return {Type::PointerUp, at, true, 0, {}}; }
  static InputEvent pointerMove(glm::vec2 to) { return {Type::PointerMove, to, true, 0, {}}; }
  static InputEvent touchBegin(int finger, glm::vec2 at) { return {Type::TouchBegin, at, true, finger, {}}; }
  static InputEvent touchMove(int finger, glm::vec2 to) { return {Type::TouchMove, to, true, finger, {}}; }
  static InputEvent touchEnd(int finger) { return {Type::TouchEnd, {}, false, finger, {}}; }
  static InputEvent touchEnd(int finger, glm::vec2 at) { return {Type::TouchEnd, at, true, finger, {}}; }
  static InputEvent touchCancel(int finger) { return {Type::TouchCancel, {}, false, finger, {}}; }
  static InputEvent touchCancel(int finger, glm::vec2 at) { return {Type::TouchCancel, at, true, finger, {}}; }
  static InputEvent back() { return {Type::Back, {}, false, 0, {}}; }
  static InputEvent keyDown(std::string name) { return {Type::KeyDown, {}, false, 0, std::move(name)}; }
  static InputEvent keyUp(std::string name) { return {Type::KeyUp, {}, false, 0, std::move(name)}; }
};

}  // namespace engine
