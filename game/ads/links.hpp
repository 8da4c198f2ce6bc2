#pragma once
// Opening an address (a store page, a social page, the share page) from the ads layer,
// through the platform's link opener that the runner installs.
#include <functional>
#include <string>

namespace game::ads {

using LinkOpener = std::function<bool(const std::string& url)>;

// Null puts back the default: the platform's link opener (engine::openLink), or only a log
// line when the run has none. Either way only the schemes the game uses get through.
void setLinkOpener(LinkOpener opener);
// True when the address was handed on.
bool openLink(const std::string& url);
// The scheme is one the game opens.
bool isGameLink(const std::string& url);

}  // namespace game::ads
