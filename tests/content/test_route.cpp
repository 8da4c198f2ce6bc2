// Routes: laying segments out, and telling where a point stands against the centreline.
#include <gtest/gtest.h>

#include <cmath>

#include "content/route.hpp"
#include "content/track_physics.hpp"

using content::Route;
using content::RouteDescription;
using content::RouteSegment;

namespace {

// Leave problems null where the segments are meant to be good; only the test of bad segments
// collects the messages.
Route build(std::vector<RouteSegment> segments, std::vector<std::string>* problems = nullptr) {
  RouteDescription d;
  d.segments = std::move(segments);
  return Route::build(d, 1.0f, problems);
}

}  // namespace

TEST(Route, SegmentsLayOutWhereTheirLengthsRadiiAndGradesSay) {
  struct Case {
    const char* what;
    std::vector<RouteSegment> segments;
    // Routes start at the origin heading along +z, with +x to the right and +y up.
    glm::vec3 end;
    float length;
  };
  // A quarter turn is r times pi/2, about 235.6 m. The right one ends at (150, 0, 150) heading
  // along +x, which is why the 50 m straight after it adds to x alone.
  const float r = 150.0f;
  const Case cases[] = {
      {"straight", {RouteSegment::straight(100.0f)}, {0, 0, 100}, 100.0f},
      {"right quarter", {RouteSegment::curve(r, 90.0f)}, {r, 0, r}, r * 1.5707963f},
      {"left quarter", {RouteSegment::curve(r, -90.0f)}, {-r, 0, r}, r * 1.5707963f},
      // The climb eases in over its first 20 m, so it rises 3 m less 0.3 m.
      {"3 % climb", {RouteSegment::straight(100.0f, 3.0f)}, {0, 2.7f, 100}, 100.0f},
      {"curve then straight", {RouteSegment::curve(r, 90.0f), RouteSegment::straight(50.0f)},
       {r + 50.0f, 0, r}, r * 1.5707963f + 50.0f},
  };
  for (const Case& c : cases) {
    const Route route = build(c.segments);
    // Length is measured on the level: along the slope the climb would come to about 100.04 m,
    // outside this tolerance.
    EXPECT_NEAR(route.length(), c.length, 1e-2f) << c.what;
    const glm::vec3 end = route.points().back().position;
    EXPECT_NEAR(glm::distance(end, c.end), 0.0f, 0.05f) << c.what << " ends at " << end.x << " " << end.y << " " << end.z;
  }
}

TEST(Route, CurvesKeepTheirRadius) {
  const Route route = build({RouteSegment::curve(150.0f, 90.0f)});
  // A right-hand curve from the origin has its centre one radius along +x.
  for (const auto& p : route.points()) EXPECT_NEAR(glm::distance(p.position, glm::vec3(150, 0, 0)), 150.0f, 1e-2f);
}

TEST(Route, ProjectionGivesDistanceAlongAndSignedOffsets) {
  const Route route = build({RouteSegment::straight(100.0f), RouteSegment::curve(150.0f, 90.0f)});
  struct Case {
    glm::vec3 point;
    // Lateral is positive to the right and vertical is positive upwards. Beyond is how far the
    // point lies past an end of the route; distance stays at that end, so 5 m before the start
    // gives distance 0 and beyond 5, not distance -5.
    float distance, lateral, vertical, beyond;
  };
  // In the last case the curve's centre is (150, 0, 100) and the point is 149 m from it, so it
  // lies 1 m inside the 150 m radius; 45 degrees of arc is about 117.8 m, which puts it at 217.8 m
  // along.
  const Case cases[] = {
      {{0.5f, 1.0f, 40.0f}, 40.0f, 0.5f, 1.0f, 0.0f},  // right of the first straight, above it
      {{-2.0f, 0.0f, 10.0f}, 10.0f, -2.0f, 0.0f, 0.0f},
      {{0.0f, 0.0f, -5.0f}, 0.0f, 0.0f, 0.0f, 5.0f},    // before the start
      // In the curve, 45 degrees round, a metre towards its centre (the right).
      {glm::vec3(150, 0, 100) + glm::vec3(-std::cos(0.7853982f), 0, std::sin(0.7853982f)) * 149.0f,
       100.0f + 150.0f * 0.7853982f, 1.0f, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    const auto q = route.project(c.point);
    EXPECT_NEAR(q.distance, c.distance, 0.05f);
    EXPECT_NEAR(q.lateral, c.lateral, 0.02f);
    EXPECT_NEAR(q.vertical, c.vertical, 0.02f);
    EXPECT_NEAR(q.beyond, c.beyond, 0.02f);
    // A stale hint far away still finds the right place.
    const auto hinted = route.project(c.point, route.points().size() - 2);
    EXPECT_NEAR(hinted.distance, c.distance, 0.05f);
  }
}

TEST(Route, BadSegmentsAreNamedAndSkipped) {
  std::vector<std::string> problems;
  // Four bad segments between two good ones: a zero radius, a length that is not a number, a
  // negative length and a grade of 80 %.
  const Route route = build({RouteSegment::straight(50.0f), RouteSegment::curve(0.0f, 30.0f),
                             RouteSegment::straight(NAN), RouteSegment::straight(-3.0f),
                             RouteSegment::straight(10.0f, 80.0f), RouteSegment::straight(50.0f)},
                            &problems);
  // Only the two good 50 m straights count, and the second joins straight on to the first.
  EXPECT_NEAR(route.length(), 100.0f, 1e-3f);
  ASSERT_EQ(problems.size(), 4u);
  // rfind with position 0 matches only at the start of the text. Segments are counted from 0 in
  // the list as given, skipped ones included.
  EXPECT_EQ(problems[0].rfind("segment 1:", 0), 0u);
  EXPECT_EQ(problems[3].rfind("segment 4:", 0), 0u);
  const Route none = build({});
  EXPECT_TRUE(none.empty());
  // With no centreline to measure against, beyond is the plain distance from the origin: 3 and 4
  // give 5.
  EXPECT_NEAR(none.project({3, 0, 4}).beyond, 5.0f, 1e-4f);
}

TEST(TrackMesh, StraightsNeedOnlyTheirEndsAndCurvesAreSampled) {
  const Route route = build({RouteSegment::straight(100.0f), RouteSegment::curve(150.0f, 30.0f)});
  const auto straight = content::buildTrackMesh(route, 0.0f, 100.0f);
  const auto curve = content::buildTrackMesh(route, 100.0f, route.length());
  // Two rails of four faces, two triangles each, per stretch between sections.
  EXPECT_EQ(straight->triangleCount(), 16u);
  // The curve is 150 m through 30 degrees, about 78.5 m, so more than 30 stretches means they
  // average under 2.7 m each.
  EXPECT_GT(curve->triangleCount(), 16u * 30u);
  for (auto i : curve->indices) ASSERT_LT(i, curve->positions.size());
  // An empty range still gives a mesh, just one without triangles.
  EXPECT_EQ(content::buildTrackMesh(route, 50.0f, 50.0f)->triangleCount(), 0u);
}
