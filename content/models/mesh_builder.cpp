/*
 * Builds triangle meshes in code from boxes, frustums, ellipsoids, swept and lofted outlines. The
 * larger shapes reduce to quad(), polygon(), lathe() and sweep(); these send their points through
 * vertex(), which applies the transform and colour current at that moment, and then index them
 * with triangle(). Only append() writes vertices itself, to copy a ready mesh in bulk. Outlines
 * run counter-clockwise and triangles are wound counter-clockwise seen from outside, so the order
 * of points decides which way a face looks. take() or build() hands the mesh over and leaves the
 * builder empty for the next one. The free functions at the end cut outlines into triangles and
 * measure, walk, resample and offset polylines.
 */
#include "content/models/mesh_builder.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#define GLM_FORCE_SILENT_WARNINGS
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace content::models {

namespace {

constexpr float kPi = 3.14159265358979f;
// Neighbouring faces closer than this share a smoothed normal; sharper edges stay sharp.
const float kCreaseCos = std::cos(glm::radians(50.0f));

glm::vec3 anyPerpendicular(const glm::vec3& d) {
  // The cross product with a parallel helper would be zero and could not be normalised, so a
  // nearly vertical d takes the x axis instead. The 0.9 limit presumes that d has unit length.
  const glm::vec3 helper = std::abs(d.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
  return glm::normalize(glm::cross(d, helper));
}

// Outward 2D normal of an edge of a counter-clockwise outline.
glm::vec2 edgeNormal(const glm::vec2& a, const glm::vec2& b) {
  const glm::vec2 e = b - a;
  const float len = glm::length(e);
  // A zero-length edge has no direction; the zero normal marks it, and lathe() and sweep() skip
  // such edges when they lay out vertices.
  if (len < 1e-9f) return {0.0f, 0.0f};
  // Turning the edge a quarter clockwise points it out of a counter-clockwise outline: a bottom
  // edge running along (1, 0) gets (0, -1).
  return glm::vec2(e.y, -e.x) / len;
}

// Normals at both ends of every edge of a profile: the edge's own, or averaged with the
// neighbour across a shallow corner when shading is smooth.
struct EdgeNormals {
  glm::vec2 start, end;
};
// Needs at least one point when the profile is open, as n - 1 would wrap around at zero; lathe()
// and sweep() return early below two. An open profile of n points has n - 1 edges, a closed one n,
// the last leading back to the first point.
std::vector<EdgeNormals> profileNormals(std::span<const glm::vec2> profile, bool closed, Shading shading) {
  const std::size_t n = profile.size();
  const std::size_t edges = closed ? n : n - 1;
  std::vector<glm::vec2> own(edges);
  for (std::size_t e = 0; e < edges; ++e) own[e] = edgeNormal(profile[e], profile[(e + 1) % n]);
  std::vector<EdgeNormals> out(edges);
  for (std::size_t e = 0; e < edges; ++e) {
    out[e] = {own[e], own[e]};
    if (shading == Shading::Flat) continue;
    const bool hasPrev = closed || e > 0;
    const bool hasNext = closed || e + 1 < edges;
    // Round blends across whatever corner there is; otherwise the corner must turn by less than 50
    // degrees. An octagon's 45 degree corners have a dot product of 0.707 against the limit of
    // about 0.643 and are smoothed, while a square's, at 0, stay sharp. A zero normal from an
    // empty edge also gives 0 and is left out.
    auto rounds = [&](glm::vec2 other) { return shading == Shading::Round || glm::dot(other, own[e]) > kCreaseCos; };
    if (hasPrev) {
      // Adding `edges` before subtracting keeps the unsigned index from wrapping below zero; edge
      // 0 of a closed profile gets the last edge as its neighbour.
      const glm::vec2 prev = own[(e + edges - 1) % edges];
      if (rounds(prev)) out[e].start = glm::normalize(prev + own[e]);
    }
    if (hasNext) {
      const glm::vec2 next = own[(e + 1) % edges];
      if (rounds(next)) out[e].end = glm::normalize(next + own[e]);
    }
  }
  return out;
}

std::vector<float> cumulative(std::span<const glm::vec3> path) {
  std::vector<float> d(path.size(), 0.0f);
  for (std::size_t i = 1; i < path.size(); ++i) d[i] = d[i - 1] + glm::distance(path[i - 1], path[i]);
  return d;
}

// Unit tangent at every point: the mean of the segments meeting there.
std::vector<glm::vec3> tangents(std::span<const glm::vec3> path) {
  // Adding unit directions, not raw segments, keeps a long segment from outweighing a short one.
  // Where the path turns straight back the two cancel out, and the direction of the segment before
  // the point is used.
  const std::size_t n = path.size();
  std::vector<glm::vec3> t(n, glm::vec3(0, 0, 1));
  auto seg = [&](std::size_t i) {
    const glm::vec3 d = path[i + 1] - path[i];
    const float len = glm::length(d);
    return len > 1e-9f ? d / len : glm::vec3(0, 0, 1);
  };
  for (std::size_t i = 0; i < n; ++i) {
    glm::vec3 v(0.0f);
    if (i > 0) v += seg(i - 1);
    if (i + 1 < n) v += seg(i);
    const float len = glm::length(v);
    t[i] = len > 1e-9f ? v / len : (i > 0 ? seg(i - 1) : glm::vec3(0, 0, 1));
  }
  return t;
}

// Right and up axes of a path frame; the right axis stays level.
void frame(const glm::vec3& t, glm::vec3& right, glm::vec3& up) {
  // For a path along +z this gives right = +x and up = +y, so a counter-clockwise profile is seen
  // from the path's far end, looking back.
  glm::vec3 r = glm::cross(glm::vec3(0, 1, 0), t);
  // A vertical tangent is parallel to the world's up axis and leaves no level direction to derive,
  // so x is taken.
  if (glm::length(r) < 1e-6f) r = glm::vec3(1, 0, 0);
  right = glm::normalize(r);
  up = glm::cross(t, right);
}

// How much wider a cross-section must be at a bend so that the parallel lines keep their spacing.
float miter(std::span<const glm::vec3> path, const std::vector<glm::vec3>& t, std::size_t i) {
  // The tangent at a bend lies halfway between its two segments, so the section stands askew to
  // both and has to grow by one over the cosine. A 90 degree bend gives 1 / 0.707 = 1.41. The
  // floor of 0.5 limits the factor to 2, which is reached at a 120 degree turn, so that sharper
  // bends don't throw out long spikes. The ends have one segment and need no widening.
  if (i == 0 || i + 1 >= path.size()) return 1.0f;
  const glm::vec3 d = path[i + 1] - path[i];
  const float len = glm::length(d);
  if (len < 1e-9f) return 1.0f;
  return 1.0f / std::max(glm::dot(t[i], d / len), 0.5f);
}

}  // namespace

// The normal matrix is worked out from normalsFor_ so that the cached pair agrees before the first
// vertex() call compares against it. This relies on normalsFor_ being declared ahead of
// normalMatrix_, since members are initialised in the order of declaration.
MeshBuilder::MeshBuilder(std::string name) : normalMatrix_(glm::inverseTranspose(glm::mat3(normalsFor_))) {
  mesh_.name = std::move(name);
}

void MeshBuilder::push(const glm::mat4& m) {
  stack_.push_back(transform);
  // Multiplying on the right makes m act first and the outer transform after it, so nested parts
  // are placed in their parent's axes.
  transform = transform * m;
}

void MeshBuilder::pop() {
  // A pop without a matching push leaves the transform as it is. Otherwise the value saved by
  // push() comes back, discarding changes made to `transform` in between.
  if (stack_.empty()) return;
  transform = stack_.back();
  stack_.pop_back();
}

void MeshBuilder::reserve(std::size_t vertices, std::size_t indices) {
  // Both counts are in addition to what the mesh holds already.
  const std::size_t v = mesh_.positions.size() + vertices;
  mesh_.positions.reserve(v);
  mesh_.normals.reserve(v);
  mesh_.uvs.reserve(v);
  mesh_.colors.reserve(v);
  mesh_.indices.reserve(mesh_.indices.size() + indices);
}

std::uint32_t MeshBuilder::vertex(const glm::vec3& p, const glm::vec3& n, const glm::vec2& uv) {
  // Compared as bytes: far cheaper than sixteen float compares on every vertex, and a
  // matrix that differs only in bits (the sign of a zero) merely costs a recompute.
  if (std::memcmp(&transform, &normalsFor_, sizeof(glm::mat4)) != 0) {
    normalsFor_ = transform;
    // The inverse transpose keeps normals at right angles to the surface under uneven scaling, as
    // ellipsoid() uses; the plain matrix would tilt them. The scale must not be zero on an axis,
    // or there is no inverse.
    normalMatrix_ = glm::inverseTranspose(glm::mat3(transform));
  }
  glm::vec3 wn = normalMatrix_ * n;
  const float len = glm::length(wn);
  wn = len > 1e-12f ? wn / len : glm::vec3(0, 1, 0);
  mesh_.positions.push_back(glm::vec3(transform * glm::vec4(p, 1.0f)));
  mesh_.normals.push_back(wn);
  mesh_.uvs.push_back(uv);
  mesh_.colors.push_back(color);
  // The index counts from the start of the mesh under construction, so it loses its meaning once
  // take() has been called.
  return static_cast<std::uint32_t>(mesh_.positions.size() - 1);
}

void MeshBuilder::triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  mesh_.indices.push_back(a);
  mesh_.indices.push_back(b);
  mesh_.indices.push_back(c);
}

void MeshBuilder::quad(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d) {
  // The two triangles' cross products are added, so a slightly bent quad gets a normal between
  // them, and one with c equal to d still gets a usable one. Corners go counter-clockwise seen
  // from outside, and a and b must differ because the u axis comes from them.
  const glm::vec3 n = glm::normalize(glm::cross(b - a, c - a) + glm::cross(c - a, d - a));
  // Planar uvs in metres: u along a->b, v along a->d.
  const glm::vec3 eu = glm::normalize(b - a);
  const glm::vec3 ev = glm::normalize(glm::cross(n, eu));
  // Measured from corner a and before the transform: the texture starts anew on each quad, and a
  // scale pushed by the caller stretches it. With uvScale 0.5, an edge a->b of 2 ends at u = 4.
  auto uv = [&](const glm::vec3& p) { return glm::vec2(glm::dot(p - a, eu), glm::dot(p - a, ev)) / uvScale; };
  const auto i0 = vertex(a, n, uv(a));
  const auto i1 = vertex(b, n, uv(b));
  const auto i2 = vertex(c, n, uv(c));
  const auto i3 = vertex(d, n, uv(d));
  triangle(i0, i1, i2);
  triangle(i0, i2, i3);
}

void MeshBuilder::polygon(std::span<const glm::vec3> points) {
  if (points.size() < 3) return;
  glm::vec3 n(0.0f);
  // The summed cross products give a normal weighted by area, so a few points in a straight line
  // do no harm. An outline without area is dropped before a vertex is added.
  for (std::size_t i = 1; i + 1 < points.size(); ++i)
    n += glm::cross(points[i] - points[0], points[i + 1] - points[0]);
  if (glm::length(n) < 1e-12f) return;
  n = glm::normalize(n);
  const glm::vec3 eu = anyPerpendicular(n);
  const glm::vec3 ev = glm::cross(n, eu);
  const auto first = static_cast<std::uint32_t>(mesh_.positions.size());
  // Unlike in quad(), uvs are measured from the origin, so polygons facing the same way carry on
  // one another's texture.
  for (const glm::vec3& p : points) vertex(p, n, glm::vec2(glm::dot(p, eu), glm::dot(p, ev)) / uvScale);
  // A fan from the first point, which fills the outline properly only if the other points can be
  // seen from there, as in a convex one. Hollow outlines need triangulate().
  for (std::uint32_t i = 1; i + 1 < points.size(); ++i) triangle(first, first + i, first + i + 1);
}

void MeshBuilder::box(const glm::vec3& mn, const glm::vec3& mx) {
  // mn must lie below mx on each axis: quad() takes its normals from the corner order, so swapped
  // bounds would turn faces inward and equal ones leave edges without a direction.
  const float x0 = mn.x, y0 = mn.y, z0 = mn.z, x1 = mx.x, y1 = mx.y, z1 = mx.z;
  quad({x1, y0, z1}, {x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1});  // +x
  quad({x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0});  // -x
  quad({x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}, {x0, y1, z0});  // +y
  quad({x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1});  // -y
  quad({x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1});  // +z
  quad({x1, y0, z0}, {x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0});  // -z
}

void MeshBuilder::bevelBox(const glm::vec3& mn, const glm::vec3& mx, float bevel) {
  // Half the smaller side is the most that can be cut. For a box 1 wide and 2 high the limit is
  // 0.5, where the bottom and top edges shrink to nothing and sweep() skips them. Only the four
  // edges along z are cut; the end faces keep sharp rims.
  const float b = std::clamp(bevel, 0.0f, 0.5f * std::min(mx.x - mn.x, mx.y - mn.y));
  if (b <= 0.0f) return box(mn, mx);
  const glm::vec2 outline[] = {{mn.x + b, mn.y}, {mx.x - b, mn.y}, {mx.x, mn.y + b}, {mx.x, mx.y - b},
                               {mx.x - b, mx.y}, {mn.x + b, mx.y}, {mn.x, mx.y - b}, {mn.x, mn.y + b}};
  prism(outline, mn.z, mx.z, true, Shading::Flat);
}

void MeshBuilder::frustum(const glm::vec3& a, const glm::vec3& b, float ra, float rb, int segments, bool caps,
                          Shading shading) {
  const glm::vec3 axis = b - a;
  const float h = glm::length(axis);
  // Without a length there is no axis to build around, so nothing is added, not even the caps.
  if (h < 1e-9f) return;
  const glm::vec3 d = axis / h;
  // The first ring vertex points down where it can, so a wheel of any segment count
  // touches the rail with a vertex instead of hovering on a flat.
  const glm::vec3 down = glm::vec3(0, -1, 0) - d * glm::dot(glm::vec3(0, -1, 0), d);
  const glm::vec3 z = glm::length(down) > 0.1f ? glm::normalize(down) : anyPerpendicular(d);
  // x = d cross z keeps the matrix right-handed. The opposite sign would mirror the shape and turn
  // its triangles inside out.
  const glm::vec3 x = glm::cross(d, z);
  glm::mat4 m(1.0f);
  m[0] = glm::vec4(x, 0.0f);
  m[1] = glm::vec4(d, 0.0f);
  m[2] = glm::vec4(z, 0.0f);
  m[3] = glm::vec4(a, 1.0f);
  std::vector<glm::vec2> profile;
  // A cap is just a further profile edge from the axis to the rim. An end of radius 0 is already a
  // point and gets none. The order, from the lower centre over both rims to the upper centre, is
  // the one lathe() needs for outward normals.
  if (caps && ra > 0.0f) profile.push_back({0.0f, 0.0f});
  profile.push_back({ra, 0.0f});
  profile.push_back({rb, h});
  if (caps && rb > 0.0f) profile.push_back({0.0f, h});
  push(m);
  lathe(profile, segments, shading);
  pop();
}

void MeshBuilder::disc(const glm::vec3& centre, const glm::vec3& normal, float radius, int segments) {
  const glm::vec3 n = glm::normalize(normal);
  const glm::vec3 u = anyPerpendicular(n);
  // u, v and n form a right-handed set, so the ring runs counter-clockwise around n and polygon()
  // makes it face along `normal`.
  const glm::vec3 v = glm::cross(n, u);
  std::vector<glm::vec3> ring;
  segments = std::max(segments, 3);
  for (int i = 0; i < segments; ++i) {
    const float t = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
    ring.push_back(centre + radius * (std::cos(t) * u + std::sin(t) * v));
  }
  polygon(ring);
}

void MeshBuilder::ellipsoid(const glm::vec3& centre, const glm::vec3& radii, int segments, int rings) {
  rings = std::max(rings, 2);
  std::vector<glm::vec2> profile;
  for (int i = 0; i <= rings; ++i) {
    // Walks a half circle of radius 1 from the lower pole to the upper: 4 rings give -90, -45, 0,
    // 45 and 90 degrees. The scale pushed below then stretches it to the radii.
    const float a = -0.5f * kPi + kPi * static_cast<float>(i) / static_cast<float>(rings);
    profile.push_back({std::cos(a), std::sin(a)});
  }
  // In floats the cosine at the poles is not exactly zero, and lathe() tells a point on the axis
  // by its radius not being above zero. Without this the poles would get sliver triangles.
  profile.front().x = 0.0f;
  profile.back().x = 0.0f;
  push(glm::scale(translation(centre), radii));
  lathe(profile, segments, Shading::Round);
  pop();
}

void MeshBuilder::lathe(std::span<const glm::vec2> profile, int segments, Shading shading) {
  if (profile.size() < 2) return;
  segments = std::max(segments, 3);
  // Profile (r, y) with the interior to the left when walking it bottom to top, like a
  // counter-clockwise outline's right half.
  const auto normals = profileNormals(profile, false, shading);
  float along = 0.0f;
  // Where an edge carries on from the one before with the same normal (smooth, no
  // crease), the two share that ring of vertices instead of each having its own.
  std::uint32_t ring = 0;  // the last edge's upper ring
  // An index past the last edge means that there is no ring to share yet, and the short-circuit
  // below then keeps it from being used to read `normals`.
  std::size_t ringEdge = profile.size();
  auto addRing = [&](glm::vec2 p, glm::vec2 n, float v) {
    const auto first = static_cast<std::uint32_t>(mesh_.positions.size());
    // One vertex more than there are segments: the last lies on the first but has u = 1 instead of
    // 0, so the texture doesn't run backwards across the final segment.
    for (int i = 0; i <= segments; ++i) {
      const float t = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
      const glm::vec3 radial(std::sin(t), 0.0f, std::cos(t));
      const float u = static_cast<float>(i) / static_cast<float>(segments);
      vertex(radial * p.x + glm::vec3(0, p.y, 0), radial * n.x + glm::vec3(0, n.y, 0), {u, v / uvScale});
    }
    return first;
  };
  for (std::size_t s = 0; s + 1 < profile.size(); ++s) {
    const glm::vec2 p0 = profile[s], p1 = profile[s + 1];
    const float len = glm::distance(p0, p1);
    if (len < 1e-9f) continue;
    // Exact comparison works here because both edges normalise the sum of the same two normals. A
    // skipped zero-length edge breaks the succession of indices, so the next one gets a ring of
    // its own.
    const bool shared = ringEdge + 1 == s && normals[ringEdge].end == normals[s].start;
    const std::uint32_t lower = shared ? ring : addRing(p0, normals[s].start, along);
    const std::uint32_t upper = addRing(p1, normals[s].end, along + len);
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(segments); ++i) {
      const std::uint32_t a0 = lower + i, b0 = upper + i, a1 = a0 + 1, b1 = b0 + 1;
      // On the axis a whole ring falls together in one point, and one of the two triangles would
      // have no area. A capped cylinder of 12 segments thus has 12 + 24 + 12 = 48 triangles.
      if (p0.x > 0.0f) triangle(a0, a1, b1);
      if (p1.x > 0.0f) triangle(a0, b1, b0);
    }
    ring = upper;
    ringEdge = s;
    along += len;
  }
}

