/*
 * Turns a list of straights and curves into a sampled centreline and answers queries against it.
 * Route::build walks the segments with a running position, heading, grade and distance and appends
 * a point per step, so points_ ends up ordered by distance. at() searches that order and blends
 * two neighbouring samples. project() goes the other way, from a point in space to a distance and
 * offsets, and has projectRange scan either a window round a hint or the whole line.
 */
#include "content/route.hpp"

#include <algorithm>
#include <cmath>

namespace content {
namespace {

constexpr float kGradeBlend = 20.0f;  // metres over which a change of grade is eased in

bool finite(float v) { return std::isfinite(v); }

glm::vec3 levelDirection(float headingRadians) { return {std::sin(headingRadians), 0.0f, std::cos(headingRadians)}; }

}  // namespace

float RouteSegment::groundLength() const {
  if (kind == Kind::Straight) return length;
  // The absolute angle keeps left-hand curves positive: radius 200 m and -45 degrees give about
  // 157 m. build() takes the side from the signed angle.
  return radius * glm::radians(std::abs(angle));
}

Route Route::build(const RouteDescription& d, float spacing, std::vector<std::string>* problems) {
  Route r;
  // Lengths are divided by the spacing here and in project(), so a zero, negative, tiny or
  // non-finite value falls back to 1 m.
  r.spacing_ = finite(spacing) && spacing > 0.01f ? spacing : 1.0f;
  auto complain = [&](std::size_t i, const std::string& what) {
    if (problems) problems->push_back("segment " + std::to_string(i) + ": " + what);
  };
  float heading = glm::radians(finite(d.headingDegrees) ? d.headingDegrees : 0.0f);
  float grade = finite(d.startGradePercent) ? d.startGradePercent / 100.0f : 0.0f;
  glm::vec3 pos = finite(d.start.x) && finite(d.start.y) && finite(d.start.z) ? d.start : glm::vec3(0.0f);
  float distance = 0.0f;

  auto emit = [&] {
    RoutePoint p;
    p.position = pos;
    const glm::vec3 level = levelDirection(heading);
    p.tangent = glm::normalize(level + glm::vec3(0.0f, grade, 0.0f));
    p.right = {level.z, 0.0f, -level.x};
    p.distance = distance;
    r.points_.push_back(p);
  };
  emit();
  for (std::size_t i = 0; i < d.segments.size(); ++i) {
    const RouteSegment& s = d.segments[i];
    // Each check skips the segment before position, heading or grade change, so the next good
    // segment joins on to the last good one.
    if (!finite(s.length) || !finite(s.radius) || !finite(s.angle) || !finite(s.gradePercent)) {
      complain(i, "a number is not finite");
      continue;
    }
    if (s.kind == RouteSegment::Kind::Curve && (s.radius < 1.0f || std::abs(s.angle) < 1e-3f)) {
      complain(i, "a curve needs a radius of at least 1 m and an angle");
      continue;
    }
    if (std::abs(s.gradePercent) > 30.0f) {
      complain(i, "a grade steeper than 30 % is not a railway");
      continue;
    }
    const float len = s.groundLength();
    if (!(len > 1e-3f)) {
      complain(i, "no length");
      continue;
    }
    const float fromGrade = grade;
    const float toGrade = s.gradePercent / 100.0f;
    // A short segment eases over its first half: 30 m blends over 15 m, 100 m over the full 20 m.
    const float blend = std::min(kGradeBlend, len * 0.5f);
    const float turnPerMetre =
        s.kind == RouteSegment::Kind::Curve ? glm::radians(s.angle) / len : 0.0f;
    // Rounding up keeps a step within the spacing and lands the last one on the segment's end:
    // 10.5 m at 1 m spacing gives 11 steps of about 0.95 m.
    const int n = std::max(1, int(std::ceil(len / r.spacing_)));
    const float ds = len / float(n);
    for (int k = 0; k < n; ++k) {
      const float along = (float(k) + 0.5f) * ds;  // midpoint rule keeps curves on their radius
      const float g = along < blend ? fromGrade + (toGrade - fromGrade) * (along / blend) : toGrade;
      const float h = heading + turnPerMetre * ds * 0.5f;
      pos += levelDirection(h) * ds + glm::vec3(0.0f, g * ds, 0.0f);
      heading += turnPerMetre * ds;
      // The grade at the end of the step, for the tangent emitted below; g is the one at mid-step.
      // The last step leaves toGrade here, where the next segment's blend starts.
      grade = (float(k) + 1.0f) * ds < blend ? fromGrade + (toGrade - fromGrade) * ((float(k) + 1.0f) * ds / blend)
                                              : toGrade;
      distance += ds;
      emit();
    }
  }
  return r;
}

RoutePoint Route::at(float distance) const {
  if (points_.empty()) return {};
  if (!(distance > 0.0f)) return points_.front();
  if (distance >= length()) return points_.back();
  // The two returns above leave 0 < distance < length(), so the sample found exists and has one
  // before it.
  auto it = std::upper_bound(points_.begin(), points_.end(), distance,
                             [](float d, const RoutePoint& p) { return d < p.distance; });
  const RoutePoint& b = *it;
  const RoutePoint& a = *(it - 1);
  const float t = (distance - a.distance) / std::max(b.distance - a.distance, 1e-6f);
  RoutePoint p;
  p.position = glm::mix(a.position, b.position, t);
  p.tangent = glm::normalize(glm::mix(a.tangent, b.tangent, t));
  p.right = glm::normalize(glm::mix(a.right, b.right, t));
  p.distance = distance;
  return p;
}

RouteProjection Route::projectRange(glm::vec3 point, std::size_t first, std::size_t last) const {
  RouteProjection best;
  float bestD2 = INFINITY;
  for (std::size_t i = first; i < last; ++i) {
    const RoutePoint& a = points_[i];
    const RoutePoint& b = points_[i + 1];
    // Nearest in the level plane: heights are what "vertical" measures.
    const glm::vec2 a2(a.position.x, a.position.z), b2(b.position.x, b.position.z), p2(point.x, point.z);
    const glm::vec2 ab = b2 - a2;
    const float len2 = glm::dot(ab, ab);
    float t = len2 > 0.0f ? glm::dot(p2 - a2, ab) / len2 : 0.0f;
    float beyond = 0.0f;
    if (t < 0.0f) {
      // An overshoot is measured at the two ends of the route; at an inner joint t is clamped
      // without one, as the neighbouring segment carries on from there.
      beyond = i == 0 ? -t * std::sqrt(len2) : 0.0f;
      t = 0.0f;
    } else if (t > 1.0f) {
      beyond = i + 2 == points_.size() ? (t - 1.0f) * std::sqrt(len2) : 0.0f;
      t = 1.0f;
    }
    const glm::vec2 q2 = a2 + ab * t;
    const float d2 = glm::dot(p2 - q2, p2 - q2);
    if (d2 < bestD2) {
      bestD2 = d2;
      const glm::vec3 q = glm::mix(a.position, b.position, t);
      const glm::vec3 right = glm::normalize(glm::mix(a.right, b.right, t));
      best.distance = a.distance + (b.distance - a.distance) * t;
      best.lateral = glm::dot(point - q, right);
      best.vertical = point.y - q.y;
      best.beyond = beyond;
      best.index = i;
    }
  }
  return best;
}

RouteProjection Route::project(glm::vec3 point, std::optional<std::size_t> hint) const {
  if (points_.size() < 2) {
    RouteProjection p;
    if (!points_.empty()) {
      p.vertical = point.y - points_.front().position.y;
      // A single point gives no direction to measure sideways from, so the whole level distance
      // goes into beyond.
      p.beyond = glm::length(glm::vec2(point.x - points_.front().position.x, point.z - points_.front().position.z));
    }
    return p;
  }
  const std::size_t segments = points_.size() - 1;
  if (hint && *hint < segments) {
    // At 1 m spacing this is 10 segments, so hint 50 searches segments 40 to 59.
    const std::size_t window = std::size_t(8.0f / spacing_) + 2;  // a train moves < 1 m per step
    const std::size_t first = *hint > window ? *hint - window : 0;
    const std::size_t last = std::min(segments, *hint + window);
    RouteProjection p = projectRange(point, first, last);
    // Trust the local answer unless it sits on the edge of the window (the point moved far).
    const bool atEdge = (p.index == first && first > 0) || (p.index + 1 == last && last < segments);
    if (!atEdge) return p;
  }
  return projectRange(point, 0, segments);
}

}  // namespace content
