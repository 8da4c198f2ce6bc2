/*
 * Promotes other games through full-screen pages and small on-screen elements, using the picture,
 * link and video lists that AdManager holds. The two modal pages raise the tap floor when enabled
 * and lower it when disabled, while update polls for taps and follows the link at the matching
 * index. A house video passes through two classes: VideoController downloads and prepares the
 * clip, then opens GameAdController's overlay, whose Close stops the player. List indices start at
 * 0 but cached video files are numbered from 1, hence the conversions by one. VideoController must
 * be awake before buildPromotionPages runs, which otherwise leaves the player unwired.
 */
#include "game/ads/promotion.hpp"

#include <algorithm>
#include <exception>
#include <system_error>

#include "engine/core/core.hpp"
#include "engine/gui/gui.hpp"
#include "engine/store/store_module.hpp"
#include "engine/tween/tween.hpp"
#include "engine/video/video.hpp"
#include "game/ads/ad_manager.hpp"
#include "game/ads/links.hpp"
#include "game/ads/page_layout.hpp"
#include "game/ads/popups.hpp"
#include "game/ads/video_cache.hpp"
#include "game/shell/buttons.hpp"
#include "game/shell/prefs_keys.hpp"

namespace game::ads {

MenuAdPageHandler* MenuAdPageHandler::instance = nullptr;
MoreGamesHandler* MoreGamesHandler::instance = nullptr;
GameAdController* GameAdController::instance = nullptr;
VideoController* VideoController::instance = nullptr;

namespace {

using engine::GameObject;
using engine::ScreenImage;
using namespace layout;

// Returns null for an index outside the list, so callers treat a missing link or picture as
// nothing to show. The pointer refers into the list and holds only until that list changes.
template <typename T>
const T* entry(const std::vector<T>& list, int i) {
  // The sign is tested first because -1 cast to size_t would become a huge number.
  return i >= 0 && static_cast<std::size_t>(i) < list.size() ? &list[static_cast<std::size_t>(i)] : nullptr;
}

// The error_code overload reports a failed lookup as false instead of throwing; a folder of that
// name is also false.
bool isFile(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::is_regular_file(p, ec);
}

bool imageTapped(const ScreenImage* image) { return image && image->isDrawn() && tapped(image); }

}  // namespace

// --- Menu-ad page --------------------------------------------------------------------------

void MenuAdPageHandler::declareOperations(engine::OperationTable& ops) { ops.add("Show", &MenuAdPageHandler::Show); }

void MenuAdPageHandler::awake() {
  instance = this;
  hideOwnObject(*this);
}

// The floor is lowered here as well as in onDisable, so a destroyed page cannot go on holding back
// taps. The instance is cleared only if it still points at this object, which keeps a newer one
// registered.
void MenuAdPageHandler::onDestroy() {
  floor_.lower(engine());
  if (instance == this) instance = nullptr;
}

void MenuAdPageHandler::onEnable() { floor_.raise(engine(), kPromotionDepth); }
void MenuAdPageHandler::onDisable() { floor_.lower(engine()); }

// Stays false during the delay between Open and Show, since only Show activates the page.
bool MenuAdPageHandler::isShowing() const { return gameObject().activeSelf(); }

// Only stores the picture and schedules Show; the index is kept so that a later tap finds the link
// belonging to this picture. The counter rises here, so an opening that Close cancels during the
// delay still counts.
void MenuAdPageHandler::Open(engine::TextureRef pictureTexture, int index) {
  MenuAdImgNew = std::move(pictureTexture);
  OpenedMenuAdIndex = index;
  ++opened;
  engine::log::info("menu-ad page opened with picture ", index);
  AdManager* ads = AdManager::instance;
  if (ads) ads->IsMenuadloaded = true;
  // The name must match the one registered in declareOperations. Without an AdManager the delay is
  // one second.
  invoke("Show", ads ? ads->menuAdDelay : 1.0f);
}

void MenuAdPageHandler::Show() {
  if (picture) picture->texture = MenuAdImgNew;
  gameObject().setActive(true);
  if (MenuAdImg) {
    // Alpha restarts from zero because an earlier showing left the images faded in.
    for (ScreenImage* img : MenuAdImg->getComponentsInChildren<ScreenImage>()) img->color.a = 0.0f;
    engine::tween::alphaTo(*MenuAdImg, 1.0f, {.duration = 1.0f, .realTime = true});
  }
  if (CloseBtn) {
    // A page closed in mid-animation can leave the button at a partial scale. Stopping the old
    // tween and restoring full size gives scaleFrom the right end value to grow to.
    engine::tween::stopAll(*CloseBtn);
    CloseBtn->transform().localScale = {1.0f, 1.0f, 1.0f};
    engine::tween::scaleFrom(*CloseBtn, {0.0f, 0.0f, 0.0f},
                             {.duration = 0.4f, .delay = 2.5f, .ease = engine::Ease::Spring, .realTime = true});
  }
}

void MenuAdPageHandler::Close() {
  // Closing during the delay must also drop the scheduled Show, or the page would appear after it
  // was closed.
  cancelInvoke("Show");
  if (AdManager* ads = AdManager::instance) {
    ads->SetCurrentMenuAdIndex();
    ads->IsMenuadloaded = false;
  }
  gameObject().setActive(false);
}

// Closes the page even when the index has no link, so a tap on the picture always dismisses it.
void MenuAdPageHandler::MenuAdClick() {
  const AdManager* ads = AdManager::instance;
  const std::string* link = ads ? entry(ads->MenuAdLinkTo, OpenedMenuAdIndex) : nullptr;
  engine::log::info("MenuAdLink=", link ? engine::log::printable(*link) : std::string("(none)"));
  if (link) openLink(*link);
  Close();
}

void MenuAdPageHandler::update() {
  // The close button counts only once it has grown past half size, which keeps a tap from hitting
  // it while it is still tiny. Until then the tap is tested against the picture instead.
  if (CloseBtn && CloseBtn->transform().localScale.x > 0.5f &&
      imageTapped(CloseBtn->getComponent<ScreenImage>())) {
    Close();
  } else if (imageTapped(picture)) {
    MenuAdClick();
  }
}

// --- More-games list -----------------------------------------------------------------------

void MoreGamesHandler::awake() {
  instance = this;
  IsCreatedMGList = false;
  hideOwnObject(*this);
}

void MoreGamesHandler::onDestroy() {
  if (instance == this) instance = nullptr;
}

// Pairs tiles with pictures up to the shorter of the two lists. The count passed in is stored as
// given and sets where Open wraps round, independently of how many pictures were assigned.
void MoreGamesHandler::CreateMGList(int count) {
  MgListCount = count;
  IsCreatedMGList = true;
  engine::log::info("more-games list created with ", count, " pictures");
  const AdManager* ads = AdManager::instance;
  if (!ads) return;
  for (std::size_t i = 0; i < ads->MgImgList.size() && i < MGList.size(); ++i)
    if (MGList[i])
      if (auto* img = MGList[i]->getComponent<ScreenImage>()) img->texture = ads->MgImgList[i];
}

// Shows one tile per opening and remembers it in the preferences, so the rotation carries on
// across runs. Without pictures the list stays closed and the stored turn is unchanged.
void MoreGamesHandler::Open() {
  const AdManager* ads = AdManager::instance;
  if (!ads || ads->MgImgList.empty()) return;
  gameObject().setActive(true);
  for (GameObject* tile : MGList)
    if (tile) tile->setActive(false);
  const int last = engine::prefs().getInt(keys::LastShownMGIndex, -1);
  // With a count of 3, a stored 0 gives 1 and a stored 2 gives 0, as 3 is not below the count. The
  // max turns a negative stored value into the first tile.
  const int next = last + 1 < MgListCount ? std::max(0, last + 1) : 0;
  if (GameObject* const* tile = entry(MGList, next); tile && *tile) {
    // A tile whose picture has not arrived stays hidden.
    const auto* img = (*tile)->getComponent<ScreenImage>();
    if (img && img->texture) (*tile)->setActive(true);
  }
  // The turn is stored even if the tile stayed hidden for lack of a picture, so the next opening
  // moves on instead of sticking there.
  engine::prefs().setInt(keys::LastShownMGIndex, next);
}

void MoreGamesHandler::Close() { gameObject().setActive(false); }

// Tests activity in the hierarchy, so a tile left active under a closed list does not count as
// shown.
int MoreGamesHandler::shownTile() const {
  for (std::size_t i = 0; i < MGList.size(); ++i)
    if (MGList[i] && MGList[i]->activeInHierarchy()) return static_cast<int>(i);
  return -1;
}

void MoreGamesHandler::MGBtnClick(int index) {
  const AdManager* ads = AdManager::instance;
  if (const std::string* link = ads ? entry(ads->MgLinkToList, index) : nullptr) openLink(*link);
}

void MoreGamesHandler::update() {
  for (std::size_t i = 0; i < MGList.size(); ++i)
    if (MGList[i] && MGList[i]->activeInHierarchy() && imageTapped(MGList[i]->getComponent<ScreenImage>()))
      MGBtnClick(static_cast<int>(i));
}

// --- House video and its overlay -------------------------------------------------------------

void GameAdController::awake() {
  instance = this;
  hideOwnObject(*this);
  // The full width has to be read before the first FillCloseButton call, which overwrites the same
  // field with a fraction of it.
  if (CloseFillImg) fullFillWidth_ = CloseFillImg->pixelInset.width;
}

void GameAdController::onDestroy() {
  floor_.lower(engine());
  if (instance == this) instance = nullptr;
}

void GameAdController::onEnable() { floor_.raise(engine(), kPromotionDepth); }
void GameAdController::onDisable() { floor_.lower(engine()); }

// Restarts the five-second wait before the overlay can be closed, timed in real time so a paused
// game does not hold it up. Stopping earlier tweens matters because an old one reaching 1 would
// unlock the button too soon.
void GameAdController::Open() {
  IsGameAdClicked = false;
  gameObject().setActive(true);
  closable_ = false;
  engine::tween::stopAll(gameObject());
  FillCloseButton(0.0f);
  engine::tween::value(gameObject(), 0.0f, 1.0f, [this](float v) { FillCloseButton(v); },
                       {.duration = 5.0f, .ease = engine::Ease::Linear, .realTime = true});
}

void GameAdController::FillCloseButton(float value) {
  if (CloseFillImg) {
    const float w = fullFillWidth_ * std::clamp(value, 0.0f, 1.0f);
    CloseFillImg->pixelInset.width = w;
  }
  if (value >= 1.0f) closable_ = true;
  if (CloseBtn) CloseBtn->color.a = closable_ ? 1.0f : 0.45f;
}

// The flag is set before the link lookup, so Close will not follow the link a second time, even if
// there was none to open.
void GameAdController::GameAdClick() {
  IsGameAdClicked = true;
  const AdManager* ads = AdManager::instance;
  if (const std::string* link = ads ? entry(ads->GameAdsLinkToList, CurrentGameAdIndex) : nullptr) openLink(*link);
}

void GameAdController::Close() {
  if (VideoController* video = VideoController::instance) video->StopVideo();
  gameObject().setActive(false);
  // Closing without a tap also leads to the promoted game.
  if (!IsGameAdClicked) GameAdClick();
}

// Until the bar is full, a tap on the close button falls through to the surface test.
void GameAdController::update() {
  if (closable_ && CloseBtn && imageTapped(CloseBtn)) Close();
  else if (imageTapped(surface)) GameAdClick();
}

void VideoController::onDestroy() {
  if (instance == this) instance = nullptr;
}

namespace {

// The url is taken by value because the routine can outlive the call that started it. The flag
// lives in the routine's own frame, so its address stays valid while the fetch is awaited.
engine::Routine loadGameAd(int index, std::string url) {
  bool present = false;
  co_await fetchVideo(VideoKind::House, index + 1, std::move(url), &present);
}

}  // namespace

void VideoController::LoadGameAd() {
  AdManager* ads = AdManager::instance;
  if (!ads) return;
  const int index = ads->GameAdIndex;
  // Fixes the slot that both Start_VideoClip and GameAdClick use later, so the clip and its link
  // stay matched even if AdManager's index moves on in between.
  if (GameAdController::instance) GameAdController::instance->CurrentGameAdIndex = index;
  if (index < 0 || static_cast<std::size_t>(index) >= ads->GameAdsVidoLinkList.size()) {
    engine::log::warn("LoadGameAd: no house video at slot ", index);
    return;
  }
  startRoutine(loadGameAd(index, ads->GameAdsVidoLinkList[static_cast<std::size_t>(index)]));
}

void VideoController::Start_VideoClip() {
  const int slot = GameAdController::instance ? GameAdController::instance->CurrentGameAdIndex : 0;
  std::optional<std::filesystem::path> path = cachedVideoPath(VideoKind::House, slot + 1);
  if (!path) {
    // Counted here because the overload that normally counts is not reached, so each start request
    // is counted once.
    ++videoClipsStarted;
    engine::log::warn("house video ", slot + 1, ": no usable file name");
    return;
  }
  Start_VideoClip(path->string());
}

// Begins preparing the clip without showing anything; update opens the overlay once the player
// reports that it is ready. Without a player the request is only counted and its path recorded.
void VideoController::Start_VideoClip(const std::string& path) {
  ++videoClipsStarted;
  VideoClipUrl = path;
  if (!m_videoPlayer) return;
  m_videoPlayer->url = path;
  m_videoPlayer->stop();
  m_videoPlayer->isLooping = false;
  // A file that does not decode is never shown.
  preparing_ = m_videoPlayer->prepare();
  if (!preparing_) engine::log::warn("house video ", engine::log::printable(path), " cannot be played; not shown");
}

// Waits for the prepared clip, then clears the flag so the overlay opens once per start. The
// overlay opens before playback because it activates the page that carries the player.
void VideoController::update() {
  if (!preparing_ || !m_videoPlayer || !m_videoPlayer->isPrepared()) return;
  preparing_ = false;
  if (GameAdController* overlay = GameAdController::instance) overlay->Open();
  if (m_rawImage) m_rawImage->texture = m_videoPlayer->texture();
  m_videoPlayer->play();
}

void VideoController::StopVideo() {
  // Clearing the flag keeps a clip stopped during preparation from opening the overlay afterwards.
  preparing_ = false;
  if (m_videoPlayer) m_videoPlayer->stop();
}

bool VideoController::IsGameAdCached(int index) {
  std::optional<std::filesystem::path> path = cachedVideoPath(VideoKind::House, index + 1);
  return path && isFile(*path);
}

// --- Mini videos -------------------------------------------------------------------------------

void MiniVideoAdController::hide() {
  shownSlot_ = 0;
  gameObject().setActive(false);
}

// Picks and starts the next downloaded clip each time the element is enabled, and deactivates the
// element if a condition fails. The rotation index is saved only after playback starts, so a clip
// that fails is tried again next time.
void MiniVideoAdController::onEnable() {
  shownSlot_ = 0;
  const AdManager* ads = AdManager::instance;
  if (!ads || ads->MiniGameAdsDownloadedIndexList.empty()) return hide();
  engine::PrefsStore& store = engine::prefs();
  const int sessions = store.getInt(keys::SessionCount);
  // On these two pages the time limit applies only up to the first session; from the second on,
  // the clip may show at once. The other pages go by the session count alone.
  if (currentPageType == PageType::LCPage || currentPageType == PageType::LFPage) {
    if (engine().time().time() < ads->MiniAdStartFrmTime && sessions <= 1) return hide();
  } else if (sessions < ads->MiniAdStartFrmSession) {
    return hide();
  }
  const std::vector<int>& present = ads->MiniGameAdsDownloadedIndexList;
  MiniGameAdIndexToShow = store.getInt(keys::MiniGameAdIndex);
  if (MiniGameAdIndexToShow < 0 || static_cast<std::size_t>(MiniGameAdIndexToShow) >= present.size())
    MiniGameAdIndexToShow = 0;
  // The saved index counts within the downloaded list, not the slots. With downloads 0, 2 and 4
  // and a saved index of 1, the slot is 3 and 2 is saved next; a saved 3 is past the end and wraps
  // to 0.
  const int slot = present[static_cast<std::size_t>(MiniGameAdIndexToShow)] + 1;
  const std::optional<std::filesystem::path> path = cachedVideoPath(VideoKind::Mini, slot);
  engine::log::info("ShowGameAd Path=", path ? path->string() : std::string("(no usable name)"));
  if (!path || !isFile(*path) || !m_videoPlayer) return hide();
  m_videoPlayer->url = path->string();
  m_videoPlayer->stop();
  m_videoPlayer->isLooping = true;
  if (!m_videoPlayer->prepare()) return hide();
  if (m_rawImage) m_rawImage->texture = m_videoPlayer->texture();
  m_videoPlayer->play();
  shownSlot_ = slot;
  store.setInt(keys::MiniGameAdIndex, MiniGameAdIndexToShow + 1);
}

void MiniVideoAdController::update() {
  if (!shownSlot_ || !imageTapped(m_rawImage)) return;
  const AdManager* ads = AdManager::instance;
  if (const std::string* link = ads ? entry(ads->MiniGameAdsLinkToList, shownSlot_ - 1) : nullptr) {
    engine::log::info("MiniAd Open Url=", engine::log::printable(*link));
    openLink(*link);
  }
}

// --- More-games tiles ----------------------------------------------------------------------------

std::string Internaladvertisement::defaultLink() { return "market://details?id=net.example.raildrive.freight"; }

// Hides the tile when more-games is off or its picture is not there. A hidden tile does not check
// again by itself: it has to be activated anew to pick up a picture that arrived later.
void Internaladvertisement::onEnable() {
  try {
    const AdManager* ads = AdManager::instance;
    if (!ads || ads->IsMoreGamesOn == 0 || ads->MgLinkToList.empty() || ads->MgImgList.empty()) {
      gameObject().setActive(false);
      return;
    }
    Gameindexvalue = static_cast<int>(Advertisementgames);
    // Game3 has index 2, so with only two links the tile falls back to entry 0.
    if (static_cast<std::size_t>(Gameindexvalue) >= ads->MgLinkToList.size()) Gameindexvalue = 0;
    // Copies at most five links; entries beyond the received list keep their previous value, at
    // first the default link.
    for (std::size_t i = 0; i < ads->MgLinkToList.size() && i < Gamenavigationlinks.size(); ++i)
      Gamenavigationlinks[i] = ads->MgLinkToList[i];
    const engine::TextureRef* pictureOf = entry(ads->MgImgList, Gameindexvalue);
    if (!pictureOf || !*pictureOf) {
      engine::log::info("------ MoreGame Image not loaded yet");
      gameObject().setActive(false);
      return;
    }
    if (Gameimage) Gameimage->texture = *pictureOf;
  } catch (const std::exception& e) {
    engine::log::warn("--------- Internal Advertisement Got Error =", e.what());
  }
}

void Internaladvertisement::update() {
  if (imageTapped(Gameimage)) openLink(Gamenavigationlinks[static_cast<std::size_t>(Gameindexvalue)]);
}

}  // namespace game::ads