void MeshBuilder::prism(std::span<const glm::vec2> profile, float z0, float z1, bool closed, Shading shading) {
  // A straight path along +z leaves the frame at right = +x and up = +y, so the profile keeps its
  // x and y. z0 must be below z1, or the path runs the other way and the profile comes out
  // mirrored in x.
  const glm::vec3 path[] = {{0.0f, 0.0f, z0}, {0.0f, 0.0f, z1}};
  sweep(profile, path, closed, closed, shading);
}

void MeshBuilder::sweep(std::span<const glm::vec2> profile, std::span<const glm::vec3> path, bool closedProfile,
                        bool caps, Shading shading) {
  if (profile.size() < 2 || path.size() < 2) return;
  const auto t = tangents(path);
  const auto dist = cumulative(path);
  const std::size_t n = profile.size();
  std::vector<glm::vec3> right(path.size()), up(path.size());
  std::vector<float> widen(path.size());
  for (std::size_t k = 0; k < path.size(); ++k) {
    frame(t[k], right[k], up[k]);
    widen[k] = miter(path, t, k);
  }
  // Only the sideways part is widened. The profile's height is left alone because `right` stays
  // level and bends are mitred across it.
  auto place = [&](std::size_t k, const glm::vec2& p) { return path[k] + right[k] * (p.x * widen[k]) + up[k] * p.y; };
  auto dir = [&](std::size_t k, const glm::vec2& nn) { return right[k] * nn.x + up[k] * nn.y; };

  const auto normals = profileNormals(profile, closedProfile, shading);
  float u = 0.0f;
  for (std::size_t e = 0; e < normals.size(); ++e) {
    const glm::vec2 pa = profile[e], pb = profile[(e + 1) % n];
    const float len = glm::distance(pa, pb);
    if (len < 1e-9f) continue;
    // Each profile edge lays its own strip, with two vertices per path point, so that neighbouring
    // edges can differ in normal at the corner they share. u runs on around the profile and v
    // along the path.
    const auto first = static_cast<std::uint32_t>(mesh_.positions.size());
    for (std::size_t k = 0; k < path.size(); ++k) {
      const float v = dist[k] / uvScale;
      vertex(place(k, pa), dir(k, normals[e].start), {u / uvScale, v});
      vertex(place(k, pb), dir(k, normals[e].end), {(u + len) / uvScale, v});
    }
    for (std::uint32_t k = 0; k + 1 < path.size(); ++k) {
      const std::uint32_t a = first + 2 * k, b = a + 1, c = a + 3, d = a + 2;
      triangle(a, b, c);
      triangle(a, c, d);
    }
    u += len;
  }
  // Caps need an outline that encloses an area, so an open profile stays open at its ends even
  // when caps are asked for.
  if (!caps || !closedProfile || n < 3) return;
  const auto tris = triangulate(profile);
  for (int end = 0; end < 2; ++end) {
    const std::size_t k = end == 0 ? 0 : path.size() - 1;
    const glm::vec3 normal = end == 0 ? -t[k] : t[k];
    const auto first = static_cast<std::uint32_t>(mesh_.positions.size());
    for (const glm::vec2& p : profile) vertex(place(k, p), normal, p / uvScale);
    for (std::size_t i = 0; i + 2 < tris.size(); i += 3) {
      // triangulate() winds its triangles to face along the path, which is outward at the far end;
      // the near end swaps two corners to look back.
      if (end == 1) triangle(first + tris[i], first + tris[i + 1], first + tris[i + 2]);
      else triangle(first + tris[i], first + tris[i + 2], first + tris[i + 1]);
    }
  }
}

