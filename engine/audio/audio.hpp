#pragma once
// The door to engine/audio: clips by name played once at a point or on a source, and the
// global listener volume. The backend is chosen at start-up (device or headless).
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/audio/audio_backend.hpp"
#include "engine/audio/clip_library.hpp"
#include "engine/audio/sdl_mixer_backend.hpp"
#include "engine/core/component.hpp"
#include "engine/core/engine.hpp"

namespace engine {

class Audio : public EngineModule {
 public:
  Audio(std::unique_ptr<AudioBackend> backend, ClipLibrary clips);

  AudioBackend& backend() { return *backend_; }
  ClipLibrary& clips() { return clips_; }

  // Plays a clip once at a world position, fainter with distance from the listener.
  // An unknown clip plays nothing, logs once per name and returns false.
  bool playClipAtPoint(std::string_view clip, glm::vec3 position, float volume = 1.0f);

  float listenerVolume() const { return listenerVolume_; }
  void setListenerVolume(float volume);
  // The active AudioListener's position (the origin when there is none).
  glm::vec3 listenerPosition() const;
  // Gain of a voice at this position: volume x distance fall-off. The listener volume is
  // the backend's master volume on top, so it also reaches clips already playing.
  float gainAt(glm::vec3 position, float volume) const;

  // The clips started in this run, newest last (kept to the last 256), for tests and logs.
  struct Played {
    std::string clip;
    glm::vec3 position{0.0f};
    double time = 0.0;  // unscaled seconds of the run
  };
  // Once full, a new start takes the place of the oldest, and the room of its name.
  class PlayedLog {
   public:
    explicit PlayedLog(std::size_t capacity);
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const Played& operator[](std::size_t i) const { return items_[(head_ + i) % items_.size()]; }
    const Played& front() const { return (*this)[0]; }
    const Played& back() const { return (*this)[size_ - 1]; }
    struct Iterator {
      const PlayedLog* log;
      std::size_t index;
      const Played& operator*() const { return (*log)[index]; }
      const Played* operator->() const { return &(*log)[index]; }
      Iterator& operator++() {
        ++index;
        return *this;
      }
      bool operator==(const Iterator& other) const { return index == other.index; }
    };
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, size_}; }
    void add(std::string_view clip, glm::vec3 position, double time);

   private:
    std::vector<Played> items_;
    std::size_t head_ = 0;  // the oldest
    std::size_t size_ = 0;
  };
  const PlayedLog& played() const { return played_; }
  bool clipKnown(std::string_view clip) const { return clips_.find(clip) != nullptr; }
  // Noted by sources when they start a clip, so played() holds every start.
  void notePlayed(std::string_view clip, glm::vec3 position);

  // The backend's clock moves first thing in the frame, so a clip started in this frame
  // counts its length from this frame's time.
  void sampleInput(Engine& engine) override;

 private:
  std::unique_ptr<AudioBackend> backend_;
  ClipLibrary clips_;
  float listenerVolume_ = 1.0f;
  // Looked up once per frame: every source asks for it in its late update.
  mutable long listenerFrame_ = -1;
  mutable glm::vec3 listenerPosition_{0.0f};
  PlayedLog played_;
  std::deque<std::string> warnedMissing_;
};

// The audio of the running engine; null when none is installed.
Audio* audioOrNull();

// Marks where the ears are; the first one on an active object counts (the active
// scene's before the persistent one's, the first made among several).
class AudioListener : public Component {
 public:
  // Each listener alive is kept in a list, oldest first: the per-frame look-up walks those
  // few instead of asking every component of the scene what it is.
  AudioListener();
  ~AudioListener() override;
};

// A component that plays one clip at a time at its object's position.
class AudioSource : public Component {
 public:
  bool loop = false;
  float volume = 1.0f;
  float pitch = 1.0f;  // of a looping clip: 1 as recorded, 2 an octave up and twice as fast
  bool playOnAwake = false;

  const std::string& clip() const { return clip_; }
  // Choosing a different clip stops the one playing, so the next play() starts it from
  // the beginning; choosing the same clip leaves playback alone.
  void setClip(std::string clip);
  void play();
  void stop();
  bool isPlaying() const;

  void awake() override;
  void lateUpdate() override;  // follows the object and the listener volume
  void onDisable() override { stop(); }
  void onDestroy() override { stop(); }

 private:
  std::string clip_;
  VoiceId voice_ = 0;
};

}  // namespace engine
