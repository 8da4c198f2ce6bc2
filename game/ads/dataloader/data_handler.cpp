/*
 * Builds one settings document out of a packed or downloaded common document and a per-app
 * override. LoadData drives the coroutine: it clears the last result, finds the region, fetches
 * the override, reads the common text, and merges only once both are in memory. The steps share
 * the object's fields, so the region flag and the override node must be set before SetValues reads
 * them. An override that could not be fetched is simply skipped, while one that arrives but does
 * not parse makes the whole load Unparsable.
 */
#include "game/ads/dataloader/data_handler.hpp"

#include <optional>

#include "engine/core/assets.hpp"
#include "engine/core/files.hpp"
#include "engine/core/log.hpp"
#include "engine/net/net.hpp"
#include "game/ads/value_parsing.hpp"

namespace game::ads {
namespace {

// Null means no request was started, so callers check it before waiting on it.
engine::HttpRequestRef fetchText(const std::string& url) {
  engine::Http* http = engine::httpOrNull();
  if (!http) {
    engine::log::warn("no HTTP module: ", engine::redactUrl(url), " not requested");
    return nullptr;
  }
  return http->getText(url);
}

}  // namespace

// The cap is inclusive: 262144 bytes are parsed, 262145 are refused. load_buffer works on its own
// copy, so the caller's text may go away afterwards.
std::shared_ptr<pugi::xml_document> parseDocument(const std::string& text, std::string_view what) {
  if (text.size() > maxDocumentBytes) {
    engine::log::warn("----------------Error loading :\n", what, ": ", text.size(), " bytes, over the cap of ",
                      maxDocumentBytes);
    return nullptr;
  }
  auto doc = std::make_shared<pugi::xml_document>();
  pugi::xml_parse_result parsed = doc->load_buffer(text.data(), text.size());
  if (!parsed) {
    engine::log::warn("----------------Error loading :\n", what, ": ", parsed.description(), " at offset ",
                      parsed.offset);
    return nullptr;
  }
  return doc;
}

std::string DataHandler::localCommonPath() { return (engine::assetsDir() / "ads" / "allcomman.xml").string(); }

engine::Routine DataHandler::GetLocation() {
  FromRegion = false;
  engine::HttpRequestRef req = fetchText(LocationUrl);
  if (!req) co_return;
  co_await engine::untilDone(req);
  // A failed request leaves FromRegion false, and the override is then treated as coming from
  // outside the region.
  if (req->ok()) FromRegion = req->text().find("India") != std::string::npos;
  if (DebugLog) engine::log::info("location answer read, FromRegion=", FromRegion ? "true" : "false");
}

engine::Routine DataHandler::DownloadTestXml() {
  IsTestXmlDownloaded = false;
  // The node is a handle into overrideDoc_ and owns nothing, so it is cleared together with the
  // document it points into.
  TestXmlNode = {};
  overrideDoc_.reset();
  overrideUnparsable_ = false;
  engine::HttpRequestRef req = fetchText(OverrideHostUrl + "/" + ApplicationId + ".xml");
  if (!req) co_return;
  co_await engine::untilDone(req);
  if (!req->ok()) co_return;
  takeOverride(req->text());
}

void DataHandler::takeOverride(const std::string& text) {
  IsTestXmlDownloaded = true;
  overrideDoc_ = parseDocument(text, "override document");
  overrideUnparsable_ = !overrideDoc_;
  TestXmlNode = overrideDoc_ ? overrideDoc_->child("GameData") : pugi::xml_node();
}

void DataHandler::SetValues(pugi::xml_document& common) {
  if (!IsTestXmlDownloaded || !overrideDoc_) return;
  // Back to 0 on every merge, so an override without an IP element applies in all regions.
  RegionalSwitch = 0;
  if (pugi::xml_node ip = TestXmlNode.child("IP")) {
    pugi::xml_attribute on = ip.attribute("On");
    if (!on) {
      engine::log::warn("override document: IP without On; not applied");
      return;
    }
    std::optional<int> value = parseInt(on.value());
    if (!value) {
      engine::log::warn("override document: IP On \"", engine::log::printable(on.value()), "\" does not parse; not applied");
      return;
    }
    RegionalSwitch = *value;
  }
  if (RegionalSwitch == 1 && FromRegion) {
    if (DebugLog) engine::log::info("override not applied in this region");
    return;
  }
  // pugixml answers a lookup on a null node with another null, so a missing AdType or VelmoAds
  // element ends up in the single check below. Checking all three before writing keeps a partial
  // override out of the common document.
  pugi::xml_node adType = TestXmlNode.child("AdType");
  pugi::xml_attribute rot = adType.attribute("RotationType");
  pugi::xml_attribute rotReward = adType.attribute("RotationRewardType");
  pugi::xml_attribute id = TestXmlNode.child("VelmoAds").attribute("ID");
  if (!rot || !rotReward || !id) {
    engine::log::warn("override document: AdType RotationType, RotationRewardType and VelmoAds ID are needed; not applied");
    return;
  }
  pugi::xml_node root = common.child("GameData");
  if (!root) return;
  if (pugi::xml_node commonAdType = root.child("AdType")) {
    for (pugi::xml_attribute from : {rot, rotReward}) {
      pugi::xml_attribute to = commonAdType.attribute(from.name());
      if (!to) to = commonAdType.append_attribute(from.name());
      to.set_value(from.value());
    }
  }
  // Readers take the first element of a name, so this id counts only when the common
  // document has none of its own.
  root.append_child("VelmoAds").append_attribute("ID").set_value(id.value());
}

// The link is taken by value because the coroutine still needs it after several suspensions, when
// a caller's string might be gone.
engine::Routine DataHandler::LoadData(std::string XMLLink, bool LoadLocalXml) {
  result_.reset();
  outcome_ = Outcome::None;
  co_await GetLocation();
  co_await DownloadTestXml();

  std::string text;
  if (LoadLocalXml) {
    std::optional<std::string> packed = engine::readFile(localCommonPath());
    if (!packed) {
      engine::log::warn("packed common document missing: ", localCommonPath());
      outcome_ = Outcome::NotFetched;
      co_return;
    }
    text = std::move(*packed);
  } else {
    engine::HttpRequestRef req = fetchText(XMLLink);
    if (!req) {
      outcome_ = Outcome::NotFetched;
      co_return;
    }
    co_await engine::untilDone(req);
    if (!req->ok()) {
      outcome_ = Outcome::NotFetched;
      co_return;
    }
    text = req->text();
  }
  // Tested after the common text was obtained, so a failed fetch is reported as NotFetched even
  // when the override is unparsable too.
  if (overrideUnparsable_) {
    outcome_ = Outcome::Unparsable;
    co_return;
  }
  std::shared_ptr<pugi::xml_document> doc = parseDocument(text, "common document");
  if (!doc) {
    outcome_ = Outcome::Unparsable;
    co_return;
  }
  SetValues(*doc);
  result_ = std::move(doc);
  outcome_ = Outcome::Loaded;
}

}  // namespace game::ads