void MeshBuilder::loft(std::span<const glm::vec2> profile, std::span<const LoftStation> stations, float pivotY,
                       const std::function<glm::vec4(std::size_t, std::size_t)>& paint) {
  const std::size_t n = profile.size(), m = stations.size();
  if (n < 3 || m < 2) return;
  auto at = [&](std::size_t i, std::size_t k) {
    const LoftStation& s = stations[k];
    const glm::vec2 p = profile[i % n];
    // Heights scale about pivotY and widths about x = 0. With pivotY 1 and scaleY 0.5, a point at
    // height 3 moves to 1 + 2 * 0.5 = 2.
    return glm::vec3(p.x * s.scaleX, pivotY + (p.y - pivotY) * s.scaleY, s.z);
  };
  // Smooth normals from the surface's two tangents; colours stay sharp per strip.
  std::vector<glm::vec3> normal(n * m);
  for (std::size_t k = 0; k < m; ++k) {
    // The neighbouring stations on both sides give the slope; the first and last station use
    // themselves in place of the missing one.
    const std::size_t k0 = k > 0 ? k - 1 : k, k1 = k + 1 < m ? k + 1 : k;
    for (std::size_t i = 0; i < n; ++i) {
      const glm::vec3 along = at((i + 1) % n, k) - at((i + n - 1) % n, k);
      glm::vec3 length = at(i, k1) - at(i, k0);
      // This order of factors points outward for a counter-clockwise profile and stations of
      // rising z. Stations listed the other way would turn normals and triangles inward.
      glm::vec3 nn = glm::cross(along, length);
      // Where a station shrinks the profile to a point, the differences around it vanish. The
      // unscaled profile's normal, taken across both neighbouring points, stands in.
      if (glm::length(nn) < 1e-9f) nn = glm::vec3(edgeNormal(profile[(i + n - 1) % n], profile[(i + 1) % n]), 0.0f);
      normal[k * n + i] = glm::normalize(nn);
    }
  }
  const glm::vec4 saved = color;
  for (std::size_t k = 0; k + 1 < m; ++k) {
    for (std::size_t e = 0; e < n; ++e) {
      const std::size_t f = (e + 1) % n;
      if (paint) color = paint(e, k);
      // Four new vertices per patch, although normals agree at shared corners, because a vertex
      // holds one colour and the neighbouring patch may be painted differently. u counts profile
      // edges here, not metres.
      const auto a = vertex(at(e, k), normal[k * n + e], {static_cast<float>(e), stations[k].z / uvScale});
      const auto b = vertex(at(f, k), normal[k * n + f], {static_cast<float>(e + 1), stations[k].z / uvScale});
      const auto c = vertex(at(f, k + 1), normal[(k + 1) * n + f], {static_cast<float>(e + 1), stations[k + 1].z / uvScale});
      const auto d = vertex(at(e, k + 1), normal[(k + 1) * n + e], {static_cast<float>(e), stations[k + 1].z / uvScale});
      triangle(a, b, c);
      triangle(a, c, d);
    }
  }
  color = saved;
  const auto tris = triangulate(profile);
  for (int end = 0; end < 2; ++end) {
    const std::size_t k = end == 0 ? 0 : m - 1;
    // An end scaled down to nothing is closed already and needs no cap.
    if (stations[k].scaleX <= 1e-4f || stations[k].scaleY <= 1e-4f) continue;
    // Caps are announced to `paint` by the edge number n, one past the real edges, together with
    // the first or last strip.
    if (paint) color = paint(n, end == 0 ? 0 : m - 2);
    const auto first = static_cast<std::uint32_t>(mesh_.positions.size());
    const glm::vec3 nn(0.0f, 0.0f, end == 0 ? -1.0f : 1.0f);
    for (std::size_t i = 0; i < n; ++i) vertex(at(i, k), nn, profile[i] / uvScale);
    for (std::size_t i = 0; i + 2 < tris.size(); i += 3) {
      if (end == 1) triangle(first + tris[i], first + tris[i + 1], first + tris[i + 2]);
      else triangle(first + tris[i], first + tris[i + 2], first + tris[i + 1]);
    }
    color = saved;
  }
}

