#pragma once
// Desktop controls that act through the on-screen ones. A binding names a screen element
// and how a key (or gamepad button, which the event pump reports as a key named
// "gamepad ...") works it: a tap on its centre, the pointer held on it, or a touch that
// starts on it and is dragged up or down while the key is held. The window's mouse is also
// a finger: while its button is held it is a touch too, so it drags the lever knob and the
// zoom knob like one. The HUD then sees exactly what a finger would have done, so there is
// no second code path to keep in step.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/input/input.hpp"

namespace engine {

struct ControlBinding {
  enum class Kind { Tap, Hold, DragUp, DragDown };
  std::string action;               // what the README and the pause panel call it
  Kind kind = Kind::Tap;
  std::string element;              // object name of the screen element it works
  std::vector<std::string> keys;    // lower-case key names, "gamepad a" and the like
};

class DesktopInputSource : public InputSource {
 public:
  // The finger ids of the drag touch and of the mouse; real fingers are numbered from 0.
  static constexpr int kDragFinger = 1000;
  static constexpr int kMouseFinger = 1001;
  // How fast a held drag key moves the touch, in screen heights per second.
  static constexpr float kDragSpeed = 0.45f;

  explicit DesktopInputSource(std::vector<ControlBinding> bindings) : bindings_(std::move(bindings)) {}
  // Reads its events from another source (a script) instead of the window, and works the
  // bindings for its keys exactly as for live ones.
  DesktopInputSource(std::vector<ControlBinding> bindings, std::unique_ptr<InputSource> inner)
      : bindings_(std::move(bindings)), inner_(std::move(inner)) {}

  // Safe from any thread, like the live source.
  void push(InputEvent event);
  void poll(Engine& engine, std::vector<InputEvent>& out) override;

  const std::vector<ControlBinding>& bindings() const { return bindings_; }
  // Whether the window's own events belong here (not while a script feeds it).
  bool takesWindowEvents() const { return inner_ == nullptr; }
  // The source it reads instead of the window, or null.
  InputSource* inner() const { return inner_.get(); }

 private:
  void mirrorMouse(const InputEvent& e, std::vector<InputEvent>& out);
  void onKey(Engine& engine, const std::string& key, bool down, std::vector<InputEvent>& out);
  void updateDrag(Engine& engine, std::vector<InputEvent>& out);

  std::vector<ControlBinding> bindings_;
  std::unique_ptr<InputSource> inner_;
  std::mutex mutex_;
  std::vector<InputEvent> queue_;
  std::vector<InputEvent> taken_;
  std::vector<std::string> keysDown_;
  // The pointer is held on an element by a key: mouse pointer events wait it out.
  std::string holdKey_;
  bool dragging_ = false;
  bool mouseDown_ = false;  // the window's mouse button, mirrored as a touch
  glm::vec2 dragAt_{0.0f};
};

}  // namespace engine
