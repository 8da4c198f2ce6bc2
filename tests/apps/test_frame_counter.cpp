#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "apps/trainsim/frame_counter.hpp"

namespace {

using trainsim::FrameCounter;

TEST(FrameCounter, TellsEachClosedSecondItsFramesAndItsSlowestFrame) {
  FrameCounter c;
  EXPECT_TRUE(c.text().empty());
  // 59 quick frames and one slow one make a second.
  bool closed = false;
  for (int i = 0; i < 59 && !closed; ++i) closed = c.add(0.016);
  EXPECT_FALSE(closed);
  EXPECT_TRUE(c.add(1.0 - 59 * 0.016 + 1e-9));
  EXPECT_EQ(c.fps(), 60);
  EXPECT_NEAR(c.slowestMs(), 56.0, 1e-3);
  EXPECT_EQ(std::string(c.text()), "60 fps  slowest 56.0 ms");
  // The next second starts afresh: its slowest frame is its own.
  for (int i = 0; i < 30; ++i) c.add(1.0 / 30.0 + 1e-9);
  EXPECT_EQ(c.fps(), 30);
  EXPECT_NEAR(c.slowestMs(), 1000.0 / 30.0, 1e-3);
}

TEST(FrameCounter, ALongFrameOrABadClockDoesNotBreakIt) {
  FrameCounter c;
  EXPECT_TRUE(c.add(2.5));  // a scene load: one frame closes a second on its own
  EXPECT_EQ(c.fps(), 0);
  EXPECT_NEAR(c.slowestMs(), 2500.0, 1e-6);
  for (double bad : {-1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
    EXPECT_FALSE(c.add(bad));
  EXPECT_TRUE(c.add(1.0));
  EXPECT_EQ(c.fps(), 4);
  EXPECT_NEAR(c.slowestMs(), 1000.0, 1e-6);
}

}  // namespace
