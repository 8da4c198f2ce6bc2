#pragma once
// The per-frame picture of the input, built from raw events. Screens poll it once per
// frame: the primary pointer (press, hold, release), the touches, the back key and keys.
//
// The primary pointer is the mouse, or the first finger that goes down while the pointer
// is up; it stays with that owner until it lifts.
//
// Every press lasts at least one frame: an event that would undo something that already
// happened this frame (a release right after the press, a touch ending in the frame it
// began) waits for the next frame. Later events that share its state (the pointer and the
// touches, or the same key) wait with it, so their order holds.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/input_event.hpp"

namespace engine {

class InputState {
 public:
  // With room for a hand of fingers and a few keys and events, so that input in a frame
  // allocates nothing.
  InputState();
  // Starts a new frame: drops the touches that ended last frame, clears this frame's
  // presses and releases, then applies the held-back events and these, in order.
  void advance(std::span<const InputEvent> events);

  bool pointerPressed() const { return pointerPressed_; }
  bool pointerHeld() const { return pointerHeld_; }
  bool pointerReleased() const { return pointerReleased_; }
  glm::vec2 pointerPosition() const { return pointerPosition_; }

  // In the order the fingers went down; ended and cancelled touches are here in the frame
  // they lift and gone the next.
  int touchCount() const { return static_cast<int>(touches_.size()); }
  // A default Touch (finger -1) for an index out of range.
  Touch touch(int index) const;
  std::span<const Touch> touches() const { return touches_; }

  // Off by default: only the first finger is tracked and reported; others are ignored
  // until they lift. Switching it off forgets every finger but the first.
  bool multiTouchEnabled() const { return multiTouch_; }
  void setMultiTouchEnabled(bool enabled);

  bool backPressed() const { return backPressed_; }

  // Key names are matched without regard to case.
  bool keyPressed(std::string_view key) const;
  bool keyHeld(std::string_view key) const;
  bool keyReleased(std::string_view key) const;

 private:
  enum class Owner { None, Mouse, Finger };
  struct Key {
    std::string name;
    bool held = false, pressed = false, released = false;
  };

  // False when the event has to wait for the next frame.
  bool apply(const InputEvent& e);
  bool applyPointer(const InputEvent& e);
  bool applyTouch(const InputEvent& e);
  bool applyKey(const InputEvent& e);
  Touch* findTouch(int finger);
  const Key* findKey(std::string_view name) const;
  void pressPointer(Owner owner, int finger, glm::vec2 at);
  void releasePointer();

  bool pointerPressed_ = false;
  bool pointerHeld_ = false;
  bool pointerReleased_ = false;
  glm::vec2 pointerPosition_{0.0f};
  Owner owner_ = Owner::None;
  int ownerFinger_ = -1;

  std::vector<Touch> touches_;
  bool multiTouch_ = false;
  bool backPressed_ = false;
  std::vector<Key> keys_;
  std::vector<InputEvent> heldBack_;
  std::vector<InputEvent> pending_;  // scratch, kept to avoid a fresh allocation per frame
  std::vector<std::string_view> keysWaiting_;  // scratch of advance()
};

}  // namespace engine
