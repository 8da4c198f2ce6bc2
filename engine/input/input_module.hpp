#pragma once
// The input service. At the start of every frame it polls its source and builds the
// frame's input state; screens read it through engine.service<Input>().
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "engine/input/input_source.hpp"
#include "engine/input/input_state.hpp"

namespace engine {

class Input : public EngineModule {
 public:
  // Without a source nothing is ever pressed.
  Input() = default;
  explicit Input(std::unique_ptr<InputSource> source) : source_(std::move(source)) {}

  void setSource(std::unique_ptr<InputSource> source) { source_ = std::move(source); }
  InputSource* source() const { return source_.get(); }

  // Sees each frame's raw events as the source gave them, before the state is built from
  // them: a recording of these replays the run whatever the source was.
  using EventObserver = std::function<void(std::span<const InputEvent>)>;
  void setObserver(EventObserver observer) { observer_ = std::move(observer); }

  void sampleInput(Engine& engine) override;

  const InputState& state() const { return state_; }

  bool pointerPressed() const { return state_.pointerPressed(); }
  bool pointerHeld() const { return state_.pointerHeld(); }
  bool pointerReleased() const { return state_.pointerReleased(); }
  glm::vec2 pointerPosition() const { return state_.pointerPosition(); }

  int touchCount() const { return state_.touchCount(); }
  Touch touch(int index) const { return state_.touch(index); }
  bool multiTouchEnabled() const { return state_.multiTouchEnabled(); }
  void setMultiTouchEnabled(bool enabled) { state_.setMultiTouchEnabled(enabled); }

  bool backPressed() const { return state_.backPressed(); }
  bool keyPressed(std::string_view key) const { return state_.keyPressed(key); }
  bool keyHeld(std::string_view key) const { return state_.keyHeld(key); }
  bool keyReleased(std::string_view key) const { return state_.keyReleased(key); }

 private:
  std::unique_ptr<InputSource> source_;
  InputState state_;
  std::vector<InputEvent> events_;
  EventObserver observer_;
};

// The input of the running engine. An engine without one gets an Input with no source,
// so code that polls it in a bare test sees nothing pressed instead of crashing.
Input& input();

}  // namespace engine
