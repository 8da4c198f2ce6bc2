/*
 * Moves the scaled, unscaled and fixed clocks forward. beginFrame advances the first two;
 * beginFixedStep then lets the fixed clock catch up step by step, and until endFixedStep is called
 * time() and deltaTime() report the fixed clock.
 */
#include "engine/core/time.hpp"

#include <algorithm>

namespace engine {

float Time::deltaTime() const {
  return static_cast<float>(inFixedStep_ ? fixedDeltaTime : scaledDelta_);
}

double Time::time() const { return inFixedStep_ ? fixedTime_ : time_; }

void Time::setTimeScale(float scale) { timeScale_ = std::max(0.0f, scale); }

void Time::beginFrame(double unscaledDelta) {
  // Clamped before any sum, so a 2 s hitch adds 1/3 s even to the unscaled clock.
  unscaledDelta = std::clamp(unscaledDelta, 0.0, maximumDeltaTime);
  ++frameCount_;
  unscaledDelta_ = unscaledDelta;
  unscaledTime_ += unscaledDelta;
  scaledDelta_ = unscaledDelta * static_cast<double>(timeScale_);
  time_ += scaledDelta_;
}

bool Time::beginFixedStep() {
  // A tiny tolerance keeps 50 steps per second exact despite rounding in the sums.
  if (fixedTime_ + fixedDeltaTime > time_ + 1e-9) return false;
  fixedTime_ += fixedDeltaTime;
  inFixedStep_ = true;
  return true;
}

}  // namespace engine
