#pragma once
// One video file decoded frame by frame into RGBA pictures (rows bottom-up, as textures
// hold them). Not thread-safe: one thread at a time uses a decoder.
#include <cstdint>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVCodecContext;
struct AVPacket;
struct AVFrame;
struct SwsContext;

namespace engine {

struct VideoFrame {
  std::vector<std::uint8_t> rgba;  // width * height * 4
  double time = 0.0;               // seconds since the first frame of the file
};

class VideoDecoder {
 public:
  VideoDecoder() = default;
  ~VideoDecoder();
  VideoDecoder(const VideoDecoder&) = delete;
  VideoDecoder& operator=(const VideoDecoder&) = delete;

  // Opens the file and its first video stream; false with the reason in `error`.
  bool open(const std::string& path, std::string& error);
  int width() const { return width_; }
  int height() const { return height_; }
  // Seconds one frame stays on screen (from the stream's frame rate).
  double frameInterval() const { return frameInterval_; }
  // Length of the file in seconds as its container states it; 0 when it does not say.
  double duration() const { return duration_; }

  enum class Result { Frame, End, Error };
  // Decodes the next picture into `out` (its buffer is reused when it has the size).
  // Error leaves the reason in error().
  Result next(VideoFrame& out);
  // Back to the first frame.
  bool rewind();
  const std::string& error() const { return error_; }
  // Whether FFmpeg's libraries are loaded: while some decoder has a file open.
  static bool librariesLoaded();

 private:
  bool convert(VideoFrame& out);
  void close();

  AVFormatContext* format_ = nullptr;
  AVCodecContext* codec_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
  SwsContext* scaler_ = nullptr;
  int stream_ = -1;
  int width_ = 0;
  int height_ = 0;
  double timeBase_ = 0.0;
  double frameInterval_ = 1.0 / 30.0;
  double duration_ = 0.0;
  std::int64_t firstPts_ = 0;
  bool havePts_ = false;
  double lastTime_ = -1.0;
  bool draining_ = false;
  bool holdsLibraries_ = false;  // FFmpeg's, opened for this file
  std::string error_;
};

}  // namespace engine
