/*
 * Carries out system requests on the desktop through SDL and the engine, rewriting store links
 * into web addresses before they are opened.
 */
#include "engine/platform/desktop_system_bridge.hpp"

#include <SDL.h>

#include "engine/core/log.hpp"

namespace engine {

std::string DesktopSystemBridge::desktopAddress(const std::string& url) {
  static constexpr std::string_view market = "market://";
  if (url.rfind(market, 0) != 0) return url;
  const std::string rest = url.substr(market.size());
  // Only the details form gets the extra apps segment: "details?id=x" becomes "apps/details?id=x",
  // while "search?q=x" goes directly under the store root.
  if (rest.rfind("details?", 0) == 0) return "https://play.google.com/store/apps/" + rest;
  return "https://play.google.com/store/" + rest;
}

bool DesktopSystemBridge::handOver(const std::string& url) {
  const std::string address = desktopAddress(url);
  if (SDL_OpenURL(address.c_str()) == 0) return true;
  log::warn("open link: ", SDL_GetError());
  return false;
}

void DesktopSystemBridge::closeApplication() {
  log::info("close application: the run ends");
  engine_.requestQuit();
}

void DesktopSystemBridge::keepScreenOn() { SDL_DisableScreenSaver(); }

}  // namespace engine
