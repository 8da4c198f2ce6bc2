/*
 * Loads two remote documents side by side and starts the downloads they call for. The common
 * document comes through DataHandlerRef and goes to readCommonDocument, which gets this object for
 * its callbacks; the menu-ad document is fetched directly and leads to two runs of picture
 * downloads. Links and pictures live in AdManager, in parallel lists where a picture has the index
 * of its link. Routines that go on using AdManager after a download look its instance up again,
 * since it may have gone in the meantime.
 */
#include "game/ads/xml_load_handler.hpp"

#include "engine/core/log.hpp"
#include "engine/net/net.hpp"
#include "engine/store/store_module.hpp"
#include "game/ads/ad_manager.hpp"
#include "game/ads/all_ads_handler.hpp"
#include "game/ads/promotion.hpp"
#include "game/ads/remote_config.hpp"
#include "game/ads/video_cache.hpp"
#include "game/shell/prefs_keys.hpp"

namespace game::ads {

XMLLoadHandler* XMLLoadHandler::Instance = nullptr;

namespace {

// The flag is stored as text: a missing entry or anything but "true" counts as not taken.
bool welcomeGiftTaken() { return engine::prefs().getString(game::keys::IsGotWelcomeGift) == "true"; }

}  // namespace

void XMLLoadHandler::awake() {
  Instance = this;
  // Set up here rather than in start(), whose first routine already loads through this handler.
  DataHandlerRef = std::make_unique<DataHandler>();
  const RemoteConfig& remote = RemoteConfig::current();
  DataHandlerRef->OverrideHostUrl = remote.overrideHost;
  DataHandlerRef->ApplicationId = remote.applicationId;
  DataHandlerRef->LocationUrl = remote.locationUrl();
}

void XMLLoadHandler::start() {
  IsXmlDataLoaded = false;
  startRoutine(LoadAllCommonXMLNew());
  startRoutine(LoadMenuAdXML());
}

void XMLLoadHandler::onDestroy() {
  // Clears the pointer only if it is still ours, so a newer instance stays registered when an
  // older one is destroyed.
  if (Instance == this) Instance = nullptr;
}

engine::Routine XMLLoadHandler::LoadAllCommonXMLNew() {
  co_await engine::NextFrame{};
  AdManager* ads = AdManager::instance;
  if (!ads) {
    engine::log::warn("XMLLoadHandler: no AdManager; the common document is not loaded");
    co_return;
  }
  if (RemoteConfig::current().placeholderHosts) {
    engine::log::info("remote configuration hosts are placeholders: the common document is not fetched");
    engine::log::warn("XML downloading error");
    // Takes the same way out as a failed download, so the ad index is still set when no document
    // is fetched.
    ads->SetInitialAdIndex(true);
    co_return;
  }
  co_await DataHandlerRef->LoadData(ads->AllCommonUrl, false);
  switch (DataHandlerRef->outcome()) {
    case DataHandler::Outcome::Loaded:
      engine::log::info("XML downloaded successfully");
      // MainNode is only a handle into the tree, so the member commonDoc_ must keep the document
      // alive as long as the node is used.
      commonDoc_ = DataHandlerRef->result();
      MainNode = commonDoc_->child("GameData");
      ReadAllCommonXmlData();
      break;
    case DataHandler::Outcome::Unparsable:
      break;  // already logged; the rotation keeps what it has
    default:
      engine::log::warn("XML downloading error");
      if (AdManager::instance) AdManager::instance->SetInitialAdIndex(true);
      break;
  }
}

void XMLLoadHandler::ReadAllCommonXmlData() {
  AdManager* ads = AdManager::instance;
  AllAdsHandler* networks = AllAdsHandler::instance;
  if (!ads || !networks) {
    engine::log::warn("XMLLoadHandler: AdManager or AllAdsHandler missing; the common document is not read");
    return;
  }
  if (readCommonDocument(MainNode, *ads, *networks, *this)) IsXmlDataLoaded = true;
}

// Reached through the readCommonDocument call, after ReadAllCommonXmlData has found AdManager
// present, hence the unchecked dereference. The menu opens here only when MenuAdInPages[0] is 0;
// with 1 it waits for the first menu-ad picture, and LoadMenuAd opens it.
void XMLLoadHandler::afterAdIn(bool menuAdInPagesPresent) {
  AdManager& ads = *AdManager::instance;
  ads.SetInitialAdIndex(true);
  if (menuAdInPagesPresent && !ads.isFirstRunPageShowing() && welcomeGiftTaken() && ads.MenuAdInPages[0] == 0)
    ads.OpenMenuScene(0.0f, true);
}

void XMLLoadHandler::videoFileName(VideoKind kind, int k, std::string_view baseName) {
  if (!applyVideoFileName(kind, k, baseName)) return;
  // Slots count from 1 but the link list from 0: slot 3 becomes index 2, and DownloadVideo adds
  // the 1 back for fetchVideo. For other kinds only the name is stored here.
  if (kind == VideoKind::Mini) startRoutine(DownloadVideo(k - 1));
}

engine::Routine XMLLoadHandler::LoadMenuAdXML() {
  if (engine::internetReachability() == engine::NetworkReachability::NotReachable) {
    engine::log::info("No Internet Connection to get XML data");
    co_return;
  }
  AdManager* ads = AdManager::instance;
  engine::Http* http = engine::httpOrNull();
  if (!ads || !http) {
    engine::log::warn("XMLLoadHandler: no AdManager or HTTP module; the menu-ad document is not loaded");
    co_return;
  }
  if (RemoteConfig::current().placeholderHosts) {
    engine::log::info("remote configuration hosts are placeholders: the menu-ad document is not fetched");
    co_return;
  }
  engine::HttpRequestRef req = http->getText(ads->MenuAdUrl);
  co_await engine::untilDone(req);
  if (!req->ok()) {
    engine::log::warn("---------- error DoSomething");
    co_return;
  }
  // Kept in a member because MainMenuAdNode and MoreGamesNode point into this document.
  menuAdDoc_ = parseDocument(req->text(), "menu-ad document");
  if (!menuAdDoc_) co_return;
  MainMenuAdNode = menuAdDoc_->child("games");
  ReadMenuAdXmlData();
}

void XMLLoadHandler::ReadMenuAdXmlData() {
  AdManager* ads = AdManager::instance;
  if (!ads) return;
  MenuAdReadResult read = readMenuAdDocument(MainMenuAdNode, RemoteConfig::current().applicationId, *ads);
  if (!read.complete) return;
  if (read.moreGamesRead) {
    MoreGamesNode = MainMenuAdNode.child("moregames");
    // One null entry per link, so that a picture can be stored by its link's index and null means
    // not loaded. The first download starts the next one itself.
    ads->MgImgList.assign(ads->MgImgLinkList.size(), nullptr);
    if (!ads->MgImgLinkList.empty()) startRoutine(DownloadImg(ads->MgImgLinkList[0], 0));
  }
  ads->MenuAdTextures.assign(ads->MenuAdImgLink.size(), nullptr);
  // Only picture 0 is started here; the others follow from its success, so an empty first link
  // means that none is loaded.
  if (!ads->MenuAdImgLink.empty() && !ads->MenuAdImgLink[0].empty()) startRoutine(LoadMenuAd(0));
}

// Picture 0 acts as the gate: once it has arrived, the page gets it, the menu may open and the
// remaining pictures start together. With four links, 0 loads alone, then 1, 2 and 3. If 0 fails,
// the rest are not requested.
engine::Routine XMLLoadHandler::LoadMenuAd(int Index) {
  AdManager* ads = AdManager::instance;
  engine::Http* http = engine::httpOrNull();
  // A negative Index turns into a huge unsigned value, so the single bound check below refuses it
  // too.
  const auto slot = static_cast<std::size_t>(Index);
  if (!ads || !http || slot >= ads->MenuAdImgLink.size()) co_return;
  engine::HttpRequestRef req = http->getPicture(ads->MenuAdImgLink[slot]);
  co_await engine::untilDone(req);
  ads = AdManager::instance;
  if (!ads || slot >= ads->MenuAdTextures.size()) co_return;
  if (!req->ok()) {
    engine::log::warn("menuAd not loaded=", engine::log::printable(req->errorText()));
    co_return;
  }
  ads->MenuAdTextures[slot] = req->texture();
  if (Index != 0) co_return;
  if (MenuAdPageHandler* page = MenuAdPageHandler::instance) page->MenuAdImgNew = req->texture();
  ads->SetCurrentMenuAdIndex();
  if (!ads->isFirstRunPageShowing() && welcomeGiftTaken() && ads->MenuAdInPages[0] == 1) ads->OpenMenuScene(0.0f, true);
  for (std::size_t i = 1; i < ads->MenuAdImgLink.size(); ++i) startRoutine(LoadMenuAd(static_cast<int>(i)));
}

// Looks for another slot with the same link whose picture is already there, and returns -1 if none
// is. With links a, b, a and slot 0 loaded, index 2 gives 0 and index 1 gives -1.
int XMLLoadHandler::IsFoundMGLink(int Index) const {
  const AdManager* ads = AdManager::instance;
  if (!ads || Index < 0 || static_cast<std::size_t>(Index) >= ads->MgImgLinkList.size()) return -1;
  const std::string& url = ads->MgImgLinkList[static_cast<std::size_t>(Index)];
  for (std::size_t j = 0; j < ads->MgImgLinkList.size() && j < ads->MgImgList.size(); ++j)
    if (static_cast<int>(j) != Index && ads->MgImgLinkList[j] == url && ads->MgImgList[j]) return static_cast<int>(j);
  return -1;
}

// Loads the more-games pictures one after another, each run starting the next. A picture already
// loaded for the same link is shared instead of fetched again. A failed fetch ends the chain,
// leaving later slots null.
engine::Routine XMLLoadHandler::DownloadImg(std::string url, int Index) {
  AdManager* ads = AdManager::instance;
  engine::Http* http = engine::httpOrNull();
  const auto slot = static_cast<std::size_t>(Index);
  if (!ads || !http || slot >= ads->MgImgList.size()) co_return;
  const int found = IsFoundMGLink(Index);
  NextMGIndex = Index + 1;
  bool made = true;
  if (found >= 0) {
    ads->MgImgList[slot] = ads->MgImgList[static_cast<std::size_t>(found)];
  } else {
    engine::HttpRequestRef req = http->getPicture(url);
    co_await engine::untilDone(req);
    ads = AdManager::instance;
    if (!ads || slot >= ads->MgImgList.size()) co_return;
    if (req->ok()) {
      ads->MgImgList[slot] = req->texture();
    } else {
      engine::log::warn("XMLLoadHandler DownloadImg error 1111=", engine::log::printable(req->errorText()));
      made = false;
    }
  }
  const auto next = static_cast<std::size_t>(NextMGIndex);
  if (made && next < ads->MgLinkToList.size() && next < ads->MgImgLinkList.size())
    startRoutine(DownloadImg(ads->MgImgLinkList[next], NextMGIndex));
  // With five pictures this holds for slot 4 alone, and the list is then built even if that last
  // fetch failed. IsCreatedMGList keeps it from being built twice.
  if (slot + 1 == ads->MgImgList.size()) {
    MoreGamesHandler* list = MoreGamesHandler::instance;
    if (!list)
      engine::log::warn("XMLLoadHandler DownloadImg error 333=no more-games list in this scene");
    else if (!list->IsCreatedMGList)
      list->CreateMGList(static_cast<int>(ads->MgImgList.size()));
  }
}

engine::Routine XMLLoadHandler::DownloadVideo(int MiniGameAdIndex) {
  AdManager* ads = AdManager::instance;
  if (!ads || MiniGameAdIndex < 0 || static_cast<std::size_t>(MiniGameAdIndex) >= ads->MiniGameAdsVidoLinkList.size())
    co_return;
  // Lives in this routine's frame, so the pointer stays valid while fetchVideo is awaited.
  bool present = false;
  co_await fetchVideo(VideoKind::Mini, MiniGameAdIndex + 1,
                      ads->MiniGameAdsVidoLinkList[static_cast<std::size_t>(MiniGameAdIndex)], &present);
  // A file that was already on disk counts as well as a fresh download. Indexes are appended as
  // fetches end, so the list need not be in slot order.
  if (present && AdManager::instance) AdManager::instance->MiniGameAdsDownloadedIndexList.push_back(MiniGameAdIndex);
}

}  // namespace game::ads
