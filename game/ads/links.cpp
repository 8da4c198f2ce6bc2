/*
 * Checks an address against the schemes the game opens and hands it to a replaceable opener. The
 * check sits in front of the opener, so an installed replacement sees only addresses that passed.
 */
#include "game/ads/links.hpp"

#include "engine/core/log.hpp"
#include "engine/platform/system_bridge.hpp"

namespace game::ads {
namespace {

// The platform's opener when the runner installed one; otherwise the address is only logged.
bool throughThePlatform(const std::string& url) {
  if (engine::systemBridge()) return engine::openLink(url);
  engine::log::info("open link: ", engine::log::printable(url));
  return true;
}

// Built on first use, so the default is ready even for a caller running during static
// initialisation.
LinkOpener& slot() {
  static LinkOpener opener = throughThePlatform;
  return opener;
}

}  // namespace

bool isGameLink(const std::string& url) { return engine::isOpenableLink(url); }

void setLinkOpener(LinkOpener opener) { slot() = opener ? std::move(opener) : LinkOpener(throughThePlatform); }

bool openLink(const std::string& url) {
  if (!isGameLink(url)) {
    engine::log::warn("open link: refused \"", engine::log::printable(url), "\" (not a link the game opens)");
    return false;
  }
  return slot()(url);
}

}  // namespace game::ads
