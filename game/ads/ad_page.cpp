/*
 * Builds the ad page once, hidden, and then shows it as an interstitial or a rewarded video, one
 * ad at a time. show() sets the page up for its kind and takes the caller's handlers; update()
 * then drives the countdown and the buttons until a tap leads to close(), which hides the page and
 * reports the outcome. An input floor is held from show() to close(), its id kept in floorId_,
 * where 0 means none. For a video that plays out, the handlers run in the order started,
 * completed, closed.
 */
#include "game/ads/ad_page.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/core.hpp"
#include "engine/gui/gui.hpp"
#include "engine/input/input.hpp"
#include "engine/platform/web_view_plugin.hpp"
#include "engine/video/video.hpp"
#include "game/ads/ad_network_settings.hpp"
#include "game/ads/page_layout.hpp"

namespace game::ads {

AdPage* AdPage::instance = nullptr;

namespace {

using engine::Color;
using layout::child;
using layout::picture;
using layout::tapped;
using layout::words;

const char* kindName(AdPage::Kind kind) { return kind == AdPage::Kind::Rewarded ? "rewarded video" : "interstitial"; }

}  // namespace

void AdPage::awake() {
  instance = this;
  build();
}

// A page destroyed while it shows still has to give its input floor back.
void AdPage::onDestroy() {
  if (floorId_)
    if (auto* gui = engine().service<engine::ScreenGui>()) gui->popInputFloor(floorId_);
  floorId_ = 0;
  // Only the registered page clears the pointer, so an old page destroyed after a newer one woke
  // leaves the newer one in place.
  if (instance == this) instance = nullptr;
}

void AdPage::build() {
  root_ = &child(gameObject(), "StandInAd", {0.0f, 0.0f, kDepth});
  backdrop_ = &picture(*root_, "AdBackdrop", {0.5f, 0.5f, 0.0f}, "ui/bg_menu");
  backdrop_->scale = {1.0f, 1.0f};

  // The house game's page: one of our own games, told as a poster on a card.
  house_ = &child(*root_, "AdHouseGame", {0.0f, 0.0f, 1.0f});
  picture_ = &picture(*house_, "AdCard", {0.5f, 0.53f, 0.0f}, "ui/panel_body");
  title_ = &words(*house_, "AdTitle", {0.5f, 0.66f, 1.0f}, {0.96f, 0.55f, 0.12f, 1.0f});
  title_->text = "MOUNTAIN FREIGHT";
  blurb_ = &words(*house_, "AdBlurb", {0.5f, 0.55f, 1.0f}, {0.86f, 0.9f, 0.96f, 1.0f});
  blurb_->text = "Haul ore over the high pass - thirty routes, free to play";
  install_ = &picture(*house_, "AdInstall", {0.5f, 0.39f, 1.0f}, "ui/btn_wide_green");
  installText_ = &words(install_->gameObject(), "AdInstallText", {0.0f, 0.004f, 0.5f});
  installText_->text = "PLAY FREE";

  // The rewarded video: our clip on a black page.
  video_ = &child(*root_, "AdVideo", {0.0f, 0.0f, 1.0f});
  // Has no texture yet; show() hands it the player's once the clip is prepared.
  screen_ = &picture(*video_, "AdVideoScreen", {0.5f, 0.5f, 0.0f}, nullptr);
  player_ = &video_->addComponent<engine::VideoPlayer>();
  skipBtn_ = &picture(*root_, "AdSkip", {0.88f, 0.09f, 3.0f}, "ui/btn_wide_orange");
  skipText_ = &words(skipBtn_->gameObject(), "AdSkipText", {0.0f, 0.004f, 0.5f});
  skipText_->text = "SKIP (NO REWARD)";

  countdown_ = &words(*root_, "AdCountdown", {0.975f, 0.93f, 3.0f}, {1.0f, 1.0f, 1.0f, 1.0f},
                      engine::TextAnchor::MiddleRight);
  tag_ = &words(*root_, "AdTag", {0.02f, 0.955f, 3.0f}, {1.0f, 1.0f, 1.0f, 0.8f}, engine::TextAnchor::MiddleLeft);
  // Hangs from the root rather than from either kind's group, because both kinds close with it.
  closeBtn_ = &picture(*root_, "AdClose", {0.955f, 0.925f, 4.0f}, "ui/btn_close");
  root_->setActive(false);
}

void AdPage::layout() {
  const int sw = engine().screenWidth();
  layout::size(*picture_, 760.0f, 420.0f);
  layout::size(*install_, 248.0f * 1.2f, 84.0f * 1.2f);
  layout::size(*skipBtn_, 248.0f, 84.0f);
  layout::size(*closeBtn_, 88.0f, 88.0f);
  // Text scales with the screen width by whole-number division, with a floor for small screens: at
  // 1280 pixels the title is 58, at 320 it would be 14 and is held at 16.
  title_->fontSize = std::max(16, sw / 22);
  blurb_->fontSize = std::max(11, sw / 58);
  installText_->fontSize = std::max(12, sw / 48);
  skipText_->fontSize = std::max(10, sw / 80);
  countdown_->fontSize = std::max(12, sw / 48);
  tag_->fontSize = std::max(10, sw / 80);
  if (kind_ == Kind::Rewarded && player_->isPrepared()) {
    const int sh = engine().screenHeight();
    // Letterboxed: the whole clip shows, black bars keep its aspect.
    const float vw = static_cast<float>(player_->width()), vh = static_cast<float>(player_->height());
    // The smaller ratio fits both sides. A 1280x720 clip on a 2000x900 screen gives min(1.5625,
    // 1.25) = 1.25, so it is drawn at 1600x900 with 200 pixels of black on the left and right.
    const float k = std::min(static_cast<float>(sw) / vw, static_cast<float>(sh) / vh);
    screen_->pixelInset = {-vw * k * 0.5f, -vh * k * 0.5f, vw * k, vh * k};
  }
}

// Everything that can refuse comes before handlers_ is taken, so a false return calls no handler,
// and a request made during a running ad leaves that ad as it is.
bool AdPage::show(Kind kind, std::string networkName, Handlers handlers) {
  if (showing_) {
    engine::log::warn("ad page: a ", kindName(kind), " of ", networkName, " cannot show over the ad on screen");
    return false;
  }
  kind_ = kind;
  if (kind == Kind::Rewarded) {
    player_->stop();
    player_->url = AdNetworkSettings::current().clip;
    player_->isLooping = false;
    // Has to succeed before the page turns on: the screen takes the player's texture, and layout()
    // reads the clip's size only from a prepared player.
    if (!player_->prepare()) {
      engine::log::warn("ad page: the rewarded clip ", player_->url, " cannot be played");
      return false;
    }
    screen_->texture = player_->texture();
  }
  handlers_ = std::move(handlers);
  showing_ = true;
  videoDone_ = false;
  // Matches no value update() works out (a countdown is never negative, and -1 stands for a
  // finished video), so the first frame always writes the text.
  lastShownSeconds_ = -2;
  shownAt_ = engine().time().unscaledTime();
  tag_->text = "Ad - " + networkName;
  backdrop_->texture = engine::Texture::named(kind == Kind::Rewarded ? "ui/black" : "ui/bg_menu");
  backdrop_->color = kind == Kind::Rewarded ? Color{} : Color{0.55f, 0.62f, 0.75f, 1.0f};
  house_->setActive(kind == Kind::Interstitial);
  video_->setActive(kind == Kind::Rewarded);
  skipBtn_->gameObject().setActive(false);
  closeBtn_->gameObject().setActive(false);
  countdown_->text.clear();
  countdown_->transform().localPosition.x = 0.975f;
  root_->setActive(true);
  layout();
  // The id guards against a second push, which would leave a floor that close() could not pop.
  if (!floorId_)
    if (auto* gui = engine().service<engine::ScreenGui>()) floorId_ = gui->pushInputFloor(kDepth);
  if (kind == Kind::Rewarded) {
    player_->play();
    if (handlers_.started) handlers_.started();
  }
  engine::log::info("ad page: ", kindName(kind), " of ", networkName, " shows");
  return true;
}

int AdPage::secondsLeft() const {
  if (!showing_ || kind_ != Kind::Rewarded || videoDone_) return 0;
  // Rounded up, so 4.2 seconds left reads as 5 and 0 appears only at the very end. The clamp
  // covers a play position past the duration.
  return static_cast<int>(std::ceil(std::max(0.0, player_->duration() - player_->time())));
}

void AdPage::close(bool completed) {
  showing_ = false;
  player_->stop();
  root_->setActive(false);
  if (floorId_)
    if (auto* gui = engine().service<engine::ScreenGui>()) gui->popInputFloor(floorId_);
  floorId_ = 0;
  engine::log::info("ad page: ", kindName(kind_), completed ? " closed after its end" : " closed early");
  // The handlers are moved out and the page is already marked as gone before the call, so a closed
  // handler may call show() again without its new handlers being wiped.
  Handlers done = std::move(handlers_);
  handlers_ = {};
  if (done.closed) done.closed(completed);
}

void AdPage::update() {
  if (!showing_) return;
  const AdNetworkSettings& settings = AdNetworkSettings::current();
  const double age = engine().time().unscaledTime() - shownAt_;
  if (kind_ == Kind::Interstitial) {
    const bool canClose = age >= settings.closeButtonDelay;
    closeBtn_->gameObject().setActive(canClose);
    // With a delay of 3 seconds, an age of 0.4 gives 3 and an age of 2.5 gives 1; at 3.0 the
    // button is there and the text is cleared.
    const int wait = static_cast<int>(std::ceil(settings.closeButtonDelay - age));
    if (!canClose && wait != lastShownSeconds_) {
      lastShownSeconds_ = wait;
      countdown_->text = "Close in " + std::to_string(wait);
    } else if (canClose && !countdown_->text.empty()) {
      countdown_->text.clear();
    }
    if (tapped(closeBtn_)) {
      close(true);
    } else if (tapped(install_)) {
      engine::log::info("ad page: the player follows the house game's link ", engine::log::printable(settings.houseGameLink));
      if (engine::WebViewPlugin* plugin = engine::WebViewPlugin::instance())
        if (plugin->linkOpener) plugin->linkOpener(settings.houseGameLink);
      // Following the link does not close the page; the interstitial stays until its close button
      // is tapped.
      if (handlers_.clicked) handlers_.clicked();
    }
    return;
  }
  if (!videoDone_ && player_->hasEnded()) {
    // Set before the handler runs, so completion is reported once although the player stays at its
    // end. From here on dismiss() also counts as completed.
    videoDone_ = true;
    if (handlers_.completed) handlers_.completed();
  }
  // The two buttons exclude each other: skip while the clip runs and its delay has passed, close
  // once it has ended.
  skipBtn_->gameObject().setActive(!videoDone_ && age >= settings.skipButtonDelay);
  closeBtn_->gameObject().setActive(videoDone_);
  const int left = videoDone_ ? -1 : secondsLeft();
  if (left != lastShownSeconds_) {
    lastShownSeconds_ = left;
    countdown_->text = videoDone_ ? "Reward earned" : "Reward in " + std::to_string(left);
    // Once the close button is up, the words stand to its left instead of under it.
    const float closeLeft = 0.955f - (44.0f + 16.0f) / static_cast<float>(std::max(1, engine().screenWidth()));
    // The text is anchored at its right edge, so x is where it ends. 44 is half the 88-pixel
    // button and 16 the gap: at a width of 1200, x becomes 0.955 - 60/1200 = 0.905.
    countdown_->transform().localPosition.x = videoDone_ ? closeLeft : 0.975f;
  }
  // A tap on close counts only after the end and a tap on skip only before it, so close(false)
  // never follows a completed video.
  if (videoDone_ && tapped(closeBtn_)) {
    close(true);
  } else if (!videoDone_ && tapped(skipBtn_)) {
    close(false);
  }
}

}  // namespace game::ads
