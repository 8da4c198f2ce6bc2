// The vehicles behind the leader stand on the leader's path: on a curve their axles are on
// the curve, backing up takes them back along it, and past the recorded end they go on straight.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "content/vehicle_trail.hpp"

namespace {

using content::TrailPath;

constexpr float kRadius = 150.0f;

// A right-hand curve starting at the origin heading +z, centre at (R, 0, 0).
glm::vec3 onCurve(float arc) {
  const float a = arc / kRadius;
  return {kRadius * (1.0f - std::cos(a)), 0.0f, kRadius * std::sin(a)};
}

glm::vec3 axle(const TrailPath::Pose& pose, float offset) {
  return pose.position + pose.rotation * glm::vec3(0.0f, 0.0f, offset);
}

TEST(TrailPath, VehiclesBehindTheLeaderStandOnTheCurveItTook) {
  TrailPath trail(0.5f, 200.0f);
  const float travelled = 180.0f;
  for (float s = 0.0f; s <= travelled; s += 0.13f) trail.advance(onCurve(s));
  const glm::vec3 centre(kRadius, 0.0f, 0.0f);

  const struct {
    float middleBehind, front, rear;
  } vehicles[] = {{21.0f, 7.0f, -7.0f}, {45.0f, 8.5f, -8.5f}, {70.0f, 3.0f, -9.0f}, {150.0f, 7.0f, -7.0f}};
  for (const auto& v : vehicles) {
    SCOPED_TRACE(v.middleBehind);
    const float headArc = std::floor(travelled / 0.13f) * 0.13f;
    const TrailPath::Pose pose = trail.place(v.middleBehind, v.front, v.rear);
    for (const float offset : {v.front, v.rear}) {
      const glm::vec3 p = axle(pose, offset);
      EXPECT_NEAR(glm::distance(p, centre), kRadius, 0.02f);
      // At its own distance along the curve, not just somewhere on it.
      const glm::vec3 expected = onCurve(headArc - (v.middleBehind - offset));
      EXPECT_NEAR(glm::distance(p, expected), 0.0f, 0.05f);
    }
    // Nose forward, along the curve's direction at the middle, and upright.
    const float midArc = headArc - v.middleBehind;
    const glm::vec3 tangent = glm::normalize(onCurve(midArc + 0.01f) - onCurve(midArc - 0.01f));
    EXPECT_GT(glm::dot(pose.rotation * glm::vec3(0, 0, 1), tangent), 0.999f);
    EXPECT_GT((pose.rotation * glm::vec3(0, 1, 0)).y, 0.999f);
  }
}

TEST(TrailPath, AWalkSharedByLookUpsFindsWhatEachFindsAlone) {
  TrailPath trail(0.5f, 200.0f);
  for (float s = 0.0f; s <= 180.0f; s += 0.13f) trail.advance(onCurve(s));
  TrailPath::Walk walk(trail);
  // Further back, the same again, nearer again, past the oldest point and back near the leader.
  for (const float behind : {3.0f, 3.0f, 20.0f, 19.9f, 0.0f, 64.0f, 260.0f, 320.0f, 10.0f}) {
    const glm::vec3 shared = walk.pointBehind(behind), alone = trail.pointBehind(behind);
    EXPECT_NEAR(glm::distance(shared, alone), 0.0f, 1e-3f) << behind;
  }
}

TEST(TrailPath, BackingUpTakesTheFollowersBackAlongThePath) {
  TrailPath trail(0.5f, 60.0f);
  for (float z = 0.0f; z <= 100.0f; z += 0.2f) trail.advance({0.0f, 0.0f, z});
  const std::size_t before = trail.size();
  for (float z = 100.0f; z >= 90.0f; z -= 0.2f) trail.advance({0.0f, 0.0f, z});
  EXPECT_LT(trail.size(), before);
  // The trail held only 60 m behind the leader; backing 10 m uses the rest, then straight on.
  for (const float behind : {5.0f, 40.0f, 75.0f}) {
    const glm::vec3 p = trail.pointBehind(behind);
    EXPECT_NEAR(p.z, trail.head().z - behind, 0.05f) << behind;
    EXPECT_NEAR(p.x, 0.0f, 1e-4f) << behind;
  }
}

TEST(TrailPath, GoesOnStraightPastItsOldestPointAndIgnoresBadInput) {
  TrailPath trail;
  const std::vector<glm::vec3> seed = {{0.0f, 1.0f, 0.0f}, {3.0f, 1.0f, -4.0f}};  // 5 m, heading back along (0.6, -0.8)
  trail.reset(seed);
  trail.advance({NAN, 0.0f, 0.0f});
  trail.advance({INFINITY, 0.0f, 0.0f});
  EXPECT_EQ(trail.head(), seed[0]);
  const glm::vec3 p = trail.pointBehind(15.0f);
  EXPECT_NEAR(p.x, 9.0f, 1e-4f);
  EXPECT_NEAR(p.z, -12.0f, 1e-4f);
  EXPECT_NEAR(p.y, 1.0f, 1e-4f);

  // A vehicle on an empty trail, or with its axles the wrong way round, still gets a sound pose.
  const TrailPath empty;
  const TrailPath::Pose pose = empty.place(10.0f, -2.0f, 2.0f);
  EXPECT_TRUE(std::isfinite(pose.position.x) && std::isfinite(pose.rotation.w));
}

}  // namespace