void MeshBuilder::append(const engine::Mesh& part, const glm::mat4& m, glm::vec4 tint) {
  // What vertex() does for each of the part's vertices, with the matrices worked out once:
  // forests are most of the scenery's vertices, and they are built when a scene first loads.
  const glm::mat4 place = transform * m;
  const glm::mat3 normals = glm::inverseTranspose(glm::mat3(place));
  const std::size_t first = mesh_.positions.size(), count = part.positions.size();
  mesh_.positions.resize(first + count);
  mesh_.normals.resize(first + count);
  mesh_.uvs.resize(first + count);
  mesh_.colors.resize(first + count);
  for (std::size_t i = 0; i < count; ++i) {
    mesh_.positions[first + i] = glm::vec3(place * glm::vec4(part.positions[i], 1.0f));
    // Parts may lack normals, uvs or colours; up, zero and white fill in, so that the builder's
    // arrays stay equally long.
    glm::vec3 wn = normals * (i < part.normals.size() ? part.normals[i] : glm::vec3(0, 1, 0));
    const float len = glm::length(wn);
    mesh_.normals[first + i] = len > 1e-12f ? wn / len : glm::vec3(0, 1, 0);
    mesh_.uvs[first + i] = i < part.uvs.size() ? part.uvs[i] : glm::vec2(0.0f);
    // A tint with negative alpha means that the part keeps its own colours; any other replaces
    // them.
    mesh_.colors[first + i] = tint.a >= 0.0f ? tint : (i < part.colors.size() ? part.colors[i] : glm::vec4(1.0f));
  }
  // The part as it is drawn near: a far model of its own would be drawn near here.
  const std::size_t n = part.triangleCount() * 3;
  const auto base = static_cast<std::uint32_t>(first);
  const std::size_t at = mesh_.indices.size();
  mesh_.indices.resize(at + n);
  // The part counts its vertices from zero, so its indices move up by what the mesh held before.
  // Their order is kept, which means a mirroring m would turn the faces inside out.
  for (std::size_t i = 0; i < n; ++i) mesh_.indices[at + i] = base + part.indices[i];
}

