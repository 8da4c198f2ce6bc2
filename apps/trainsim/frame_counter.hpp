#pragma once
// Frames per second and the slowest frame of the last whole second of wall time, for the
// --show-fps corner read-out and the trace of windowed runs.
#include <string_view>

namespace trainsim {

class FrameCounter {
 public:
  // One frame ended `seconds` of wall time after the one before it. True when this closed
  // a second, so fps() and slowestMs() now tell of it.
  bool add(double seconds);

  int fps() const { return fps_; }
  double slowestMs() const { return slowestMs_; }
  // "60 fps  slowest 17.9 ms", or empty before the first second is over. Kept in the
  // counter, so reading it each frame allocates nothing.
  std::string_view text() const { return {text_, static_cast<std::size_t>(textLength_)}; }

 private:
  double elapsed_ = 0.0;
  double slowest_ = 0.0;
  int frames_ = 0;
  int fps_ = 0;
  double slowestMs_ = 0.0;
  char text_[48] = {};
  int textLength_ = 0;
};

}  // namespace trainsim
