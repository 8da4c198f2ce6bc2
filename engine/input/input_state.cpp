/*
 * Folds each frame's raw events into the touches, pointer and keys that the getters report.
 * advance first ends the previous frame's one-frame marks, then offers the held-back events and
 * after them the new ones to apply, which passes them to the pointer, touch or key handler. A
 * handler returns false when a press and a release would fall in one frame, and the event waits in
 * heldBack_ for the next. Mouse and fingers share one pointer: owner_ records who pressed it, and
 * while it is held only that owner can move or release it.
 */
#include "engine/input/input_state.hpp"

#include <algorithm>

#include "engine/core/text.hpp"

namespace engine {
namespace {

bool lifted(const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; }

}  // namespace

InputState::InputState() {
  constexpr std::size_t kRoom = 16;
  touches_.reserve(kRoom);
  keys_.reserve(kRoom);
  heldBack_.reserve(kRoom);
  pending_.reserve(kRoom);
  keysWaiting_.reserve(kRoom);
}

void InputState::advance(std::span<const InputEvent> events) {
  std::erase_if(touches_, lifted);
  for (Touch& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = glm::vec2(0.0f);
  }
  pointerPressed_ = false;
  pointerReleased_ = false;
  backPressed_ = false;
  std::erase_if(keys_, [](const Key& k) { return !k.held; });
  for (Key& k : keys_) k.pressed = k.released = false;

  pending_.clear();
  // pending_ is empty here, so the swap moves last frame's leftovers to the front of the queue and
  // empties heldBack_ without giving up either buffer.
  pending_.swap(heldBack_);
  pending_.insert(pending_.end(), events.begin(), events.end());
  // Only what shares state has to keep its order: the pointer with the touches, and each key.
  bool pointerWaits = false;
  std::vector<std::string_view>& keysWaiting = keysWaiting_;
  // The views point into the key strings of pending_, so pending_ must not change inside the loop,
  // and old views are dropped here before anything reads them.
  keysWaiting.clear();
  for (const InputEvent& e : pending_) {
    const bool isKey = e.type == InputEvent::Type::KeyDown || e.type == InputEvent::Type::KeyUp;
    const bool waits = isKey ? std::any_of(keysWaiting.begin(), keysWaiting.end(),
                                           [&](std::string_view k) { return equalsIgnoringCase(k, e.key); })
                             : pointerWaits && e.type != InputEvent::Type::Back;
    // Down, up, down in one batch takes three frames: the first down applies, the up is refused
    // and the second down waits behind it; next frame the up applies and the down is refused until
    // the third.
    if (!waits && apply(e)) continue;
    if (isKey) {
      keysWaiting.push_back(e.key);
    } else {
      pointerWaits = true;
    }
    heldBack_.push_back(e);
  }
  pending_.clear();
}

Touch InputState::touch(int index) const {
  if (index < 0 || index >= touchCount()) return Touch{};
  return touches_[static_cast<std::size_t>(index)];
}

void InputState::setMultiTouchEnabled(bool enabled) {
  multiTouch_ = enabled;
  if (enabled || touches_.size() <= 1) return;
  // Keep the finger that holds the pointer, so the pointer is not left held by nobody.
  int keep = owner_ == Owner::Finger ? ownerFinger_ : touches_.front().fingerId;
  // The dropped fingers get no Ended phase, and their later moves and ends are skipped by
  // applyTouch.
  std::erase_if(touches_, [keep](const Touch& t) { return t.fingerId != keep; });
}

bool InputState::keyPressed(std::string_view key) const {
  const Key* k = findKey(key);
  return k && k->pressed;
}

bool InputState::keyHeld(std::string_view key) const {
  const Key* k = findKey(key);
  return k && k->held;
}

bool InputState::keyReleased(std::string_view key) const {
  const Key* k = findKey(key);
  return k && k->released;
}

// Returns true when the event is done with, ignored ones included; false asks advance to offer it
// again next frame.
bool InputState::apply(const InputEvent& e) {
  using T = InputEvent::Type;
  switch (e.type) {
    case T::PointerDown:
    case T::PointerUp:
    case T::PointerMove:
      return applyPointer(e);
    case T::TouchBegin:
    case T::TouchMove:
    case T::TouchEnd:
    case T::TouchCancel:
      return applyTouch(e);
    case T::Back:
      backPressed_ = true;
      return true;
    case T::KeyDown:
    case T::KeyUp:
      return applyKey(e);
  }
  return true;
}

bool InputState::applyPointer(const InputEvent& e) {
  using T = InputEvent::Type;
  switch (e.type) {
    case T::PointerDown:
      // A finger holding the pointer keeps it; a second mouse down is a repeat.
      if (owner_ != Owner::None) return true;
      if (pointerReleased_) return false;
      pressPointer(Owner::Mouse, -1, e.position);
      return true;
    case T::PointerUp:
      if (owner_ != Owner::Mouse) return true;
      if (pointerPressed_) return false;
      if (e.hasPosition) pointerPosition_ = e.position;
      releasePointer();
      return true;
    case T::PointerMove:
      if (owner_ != Owner::Finger) pointerPosition_ = e.position;
      return true;
    default:
      return true;
  }
}

bool InputState::applyTouch(const InputEvent& e) {
  using T = InputEvent::Type;
  Touch* t = findTouch(e.fingerId);
  if (e.type == T::TouchBegin) {
    if (t) return !lifted(*t);  // the same finger again: next frame, or a repeat
    // The extra finger is dropped for good while the first is down, but waits a frame if the first
    // has just lifted.
    if (!multiTouch_ && !touches_.empty()) return !lifted(touches_.front());
    // A touch can take the pointer only as it begins: when the owning finger lifts, others already
    // down do not inherit it.
    const bool takesPointer = owner_ == Owner::None;
    if (takesPointer && pointerReleased_) return false;
    touches_.push_back(Touch{e.fingerId, e.position, glm::vec2(0.0f), TouchPhase::Began});
    if (takesPointer) pressPointer(Owner::Finger, e.fingerId, e.position);
    return true;
  }

  // Fingers we do not track (never began, or ignored while multi-touch was off) are skipped.
  if (!t || lifted(*t)) return true;
  const bool ownsPointer = owner_ == Owner::Finger && ownerFinger_ == e.fingerId;
  if (e.type == T::TouchMove) {
    if (e.position != t->position && t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
    // Adds up over the frame: moves from 10 to 14 to 19 give 4 + 5 = 9.
    t->deltaPosition += e.position - t->position;
    t->position = e.position;
    if (ownsPointer) pointerPosition_ = e.position;
    return true;
  }

  if (t->phase == TouchPhase::Began) return false;
  if (e.hasPosition) {
    t->deltaPosition += e.position - t->position;
    t->position = e.position;
  }
  t->phase = e.type == T::TouchEnd ? TouchPhase::Ended : TouchPhase::Canceled;
  if (ownsPointer) {
    pointerPosition_ = t->position;
    releasePointer();
  }
  return true;
}

bool InputState::applyKey(const InputEvent& e) {
  auto it = std::find_if(keys_.begin(), keys_.end(), [&](const Key& k) { return equalsIgnoringCase(k.name, e.key); });
  if (e.type == InputEvent::Type::KeyDown) {
    if (it == keys_.end()) it = keys_.insert(keys_.end(), Key{toLowerAscii(e.key)});
    // The entry of a key released this frame stays until the next advance erases it, so a new
    // press has to wait for that.
    if (it->released) return false;
    if (it->held) return true;  // auto-repeat
    it->held = it->pressed = true;
    return true;
  }
  if (it == keys_.end() || !it->held) return true;
  if (it->pressed) return false;
  it->held = false;
  it->released = true;
  return true;
}

Touch* InputState::findTouch(int finger) {
  auto it = std::find_if(touches_.begin(), touches_.end(), [finger](const Touch& t) { return t.fingerId == finger; });
  return it == touches_.end() ? nullptr : &*it;
}

const InputState::Key* InputState::findKey(std::string_view name) const {
  auto it = std::find_if(keys_.begin(), keys_.end(), [&](const Key& k) { return equalsIgnoringCase(k.name, name); });
  return it == keys_.end() ? nullptr : &*it;
}

void InputState::pressPointer(Owner owner, int finger, glm::vec2 at) {
  owner_ = owner;
  ownerFinger_ = finger;
  pointerPosition_ = at;
  pointerPressed_ = true;
  pointerHeld_ = true;
}

// Does not run in the frame of the press: applyPointer and applyTouch refuse the release until the
// next one, so pressed and released are not both true.
void InputState::releasePointer() {
  owner_ = Owner::None;
  ownerFinger_ = -1;
  pointerHeld_ = false;
  pointerReleased_ = true;
}

}  // namespace engine