namespace game::ads {

// Each page is built while inactive, so its handler wakes only after its pointers are set.
void buildPromotionPages(GameObject& adsObject) {
  const engine::Color light{0.9f, 0.93f, 0.97f, 1.0f};
  const int sw = adsObject.engine().screenWidth();
  {  // The menu-ad page: the picture on a dark page, fading in together.
    GameObject& page = child(adsObject, "MenuAdPage", {0.0f, 0.0f, kPromotionDepth});
    page.setActive(false);
    auto& handler = page.addComponent<MenuAdPageHandler>();
    GameObject& fade = child(page, "MenuAdImg", {0.0f, 0.0f, 0.0f});
    auto& dim = picture(fade, "MenuAdBackdrop", {0.5f, 0.5f, 0.0f}, "ui/black", {1.0f, 1.0f, 1.0f, 0.88f});
    dim.scale = {1.0f, 1.0f};
    ScreenImage& pic = picture(fade, "MenuAdImgNew", {0.5f, 0.53f, 1.0f}, nullptr);
    size(pic, 1000.0f, 625.0f);
    engine::ScreenText& hint = words(fade, "MenuAdHint", {0.5f, 0.065f, 2.0f}, light);
    hint.text = "One of our games - tap the picture to get it";
    // A 1280-pixel screen gives size 21; a 600-pixel one would give 10 and is raised to 11.
    hint.fontSize = std::max(11, sw / 60);
    ScreenImage& close = picture(page, "MenuAdClose", {0.885f, 0.885f, 3.0f}, "ui/btn_close");
    size(close, 72.0f, 72.0f);
    handler.MenuAdImg = &fade;
    handler.picture = &pic;
    handler.CloseBtn = &close.gameObject();
    page.setActive(true);  // wakes the handler, which hides the page
  }
  {  // The house video: full screen, its close button filling up over 5 s.
    GameObject& page = child(adsObject, "GameAdPage", {0.0f, 0.0f, kPromotionDepth + 10.0f});
    page.setActive(false);
    auto& overlay = page.addComponent<GameAdController>();
    auto& back = picture(page, "GameAdBackdrop", {0.5f, 0.5f, 0.0f}, "ui/black");
    back.scale = {1.0f, 1.0f};
    ScreenImage& surface = picture(page, "GameAdVideo", {0.5f, 0.5f, 1.0f}, nullptr);
    size(surface, 1280.0f, 720.0f);
    engine::ScreenText& hint = words(page, "GameAdHint", {0.5f, 0.035f, 2.0f}, light);
    hint.text = "Tap the video to play this game";
    hint.fontSize = std::max(11, sw / 64);
    ScreenImage& close = picture(page, "GameAdClose", {0.95f, 0.92f, 3.0f}, "ui/btn_close");
    size(close, 64.0f, 64.0f);
    ScreenImage& fill = picture(page, "GameAdCloseFill", {0.95f, 0.865f, 3.0f}, "ui/loading_bar_fill");
    size(fill, 64.0f, 10.0f);
    overlay.surface = &surface;
    overlay.CloseBtn = &close;
    overlay.CloseFillImg = &fill;
    auto& player = page.addComponent<engine::VideoPlayer>();
    if (VideoController* video = VideoController::instance) {
      video->m_rawImage = &surface;
      video->m_videoPlayer = &player;
    }
    // Waking the overlay only now lets its awake read the fill bar's finished width of 64.
    page.setActive(true);
  }
}

}  // namespace game::ads