engine::Mesh MeshBuilder::take() {
  engine::Mesh out = std::move(mesh_);
  // The arrays grew by doubling; a finished mesh lives for the whole run, so it keeps
  // only what it holds (a third of the scenery's memory was slack).
  out.positions.shrink_to_fit();
  out.normals.shrink_to_fit();
  out.uvs.shrink_to_fit();
  out.colors.shrink_to_fit();
  out.indices.shrink_to_fit();
  out.revision += 1;
  // A fresh mesh replaces the moved-from one so that indices start at zero again. The name is
  // carried over, and transform, colour and the stack stay as they were.
  mesh_ = engine::Mesh{};
  mesh_.name = out.name;
  return out;
}

engine::MeshRef MeshBuilder::build() { return std::make_shared<const engine::Mesh>(take()); }

engine::MeshRef drawOnly(engine::Mesh mesh) {
  mesh.drawOnly = true;
  return std::make_shared<engine::Mesh>(std::move(mesh));  // not const: the renderer empties it
}

void smoothNormals(engine::Mesh& mesh) {
  mesh.normals.assign(mesh.positions.size(), glm::vec3(0.0f));
  for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    const auto a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
    // Left unnormalised on purpose of the weighting: its length is twice the triangle's area, so
    // large faces count for more. Only triangles using the same index are blended; corners with
    // separate vertices stay sharp.
    const glm::vec3 n = glm::cross(mesh.positions[b] - mesh.positions[a], mesh.positions[c] - mesh.positions[a]);
    mesh.normals[a] += n;
    mesh.normals[b] += n;
    mesh.normals[c] += n;
  }
  for (glm::vec3& n : mesh.normals) {
    const float len = glm::length(n);
    n = len > 1e-12f ? n / len : glm::vec3(0, 1, 0);
  }
  mesh.revision += 1;
}

