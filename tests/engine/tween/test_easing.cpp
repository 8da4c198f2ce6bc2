// The easing equations and the punch curve.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "engine/tween/tween.hpp"

using engine::Ease;
using engine::ease;

namespace {

// Samples ease() and punch() as plain functions of progress, with no engine or clock involved. The
// list below drives the check of both ends, so a curve left out of it escapes that check. The
// family table groups matching in, out and in-out curves for the mirror test, and a table of known
// values fixes points along the way. Spring and punch, which swing past their target, are scanned
// in small steps for their extremes.
constexpr Ease allCurves[] = {
    Ease::Linear,       Ease::Spring,        Ease::EaseInBack,     Ease::EaseOutBack,   Ease::EaseInOutBack,
    Ease::EaseInExpo,   Ease::EaseOutExpo,   Ease::EaseInOutExpo,  Ease::EaseInQuart,   Ease::EaseOutQuart,
    Ease::EaseInOutQuart, Ease::EaseInSine,  Ease::EaseOutSine,    Ease::EaseInOutSine, Ease::EaseInQuad,
    Ease::EaseOutQuad,  Ease::EaseInOutQuad, Ease::EaseInCubic,    Ease::EaseOutCubic,  Ease::EaseInOutCubic,
    Ease::EaseOutBounce, Ease::EaseOutElastic,
};

struct Family {
  Ease in, out, inOut;
};
constexpr Family families[] = {
    {Ease::EaseInQuad, Ease::EaseOutQuad, Ease::EaseInOutQuad},
    {Ease::EaseInCubic, Ease::EaseOutCubic, Ease::EaseInOutCubic},
    {Ease::EaseInQuart, Ease::EaseOutQuart, Ease::EaseInOutQuart},
    {Ease::EaseInSine, Ease::EaseOutSine, Ease::EaseInOutSine},
    {Ease::EaseInExpo, Ease::EaseOutExpo, Ease::EaseInOutExpo},
    {Ease::EaseInBack, Ease::EaseOutBack, Ease::EaseInOutBack},
};

// Failures show the enumerator's number, so count through Ease to find the curve.
std::string nameOf(Ease curve) { return "curve " + std::to_string(static_cast<int>(curve)); }

}  // namespace

TEST(Easing, EveryCurveStartsAtZeroAndEndsAtOneWithoutAJump) {
  for (Ease curve : allCurves) {
    SCOPED_TRACE(nameOf(curve));
    EXPECT_EQ(ease(curve, 0.0f), 0.0f);
    EXPECT_EQ(ease(curve, 1.0f), 1.0f);
    // Out of range progress is held at the ends.
    EXPECT_EQ(ease(curve, -0.5f), 0.0f);
    EXPECT_EQ(ease(curve, 1.5f), 1.0f);
    // The formulas themselves must meet the ends, or a tween snaps on its last frame.
    EXPECT_NEAR(ease(curve, 1e-4f), 0.0f, 0.01f);
    // The exponential curves only approach their ends: 2^-10 is about 0.001, hence a tolerance of
    // 0.01 rather than the 1e-5 used elsewhere.
    EXPECT_NEAR(ease(curve, 1.0f - 1e-4f), 1.0f, 0.01f);
  }
}

