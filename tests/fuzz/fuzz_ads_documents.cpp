// libFuzzer target for the readers of the remote documents. The first byte picks the
// reader: 0 the common document, 1 the override merged into a common document (the two
// texts separated by a NUL byte), 2 the menu-ad document.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/log.hpp"
#include "game/ads/ads.hpp"

namespace {

using namespace game::ads;

// Checks every name the reader would accept as a cache file against the folder.
struct CheckingEffects : CommonReadEffects {
  void afterAdIn(bool) override {}
  void videoFileName(VideoKind, int k, std::string_view baseName) override {
    if (k < 1 || k > 3) std::abort();
    // A refused name never becomes a file, so only accepted names have to pass the path check.
    if (!isPlainBaseName(baseName)) return;
    const std::filesystem::path dir = "/cache";
    // Normalising works on the text alone, without touching the disk. A base name of "../x" would
    // become /x.MP4, whose parent is not /cache, and abort.
    const std::filesystem::path file = (dir / (std::string(baseName) + ".MP4")).lexically_normal();
    if (file.parent_path() != dir) std::abort();
  }
};

// Broken rules end in abort(), which libFuzzer reports together with the input.
void readCommon(pugi::xml_node root) {
  AdManager ads;
  AllAdsHandler networks;
  CheckingEffects effects;
  readCommonDocument(root, ads, networks, effects);
  if (ads.GameAdsLinkToList.size() > ads.GameAdsVidoLinkList.size()) std::abort();
  if (ads.GameAdsVidoLinkList.size() > 3 || ads.MiniGameAdsVidoLinkList.size() > 3) std::abort();
  // Code 4 may stand in the rotation only while the third network is switched on.
  if (networks.ThirdNetworkOn != 1)
    for (int code : ads.RotationAdsList)
      if (code == 4) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::log::setMinimumLevel(engine::LogLevel::Error);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // Any first byte selects a reader: 97 gives 97 % 3 = 1, the override.
  const int mode = data[0] % 3;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  if (mode == 0) {
    if (auto doc = parseDocument(text, "common document")) readCommon(doc->child("GameData"));
  } else if (mode == 1) {
    const std::size_t cut = text.find('\0');
    const std::string overrideText = text.substr(0, cut);
    // Without a NUL the whole text is the override, merged into an empty common document.
    const std::string commonText = cut == std::string::npos ? std::string("<GameData/>") : text.substr(cut + 1);
    DataHandler handler;
    // The parity of the input size sets the flag, so both settings are reached without spending a
    // byte on it.
    handler.FromRegion = (size % 2) == 0;
    // The override has to be taken before SetValues() merges it into the common document.
    handler.takeOverride(overrideText);
    if (auto doc = parseDocument(commonText, "common document")) {
      handler.SetValues(*doc);
      readCommon(doc->child("GameData"));
    }
  } else if (auto doc = parseDocument(text, "menu-ad document")) {
    AdManager ads;
    ads.Game_Resolution = (size % 2) == 0 ? GameResolution::LandScape : GameResolution::Portrait;
    MenuAdReadResult r = readMenuAdDocument(doc->child("games"), "net.example.trainsim", ads);
    if (ads.MenuAdImgLink.size() != ads.MenuAdLinkTo.size() || ads.MenuAdImgLink.size() > 10) std::abort();
    if (ads.MgLinkToList.size() > ads.MgImgLinkList.size() || ads.MgImgLinkList.size() > 10) std::abort();
    // An incomplete read must not leave a more-games link behind.
    if (!r.complete && (r.moreGamesRead || !ads.MgLink.empty())) std::abort();
    for (const std::string& link : ads.MgLinkToList)
      if (link.find("net.example.trainsim") != std::string::npos) std::abort();
  }
  return 0;
}
