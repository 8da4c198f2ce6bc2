/*
 * Turns SDL events into the engine's input events. translate() appends what an event means to the
 * caller's list and returns an Outcome, which is how quitting and resizing reach the caller. Two
 * pieces of state span calls: fingers_ keeps a touch on one index from down to up, and
 * axisKeysDown_ remembers which stick and trigger directions count as held. Events must therefore
 * pass through one translator in the order SDL delivers them.
 */
#include "engine/platform/sdl_events.hpp"

#include <SDL.h>

#include <algorithm>
#include <cctype>

namespace engine {
namespace {

constexpr float kAxisOn = 0.5f;  // of full deflection, before a stick counts as a key

// Scales window coordinates to framebuffer pixels and flips y. With an 800x600 window on a
// 1600x1200 framebuffer, mouse (10, 0) becomes (10.5 * 2, 1200 - 0.5 * 2) = (21, 1199). A
// zero-sized window scales by 1, which avoids dividing by zero.
glm::vec2 mousePixel(int x, int y, glm::ivec2 window, glm::ivec2 drawable) {
  const float sx = window.x > 0 ? static_cast<float>(drawable.x) / static_cast<float>(window.x) : 1.0f;
  const float sy = window.y > 0 ? static_cast<float>(drawable.y) / static_cast<float>(window.y) : 1.0f;
  return {(static_cast<float>(x) + 0.5f) * sx, static_cast<float>(drawable.y) - (static_cast<float>(y) + 0.5f) * sy};
}

// SDL gives touches as fractions of the window from the top-left: (0.25, 0.25) on 1600x1200
// becomes (400, 900).
glm::vec2 touchPixel(float x, float y, glm::ivec2 drawable) {
  return {x * static_cast<float>(drawable.x), (1.0f - y) * static_cast<float>(drawable.y)};
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

std::string keyName(int sdlKeycode) { return lower(SDL_GetKeyName(static_cast<SDL_Keycode>(sdlKeycode))); }

// The search for a known finger comes first, so a finger keeps its index even when a lower slot is
// free. Fingers A and B get 0 and 1; when A lifts, a new finger C takes 0 while B stays 1.
int SdlEventTranslator::fingerIndex(std::int64_t sdlFinger, bool create) {
  for (std::size_t i = 0; i < fingers_.size(); ++i)
    if (fingers_[i] == sdlFinger) return static_cast<int>(i);
  if (!create) return -1;
  for (std::size_t i = 0; i < fingers_.size(); ++i) {
    if (fingers_[i] == -1) {
      fingers_[i] = sdlFinger;
      return static_cast<int>(i);
    }
  }
  fingers_.push_back(sdlFinger);
  return static_cast<int>(fingers_.size() - 1);
}

void SdlEventTranslator::axisKey(const std::string& name, bool on, std::vector<InputEvent>& out) {
  const bool was = std::find(axisKeysDown_.begin(), axisKeysDown_.end(), name) != axisKeysDown_.end();
  if (on == was) return;
  if (on) {
    axisKeysDown_.push_back(name);
    out.push_back(InputEvent::keyDown(name));
  } else {
    std::erase(axisKeysDown_, name);
    out.push_back(InputEvent::keyUp(name));
  }
}

SdlEventTranslator::Outcome SdlEventTranslator::translate(const SDL_Event& ev, glm::ivec2 window, glm::ivec2 drawable,
                                                          std::vector<InputEvent>& out) {
  switch (ev.type) {
    case SDL_QUIT:
      return Outcome::Quit;
    case SDL_WINDOWEVENT:
      if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || ev.window.event == SDL_WINDOWEVENT_RESIZED)
        return Outcome::Resized;
      if (ev.window.event == SDL_WINDOWEVENT_CLOSE) return Outcome::Quit;
      return Outcome::None;
    case SDL_MOUSEMOTION:
      if (ev.motion.which == SDL_TOUCH_MOUSEID) return Outcome::None;
      out.push_back(InputEvent::pointerMove(mousePixel(ev.motion.x, ev.motion.y, window, drawable)));
      return Outcome::None;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) return Outcome::None;
      const glm::vec2 at = mousePixel(ev.button.x, ev.button.y, window, drawable);
      out.push_back(ev.type == SDL_MOUSEBUTTONDOWN ? InputEvent::pointerDown(at) : InputEvent::pointerUp(at));
      return Outcome::None;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      const glm::vec2 at = touchPixel(ev.tfinger.x, ev.tfinger.y, drawable);
      const int index = fingerIndex(ev.tfinger.fingerId, ev.type == SDL_FINGERDOWN);
      if (index < 0) return Outcome::None;  // a finger that went down before we looked
      if (ev.type == SDL_FINGERDOWN) {
        out.push_back(InputEvent::touchBegin(index, at));
      } else if (ev.type == SDL_FINGERMOTION) {
        out.push_back(InputEvent::touchMove(index, at));
      } else {
        out.push_back(InputEvent::touchEnd(index, at));
        // Freed rather than erased, since erasing would shift the indices of the fingers still
        // down.
        fingers_[static_cast<std::size_t>(index)] = -1;
      }
      return Outcome::None;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (ev.key.repeat) return Outcome::None;
      const SDL_Keycode sym = ev.key.keysym.sym;
      if (sym == SDLK_ESCAPE || sym == SDLK_AC_BACK) {
        // The release is swallowed: back is a single event with no matching up.
        if (ev.type == SDL_KEYDOWN) out.push_back(InputEvent::back());
        return Outcome::None;
      }
      const std::string name = keyName(sym);
      if (name.empty()) return Outcome::None;
      out.push_back(ev.type == SDL_KEYDOWN ? InputEvent::keyDown(name) : InputEvent::keyUp(name));
      return Outcome::None;
    }
    case SDL_CONTROLLERDEVICEADDED:
      // SDL sends a controller's button and axis events once it has been opened. Here "which" is a
      // device index, while on removal it is an instance id, hence the lookup below.
      SDL_GameControllerOpen(ev.cdevice.which);
      return Outcome::None;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (SDL_GameController* pad = SDL_GameControllerFromInstanceID(ev.cdevice.which)) SDL_GameControllerClose(pad);
      return Outcome::None;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const char* button = SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(ev.cbutton.button));
      if (!button) return Outcome::None;
      const std::string name = std::string("gamepad ") + button;
      out.push_back(ev.type == SDL_CONTROLLERBUTTONDOWN ? InputEvent::keyDown(name) : InputEvent::keyUp(name));
      return Outcome::None;
    }
    case SDL_CONTROLLERAXISMOTION: {
      // A raw 16384 / 32767 is just over 0.5 and counts as on; 16383 is just under and does not.
      const float v = static_cast<float>(ev.caxis.value) / 32767.0f;
      switch (ev.caxis.axis) {
        case SDL_CONTROLLER_AXIS_LEFTY:  // stick up is negative
          // Both directions are updated from one reading, so a jump from full up to full down
          // releases one key and presses the other.
          axisKey("gamepad leftstick up", v < -kAxisOn, out);
          axisKey("gamepad leftstick down", v > kAxisOn, out);
          break;
        case SDL_CONTROLLER_AXIS_LEFTX:
          axisKey("gamepad leftstick left", v < -kAxisOn, out);
          axisKey("gamepad leftstick right", v > kAxisOn, out);
          break;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
          axisKey("gamepad lefttrigger", v > kAxisOn, out);
          break;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
          axisKey("gamepad righttrigger", v > kAxisOn, out);
          break;
        default:
          break;
      }
      return Outcome::None;
    }
    default:
      return Outcome::None;
  }
}

}  // namespace engine
