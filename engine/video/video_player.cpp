#include "engine/video/video_player.hpp"

#include <algorithm>
#include <filesystem>

#include "engine/gui/gui.hpp"
#include "engine/video/decode_worker.hpp"

namespace engine {
namespace {

constexpr std::size_t kQueuedFrames = 2;
// In front of every screen element the game places.
constexpr float kFullScreenDepth = 10000.0f;
// Frame times and the clock are sums of different steps; this keeps a frame that is due
// from waiting one more loop frame for rounding.
constexpr double kSlack = 1e-6;

bool g_lockstep = false;

TextureRef blackPixel() {
  auto t = std::make_shared<Texture>();
  t->name = "video backdrop";
  t->width = t->height = 1;
  t->rgba = {0, 0, 0, 255};
  t->revision = 1;
  return t;
}

}  // namespace

void VideoPlayer::setLockstep(bool on) { g_lockstep = on; }
bool VideoPlayer::lockstep() { return g_lockstep; }

std::string VideoPlayer::resolvedPath() const {
  const std::filesystem::path path(url);
  std::error_code ec;
  if (path.is_relative() && !std::filesystem::exists(path, ec) && std::filesystem::exists(assetsDir() / path, ec))
    return (assetsDir() / path).string();
  return url;
}

// No name: a texture without pixels and with a name is an asset the renderer would look for.
VideoPlayer::VideoPlayer() : texture_(std::make_shared<Texture>()) {}

VideoPlayer::~VideoPlayer() = default;

bool VideoPlayer::prepare() {
  if (worker_) return true;
  auto decoder = std::make_unique<VideoDecoder>();
  std::string error;
  if (url.empty()) {
    log::warn("video: no file to play on \"", gameObject().name(), "\"");
    return false;
  }
  if (!decoder->open(resolvedPath(), error)) {
    log::warn("video: cannot open \"", url, "\": ", error);
    return false;
  }
  VideoFrame first;
  if (decoder->next(first) != VideoDecoder::Result::Frame) {
    log::warn("video: no picture in \"", url, "\"", decoder->error().empty() ? "" : ": ", decoder->error());
    return false;
  }
  texture_->width = decoder->width();
  texture_->height = decoder->height();
  interval_ = decoder->frameInterval();
  duration_ = decoder->duration();
  taken_ = 0;
  show(first);
  lastTime_ = first.time;
  clock_ = 0.0;
  ended_ = false;
  worker_ = std::make_unique<DecodeWorker>(std::move(decoder), kQueuedFrames);
  worker_->setLooping(isLooping);
  layoutFullScreen();
  return true;
}

void VideoPlayer::play() {
  if (!worker_ && !prepare()) return;
  if (ended_) {  // a listener of the end plays again before the decoder goes
    // The worker stopped at the end of the file; the next pass starts from frame 0.
    worker_->restart();
    clock_ = 0.0;
    lastTime_ = -interval_;
    taken_ = -1;
    ended_ = false;
  }
  playing_ = true;
}

void VideoPlayer::pause() { playing_ = false; }

void VideoPlayer::stop() {
  worker_.reset();
  playing_ = false;
  ended_ = false;
  clock_ = 0.0;
  frame_ = -1;
  frameTime_ = 0.0;
  layoutFullScreen();
}

void VideoPlayer::onDestroy() {
  stop();
  // The full-screen images belong to this player, not to its object.
  for (GameObject* o : {backdrop_, screen_})
    if (o) o->scene().destroy(*o);
  backdrop_ = screen_ = nullptr;
}

void VideoPlayer::update() {
  if (playing_) advance(engine().time().unscaledDeltaTime());
}

void VideoPlayer::show(VideoFrame& f) {
  std::swap(texture_->rgba, f.rgba);
  ++texture_->revision;
  frame_ = taken_;
  frameTime_ = f.time;
  // The picture shown before goes straight back to the worker: one buffer fewer in use
  // (3.7 MB for a 720p video) than keeping it until the next picture is taken.
  if (worker_) worker_->giveBack(f.rgba);
}

void VideoPlayer::advance(double dt) {
  worker_->setLooping(isLooping);
  clock_ += dt;
  int ends = 0;
  bool taken = false;
  while (playing_) {
    const DecodeWorker::Item* item = worker_->front(g_lockstep);
    if (!item) break;
    if (!item->end) {
      if (item->frame.time > clock_ + kSlack) break;
      // Frames that fell behind are skipped; only the newest due one is shown.
      worker_->popInto(spare_);
      lastTime_ = spare_.time;
      ++taken_;
      taken = true;
      continue;
    }
    const double endTime = lastTime_ + interval_;
    if (clock_ + kSlack < endTime) break;
    const std::string itemError = item->error;
    if (!itemError.empty()) log::warn("video: \"", url, "\" broke off: ", itemError);
    const bool continued = item->continued;
    worker_->pop();
    ++ends;
    if (taken) {
      show(spare_);
      taken = false;
    }
    // A pass that broke off or showed nothing ends the video even when it loops, or a
    // file that cannot rewind would spin here for ever.
    const bool broke = !itemError.empty() || taken_ < 0;
    if (isLooping && !broke) {
      if (!continued) worker_->restart();
      clock_ = std::max(0.0, clock_ - endTime);
      lastTime_ = -interval_;
      taken_ = -1;
    } else {
      playing_ = false;
      ended_ = true;
    }
  }
  if (taken) show(spare_);
  if (worker_) worker_->refill();
  for (int i = 0; i < ends; ++i) {
    // A copy: a listener may add listeners or stop this player.
    auto listeners = loopPointReached;
    for (auto& listener : listeners)
      if (listener) listener(*this);
  }
  // Played to its end and not started again: the decoder, its queued pictures and FFmpeg
  // go (a splash would keep them for the whole run); the last picture stays shown, and
  // play opens the file anew.
  if (ended_ && !playing_) worker_.reset();
}

void VideoPlayer::lateUpdate() { layoutFullScreen(); }

void VideoPlayer::layoutFullScreen() {
  const bool shown = fullScreen && isPrepared() && texture_->width > 0 && isActiveAndEnabled();
  if (!shown) {
    if (backdrop_) backdrop_->setActive(false);
    if (screen_) screen_->setActive(false);
    return;
  }
  if (!backdrop_) {
    backdrop_ = &gameObject().scene().createObject("VideoBackdrop", &transform());
    auto& black = backdrop_->addComponent<ScreenImage>();
    black.texture = blackPixel();
    black.scale = {1.0f, 1.0f};
    screen_ = &gameObject().scene().createObject("VideoScreen", &transform());
    screen_->addComponent<ScreenImage>().texture = texture_;
  }
  backdrop_->setActive(true);
  screen_->setActive(true);
  const float w = static_cast<float>(engine().screenWidth());
  const float h = static_cast<float>(engine().screenHeight());
  const float fit = std::min(w / static_cast<float>(texture_->width), h / static_cast<float>(texture_->height));
  const float vw = static_cast<float>(texture_->width) * fit;
  const float vh = static_cast<float>(texture_->height) * fit;
  backdrop_->transform().setPosition({0.5f, 0.5f, kFullScreenDepth});
  screen_->transform().setPosition({0.5f, 0.5f, kFullScreenDepth + 1.0f});
  screen_->getComponent<ScreenImage>()->pixelInset = {-vw * 0.5f, -vh * 0.5f, vw, vh};
}

}  // namespace engine
