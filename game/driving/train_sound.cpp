#include "game/driving/train_sound.hpp"

#include <string_view>

#include <algorithm>
#include <cmath>

#include "game/driving/checking.hpp"
#include "game/driving/v_slider_ram.hpp"

namespace game::driving {
namespace {

// Plays a one-shot clip where the player hears it; no audio or camera skips it.
void playAtMainCamera(std::string_view clip) {
  engine::Audio* audio = engine::audioOrNull();
  engine::Camera* cam = engine::Camera::main();
  if (audio && cam) audio->playClipAtPoint(clip, cam->transform().position());
}

}  // namespace

bool TrainSound::MakeSound = false;

void TrainSound::resetStatics() { MakeSound = false; }

void TrainSound::declareOperations(engine::OperationTable& ops) {
  ops.add("PlayHorn", &TrainSound::PlayHorn);
  ops.add("PlayAnnouncement", &TrainSound::PlayAnnouncement);
  ops.add("StartEngineSound", &TrainSound::StartEngineSound);
}

void TrainSound::start() {
  rb = gameObject().getComponent<engine::Rigidbody>();
  Source = gameObject().getComponent<engine::AudioSource>();
  if (!Source) engine::log::warn("TrainSound on ", gameObject().name(), ": no audio source, the engine is silent");
  invoke("PlayHorn", 1.0f);
  invoke("PlayAnnouncement", 3.5f);
  MakeSound = false;
  invoke("StartEngineSound", 8.0f);
}

void TrainSound::update() {
  if (!Source) return;
  if (!MakeSound) {
    if (Source->isPlaying()) Source->stop();
    return;
  }
  const int s = Checking::MappedSpeed;
  // 5 and 30 select nothing, so the clip picked before carries on.
  const std::string* wanted = nullptr;
  if (s <= 4)
    wanted = &Slow;
  else if (s >= 6 && s < 30)
    wanted = &Medium;
  else if (s > 30)
    wanted = &Fast;
  // Compared first so that a steady speed copies no string.
  if (wanted && Source->clip() != *wanted) Source->setClip(*wanted);
  if (Source->isPlaying()) return;
  // A clip the game does not have would be retried (and logged) every frame.
  engine::Audio* audio = engine::audioOrNull();
  if (audio && audio->clipKnown(Source->clip())) Source->play();
}

void TrainSound::PlayHorn() { playAtMainCamera("trainHorn"); }
void TrainSound::PlayAnnouncement() { playAtMainCamera("train station announcement"); }
void TrainSound::StartEngineSound() { MakeSound = true; }

void TrainRunningSound::start() {
  engineSound_ = gameObject().getComponent<TrainSound>();
  body_ = gameObject().getComponent<engine::Rigidbody>();
  lever_ = engine().scenes().activeScene().findComponent<vSliderRam>();
  if (Squeal) {
    Squeal->loop = true;
    Squeal->setClip("brake_squeal");
  }
}

void TrainRunningSound::update() {
  const float dt = engine().time().deltaTime();
  const float speed = body_ ? glm::length(body_->velocity()) : 0.0f;
  const float span = lever_ ? lever_->maxLimit - lever_->minLimit : 0.0f;
  const float asked = span > 0.0f ? std::clamp((float(vSliderRam::TrainSpeedValue) - lever_->minLimit) / span, 0.0f, 1.0f)
                                  : 0.0f;
  // The engine takes a moment to load up or ease off.
  demand_ += (asked - demand_) * std::min(1.0f, 3.0f * dt);
  if (engineSound_ && engineSound_->Source) {
    engine::AudioSource& loop = *engineSound_->Source;
    // Where the read-out stands among the speeds of the clip that plays: each clip starts
    // low and rises until the next takes over.
    const float s = float(Checking::MappedSpeed);
    float band = 0.0f;
    if (loop.clip() == engineSound_->Slow)
      band = s / 5.0f;
    else if (loop.clip() == engineSound_->Medium)
      band = (s - 5.0f) / 25.0f;
    else if (loop.clip() == engineSound_->Fast)
      band = (s - 30.0f) / 70.0f;
    band = std::clamp(band, 0.0f, 1.0f);
    loop.pitch = 1.0f + pitchBySpeed * (band - 0.5f) + pitchByDemand * (demand_ - 0.5f);
    loop.volume = (idleLevel + (1.0f - idleLevel) * demand_) * (0.8f + 0.2f * std::clamp(s / 100.0f, 0.0f, 1.0f));
  }

  const bool on = TrainSound::MakeSound;
  const bool braking = vSliderRam::isBraking && vSliderRam::TrainSpeedValue <= 1;
  if (Squeal) {
    const bool squealing = on && braking && speed > squealFrom;
    if (squealing) {
      Squeal->volume = std::min(1.0f, (speed - squealFrom) / 12.0f);
      if (!Squeal->isPlaying()) Squeal->play();
    } else if (Squeal->isPlaying()) {
      Squeal->stop();
    }
  }
  if (!on || dt <= 0.0f) return;
  engine::Audio* audio = engine::audioOrNull();
  if (!audio) return;
  const glm::vec3 at = transform().position();
  const float before = travelled_;
  travelled_ += speed * dt;

  // Each axle clacks as it crosses a joint; louder the faster it runs.
  if (jointSpacing > 0.0f && speed > 1.0f) {
    const float level = std::min(1.0f, 0.25f + speed / 25.0f);
    for (float behind : axlesBehind)
      if (std::floor((travelled_ - behind) / jointSpacing) > std::floor((before - behind) / jointSpacing))
        audio->playClipAtPoint(Joint, at - transform().forward() * behind, level);
  }
  // The steam engine's beats: hard when it works, soft as it drifts.
  if (steam && beatsPerMetre > 0.0f && speed > 0.05f) {
    beatPhase_ += speed * dt * beatsPerMetre;
    if (beatPhase_ >= 1.0f) {
      beatPhase_ -= std::floor(beatPhase_);
      audio->playClipAtPoint(Beat, at, 0.2f + 0.8f * demand_);
    }
  }
}

}  // namespace game::driving
