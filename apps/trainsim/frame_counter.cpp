#include "apps/trainsim/frame_counter.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace trainsim {

bool FrameCounter::add(double seconds) {
  if (!std::isfinite(seconds) || seconds < 0.0) seconds = 0.0;
  elapsed_ += seconds;
  slowest_ = std::max(slowest_, seconds);
  ++frames_;
  if (elapsed_ < 1.0) return false;
  // A frame longer than a second (a scene load) closes its second on its own.
  fps_ = static_cast<int>(std::lround(static_cast<double>(frames_) / elapsed_));
  slowestMs_ = slowest_ * 1000.0;
  const int n = std::snprintf(text_, sizeof text_, "%d fps  slowest %.1f ms", fps_, slowestMs_);
  textLength_ = std::clamp(n, 0, static_cast<int>(sizeof text_) - 1);
  elapsed_ = 0.0;
  slowest_ = 0.0;
  frames_ = 0;
  return true;
}

}  // namespace trainsim
