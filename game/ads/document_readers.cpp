/*
 * Copies two XML documents into the fields of AdManager and AllAdsHandler. The common reader goes
 * through a small helper that looks up elements, converts attributes and logs where reading
 * stopped; each value is stored as soon as it converts, so a false return can leave a mix of new
 * and earlier settings. Its order matters, because the third network's switch decides which
 * rotation codes survive later on. The menu-ad reader instead collects image and link pairs,
 * filtering out those that point at the running game, and reports how far it got in a small
 * result.
 */
#include "game/ads/document_readers.hpp"

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "game/ads/ad_manager.hpp"
#include "game/ads/all_ads_handler.hpp"
#include "game/ads/value_parsing.hpp"

namespace game::ads {
namespace {

// One element being read; every failure names where reading stopped.
class Reader {
 public:
  // Only a view of the document name is kept, so it must outlive the reader; a string literal
  // does.
  Reader(pugi::xml_node root, std::string_view document) : root_(root), document_(document) {}

  pugi::xml_node element(const char* name) {
    pugi::xml_node e = root_.child(name);
    if (!e) stop(name, nullptr, "is missing");
    return e;
  }
  pugi::xml_node optionalElement(const char* name) const { return root_.child(name); }

  // An attribute that is present but empty counts as read and gives an empty string; only absence
  // stops the reading.
  std::optional<std::string> text(pugi::xml_node e, const char* attr) {
    pugi::xml_attribute a = e.attribute(attr);
    if (!a) {
      stop(e.name(), attr, "is missing");
      return std::nullopt;
    }
    return std::string(a.value());
  }
  std::optional<int> integer(pugi::xml_node e, const char* attr) { return parsed(e, attr, parseInt); }
  std::optional<float> decimal(pugi::xml_node e, const char* attr) { return parsed(e, attr, parseDecimal); }
  std::optional<std::vector<int>> list(pugi::xml_node e, const char* attr) { return parsed(e, attr, parseList); }

  // Optional values: absent keeps the default; present but unreadable is logged and also
  // keeps the default.
  template <typename T, typename F>
  void optional(pugi::xml_node e, const char* attr, F parse, T& out) {
    pugi::xml_attribute a = e.attribute(attr);
    if (!a) return;
    if (auto v = parse(a.value())) {
      out = *v;
    } else {
      engine::log::warn(document_, ": ", e.name(), " ", attr, " \"", clip(a.value()), "\" does not parse; kept ", "the default");
    }
  }

 private:
  // Absent and unreadable values both come back empty and stop the caller; they differ only in the
  // logged reason.
  template <typename F>
  auto parsed(pugi::xml_node e, const char* attr, F parse) -> decltype(parse(std::string_view())) {
    pugi::xml_attribute a = e.attribute(attr);
    if (!a) {
      stop(e.name(), attr, "is missing");
      return std::nullopt;
    }
    auto v = parse(a.value());
    if (!v) stop(e.name(), attr, "\"" + clip(a.value()) + "\" does not parse");
    return v;
  }

  // Values come from the network: cut short and with control characters escaped.
  static std::string clip(std::string_view s) {
    // The cut comes before the escaping, so a 45-byte value logs its first 40 bytes and then
    // "...", and escapes may make the line longer than that.
    return engine::log::printable(s.substr(0, 40)) + (s.size() > 40 ? "..." : "");
  }

  void stop(std::string_view element, const char* attr, const std::string& why) const {
    engine::log::warn(document_, ": reading stopped at ", element, attr ? " " : "", attr ? attr : "", ": ", why);
  }

