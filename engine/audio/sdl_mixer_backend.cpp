/*
 * Plays clips on a fixed set of mixer channels and names each playback by an id that is not reused
 * when its channel is. A start fetches the cached chunk, takes a free channel, prepares its volume
 * and, for loops where the format allows, a resampling effect, then records the new id against the
 * channel. Later calls map the id back to its channel and do nothing once it is forgotten. The
 * per-frame update forgets voices that ran out. Pitch reaches the audio thread through an atomic
 * while a voice plays.
 */
#include "engine/audio/sdl_mixer_backend.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"

namespace engine {
namespace {

constexpr int kRate = 44100;
constexpr int kChunkSamples = 1024;  // about 23 ms: short enough for a horn to feel instant

// Turns a gain into the mixer's integer scale of 0 to 128, so 0.5 gives 64 and anything above 1 is
// held to 128.
int mixVolume(float gain) {
  return static_cast<int>(std::lround(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

}  // namespace

std::unique_ptr<SdlMixerBackend> SdlMixerBackend::open(const char* driver, std::string* error) {
  auto fail = [error](const std::string& what) {
    if (error) *error = what + ": " + SDL_GetError();
    return nullptr;
  };
  if (driver)
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
  else
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);  // back to SDL_AUDIODRIVER or SDL's own order
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail("SDL audio");
  if (Mix_OpenAudio(kRate, AUDIO_S16SYS, 2, kChunkSamples) != 0) {
    // The error text is taken before the shutdown below, which could replace it. That shutdown
    // balances the successful init above.
    std::unique_ptr<SdlMixerBackend> none = fail("opening the device");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return none;
  }
  Mix_AllocateChannels(kChannels);
  const char* used = SDL_GetCurrentAudioDriver();
  std::unique_ptr<SdlMixerBackend> backend(new SdlMixerBackend(std::string("SDL mixer (") + (used ? used : "?") + ")"));
  int rate = 0, channels = 0;
  Uint16 format = 0;
  // The opened format can differ from the one asked for, and the effect only understands 16-bit
  // stereo. The rate needs no check, because the mixer converts clips to the device's rate on
  // loading.
  backend->resampling_ = Mix_QuerySpec(&rate, &format, &channels) != 0 && format == AUDIO_S16SYS && channels == 2;
  if (!backend->resampling_) log::info("audio: the device's format keeps every clip at its recorded pitch");
  return backend;
}

SdlMixerBackend::~SdlMixerBackend() {
  // Channels stop first because they read from the chunks, and the chunks are freed while the
  // mixer is still open.
  Mix_HaltChannel(-1);
  for (auto& [path, chunk] : chunks_)
    if (chunk) Mix_FreeChunk(chunk);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlMixerBackend::chunkFor(const ClipInfo& clip) {
  if (clip.path.empty()) return nullptr;
  const std::string key = clip.path.string();
  auto it = chunks_.find(key);
  if (it != chunks_.end()) return it->second;
  Mix_Chunk* chunk = nullptr;
  // The 1 hands the file to the mixer to close, also when loading fails.
  if (SDL_RWops* file = SDL_RWFromFile(key.c_str(), "rb")) chunk = Mix_LoadWAV_RW(file, 1);
  if (!chunk) log::warn("audio: cannot load \"", key, "\": ", Mix_GetError());
  chunks_.emplace(key, chunk);  // a failure is remembered too, so it is logged once
  return chunk;
}

int SdlMixerBackend::channelOf(VoiceId voice) const {
  // 0 also marks free channels, so without this test it would match the first of them.
  if (voice == 0) return -1;
  for (int ch = 0; ch < kChannels; ++ch)
    if (channelVoice_[static_cast<std::size_t>(ch)] == voice) return ch;
  return -1;
}

VoiceId SdlMixerBackend::start(const ClipInfo& clip, bool loop, float gain) {
  Mix_Chunk* chunk = chunkFor(clip);
  if (!chunk) return 0;
  // Choose the channel first so its volume is set before the first sample is mixed.
  const int ch = Mix_GroupAvailable(-1);
  if (ch < 0) {
    if (!warnedFull_) log::warn("audio: all ", kChannels, " channels busy, \"", clip.name, "\" not played");
    warnedFull_ = true;
    return 0;
  }
  Mix_Volume(ch, mixVolume(gain));
  // Set while the channel is free, so that nothing reads the resampler meanwhile.
  Mix_UnregisterAllEffects(ch);
  // A frame is 4 bytes, so this keeps a clip without a single whole frame away from the effect,
  // which would divide by its length.
  if (loop && resampling_ && chunk->alen >= 4) {
    Resampler& r = resamplers_[static_cast<std::size_t>(ch)];
    r.chunk = chunk;
    r.position = 0.0;
    r.pitch.store(1.0f, std::memory_order_relaxed);
    Mix_RegisterEffect(ch, &SdlMixerBackend::resample, nullptr, &r);
  }
  if (Mix_PlayChannel(ch, chunk, loop ? -1 : 0) < 0) {
    log::warn("audio: cannot play \"", clip.name, "\": ", Mix_GetError());
    Mix_UnregisterAllEffects(ch);
    return 0;
  }
  const VoiceId id = next_++;
  channelVoice_[static_cast<std::size_t>(ch)] = id;
  return id;
}

// Runs on the audio thread and overwrites the channel's buffer with frames read from the clip at
// the current pitch. Each output sample is blended between two neighbouring frames: at position
// 2.25, between samples of 100 and 200, it is 125. The position is kept for the next buffer, so
// playback carries on without a jump.
void SdlMixerBackend::resample(int, void* stream, int bytes, void* resampler) {
  auto& r = *static_cast<Resampler*>(resampler);
  const auto* in = reinterpret_cast<const Sint16*>(r.chunk->abuf);
  const auto length = static_cast<std::size_t>(r.chunk->alen / 4);
  auto* out = static_cast<Sint16*>(stream);
  // Read once per buffer, so a pitch change is heard from the next buffer on.
  const double step = r.pitch.load(std::memory_order_relaxed);
  const int frames = bytes / 4;
  double position = r.position;
  for (int i = 0; i < frames; ++i) {
    const auto at = static_cast<std::size_t>(position);
    // The last frame blends into the first, which joins the loop's ends.
    const auto next = at + 1 < length ? at + 1 : 0;
    const float t = static_cast<float>(position - static_cast<double>(at));
    for (std::size_t c = 0; c < 2; ++c) {
      const float a = in[2 * at + c], b = in[2 * next + c];
      out[2 * static_cast<std::size_t>(i) + c] = static_cast<Sint16>(std::lround(a + (b - a) * t));
    }
    position += step;
    // Wraps with the fraction kept: in a clip of 100 frames, 99.5 plus a step of 2 becomes 1.5. A
    // remainder also copes with a step longer than the clip.
    if (position >= static_cast<double>(length)) position = std::fmod(position, static_cast<double>(length));
  }
  r.position = position;
}

void SdlMixerBackend::stop(VoiceId voice) {
  const int ch = channelOf(voice);
  if (ch < 0) return;
  Mix_HaltChannel(ch);
  channelVoice_[static_cast<std::size_t>(ch)] = 0;
}

bool SdlMixerBackend::isPlaying(VoiceId voice) const {
  const int ch = channelOf(voice);
  return ch >= 0 && Mix_Playing(ch) != 0;
}

void SdlMixerBackend::setGain(VoiceId voice, float gain) {
  const int ch = channelOf(voice);
  if (ch >= 0) Mix_Volume(ch, mixVolume(gain));
}

void SdlMixerBackend::setPitch(VoiceId voice, float pitch) {
  const int ch = channelOf(voice);
  // Stored for one-shot voices too, but they have no effect to read it. A loop's start sets it
  // back to 1.
  if (ch >= 0) resamplers_[static_cast<std::size_t>(ch)].pitch.store(std::clamp(pitch, kMinPitch, kMaxPitch), std::memory_order_relaxed);
}

void SdlMixerBackend::setMasterVolume(float volume) { Mix_MasterVolume(mixVolume(volume)); }

void SdlMixerBackend::update(double) {
  // A channel whose clip ran out is free again; forgetting its voice keeps the id from
  // ever naming the next clip on that channel.
  for (int ch = 0; ch < kChannels; ++ch) {
    auto& v = channelVoice_[static_cast<std::size_t>(ch)];
    if (v != 0 && Mix_Playing(ch) == 0) v = 0;
  }
  // The warning stays silenced while all channels are busy and can come again once one is free.
  warnedFull_ = warnedFull_ && Mix_Playing(-1) >= kChannels;
}

std::unique_ptr<AudioBackend> openDeviceAudioBackend() {
  std::string error;
  if (auto device = SdlMixerBackend::open(nullptr, &error)) return device;
  log::warn("audio: no sound device (", error, "), playing to SDL's dummy driver");
  if (auto dummy = SdlMixerBackend::open("dummy", &error)) return dummy;
  log::warn("audio: the dummy driver failed too (", error, "), keeping sound state only");
  return std::make_unique<HeadlessAudioBackend>();
}

}  // namespace engine
