#pragma once
// The engine's clocks. The scaled clock (time, deltaTime) is what gameplay, physics,
// delayed calls and routines measure; the unscaled clock keeps running while the time
// scale is 0 (pauses), for the few things that must move during a pause.

namespace engine {

class Time {
 public:
  // Physics always steps by this much scaled time.
  static constexpr double fixedDeltaTime = 0.02;
  // A long hitch (a breakpoint, a slow load) is not replayed as one huge step.
  static constexpr double maximumDeltaTime = 1.0 / 3.0;

  // Scaled frame time; inside a physics step it is the fixed step instead.
  float deltaTime() const;
  float unscaledDeltaTime() const { return static_cast<float>(unscaledDelta_); }
  float fixedDeltaTimeF() const { return static_cast<float>(fixedDeltaTime); }
  // Scaled seconds since the run started (the fixed-step clock inside a physics step).
  double time() const;
  double unscaledTime() const { return unscaledTime_; }
  double fixedTime() const { return fixedTime_; }
  float timeScale() const { return timeScale_; }
  // Negative scales are treated as 0.
  void setTimeScale(float scale);
  // Frames started so far; the first frame is frame 1.
  long frameCount() const { return frameCount_; }
  bool inFixedStep() const { return inFixedStep_; }

  // Engine side.
  void beginFrame(double unscaledDelta);
  // True while another physics step is due; advances the fixed clock by one step.
  bool beginFixedStep();
  void endFixedStep() { inFixedStep_ = false; }

 private:
  double unscaledDelta_ = 0.0;
  double scaledDelta_ = 0.0;
  double time_ = 0.0;
  double unscaledTime_ = 0.0;
  double fixedTime_ = 0.0;
  float timeScale_ = 1.0f;
  long frameCount_ = 0;
  bool inFixedStep_ = false;
};

}  // namespace engine
