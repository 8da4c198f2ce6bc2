#pragma once
// The component that runs the tweens of the object it sits on. The free functions in
// tween.hpp add it on demand; game code rarely needs it directly.
//
// Tweens advance in the frame-update stage, from the frame after they were made, and
// pause while the object is inactive. They end with their object, without callbacks.
// Tweens of one property (one axis of the position, the scale, the punch, the alpha)
// do not fight: a tween that starts replaces the one running on that property.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/core.hpp"
#include "engine/tween/easing.hpp"

namespace engine {

// 0 is never a tween.
using TweenId = std::uint64_t;

struct TweenOptions {
  float duration = 1.0f;
  // Seconds before it starts; its start value is read when the delay ends.
  float delay = 0.0f;
  Ease ease = Ease::EaseOutExpo;
  // Unscaled time, so that it runs while the game is paused (time scale 0).
  bool realTime = false;
  // Moves: the local position instead of the world position.
  bool local = false;
  // Alpha: the screen elements of the descendants too.
  bool includeChildren = true;
  // After the last step. It may start tweens or destroy the object.
  std::function<void()> onComplete{};
};

enum class Axis { X = 0, Y = 1, Z = 2 };

class Tweener : public Component {
 public:
  Tweener();
  ~Tweener() override;

  TweenId moveTo(Axis axis, float to, TweenOptions options);
  // Jumps to `from` at once and moves back to where it is (or to where the move it
  // replaces was going).
  TweenId moveFrom(Axis axis, float from, TweenOptions options);
  TweenId scaleTo(glm::vec3 to, TweenOptions options);
  TweenId scaleFrom(glm::vec3 from, TweenOptions options);
  TweenId alphaTo(float alpha, TweenOptions options);
  // Layered over the scale, so a punch during a scale tween leaves that tween running.
  TweenId punchScale(glm::vec3 amount, TweenOptions options);
  // Value tweens never replace one another.
  TweenId value(float from, float to, std::function<void(float)> onUpdate, TweenOptions options);

  // Stopped tweens leave their values where they are and do not complete.
  void stop(TweenId id);
  void stopAll();
  bool isTweening() const;
  bool isTweening(TweenId id) const;

  void update() override;
  void onDestroy() override;

 private:
  struct Tween;
  struct AlphaStart;
  enum class Channel;

  Tween& add(Channel channel, TweenOptions options);
  void begin(Tween& tween);
  void apply(Tween& tween, float progress, bool last);
  void replaceRunning(const Tween& by);
  void end(Tween& tween, bool restorePunchedScale);
  void dropEnded();
  const Tween* runningOn(Channel channel, bool local) const;

  float readAxis(Axis axis, bool local) const;
  void writeAxis(Axis axis, bool local, float value);
  void writeAlpha(Tween& tween, float progress, bool last);

  // The scale without the running punch's offset.
  glm::vec3 scaleBase();
  void setScaleBase(glm::vec3 base);
  void setPunchOffset(glm::vec3 offset);
  void endPunch(bool restoreBase);

  std::vector<std::unique_ptr<Tween>> tweens_;
  // Ended tweens kept for the next ones.
  static constexpr std::size_t kSpareTweens = 4;
  std::vector<std::unique_ptr<Tween>> spare_;
  bool stepping_ = false;

  bool punching_ = false;
  glm::vec3 punchBase_{1.0f};
  glm::vec3 punchOffset_{0.0f};
  glm::vec3 punchWritten_{1.0f};
};

}  // namespace engine
