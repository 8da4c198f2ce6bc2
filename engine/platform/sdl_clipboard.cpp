/*
 * Puts text on the system clipboard, refusing with a warning while SDL's video subsystem, which
 * the clipboard belongs to, is not initialised.
 */
#include "engine/platform/sdl_clipboard.hpp"

#include <SDL.h>

#include "engine/core/log.hpp"

namespace engine {

bool setSdlClipboardText(const std::string& text) {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
    log::warn("clipboard: not available without a window");
    return false;
  }
  if (SDL_SetClipboardText(text.c_str()) != 0) {
    log::warn("clipboard: SDL refused the text: ", SDL_GetError());
    return false;
  }
  return true;
}

}  // namespace engine
