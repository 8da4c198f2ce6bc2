#pragma once
// Sound on a real device through SDL2_mixer: clips load on first use and stay cached,
// each voice takes one of a fixed set of channels.
#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/audio/audio_backend.hpp"

struct Mix_Chunk;

namespace engine {

class SdlMixerBackend : public AudioBackend {
 public:
  static constexpr int kChannels = 32;

  // Opens the audio device with SDL's driver of that name (null: SDL's own choice, which
  // SDL_AUDIODRIVER overrides). Null and the reason in `error` when it cannot.
  static std::unique_ptr<SdlMixerBackend> open(const char* driver, std::string* error = nullptr);
  ~SdlMixerBackend() override;
  SdlMixerBackend(const SdlMixerBackend&) = delete;
  SdlMixerBackend& operator=(const SdlMixerBackend&) = delete;

  const char* name() const override { return name_.c_str(); }
  VoiceId start(const ClipInfo& clip, bool loop, float gain) override;
  void stop(VoiceId voice) override;
  bool isPlaying(VoiceId voice) const override;
  void setGain(VoiceId voice, float gain) override;
  void setPitch(VoiceId voice, float pitch) override;
  void setMasterVolume(float volume) override;
  void update(double unscaledNow) override;

 private:
  explicit SdlMixerBackend(std::string name) : name_(std::move(name)) {}
  Mix_Chunk* chunkFor(const ClipInfo& clip);
  int channelOf(VoiceId voice) const;

  // A looping voice is read out of its clip by the channel's effect at its own speed, so
  // its pitch can move while it plays. The audio thread reads these.
  struct Resampler {
    const Mix_Chunk* chunk = nullptr;
    double position = 0.0;  // in frames of the clip; the audio thread's alone once it plays
    std::atomic<float> pitch{1.0f};
  };
  static void resample(int channel, void* stream, int bytes, void* resampler);

  std::string name_;
  bool resampling_ = false;  // the device's format is the one the effect reads and writes
  std::array<Resampler, kChannels> resamplers_{};
  std::unordered_map<std::string, Mix_Chunk*> chunks_;  // null for files that did not load
  std::array<VoiceId, kChannels> channelVoice_{};      // 0 for a free channel
  VoiceId next_ = 1;
  bool warnedFull_ = false;
};

// The device backend for windowed runs. Without a usable sound device it falls back to
// SDL's "dummy" driver (one log line), and if even that fails to the headless backend,
// so a machine without sound still runs the game.
std::unique_ptr<AudioBackend> openDeviceAudioBackend();

}  // namespace engine
