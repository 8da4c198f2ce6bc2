#pragma once
// Fetches the common document and merges the per-app override into it: the location
// request, then the override, then the common document, one after another, each without
// holding a frame.
#include <cstddef>
#include <memory>
#include <pugixml.hpp>
#include <string>

#include "engine/core/routine.hpp"

namespace game::ads {

class DataHandler {
 public:
  // How LoadData ended.
  enum class Outcome { None, Loaded, NotFetched, Unparsable };

  // Settings.
  std::string OverrideHostUrl;   // the override is <OverrideHostUrl>/<ApplicationId>.xml
  std::string ApplicationId;
  std::string LocationUrl;
  bool DebugLog = false;

  // State.
  bool FromRegion = false;
  int RegionalSwitch = 0;
  bool IsTestXmlDownloaded = false;
  pugi::xml_node TestXmlNode;  // "GameData" of the override

  // Fills result()/outcome(); the document is kept alive by the returned pointer.
  engine::Routine LoadData(std::string XMLLink, bool LoadLocalXml);
  engine::Routine GetLocation();
  engine::Routine DownloadTestXml();
  // Merges the fetched override into the common document (no-op when none was fetched).
  void SetValues(pugi::xml_document& common);
  // Keeps a fetched override's text, as DownloadTestXml does with what it receives.
  void takeOverride(const std::string& text);

  Outcome outcome() const { return outcome_; }
  std::shared_ptr<pugi::xml_document> result() const { return result_; }

  // The packed copy of the common document, read in the local mode.
  static std::string localCommonPath();

 private:
  std::shared_ptr<pugi::xml_document> overrideDoc_;
  bool overrideUnparsable_ = false;
  std::shared_ptr<pugi::xml_document> result_;
  Outcome outcome_ = Outcome::None;
};

// Real documents are a few kilobytes; parsing one at the HTTP module's cap would cost most of
// a frame, so anything above this is refused before parsing.
inline constexpr std::size_t maxDocumentBytes = 256u * 1024u;

// Parses a document's text; null (and a log line) when it is too large or does not parse.
std::shared_ptr<pugi::xml_document> parseDocument(const std::string& text, std::string_view what);

}  // namespace game::ads