// Returns indices into `points`, three per triangle: a simple outline of 6 points gives 4
// triangles, or 12 indices. The outline must run counter-clockwise; in a clockwise convex one of
// more than three points no corner passes as an ear, and the result is empty.
std::vector<std::uint32_t> triangulate(std::span<const glm::vec2> points) {
  std::vector<std::uint32_t> out;
  std::vector<std::uint32_t> left(points.size());
  for (std::uint32_t i = 0; i < left.size(); ++i) left[i] = i;
  auto cross = [](glm::vec2 a, glm::vec2 b, glm::vec2 c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); };
  auto inside = [&](glm::vec2 p, glm::vec2 a, glm::vec2 b, glm::vec2 c) {
    return cross(a, b, p) >= 0.0f && cross(b, c, p) >= 0.0f && cross(c, a, p) >= 0.0f;
  };
  // Ear clipping; a polygon that is not simple ends with whatever could be clipped.
  std::size_t guard = 0;
  while (left.size() > 3 && guard++ < points.size() * points.size()) {
    bool clipped = false;
    for (std::size_t i = 0; i < left.size(); ++i) {
      const auto ia = left[(i + left.size() - 1) % left.size()], ib = left[i], ic = left[(i + 1) % left.size()];
      const glm::vec2 a = points[ia], b = points[ib], c = points[ic];
      // Hollow corners and points on a straight line cannot be ears. They wait until clipping
      // their neighbours has changed the corner.
      if (cross(a, b, c) <= 1e-12f) continue;
      bool ear = true;
      for (auto j : left) {
        if (j == ia || j == ib || j == ic) continue;
        // Points equal to a corner are compared by value, not index: an outline that touches
        // itself or repeats a point would otherwise block its own ears.
        if (points[j] != a && points[j] != b && points[j] != c && inside(points[j], a, b, c)) {
          ear = false;
          break;
        }
      }
      if (!ear) continue;
      out.insert(out.end(), {ia, ib, ic});
      left.erase(left.begin() + static_cast<std::ptrdiff_t>(i));
      clipped = true;
      break;
    }
    if (!clipped) break;
  }
  if (left.size() == 3) out.insert(out.end(), {left[0], left[1], left[2]});
  return out;
}

