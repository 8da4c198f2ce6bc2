#pragma once
// A component that plays a video file onto a texture: a screen image shows the texture,
// or in full-screen mode the player shows it itself in front of everything, letterboxed.
// Frames follow the run's unscaled clock, so a video keeps playing while the game is
// paused. Video files' sound is not played.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/core.hpp"
#include "engine/video/video_decoder.hpp"

namespace engine {

class DecodeWorker;
class ScreenImage;

class VideoPlayer : public Component {
 public:
  // The file to play; a relative path not found as given is looked up in the game's
  // assets ("video/SplashVideo.mp4"). A change takes effect after stop().
  std::string url;
  bool isLooping = false;
  // Shows the video over the whole screen (black bars keep its aspect) while prepared.
  bool fullScreen = false;
  // Called each time playback reaches the end of the file, also when it loops.
  std::vector<std::function<void(VideoPlayer&)>> loopPointReached;

  VideoPlayer();
  ~VideoPlayer() override;

  // Opens the file and decodes the first frame onto the texture. False, with a log line,
  // when the file is missing or is not a video it can decode.
  bool prepare();
  // A picture to show: prepared, or played to the end (whose last picture stays).
  bool isPrepared() const { return worker_ != nullptr || ended_; }
  // Prepares when needed, then plays; after the end it starts again from the first frame.
  void play();
  void pause();
  // Ends playback, closes the file and goes back to the start.
  void stop();
  bool isPlaying() const { return playing_; }
  // True once a video that does not loop has played to its end (until play or stop).
  bool hasEnded() const { return ended_; }

  // What is shown: RGBA rows bottom-up, its revision bumped for every new frame.
  const TextureRef& texture() const { return texture_; }
  // Index of the frame shown in the current pass (-1 before the first) and its time.
  long frame() const { return frame_; }
  double time() const { return frameTime_; }
  // Length of the prepared file in seconds (0 when unknown or not prepared).
  double duration() const { return duration_; }
  int width() const { return texture_->width; }
  int height() const { return texture_->height; }

  void update() override;
  void lateUpdate() override;
  void onDisable() override { stop(); }
  void onDestroy() override;

  // Lockstep: the frame loop waits for pictures that are due but not decoded yet, so a
  // headless run shows the same frames every time. Windowed runs never wait.
  static void setLockstep(bool on);
  static bool lockstep();

 private:
  void advance(double dt);
  void show(VideoFrame& frame);
  void layoutFullScreen();
  std::string resolvedPath() const;

  TextureRef texture_;
  std::unique_ptr<DecodeWorker> worker_;
  VideoFrame spare_;  // the picture taken from the worker, until it is shown
  double clock_ = 0.0;      // seconds into the current pass
  double interval_ = 0.0;   // how long one frame stays on screen
  double duration_ = 0.0;
  double lastTime_ = 0.0;   // time of the newest frame taken from the worker
  long taken_ = -1;  // index in the pass of the newest frame taken from the worker
  long frame_ = -1;
  double frameTime_ = 0.0;
  bool playing_ = false;
  bool ended_ = false;
  GameObject* backdrop_ = nullptr;
  GameObject* screen_ = nullptr;
};

}  // namespace engine
