#pragma once
// SDL's events as the engine's input events. Positions become pixels with the origin at
// the bottom-left; a mouse position is the centre of the pixel under it, which is the
// point the rasteriser tests too, so a click lands on exactly the pixels drawn. Touches
// get small finger indices (SDL's ids are arbitrary), the mouse events SDL makes up
// from touches are dropped, keys are lower-case names, Escape and the Android back key
// are the back key, and gamepad buttons and stick directions are keys named
// "gamepad a", "gamepad leftstick up" and so on.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/input/input_event.hpp"

union SDL_Event;

namespace engine {

class SdlEventTranslator {
 public:
  enum class Outcome { None, Quit, Resized };

  // windowSize: SDL's window coordinates; drawableSize: framebuffer pixels.
  Outcome translate(const SDL_Event& event, glm::ivec2 windowSize, glm::ivec2 drawableSize,
                    std::vector<InputEvent>& out);

 private:
  int fingerIndex(std::int64_t sdlFinger, bool create);
  void axisKey(const std::string& name, bool on, std::vector<InputEvent>& out);

  std::vector<std::int64_t> fingers_;  // slot i holds the SDL finger with index i, or -1
  std::vector<std::string> axisKeysDown_;
};

// Lower-case name of an SDL key code ("up", "space", "h").
std::string keyName(int sdlKeycode);

}  // namespace engine
