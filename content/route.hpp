#pragma once
// A route as the levels describe it: straights and curves, each with its grade, laid one
// after the other from a start point. Sampled into a centreline (a point every metre with
// its tangent and its distance along the route) that the track builder sweeps its rails
// along and that tells how far along, and how far off, a point is.
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace content {

struct RouteSegment {
  enum class Kind { Straight, Curve };
  Kind kind = Kind::Straight;
  float length = 0.0f;        // metres along the ground (straights)
  float radius = 0.0f;        // metres (curves)
  float angle = 0.0f;         // degrees turned (curves); positive turns right
  float gradePercent = 0.0f;  // rise per 100 m along the ground; negative goes down

  static RouteSegment straight(float length, float gradePercent = 0.0f) {
    return {Kind::Straight, length, 0.0f, 0.0f, gradePercent};
  }
  static RouteSegment curve(float radius, float angleDegrees, float gradePercent = 0.0f) {
    return {Kind::Curve, 0.0f, radius, angleDegrees, gradePercent};
  }
  float groundLength() const;
};

struct RouteDescription {
  glm::vec3 start{0.0f};
  float headingDegrees = 0.0f;  // 0 runs along +z, 90 along +x
  float startGradePercent = 0.0f;
  std::vector<RouteSegment> segments;
};

struct RoutePoint {
  glm::vec3 position{0.0f};
  glm::vec3 tangent{0.0f, 0.0f, 1.0f};  // unit, along the route, climbing with the grade
  glm::vec3 right{1.0f, 0.0f, 0.0f};    // unit, level, to the right of the direction of travel
  float distance = 0.0f;                // along the ground from the start
};

// Where a point stands against the centreline.
struct RouteProjection {
  float distance = 0.0f;  // along the route of the nearest centreline point
  float lateral = 0.0f;   // to the right of the centreline, metres
  float vertical = 0.0f;  // above the centreline
  float beyond = 0.0f;    // how far before the start (or after the end) the point lies
  std::size_t index = 0;  // of the sample before the nearest point, a hint for the next query
};

class Route {
 public:
  // Invalid segments (no length, no radius, non-finite numbers) are skipped and named in
  // `problems`; the rest of the route is laid as described.
  static Route build(const RouteDescription& description, float spacing = 1.0f,
                     std::vector<std::string>* problems = nullptr);

  const std::vector<RoutePoint>& points() const { return points_; }
  float length() const { return points_.empty() ? 0.0f : points_.back().distance; }
  bool empty() const { return points_.size() < 2; }
  // The centreline point at this distance (clamped to the route).
  RoutePoint at(float distance) const;
  // The nearest centreline point. With a hint from the last query only the samples near
  // it are searched, which is what a moving train needs every step.
  RouteProjection project(glm::vec3 point, std::optional<std::size_t> hint = std::nullopt) const;

 private:
  RouteProjection projectRange(glm::vec3 point, std::size_t first, std::size_t last) const;
  std::vector<RoutePoint> points_;
  float spacing_ = 1.0f;
};

}  // namespace content
