/*
 * Starts sounds, fades them with distance from the listener and keeps a short log of what was
 * played. Audio looks the clip up, works out the gain and hands both to a backend, which returns a
 * voice id, with 0 meaning nothing started. An AudioSource holds on to its id and resends gain and
 * pitch in each late update, while playClipAtPoint() lets the id go. HeadlessAudioBackend makes no
 * sound: it keeps a list of voices and ends them by the clock that sampleInput() passes in.
 */
#include "engine/audio/audio.hpp"

#include <algorithm>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scene_manager.hpp"

namespace engine {
namespace {

constexpr std::size_t kPlayedKept = 256;
constexpr std::size_t kClipNameRoom = 40;
// Full volume up to this distance, then inverse fall-off.
constexpr float kFullVolumeDistance = 15.0f;

std::vector<AudioListener*>& listeners() {
  static std::vector<AudioListener*> all;
  return all;
}

AudioListener* findListener(Engine& e) {
  // Within a scene the listener created first wins; the persistent scene counts only when the
  // active one has none that qualifies.
  for (Scene* scene : {&e.scenes().activeScene(), &e.persistentScene()}) {
    for (AudioListener* l : listeners()) {
      const GameObject& o = l->gameObject();
      if (&o.scene() != scene || !l->enabled() || !o.activeInHierarchy() || o.destroyPending()) continue;
      return l;
    }
  }
  return nullptr;
}

}  // namespace

Audio::PlayedLog::PlayedLog(std::size_t capacity) : items_(capacity) {
  // Room for the usual clip name, so that a start in a steady frame allocates nothing.
  for (Played& p : items_) p.clip.reserve(kClipNameRoom);
}

void Audio::PlayedLog::add(std::string_view clip, glm::vec3 position, double time) {
  // Once full, head_ + size_ wraps round to head_, so the oldest entry is overwritten and the next
  // oldest becomes the head. The capacity must not be 0, as it is the divisor here.
  Played& p = items_[(head_ + size_) % items_.size()];
  if (size_ < items_.size())
    ++size_;
  else
    head_ = (head_ + 1) % items_.size();
  p.clip.assign(clip);
  p.position = position;
  p.time = time;
}

Audio::Audio(std::unique_ptr<AudioBackend> backend, ClipLibrary clips)
    : backend_(std::move(backend)), clips_(std::move(clips)), played_(kPlayedKept) {
  backend_->setMasterVolume(listenerVolume_);
  log::info("audio: " + std::string(backend_->name()) + " backend, " + std::to_string(clips_.size()) + " clips");
}

void Audio::setListenerVolume(float volume) {
  listenerVolume_ = std::clamp(volume, 0.0f, 1.0f);
  backend_->setMasterVolume(listenerVolume_);
}

glm::vec3 Audio::listenerPosition() const {
  Engine* e = Engine::currentOrNull();
  if (!e) return glm::vec3(0.0f);
  // Searched once per frame, so a listener moved or switched after the first query is heard from
  // its new place next frame.
  if (listenerFrame_ != e->time().frameCount()) {
    listenerFrame_ = e->time().frameCount();
    AudioListener* l = findListener(*e);
    listenerPosition_ = l ? l->transform().position() : glm::vec3(0.0f);
  }
  return listenerPosition_;
}

float Audio::gainAt(glm::vec3 position, float volume) const {
  const float d = glm::length(position - listenerPosition());
  // At 30 m this gives 0.5 and at 60 m 0.25; the near branch also keeps d = 0 out of the division.
  const float falloff = d <= kFullVolumeDistance ? 1.0f : kFullVolumeDistance / d;
  return std::clamp(volume, 0.0f, 1.0f) * falloff;
}

void Audio::notePlayed(std::string_view clip, glm::vec3 position) {
  const Engine* e = Engine::currentOrNull();
  played_.add(clip, position, e ? e->time().unscaledTime() : 0.0);
}

bool Audio::playClipAtPoint(std::string_view clip, glm::vec3 position, float volume) {
  const ClipInfo* info = clips_.find(clip);
  if (!info) {
    if (std::find(warnedMissing_.begin(), warnedMissing_.end(), clip) == warnedMissing_.end()) {
      warnedMissing_.emplace_back(clip);
      log::warn("audio: no clip named \"" + std::string(clip) + "\"");
    }
    return false;
  }
  // The gain is fixed here: with the id dropped, a one-shot does not follow later moves of the
  // listener.
  if (backend_->start(*info, false, gainAt(position, volume)) == 0) return false;
  notePlayed(clip, position);
  return true;
}

void Audio::sampleInput(Engine& engine) { backend_->update(engine.time().unscaledTime()); }

Audio* audioOrNull() {
  Engine* e = Engine::currentOrNull();
  return e ? e->service<Audio>() : nullptr;
}

// ---- AudioListener

AudioListener::AudioListener() { listeners().push_back(this); }

// Keeps findListener() from reaching a destroyed listener through the static list.
AudioListener::~AudioListener() { std::erase(listeners(), this); }

// ---- AudioSource

void AudioSource::setClip(std::string clip) {
  if (clip == clip_) return;
  stop();
  clip_ = std::move(clip);
}

void AudioSource::play() {
  Audio* audio = audioOrNull();
  if (!audio) return;
  // A source owns one voice at a time; without this the old id would be overwritten and its voice,
  // if looping, could no longer be stopped.
  stop();
  const ClipInfo* info = audio->clips().find(clip_);
  if (!info) {
    if (!clip_.empty()) log::warn("audio: source on " + gameObject().name() + " has no clip \"" + clip_ + "\"");
    return;
  }
  voice_ = audio->backend().start(*info, loop, audio->gainAt(transform().position(), volume));
  if (voice_ == 0) return;
  if (pitch != 1.0f) audio->backend().setPitch(voice_, pitch);
  audio->notePlayed(clip_, transform().position());
}

void AudioSource::stop() {
  if (voice_ == 0) return;
  if (Audio* audio = audioOrNull()) audio->backend().stop(voice_);
  voice_ = 0;
}

bool AudioSource::isPlaying() const {
  if (voice_ == 0) return false;
  Audio* audio = audioOrNull();
  return audio && audio->backend().isPlaying(voice_);
}

void AudioSource::awake() {
  if (playOnAwake) play();
}

void AudioSource::lateUpdate() {
  if (voice_ == 0) return;
  Audio* audio = audioOrNull();
  if (!audio) return;
  if (!audio->backend().isPlaying(voice_)) {
    voice_ = 0;  // finished on its own
    return;
  }
  audio->backend().setGain(voice_, audio->gainAt(transform().position(), volume));
  audio->backend().setPitch(voice_, pitch);
}

// ---- HeadlessAudioBackend

VoiceId HeadlessAudioBackend::start(const ClipInfo& clip, bool loop, float gain) {
  const VoiceId id = next_++;
  // The start time is that of the last update(), not of this call.
  voices_.push_back({id, clip.seconds, loop, now_, gain});
  return id;
}

void HeadlessAudioBackend::stop(VoiceId voice) {
  std::erase_if(voices_, [voice](const Voice& v) { return v.id == voice; });
}

bool HeadlessAudioBackend::isPlaying(VoiceId voice) const {
  return std::any_of(voices_.begin(), voices_.end(), [voice](const Voice& v) { return v.id == voice; });
}

void HeadlessAudioBackend::setGain(VoiceId voice, float gain) {
  for (Voice& v : voices_)
    if (v.id == voice) v.gain = gain;
}

void HeadlessAudioBackend::setPitch(VoiceId voice, float pitch) {
  // Loops only: a one-shot's end is reckoned from the clip's length alone, so its pitch is left as
  // it was.
  for (Voice& v : voices_)
    if (v.id == voice && v.loop) v.pitch = std::clamp(pitch, kMinPitch, kMaxPitch);
}

void HeadlessAudioBackend::update(double unscaledNow) {
  now_ = unscaledNow;
  // A 2 s clip started at 10.0 goes at the first update from 12.0 on; a loop stays until stop().
  std::erase_if(voices_, [this](const Voice& v) { return !v.loop && now_ >= v.startedAt + v.length; });
}

}  // namespace engine