glm::mat4 translation(const glm::vec3& t) { return glm::translate(glm::mat4(1.0f), t); }
// Angles follow the right-hand rule: 90 degrees about y takes +z to +x, about z takes +x to +y,
// and about x takes +y to +z.
glm::mat4 rotationY(float degrees) { return glm::rotate(glm::mat4(1.0f), glm::radians(degrees), {0, 1, 0}); }
glm::mat4 rotationZ(float degrees) { return glm::rotate(glm::mat4(1.0f), glm::radians(degrees), {0, 0, 1}); }
glm::mat4 rotationX(float degrees) { return glm::rotate(glm::mat4(1.0f), glm::radians(degrees), {1, 0, 0}); }

float polylineLength(std::span<const glm::vec3> path) {
  float total = 0.0f;
  for (std::size_t i = 1; i < path.size(); ++i) total += glm::distance(path[i - 1], path[i]);
  return total;
}

// Starts from the front of the path on each call. For many rising distances, one PathWalker kept
// between calls avoids walking the same segments again.
PathPoint pointAlong(std::span<const glm::vec3> path, float distance) { return PathWalker(path).at(distance); }

// Distances must not fall from one call to the next, as the walker only moves forward: a smaller
// one is held at the start of the current segment. On a path with points at z = 0, 10 and 30,
// at(15) passes the first segment, leaves walked_ at 10 and goes 5 / 20 = 0.25 into the second;
// at(25) carries on there with 0.75.
PathPoint PathWalker::at(float distance) {
  PathPoint out;
  if (path_.empty()) return out;
  out.position = path_.front();
  if (path_.size() == 1) return out;
  out.direction = direction_;
  // Resumes at the segment the last point fell on.
  for (; segment_ < path_.size(); ++segment_) {
    const glm::vec3 d = path_[segment_] - path_[segment_ - 1];
    const float len = glm::length(d);
    // Repeated points have no direction; passing over them keeps the last valid one.
    if (len < 1e-9f) continue;
    out.direction = direction_ = d / len;
    if (walked_ + len >= distance || segment_ + 1 == path_.size()) {
      const float f = std::clamp((distance - walked_) / len, 0.0f, 1.0f);
      out.position = path_[segment_ - 1] + d * f;
      return out;
    }
    walked_ += len;
  }
  return out;
}

