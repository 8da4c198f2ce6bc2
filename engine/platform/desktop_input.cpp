/*
 * Turns live or scripted input into the events fingers would have produced. poll drains the queue
 * that push fills, adds the inner source's events if there is one, then passes them on while
 * mirroring the mouse and working the key bindings. updateDrag runs last, once per poll, so it
 * sees the final set of held keys. Only the queue is locked; the remaining state belongs to poll
 * and its helpers, so poll must stay on one thread.
 */
#include "engine/platform/desktop_input.hpp"

#include <algorithm>

#include "engine/gui/gui.hpp"

namespace engine {
namespace {

bool isPointerEvent(const InputEvent& e) {
  return e.type == InputEvent::Type::PointerDown || e.type == InputEvent::Type::PointerUp ||
         e.type == InputEvent::Type::PointerMove;
}

const ScreenElement* element(Engine& engine, const std::string& name) {
  return ScreenGui::findElement(engine, name);
}

}  // namespace

void DesktopInputSource::push(InputEvent event) {
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(event));
}

void DesktopInputSource::poll(Engine& engine, std::vector<InputEvent>& out) {
  {
    std::lock_guard lock(mutex_);
    // Swapping keeps the lock short and reuses both buffers; taken_ is empty here because the
    // previous poll cleared it.
    taken_.swap(queue_);
    queue_.clear();
  }
  if (inner_) inner_->poll(engine, taken_);
  for (InputEvent& e : taken_) {
    // Pointer events that arrive during a key hold are dropped before mirroring, so the mouse
    // cannot move or release the pointer the key is holding.
    if (!holdKey_.empty() && isPointerEvent(e)) continue;
    const bool keyDown = e.type == InputEvent::Type::KeyDown, keyUp = e.type == InputEvent::Type::KeyUp;
    // Copied because e is moved from below, and onKey still needs the name after that.
    std::string key = e.key;
    if (!inner_) mirrorMouse(e, out);
    out.push_back(std::move(e));
    if (keyDown || keyUp) onKey(engine, key, keyDown, out);
  }
  taken_.clear();
  updateDrag(engine, out);
}

void DesktopInputSource::mirrorMouse(const InputEvent& e, std::vector<InputEvent>& out) {
  using T = InputEvent::Type;
  if (e.type == T::PointerDown) {
    // A key hold can swallow the mouse release and leave mouseDown_ set, so the old touch ends
    // before the same finger id begins again.
    if (mouseDown_) out.push_back(InputEvent::touchEnd(kMouseFinger));
    out.push_back(InputEvent::touchBegin(kMouseFinger, e.position));
    mouseDown_ = true;
  } else if (e.type == T::PointerMove && mouseDown_) {
    out.push_back(InputEvent::touchMove(kMouseFinger, e.position));
  } else if (e.type == T::PointerUp && mouseDown_) {
    out.push_back(e.hasPosition ? InputEvent::touchEnd(kMouseFinger, e.position) : InputEvent::touchEnd(kMouseFinger));
    mouseDown_ = false;
  }
}

void DesktopInputSource::onKey(Engine& engine, const std::string& key, bool down, std::vector<InputEvent>& out) {
  const bool wasDown = std::find(keysDown_.begin(), keysDown_.end(), key) != keysDown_.end();
  if (down == wasDown) return;  // key repeat, or a release we never saw pressed
  if (down)
    keysDown_.push_back(key);
  else
    std::erase(keysDown_, key);

  for (const ControlBinding& b : bindings_) {
    if (std::find(b.keys.begin(), b.keys.end(), key) == b.keys.end()) continue;
    if (b.kind == ControlBinding::Kind::Tap && down) {
      if (!holdKey_.empty()) continue;  // the pointer is busy holding another control
      if (const ScreenElement* el = element(engine, b.element)) {
        const glm::vec2 c = el->screenRect().center();
        out.push_back(InputEvent::pointerDown(c));
        out.push_back(InputEvent::pointerUp(c));
      }
    } else if (b.kind == ControlBinding::Kind::Hold) {
      if (down && holdKey_.empty()) {
        if (const ScreenElement* el = element(engine, b.element)) {
          out.push_back(InputEvent::pointerDown(el->screenRect().center()));
          // The key is remembered, not the binding, so releasing another key of the same binding
          // leaves the pointer held.
          holdKey_ = key;
        }
      } else if (!down && holdKey_ == key) {
        out.push_back(InputEvent::pointerUp());
        holdKey_.clear();
      }
    }
  }
}

void DesktopInputSource::updateDrag(Engine& engine, std::vector<InputEvent>& out) {
  int direction = 0;
  const ControlBinding* active = nullptr;
  for (const ControlBinding& b : bindings_) {
    const bool drag = b.kind == ControlBinding::Kind::DragUp || b.kind == ControlBinding::Kind::DragDown;
    if (!drag) continue;
    const bool held = std::any_of(b.keys.begin(), b.keys.end(), [this](const std::string& k) {
      return std::find(keysDown_.begin(), keysDown_.end(), k) != keysDown_.end();
    });
    if (!held) continue;
    active = &b;
    // Opposite directions cancel (1 - 1 = 0), while two held bindings of the same direction add up
    // and double the speed.
    direction += b.kind == ControlBinding::Kind::DragUp ? 1 : -1;
  }
  if (!active) {
    if (dragging_) out.push_back(InputEvent::touchEnd(kDragFinger, dragAt_));
    dragging_ = false;
    return;
  }
  const float height = static_cast<float>(engine.screenHeight());
  if (!dragging_) {
    const ScreenElement* el = element(engine, active->element);
    if (!el) return;  // no lever on this screen
    dragAt_ = el->screenRect().center();
    out.push_back(InputEvent::touchBegin(kDragFinger, dragAt_));
    dragging_ = true;
    return;
  }
  if (direction == 0) return;  // both held: the touch stays where it is
  // On a screen 1000 pixels high, one upward binding over a 0.02 s frame moves the touch 0.45 *
  // 1000 * 0.02 = 9 pixels.
  const float step = static_cast<float>(direction) * kDragSpeed * height * engine.time().unscaledDeltaTime();
  dragAt_.y = std::clamp(dragAt_.y + step, 0.0f, height - 1.0f);
  out.push_back(InputEvent::touchMove(kDragFinger, dragAt_));
}

}  // namespace engine
