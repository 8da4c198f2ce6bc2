#include "engine/input/scripted_input_source.hpp"

#include <optional>

#include "engine/gui/gui.hpp"

namespace engine {
namespace {

// Frame times are sums of 1/fps, which land a hair either side of round script times.
constexpr double timeTolerance = 1e-6;

// Pixels for a script position, or nothing when its element is not on screen.
std::optional<glm::vec2> resolve(Engine& engine, const ScriptEvent& e) {
  const ScriptPoint& p = *e.at;
  if (p.element.empty())
    return p.viewport * glm::vec2(static_cast<float>(engine.screenWidth()), static_cast<float>(engine.screenHeight()));
  if (const ScreenElement* element = ScreenGui::findElement(engine, p.element)) return element->screenRect().center();
  return std::nullopt;
}

}  // namespace

ScriptedInputSource::ScriptedInputSource(std::vector<ScriptEvent> events) : events_(std::move(events)) {}

void ScriptedInputSource::poll(Engine& engine, std::vector<InputEvent>& out) {
  const double now = engine.time().unscaledTime();
  while (next_ < events_.size() && events_[next_].time <= now + timeTolerance) play(engine, events_[next_++], out);
}

void ScriptedInputSource::play(Engine& engine, const ScriptEvent& e, std::vector<InputEvent>& out) {
  std::optional<glm::vec2> at;
  if (e.at) {
    at = resolve(engine, e);
    if (!at) {
      // A lift still happens where the pointer or finger is, so nothing stays held for good.
      const bool lifts = e.command == ScriptCommand::Release ||
                         (e.command == ScriptCommand::Touch &&
                          (e.phase == TouchPhase::Ended || e.phase == TouchPhase::Canceled));
      log::warn("input script line ", e.line, ": no active element \"", e.at->element, "\"",
                lifts ? ", lifted where it was" : ", skipped");
      if (e.command == ScriptCommand::Tap) missedTapLines_.push_back(e.line);
      if (!lifts) return;
    }
  }

  switch (e.command) {
    case ScriptCommand::Tap:
      // The state machine holds the release back to the next frame.
      out.push_back(InputEvent::pointerDown(*at));
      out.push_back(InputEvent::pointerUp(*at));
      break;
    case ScriptCommand::Press:
      out.push_back(InputEvent::pointerDown(*at));
      break;
    case ScriptCommand::Move:
      out.push_back(InputEvent::pointerMove(*at));
      break;
    case ScriptCommand::Release:
      out.push_back(at ? InputEvent::pointerUp(*at) : InputEvent::pointerUp());
      break;
    case ScriptCommand::Touch:
      switch (e.phase) {
        case TouchPhase::Began:
          out.push_back(InputEvent::touchBegin(e.finger, *at));
          break;
        case TouchPhase::Moved:
          out.push_back(InputEvent::touchMove(e.finger, *at));
          break;
        case TouchPhase::Stationary:
          break;  // a finger that is down and not moved is stationary anyway
        case TouchPhase::Ended:
          out.push_back(at ? InputEvent::touchEnd(e.finger, *at) : InputEvent::touchEnd(e.finger));
          break;
        case TouchPhase::Canceled:
          out.push_back(at ? InputEvent::touchCancel(e.finger, *at) : InputEvent::touchCancel(e.finger));
          break;
      }
      break;
    case ScriptCommand::Back:
      out.push_back(InputEvent::back());
      break;
    case ScriptCommand::Key:
      if (e.keyAction != ScriptEvent::KeyAction::Up) out.push_back(InputEvent::keyDown(e.key));
      if (e.keyAction != ScriptEvent::KeyAction::Down) out.push_back(InputEvent::keyUp(e.key));
      break;
  }
}

}  // namespace engine
