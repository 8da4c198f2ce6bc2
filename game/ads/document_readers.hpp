#pragma once
// Readers of the common and the menu-ad documents into the ads layer's settings. They walk
// the elements in a fixed order and stop at the first required value that is missing or
// does not parse: what was read before stays, the rest keeps its defaults.
#include <pugixml.hpp>
#include <string_view>

namespace game::ads {

class AdManager;
class AllAdsHandler;

enum class VideoKind { House, Mini };

// What reading the common document sets off beyond the settings themselves.
class CommonReadEffects {
 public:
  virtual ~CommonReadEffects() = default;
  // After "AdIn" has been read.
  virtual void afterAdIn(bool menuAdInPagesPresent) = 0;
  // A cached-video file name for slot k (from 1) of a video list.
  virtual void videoFileName(VideoKind kind, int k, std::string_view baseName) = 0;
};

// root: the "GameData" element. True when read to the end.
bool readCommonDocument(pugi::xml_node root, AdManager& ads, AllAdsHandler& networks, CommonReadEffects& effects);

struct MenuAdReadResult {
  bool complete = false;       // the orientation element was there
  bool moreGamesRead = false;  // a "moregames" element was read
};

// root: the "games" element.
MenuAdReadResult readMenuAdDocument(pugi::xml_node root, std::string_view applicationId, AdManager& ads);

}  // namespace game::ads
