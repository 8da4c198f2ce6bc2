#include "engine/tween/easing.hpp"

#include <cmath>
#include <numbers>

namespace engine {
namespace {

constexpr float pi = std::numbers::pi_v<float>;

// Overshoot of the back curves (about 10 % past the end).
constexpr float backOvershoot = 1.70158f;
constexpr float backInOutOvershoot = backOvershoot * 1.525f;

float inQuad(float t) { return t * t; }
float inCubic(float t) { return t * t * t; }
float inQuart(float t) { return t * t * t * t; }
float inBack(float t) { return (backOvershoot + 1.0f) * t * t * t - backOvershoot * t * t; }

// The mirror image of an ease-in curve.
template <typename In>
float out(In in, float t) { return 1.0f - in(1.0f - t); }

// The in curve over the first half, its mirror over the second.
template <typename In>
float inOut(In in, float t) {
  return t < 0.5f ? in(2.0f * t) * 0.5f : 1.0f - in(2.0f - 2.0f * t) * 0.5f;
}

float inBackInOut(float t) {
  const float c = backInOutOvershoot;
  return (c + 1.0f) * t * t * t - c * t * t;
}

float outBounce(float t) {
  constexpr float n = 7.5625f;
  constexpr float d = 2.75f;
  if (t < 1.0f / d) return n * t * t;
  if (t < 2.0f / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

float outElastic(float t) {
  return std::exp2(-10.0f * t) * std::sin((10.0f * t - 0.75f) * (2.0f * pi / 3.0f)) + 1.0f;
}

// A damped oscillation about 1: leaves 0 fast, overshoots by about 20 %, dips under and
// settles. The (1 - t) factor makes it land on 1 exactly instead of only approaching it.
float spring(float t) {
  return 1.0f - std::cos(3.0f * pi * t) * std::exp(-4.0f * t) * (1.0f - t);
}

}  // namespace

float ease(Ease curve, float t) {
  if (!(t > 0.0f)) return 0.0f;  // NaN too
  if (t >= 1.0f) return 1.0f;
  switch (curve) {
    case Ease::Linear: return t;
    case Ease::Spring: return spring(t);
    case Ease::EaseInBack: return inBack(t);
    case Ease::EaseOutBack: return out(inBack, t);
    case Ease::EaseInOutBack: return inOut(inBackInOut, t);
    case Ease::EaseInExpo: return std::exp2(10.0f * t - 10.0f);
    case Ease::EaseOutExpo: return 1.0f - std::exp2(-10.0f * t);
    case Ease::EaseInOutExpo:
      return t < 0.5f ? std::exp2(20.0f * t - 10.0f) * 0.5f : 1.0f - std::exp2(10.0f - 20.0f * t) * 0.5f;
    case Ease::EaseInQuart: return inQuart(t);
    case Ease::EaseOutQuart: return out(inQuart, t);
    case Ease::EaseInOutQuart: return inOut(inQuart, t);
    case Ease::EaseInSine: return 1.0f - std::cos(t * pi * 0.5f);
    case Ease::EaseOutSine: return std::sin(t * pi * 0.5f);
    case Ease::EaseInOutSine: return (1.0f - std::cos(t * pi)) * 0.5f;
    case Ease::EaseInQuad: return inQuad(t);
    case Ease::EaseOutQuad: return out(inQuad, t);
    case Ease::EaseInOutQuad: return inOut(inQuad, t);
    case Ease::EaseInCubic: return inCubic(t);
    case Ease::EaseOutCubic: return out(inCubic, t);
    case Ease::EaseInOutCubic: return inOut(inCubic, t);
    case Ease::EaseOutBounce: return outBounce(t);
    case Ease::EaseOutElastic: return outElastic(t);
  }
  return t;
}

float punch(float t) {
  if (!(t > 0.0f) || t >= 1.0f) return 0.0f;
  // Two swings under a (1 - t)^2 envelope, scaled so that the first swing peaks at 1.
  constexpr float firstPeak = 0.778122459f;
  const float fade = 1.0f - t;
  return std::sin(4.0f * pi * t) * fade * fade / firstPeak;
}

}  // namespace engine
