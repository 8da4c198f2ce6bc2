#pragma once
// The system clipboard through SDL; it needs SDL's video to be up (a window).
#include <string>

namespace engine {

// True when the text is on the clipboard; a log line says why not.
bool setSdlClipboardText(const std::string& text);

}  // namespace engine
