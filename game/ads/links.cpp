#include "game/ads/links.hpp"

#include <algorithm>
#include <cctype>

#include "engine/core/log.hpp"

namespace game::ads {
namespace {

bool recordOnly(const std::string& url) {
  engine::log::info("open link: ", engine::log::printable(url));
  return true;
}

LinkOpener& slot() {
  static LinkOpener opener = recordOnly;
  return opener;
}

}  // namespace

bool isGameLink(const std::string& url) {
  const std::size_t colon = url.find(':');
  if (colon == std::string::npos) return false;
  std::string scheme = url.substr(0, colon);
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  const bool known = scheme == "https" || scheme == "http" || scheme == "market";
  // Control characters never reach an opener.
  return known && std::none_of(url.begin(), url.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
}

void setLinkOpener(LinkOpener opener) { slot() = opener ? std::move(opener) : LinkOpener(recordOnly); }

bool openLink(const std::string& url) {
  if (!isGameLink(url)) {
    engine::log::warn("open link: refused \"", engine::log::printable(url), "\" (not a link the game opens)");
    return false;
  }
  return slot()(url);
}

}  // namespace game::ads
