#pragma once
// Where sound goes: a device (the SDL mixer backend) or nowhere (the headless backend,
// which keeps the same state so tests can ask what plays).
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/clip_library.hpp"

namespace engine {

using VoiceId = std::uint64_t;  // 0 is "no voice"

// The range a voice's pitch is held to.
inline constexpr float kMinPitch = 0.25f;
inline constexpr float kMaxPitch = 4.0f;

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual const char* name() const = 0;
  // Starts a clip; 0 when it cannot play (unreadable file, no free channel).
  virtual VoiceId start(const ClipInfo& clip, bool loop, float gain) = 0;
  virtual void stop(VoiceId voice) = 0;
  virtual bool isPlaying(VoiceId voice) const = 0;
  virtual void setGain(VoiceId voice, float gain) = 0;
  // Plays a looping voice faster and higher (above 1) or slower and lower, from the next
  // few milliseconds on, without a restart; a one-shot voice keeps its own speed.
  virtual void setPitch(VoiceId voice, float pitch) = 0;
  // Scales every voice, also the ones already playing (the listener volume).
  virtual void setMasterVolume(float volume) = 0;
  // At the start of every frame with the run's unscaled clock.
  virtual void update(double unscaledNow) = 0;
};

// No device: a voice plays for its clip's length (for ever when looping) on the run's
// unscaled clock. A clip of unknown length ends at the next update.
class HeadlessAudioBackend : public AudioBackend {
 public:
  HeadlessAudioBackend() { voices_.reserve(32); }  // as many as a level plays at once
  const char* name() const override { return "headless"; }
  VoiceId start(const ClipInfo& clip, bool loop, float gain) override;
  void stop(VoiceId voice) override;
  bool isPlaying(VoiceId voice) const override;
  void setGain(VoiceId voice, float gain) override;
  void setPitch(VoiceId voice, float pitch) override;
  void setMasterVolume(float volume) override { master_ = volume; }
  void update(double unscaledNow) override;

  struct Voice {
    VoiceId id;
    double length;
    bool loop;
    double startedAt;
    float gain;
    float pitch = 1.0f;
  };
  // What plays now, oldest first; tests read gains and counts from it.
  const std::vector<Voice>& voices() const { return voices_; }
  float masterVolume() const { return master_; }

 private:
  std::vector<Voice> voices_;
  VoiceId next_ = 1;
  double now_ = 0.0;
  float master_ = 1.0f;
};

}  // namespace engine
