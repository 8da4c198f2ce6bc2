#include "game/ads/promotion.hpp"

#include "engine/core/log.hpp"
#include "game/ads/ad_manager.hpp"
#include "game/ads/video_cache.hpp"

namespace game::ads {

MenuAdPageHandler* MenuAdPageHandler::instance = nullptr;
MoreGamesHandler* MoreGamesHandler::instance = nullptr;
GameAdController* GameAdController::instance = nullptr;
VideoController* VideoController::instance = nullptr;

void MenuAdPageHandler::onDestroy() {
  if (instance == this) instance = nullptr;
}

void MenuAdPageHandler::Open(engine::TextureRef picture, int index) {
  MenuAdImgNew = std::move(picture);
  OpenedMenuAdIndex = index;
  ++opened;
  engine::log::info("menu-ad page opened with picture ", index);
}

void MoreGamesHandler::awake() {
  instance = this;
  IsCreatedMGList = false;
}

void MoreGamesHandler::onDestroy() {
  if (instance == this) instance = nullptr;
}

void MoreGamesHandler::CreateMGList(int count) {
  MgListCount = count;
  IsCreatedMGList = true;
  engine::log::info("more-games list created with ", count, " pictures");
}

void GameAdController::onDestroy() {
  if (instance == this) instance = nullptr;
}

void VideoController::onDestroy() {
  if (instance == this) instance = nullptr;
}

namespace {

engine::Routine loadGameAd(int index, std::string url) {
  bool present = false;
  co_await fetchVideo(VideoKind::House, index + 1, std::move(url), &present);
}

}  // namespace

void VideoController::LoadGameAd() {
  AdManager* ads = AdManager::instance;
  if (!ads) return;
  const int index = ads->GameAdIndex;
  if (GameAdController::instance) GameAdController::instance->CurrentGameAdIndex = index;
  if (index < 0 || static_cast<std::size_t>(index) >= ads->GameAdsVidoLinkList.size()) {
    engine::log::warn("LoadGameAd: no house video at slot ", index);
    return;
  }
  startRoutine(loadGameAd(index, ads->GameAdsVidoLinkList[static_cast<std::size_t>(index)]));
}

void VideoController::Start_VideoClip() {
  ++videoClipsStarted;
  engine::log::info("house video ", GameAdController::instance ? GameAdController::instance->CurrentGameAdIndex + 1 : 0,
                    " would play now (its overlay is not built yet)");
}

bool VideoController::IsGameAdCached(int index) {
  std::optional<std::filesystem::path> path = cachedVideoPath(VideoKind::House, index + 1);
  std::error_code ec;
  return path && std::filesystem::is_regular_file(*path, ec);
}

}  // namespace game::ads
