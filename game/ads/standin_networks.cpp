/*
 * Plays two ad networks inside the game, with latency, fill and show failures taken from
 * AdNetworkSettings and the ads drawn by AdPage. A load is only a due time that update compares
 * with the clock; a show hands AdPage a set of handlers that change the ad's state and post
 * events. Posted events run at the start of the network's next update, so a caller never gets a
 * show callback from inside its own Show. PrimaryNetwork works with ad objects that the caller
 * loads, while VideoNetwork keeps named placements and reloads them itself.
 */
#include "game/ads/standin_networks.hpp"

#include <algorithm>

#include "engine/core/core.hpp"
#include "game/ads/ad_network_settings.hpp"
#include "game/ads/ad_page.hpp"

namespace game::ads {

PrimaryNetwork* PrimaryNetwork::instance = nullptr;
VideoNetwork* VideoNetwork::instance = nullptr;

namespace {

// The two ends are settled without a draw, so a setting of 0 or 1 is exact and does not advance
// the random sequence.
bool chance(std::mt19937& random, float p) {
  if (p >= 1.0f) return true;
  if (p <= 0.0f) return false;
  return std::uniform_real_distribution<float>(0.0f, 1.0f)(random) < p;
}

// Unscaled, so loading goes on while the game's time scale is zero.
double now() { return engine::Engine::current().time().unscaledTime(); }

// Runs what the queue held at the start; events posted meanwhile wait for the next frame.
void runEvents(std::vector<std::function<void()>>& queue, std::vector<std::function<void()>>& running) {
  if (queue.empty()) return;
  // The swap empties the queue before any event runs, so an event that posts another does not
  // change the vector being walked. It relies on running being empty, so this must not be called
  // from within an event.
  running.swap(queue);
  for (auto& e : running) e();
  running.clear();
}

}  // namespace

// --- PrimaryNetwork ---------------------------------------------------------------------

void PrimaryNetwork::awake() {
  instance = this;
  rewarded_ = std::make_shared<RewardBasedVideo>();
  // A plain back pointer: the ads use the network without owning it, so it has to outlive any call
  // made on them.
  rewarded_->network_ = this;
  loads_.reserve(4);
  events_.reserve(8);
  running_.reserve(8);
}

void PrimaryNetwork::onDestroy() {
  if (instance == this) instance = nullptr;
}

void PrimaryNetwork::Initialize(const std::string& appId) {
  initialized_ = true;
  engine::log::info("PrimaryNetwork: initialised for ", appId);
}

bool PrimaryNetwork::fills() { return chance(random_, AdNetworkSettings::current().primary.fill); }
bool PrimaryNetwork::showFails() { return chance(random_, AdNetworkSettings::current().primary.showFailure); }

void PrimaryNetwork::post(std::function<void()> event) { events_.push_back(std::move(event)); }

std::shared_ptr<PrimaryNetwork::Interstitial> PrimaryNetwork::CreateInterstitial(const std::string& unitId) {
  auto ad = std::make_shared<Interstitial>();
  ad->network_ = this;
  ad->unitId_ = unitId;
  return ad;
}

void PrimaryNetwork::Interstitial::LoadAd(const AdRequest&) {
  // Only an idle ad can load, which keeps it to one pending load. A destroyed ad is turned away
  // here as well.
  if (state_ != State::Idle) {
    engine::log::warn("PrimaryNetwork: interstitial ", unitId_, " is already loading or loaded");
    return;
  }
  state_ = State::Loading;
  ++network_->loadsStarted;
  const float latency = AdNetworkSettings::current().primary.latency;
  engine::log::info("PrimaryNetwork: interstitial load requested (unit ", unitId_, ", ", latency, " s)");
  // The pending load holds the ad weakly: an ad the adapter dropped answers nothing.
  network_->loads_.push_back({now() + latency, weak_from_this(), false});
}

void PrimaryNetwork::Interstitial::Show() {
  if (state_ != State::Loaded) {
    engine::log::warn("PrimaryNetwork: interstitial ", unitId_, " shown before it loaded; nothing happens");
    return;
  }
  PrimaryNetwork* net = network_;
  ++net->showsStarted;
  // The handlers and events hold the ad, so it lives until its last event has run even if the
  // adapter lets go of it.
  std::shared_ptr<Interstitial> self = shared_from_this();
  if (net->showFails() || !AdPage::instance) {
    engine::log::warn("PrimaryNetwork: interstitial show failed");
    // A failed show uses up the loaded ad and is reported as closed, so that an adapter waiting
    // for the end of the ad goes on. The ad is idle again and can be reloaded.
    state_ = State::Idle;
    net->post([self] {
      // The state is checked when the event runs, not when it is posted, so an ad destroyed in
      // between stays silent.
      if (self->state_ != State::Destroyed && self->OnAdClosed) self->OnAdClosed();
    });
    return;
  }
  AdPage::Handlers h;
  h.clicked = [net, self] {
    net->post([self] {
      if (self->state_ != State::Destroyed && self->OnAdLeavingApplication) self->OnAdLeavingApplication();
    });
  };
  h.closed = [net, self](bool) {
    // Only a showing ad becomes idle. One destroyed while on screen must stay destroyed, or its
    // events would be delivered again.
    if (self->state_ == State::Showing) self->state_ = State::Idle;
    net->post([self] {
      engine::log::info("PrimaryNetwork: interstitial closed");
      if (self->state_ != State::Destroyed && self->OnAdClosed) self->OnAdClosed();
    });
  };
  if (!AdPage::instance->show(AdPage::Kind::Interstitial, "PrimaryNetwork", std::move(h))) {
    engine::log::warn("PrimaryNetwork: interstitial show failed: another ad is on screen");
    state_ = State::Idle;
    net->post([self] {
      if (self->state_ != State::Destroyed && self->OnAdClosed) self->OnAdClosed();
    });
    return;
  }
  state_ = State::Showing;
  net->post([self] {
    engine::log::info("PrimaryNetwork: interstitial opened");
    if (self->state_ != State::Destroyed && self->OnAdOpening) self->OnAdOpening();
  });
}

void PrimaryNetwork::Interstitial::Destroy() {
  // Changing the state is enough: a pending load is skipped in finishLoad because the ad is no
  // longer loading, and posted events check for it.
  state_ = State::Destroyed;
}

void PrimaryNetwork::RewardBasedVideo::LoadAd(const AdRequest&, const std::string& unitId) {
  // There is one rewarded video for the whole network and it is used again and again, so a second
  // request while it is busy is ignored and gets no callback.
  if (state_ == State::Loading || state_ == State::Loaded || state_ == State::Showing) {
    engine::log::info("PrimaryNetwork: rewarded video already ", state_ == State::Showing ? "showing" : "loading or loaded");
    return;
  }
  unitId_ = unitId;
  state_ = State::Loading;
  ++network_->loadsStarted;
  const float latency = AdNetworkSettings::current().primary.latency;
  engine::log::info("PrimaryNetwork: rewarded video load requested (unit ", unitId, ", ", latency, " s)");
  // The empty pointer goes with the true flag, which sends finishLoad to rewarded_ instead.
  network_->loads_.push_back({now() + latency, {}, true});
}

void PrimaryNetwork::RewardBasedVideo::Show() {
  if (state_ != State::Loaded) {
    engine::log::warn("PrimaryNetwork: rewarded video shown before it loaded; nothing happens");
    return;
  }
  PrimaryNetwork* net = network_;
  ++net->showsStarted;
  std::shared_ptr<RewardBasedVideo> self = net->rewarded_;
  // Shared by the failures and the normal end, so the adapter gets a closed event in each case.
  // Whether a reward was earned is told only by the completed handler.
  auto closedWithout = [net, self] {
    net->post([self] {
      engine::log::info("PrimaryNetwork: rewarded video closed");
      if (self->OnAdClosed) self->OnAdClosed();
    });
  };
  if (net->showFails() || !AdPage::instance) {
    engine::log::warn("PrimaryNetwork: rewarded video show failed");
    state_ = State::Idle;
    closedWithout();
    return;
  }
  AdPage::Handlers h;
  h.started = [net, self] {
    net->post([self] {
      engine::log::info("PrimaryNetwork: rewarded video started");
      if (self->OnAdStarted) self->OnAdStarted();
    });
  };
  h.completed = [net, self] {
    net->post([self] {
      engine::log::info("PrimaryNetwork: rewarded video rewarded");
      if (self->OnAdRewarded) self->OnAdRewarded();
    });
  };
  h.clicked = [net, self] {
    net->post([self] {
      if (self->OnAdLeavingApplication) self->OnAdLeavingApplication();
    });
  };
  // The flag from the page is not used, because the reward has its own event. The video is idle
  // before the closed event runs, so its callback can load the next one at once.
  h.closed = [self, closedWithout](bool) {
    self->state_ = State::Idle;
    closedWithout();
  };
  // Opened goes out before the page's started, as the SDK sends them.
  net->post([self] {
    engine::log::info("PrimaryNetwork: rewarded video opened");
    if (self->OnAdOpening) self->OnAdOpening();
  });
  if (!AdPage::instance->show(AdPage::Kind::Rewarded, "PrimaryNetwork", std::move(h))) {
    engine::log::warn("PrimaryNetwork: rewarded video show failed");
    state_ = State::Idle;
    // Takes back the opened event posted just above. This holds only while a refused show posts
    // nothing of its own, since the last entry is the one removed.
    net->events_.pop_back();
    closedWithout();
    return;
  }
  state_ = State::Showing;
}

void PrimaryNetwork::finishLoad(const PendingLoad& load) {
  const bool filled = fills();
  if (load.rewarded) {
    // A copy of the pointer keeps the video alive through its callbacks.
    std::shared_ptr<RewardBasedVideo> v = rewarded_;
    if (v->state_ != State::Loading) return;
    v->state_ = filled ? State::Loaded : State::Idle;
    engine::log::info("PrimaryNetwork: rewarded video ", filled ? "loaded" : "failed to load: No fill");
    if (filled) {
      if (v->OnAdLoaded) v->OnAdLoaded();
    } else if (v->OnAdFailedToLoad) {
      v->OnAdFailedToLoad("No fill");
    }
    return;
  }
  std::shared_ptr<Interstitial> ad = load.interstitial.lock();
  // Nothing is reported for an interstitial that was dropped, destroyed or is no longer loading.
  if (!ad || ad->state_ != State::Loading) return;
  ad->state_ = filled ? State::Loaded : State::Idle;
  engine::log::info("PrimaryNetwork: interstitial ", filled ? "loaded" : "failed to load: No fill");
  if (filled) {
    if (ad->OnAdLoaded) ad->OnAdLoaded();
  } else if (ad->OnAdFailedToLoad) {
    ad->OnAdFailedToLoad("No fill");
  }
}

void PrimaryNetwork::update() {
  // Events go before loads, so a closed event from the last frame reaches the adapter ahead of any
  // new load result.
  runEvents(events_, running_);
  if (loads_.empty()) return;
  const double t = now();
  for (std::size_t i = 0; i < loads_.size();) {
    if (loads_[i].readyAt <= t) {
      // The entry is copied and erased before it is handled, because a callback may call LoadAd,
      // which appends to loads_ and can move its contents. The index stays put after an erase, as
      // the next entry has slid into its place.
      const PendingLoad load = loads_[i];
      loads_.erase(loads_.begin() + static_cast<std::ptrdiff_t>(i));
      finishLoad(load);
    } else {
      ++i;
    }
  }
}

// --- VideoNetwork -----------------------------------------------------------------------

void VideoNetwork::awake() {
  instance = this;
  events_.reserve(4);
  running_.reserve(4);
}

void VideoNetwork::onDestroy() {
  if (instance == this) instance = nullptr;
}

bool VideoNetwork::isSupported() const { return AdNetworkSettings::current().videoSupported; }

void VideoNetwork::post(std::function<void()> event) { events_.push_back(std::move(event)); }

VideoNetwork::Placement* VideoNetwork::find(std::string_view id) {
  // An empty id stands for the default placement, here and in Show. The returned pointer is good
  // only until Initialize rebuilds slots_.
  if (id.empty()) id = kDefaultPlacement;
  for (Placement& p : slots_)
    if (p.id == id) return &p;
  return nullptr;
}

const VideoNetwork::Placement* VideoNetwork::find(std::string_view id) const {
  // The cast lets both versions share one search; the other one changes nothing.
  return const_cast<VideoNetwork*>(this)->find(id);
}

void VideoNetwork::load(Placement& p, double after) {
  // Readiness is withdrawn at once, and update sets it again when the due time has come and the
  // load is filled.
  p.ready = false;
  p.loadAt = now() + after;
  engine::log::info("VideoNetwork: placement ", p.id, " loading (", after, " s)");
}

void VideoNetwork::Initialize(const std::string& gameId) {
  if (!isSupported()) {
    engine::log::warn("VideoNetwork: not supported on this platform; not initialised");
    return;
  }
  // A second call changes nothing, so placements that are loading, ready or showing keep their
  // state.
  if (initialized_) return;
  initialized_ = true;
  engine::log::info("VideoNetwork: initialised with game id ", engine::log::printable(gameId));
  slots_.clear();
  for (const std::string& id : placements) {
    slots_.push_back({id});
    // The reference from back() is used before the next push_back, which could move the elements.
    load(slots_.back(), AdNetworkSettings::current().video.latency);
  }
}

bool VideoNetwork::IsReady(std::string_view placement) const {
  const Placement* p = initialized_ ? find(placement) : nullptr;
  return p && p->ready && !p->showing;
}

void VideoNetwork::Show(std::string_view placement, ShowCallback callback) {
  ++showsStarted;
  Placement* p = initialized_ ? find(placement) : nullptr;
  const std::string id(placement.empty() ? kDefaultPlacement : placement);
  // Every failure goes through here, so the callback gets Failed once, in a later update. The id
  // is copied into a string, because the view passed in may not last that long.
  auto fail = [this, id, callback](const char* why) {
    engine::log::warn("VideoNetwork: show of ", id, " failed: ", why);
    post([callback] {
      if (callback) callback(ShowResult::Failed);
    });
  };
  if (!p || !p->ready || p->showing) return fail(!p ? "no such placement" : "not ready");
  if (chance(random_, AdNetworkSettings::current().video.showFailure) || !AdPage::instance) {
    // An ad that could not start is used up, so its placement loads anew.
    load(*p, AdNetworkSettings::current().video.latency);
    return fail("the ad could not start");
  }
  // Every placement except the default one counts as rewarded, which decides both the kind of page
  // and the result.
  const bool rewarded = id != kDefaultPlacement;
  AdPage::Handlers h;
  h.closed = [this, id, rewarded, callback](bool completed) {
    // Closing early matters only for a rewarded placement: that gives Skipped, while the default
    // placement ends as Finished either way.
    const ShowResult result = !rewarded || completed ? ShowResult::Finished : ShowResult::Skipped;
    // Looked up again by id instead of keeping the pointer from Show, which may be out of date by
    // the time the page closes.
    if (Placement* s = find(id)) {
      s->showing = false;
      load(*s, AdNetworkSettings::current().video.latency);
    }
    post([id, result, callback] {
      engine::log::info("VideoNetwork: ", id, " ended: ", toString(result));
      if (callback) callback(result);
    });
  };
  // If another ad holds the screen, the placement stays ready and can be shown later without a new
  // load.
  if (!AdPage::instance->show(rewarded ? AdPage::Kind::Rewarded : AdPage::Kind::Interstitial, "VideoNetwork",
                              std::move(h)))
    return fail("another ad is on screen");
  p->showing = true;
  p->ready = false;
  engine::log::info("VideoNetwork: showing ", id);
}

void VideoNetwork::update() {
  runEvents(events_, running_);
  if (slots_.empty()) return;
  const double t = now();
  for (Placement& p : slots_) {
    // A negative loadAt means that no load is pending, which is the case while a placement is
    // ready or showing.
    if (p.loadAt < 0.0 || p.loadAt > t) continue;
    // Cleared before the draw, because a miss sets a new due time through load: with a retry of 5
    // s, a miss at 12 s is tried again from 17 s on.
    p.loadAt = -1.0;
    if (chance(random_, AdNetworkSettings::current().video.fill)) {
      p.ready = true;
      engine::log::info("VideoNetwork: placement ", p.id, " ready");
    } else {
      const float retry = AdNetworkSettings::current().retrySeconds;
      engine::log::info("VideoNetwork: placement ", p.id, " has no fill; trying again in ", retry, " s");
      load(p, retry);
    }
  }
}

std::string_view toString(VideoNetwork::ShowResult result) {
  switch (result) {
    case VideoNetwork::ShowResult::Failed: return "Failed";
    case VideoNetwork::ShowResult::Skipped: return "Skipped";
    case VideoNetwork::ShowResult::Finished: return "Finished";
  }
  // Reached only by a value outside the enum, which is named as a failure.
  return "Failed";
}

}  // namespace game::ads