std::vector<glm::vec3> resample(std::span<const glm::vec3> path, float step) {
  std::vector<glm::vec3> out;
  const float total = polylineLength(path);
  if (path.empty()) return out;
  if (step <= 0.0f || total <= 0.0f) return {path.begin(), path.end()};
  // Rounds up so that the even spacing doesn't exceed the step: a length of 10 with step 3 gives 4
  // parts of 2.5, hence 5 points. The small deduction stops a rounding error in the division from
  // adding a part. Corners of the path survive only where a sample happens to fall on them.
  const int count = std::max(1, static_cast<int>(std::ceil(total / step - 1e-4f)));
  PathWalker walker(path);
  for (int i = 0; i <= count; ++i)
    out.push_back(walker.at(total * static_cast<float>(i) / static_cast<float>(count)).position);
  return out;
}

std::vector<glm::vec3> offsetPath(std::span<const glm::vec3> path, float offset) {
  std::vector<glm::vec3> out;
  out.reserve(path.size());
  const auto t = tangents(path);
  for (std::size_t k = 0; k < path.size(); ++k) {
    // The shift is worked out in plan, so heights stay as they are and a slope doesn't change the
    // spacing. A positive offset moves a path along +z towards +x.
    glm::vec3 flat(t[k].x, 0.0f, t[k].z);
    if (glm::length(flat) < 1e-6f) flat = {0, 0, 1};
    glm::vec3 r, u;
    frame(glm::normalize(flat), r, u);
    float widen = 1.0f;
    if (k > 0 && k + 1 < path.size()) {
      glm::vec3 seg = path[k + 1] - path[k];
      seg.y = 0.0f;
      // The same widening as miter(), on flattened directions: at a 90 degree bend an offset of 2
      // becomes 2.83, which keeps both legs 2 away from the original. The factor again stops at 2.
      if (glm::length(seg) > 1e-9f) widen = 1.0f / std::max(glm::dot(glm::normalize(flat), glm::normalize(seg)), 0.5f);
    }
    out.push_back(path[k] + r * offset * widen);
  }
  return out;
}

}  // namespace content::models