TEST(Easing, KnownValues) {
  const float halfRoot2 = std::numbers::sqrt2_v<float> / 2.0f;
  struct Case {
    Ease curve;
    float t, expected;
  } cases[] = {
      {Ease::Linear, 0.3f, 0.3f},
      {Ease::EaseInQuad, 0.5f, 0.25f},
      {Ease::EaseOutQuad, 0.5f, 0.75f},
      {Ease::EaseInOutQuad, 0.25f, 0.125f},
      {Ease::EaseInCubic, 0.5f, 0.125f},
      {Ease::EaseOutCubic, 0.5f, 0.875f},
      {Ease::EaseInOutCubic, 0.25f, 0.0625f},
      {Ease::EaseInQuart, 0.5f, 0.0625f},
      {Ease::EaseOutQuart, 0.5f, 0.9375f},
      {Ease::EaseInOutQuart, 0.25f, 0.03125f},
      {Ease::EaseInSine, 0.5f, 1.0f - halfRoot2},
      {Ease::EaseOutSine, 0.5f, halfRoot2},
      {Ease::EaseInOutSine, 0.25f, (1.0f - halfRoot2) / 2.0f},
      {Ease::EaseInExpo, 0.5f, 0.03125f},
      {Ease::EaseOutExpo, 0.5f, 0.96875f},
      {Ease::EaseInOutExpo, 0.25f, 0.015625f},
      {Ease::EaseInBack, 0.5f, -0.0876975f},
      {Ease::EaseOutBack, 0.5f, 1.0876975f},
      {Ease::EaseInOutBack, 0.25f, -0.0996818f},
      {Ease::EaseOutBounce, 0.2f, 0.3025f},
      {Ease::EaseOutBounce, 0.5f, 0.765625f},
      {Ease::EaseOutBounce, 0.9f, 0.988125f},
      {Ease::EaseOutBounce, 0.95f, 0.98453125f},
      {Ease::EaseOutElastic, 0.5f, 1.015625f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(nameOf(c.curve) + " at " + std::to_string(c.t));
    EXPECT_NEAR(ease(c.curve, c.t), c.expected, 1e-5f);
  }
}

TEST(Easing, OutMirrorsInAndInOutIsSymmetric) {
  for (const Family& f : families) {
    SCOPED_TRACE(nameOf(f.in));
    for (float t = 0.05f; t < 1.0f; t += 0.05f) {
      // For quad at 0.5 this reads 0.75 = 1 - 0.25.
      EXPECT_NEAR(ease(f.out, t), 1.0f - ease(f.in, 1.0f - t), 1e-5f) << "t = " << t;
      // For quad at 0.25 the halves are 0.125 and 0.875.
      EXPECT_NEAR(ease(f.inOut, t) + ease(f.inOut, 1.0f - t), 1.0f, 1e-5f) << "t = " << t;
    }
  }
}

TEST(Easing, SpringOvershootsThenSettlesOnOne) {
  float highest = 0.0f, lowest = 1.0f;
  // Both ends are skipped, so the extremes come from the formula and not from the held values 0
  // and 1.
  for (int i = 1; i < 1000; ++i) {
    const float s = ease(Ease::Spring, static_cast<float>(i) / 1000.0f);
    highest = std::max(highest, s);
    lowest = std::min(lowest, s);
  }
  EXPECT_GT(highest, 1.1f);
  EXPECT_LT(highest, 1.5f);
  EXPECT_GE(lowest, 0.0f);  // never swings back behind the start
  // It dips under 1 again after the overshoot, and is nearly still at the end.
  EXPECT_LT(ease(Ease::Spring, 0.66f), 1.0f);
  EXPECT_NEAR(ease(Ease::Spring, 0.95f), 1.0f, 0.005f);
}

TEST(Easing, PunchSwingsOutByOneBothWaysAndDiesAtTheEnd) {
  float highest = 0.0f, lowest = 0.0f;
  for (int i = 0; i <= 10000; ++i) {
    const float p = engine::punch(static_cast<float>(i) / 10000.0f);
    highest = std::max(highest, p);
    lowest = std::min(lowest, p);
  }
  EXPECT_NEAR(highest, 1.0f, 1e-3f);
  EXPECT_LT(lowest, -0.2f);
  // Exact zeros at both ends let a punched value return to its base without a remainder; the check
  // at 0.999 rules out a jump into that zero.
  EXPECT_EQ(engine::punch(0.0f), 0.0f);
  EXPECT_EQ(engine::punch(1.0f), 0.0f);
  EXPECT_NEAR(engine::punch(0.999f), 0.0f, 1e-4f);
}