  pugi::xml_node root_;
  std::string_view document_;
};

// Keeps the order and any repeats, and drops the third network's code unless the switch is exactly
// 1. With the switch at 0, three codes with ThirdNetwork in the middle become the outer two; a
// list holding only that code becomes empty.
std::vector<int> rotation(const std::vector<int>& codes, int thirdNetworkOn) {
  std::vector<int> out;
  for (int c : codes)
    if (c != static_cast<int>(AdSource::ThirdNetwork) || thirdNetworkOn == 1) out.push_back(c);
  return out;
}

// Position by position from the start; later positions keep what they held.
template <std::size_t N>
void writePositions(std::array<int, N>& target, const std::vector<int>& values) {
  for (std::size_t i = 0; i < N && i < values.size(); ++i) target[i] = values[i];
}

// Both lists are rebuilt from nothing, so entries of an earlier read do not linger. The number of
// videos found limits the rest: with only video1 and video2 present, links and file names are
// sought for 1 and 2, and videoLink3 or FileName3 is ignored.
void readVideoAds(pugi::xml_node e, VideoKind kind, std::vector<std::string>& videos,
                  std::vector<std::string>& links, CommonReadEffects& effects) {
  videos.clear();
  links.clear();
  for (const char* attr : {"video1", "video2", "video3"})
    if (pugi::xml_attribute a = e.attribute(attr)) videos.emplace_back(a.value());
  const int n = static_cast<int>(videos.size());
  for (int k = 1; k <= n; ++k)
    if (pugi::xml_attribute a = e.attribute(("videoLink" + std::to_string(k)).c_str())) links.emplace_back(a.value());
  for (int k = 1; k <= n; ++k)
    if (pugi::xml_attribute a = e.attribute(("FileName" + std::to_string(k)).c_str()))
      effects.videoFileName(kind, k, a.value());
}

}  // namespace

// Runs top to bottom with one reused element handle, so each block must fetch its own element
// before reading attributes. Moving a block changes which settings are already in place when a
// later required value fails.
bool readCommonDocument(pugi::xml_node root, AdManager& ads, AllAdsHandler& networks, CommonReadEffects& effects) {
  Reader r(root, "common document");

  pugi::xml_node e = r.element("PopUpLvls");
  if (!e) return false;
  auto rateLvls = r.list(e, "RateInLvls");
  if (!rateLvls) return false;
  ads.RatingPopInLevels = *rateLvls;
  auto shareLvls = r.list(e, "ShareInLvls");
  if (!shareLvls) return false;
  ads.SharingPopInLevels = *shareLvls;
  auto upgrade = r.list(e, "Unlockupgradevideo");
  if (!upgrade) return false;
  ads.Watchvideoupgradelevelcomplete = *upgrade;

  if (!(e = r.element("Coins"))) return false;
  auto rateCoins = r.integer(e, "RateCoins");
  if (!rateCoins) return false;
  ads.RateCoins = *rateCoins;
  auto shareCoins = r.integer(e, "ShareCoins");
  if (!shareCoins) return false;
  ads.ShareCoins = *shareCoins;

  // Cleared first, so a document without the element switches the network off even if an earlier
  // read had switched it on.
  networks.ThirdNetworkOn = 0;
  if ((e = r.optionalElement("TarnAds"))) {
    auto on = r.integer(e, "On");
    if (!on) return false;
    networks.ThirdNetworkOn = *on;
    // The two ids are required only when the network is on; with any other value they may be
    // absent and the held ids stay.
    if (*on == 1) {
      auto normal = r.text(e, "Normal");
      if (!normal) return false;
      networks.ThirdNetworkInterstitialId = *normal;
      auto rewarded = r.text(e, "Rewarded");
      if (!rewarded) return false;
      networks.ThirdNetworkRewardedId = *rewarded;
    }
  }

  // child() returns the first element of that name, so an id in the common document wins over one
  // the override merge appended behind it. With no such element the held game id stays.
  if ((e = r.optionalElement("VelmoAds"))) {
    auto id = r.text(e, "ID");
    if (!id) return false;
    networks.VideoNetworkGameId = *id;
  }

  ads.IsAppReviewOn = 0;
  if ((e = r.optionalElement("AppReview"))) {
    auto on = r.integer(e, "On");
    if (!on) return false;
    ads.IsAppReviewOn = *on;
  }

  // Must come after the third network's switch has been read, since both rotation lists are
  // filtered by it.
  if (!(e = r.element("AdType"))) return false;
  auto rot = r.list(e, "RotationType");
  if (!rot) return false;
  ads.RotationAdsList = rotation(*rot, networks.ThirdNetworkOn);
  auto rotReward = r.list(e, "RotationRewardType");
  if (!rotReward) return false;
  ads.RotationVideoAdsList = rotation(*rotReward, networks.ThirdNetworkOn);

  if (!(e = r.element("Desc"))) return false;
  auto rateDesc = r.text(e, "RateDesc");
  if (!rateDesc) return false;
  ads.RateDesc = *rateDesc;
  auto shareDesc = r.text(e, "ShareDesc");
  if (!shareDesc) return false;
  ads.ShareDesc = *shareDesc;

  if (!(e = r.element("Addelay"))) return false;
  // Each delay is stored as it is read: if the third attribute fails, the first two already have
  // their new values.
  for (auto [attr, target] : {std::pair{"lcaddelay", &ads.LcAdDelay}, std::pair{"lfaddelay", &ads.LfAdDelay},
                              std::pair{"prelfdelay", &ads.PreLfAdDelay}, std::pair{"upldelay", &ads.LsAdDelay}}) {
    auto v = r.decimal(e, attr);
    if (!v) return false;
    *target = *v;
  }
  r.optional(e, "AdCallDelay", parseDecimal, ads.AdCallDelay);
  auto adDelay = r.integer(e, "Addelay");
  if (!adDelay) return false;
  ads.AdDelay = *adDelay;
  auto startDelay = r.integer(e, "AdStartdelay");
  if (!startDelay) return false;
  ads.AdStartdelay = *startDelay;
  // The first interstitial turn must not wait for the spacing rule.
  ads.LastAdShownTime = -static_cast<float>(ads.AdDelay);

  if (!(e = r.element("shareLink"))) return false;
  auto share = r.text(e, "urlFB");
  if (!share) return false;
  ads.ShareUrl = *share;

  if (!(e = r.element("AdIn"))) return false;
  auto pages = r.list(e, "pages");
  if (!pages) return false;
  writePositions(ads.AdInPages, *pages);
  std::vector<int> menuPages;
  // Tests presence only, so it is true even when the value does not parse and menuPages stays
  // empty.
  const bool menuPagesPresent = static_cast<bool>(e.attribute("MenuAdInPages"));
  r.optional(e, "MenuAdInPages", parseList, menuPages);
  writePositions(ads.MenuAdInPages, menuPages);
  auto startFrom = r.integer(e, "startFrom");
  if (!startFrom) return false;
  ads.AdsStartFromSession = *startFrom;
  r.optional(e, "moregames", parseInt, ads.IsMoreGamesOn);
  r.optional(e, "IsMenuAdOnlyOnce", parseInt, ads.IsMenuAdOnlyOnce);
  // Reached only when all required values up to here were read. It fires before the video lists
  // are filled, so the receiver must not expect them yet.
  effects.afterAdIn(menuPagesPresent);

  // Without the element the lists keep their contents; clearing happens only inside readVideoAds.
  if ((e = r.optionalElement("GamesAds")))
    readVideoAds(e, VideoKind::House, ads.GameAdsVidoLinkList, ads.GameAdsLinkToList, effects);
  if ((e = r.optionalElement("MiniGamesAds"))) {
    readVideoAds(e, VideoKind::Mini, ads.MiniGameAdsVidoLinkList, ads.MiniGameAdsLinkToList, effects);
    r.optional(e, "AdSessionStartCount", parseInt, ads.MiniAdStartFrmSession);
    r.optional(e, "AdStartdelay", parseInt, ads.MiniAdStartFrmTime);
  }
  return true;
}

MenuAdReadResult readMenuAdDocument(pugi::xml_node root, std::string_view applicationId, AdManager& ads) {
  MenuAdReadResult result;
  ads.MenuAdImgLink.clear();
  ads.MenuAdLinkTo.clear();

  // A link to this very game, or one already taken, is not worth a page.
  auto takePair = [&](pugi::xml_node e, const std::string& imgAttr, const std::string& linkAttr) {
    // The image decides whether a pair exists. A missing link attribute reads as an empty string
    // instead of dropping the pair at this point.
    pugi::xml_attribute img = e.attribute(imgAttr.c_str());
    if (!img) return;
    const std::string link = e.attribute(linkAttr.c_str()).value();
    if (!applicationId.empty() && link.find(applicationId) != std::string::npos) return;
    for (const std::string& taken : ads.MenuAdLinkTo)
      if (taken.find(link) != std::string::npos) return;
    ads.MenuAdImgLink.emplace_back(img.value());
    ads.MenuAdLinkTo.push_back(link);
  };

  // pugixml needs a null-terminated name, which a string_view does not promise, hence the copy.
  const std::string appElementName(applicationId);
  pugi::xml_node app = applicationId.empty() ? pugi::xml_node() : root.child(appElementName.c_str());
  // Taken before the orientation's pairs, so the app's own pair comes first and a later pair with
  // the same link is the one dropped.
  if (app) takePair(app, "mimg", "linkto");

  const std::string orientationName(resolutionElement(ads.Game_Resolution));
  pugi::xml_node orientation = root.child(orientationName.c_str());
  // The lists were already cleared, so after this return they hold at most the app's pair, and
  // complete stays false.
  if (!orientation) {
    engine::log::warn("menu-ad document: reading stopped at ", orientationName, ": is missing");
    return result;
  }
  for (int i = 1; i <= 9; ++i) takePair(orientation, "mimg" + std::to_string(i), "linkto" + std::to_string(i));

  // The app's element replaces "common" as a whole: if it exists but lacks one of the links, that
  // setting keeps its value and "common" is not consulted.
  pugi::xml_node links = app ? app : root.child("common");
  if (pugi::xml_attribute a = links.attribute("MgLink")) ads.MgLink = a.value();
  if (pugi::xml_attribute a = links.attribute("exitLink")) ads.ExitLink = a.value();
  result.complete = true;

  // Optional: without it the lists of an earlier read stay and moreGamesRead is false.
  if (pugi::xml_node mg = root.child("moregames")) {
    result.moreGamesRead = true;
    ads.MgImgLinkList.clear();
    ads.MgLinkToList.clear();
    for (int i = 1; i <= 10; ++i)
      if (pugi::xml_attribute a = mg.attribute(("mgImgLink" + std::to_string(i)).c_str()))
        ads.MgImgLinkList.emplace_back(a.value());
    // Links are looked up only as far as the number of images found: with four images, mgLinkto5
    // and later are not read.
    const int n = static_cast<int>(ads.MgImgLinkList.size());
    for (int i = 1; i <= n; ++i)
      if (pugi::xml_attribute a = mg.attribute(("mgLinkto" + std::to_string(i)).c_str()))
        ads.MgLinkToList.emplace_back(a.value());
    if (!applicationId.empty()) {
      // Walks backwards so that an erase moves only entries already visited. Removing index 3 of 5
      // shifts the old index 4 down, and the loop goes on with 2, which has not moved.
      for (std::size_t i = ads.MgLinkToList.size(); i-- > 0;) {
        if (ads.MgLinkToList[i].find(applicationId) == std::string::npos) continue;
        ads.MgLinkToList.erase(ads.MgLinkToList.begin() + static_cast<std::ptrdiff_t>(i));
        if (i < ads.MgImgLinkList.size())
          ads.MgImgLinkList.erase(ads.MgImgLinkList.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
  }
  return result;
}

}  // namespace game::ads
