#pragma once
// The standard easing equations, as functions of progress t from 0 to 1.
namespace engine {

enum class Ease {
  Linear,
  Spring,
  EaseInBack,
  EaseOutBack,
  EaseInOutBack,
  EaseInExpo,
  EaseOutExpo,
  EaseInOutExpo,
  EaseInQuart,
  EaseOutQuart,
  EaseInOutQuart,
  EaseInSine,
  EaseOutSine,
  EaseInOutSine,
  EaseInQuad,
  EaseOutQuad,
  EaseInOutQuad,
  EaseInCubic,
  EaseOutCubic,
  EaseInOutCubic,
  EaseOutBounce,
  EaseOutElastic,
};

// Eased progress: exactly 0 at t <= 0 and exactly 1 at t >= 1. The back, spring and
// elastic curves leave 0..1 on the way.
float ease(Ease curve, float t);

// An impulse for punches: swings out to 1, back past 0, and decays to exactly 0 at t = 1.
float punch(float t);

}  // namespace engine
