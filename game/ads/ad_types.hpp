#pragma once
// The small vocabularies the ads layer shares: the menu-ad document a game reads, the
// codes of the rotation lists and the pages that screens report.
#include <string_view>

namespace game::ads {

enum class GameCategory { Driving = 0, Simulation, Action, Racing, Casual, Tapping, Match3, Other };
enum class GameResolution { LandScape = 0, Portrait };

// Codes held by the interstitial and rewarded rotation lists.
enum class AdSource { PrimaryNetwork = 2, VideoNetwork = 3, ThirdNetwork = 4, HouseVideo = 5 };

enum class PageType {
  Menu = 0, LvlSelection, Upgrade, InGame, LC, LF, PreLF, PLFToLF, PLFToGame, PauseReset, LCPage, LFPage
};

// The page's name as the log and the marker keys spell it ("Menu", "LC", ...).
std::string_view pageName(PageType page);
// The path of the category's menu-ad document on the menu-ad host.
std::string_view menuAdPath(GameCategory category);
// The element of the menu-ad document that holds this orientation's pictures.
std::string_view resolutionElement(GameResolution resolution);

}  // namespace game::ads
