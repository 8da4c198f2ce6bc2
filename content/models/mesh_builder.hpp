#pragma once
// A small toolkit for building the game's meshes from primitives. Every primitive goes
// through the builder's current transform and colour, so a part (a bogie, a window row)
// can be written once at the origin and placed many times. Triangles are counter-clockwise
// seen from outside, which the renderer's back-face culling relies on.
#include <functional>
#include <span>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/mesh.hpp"

namespace content::models {

// An opaque colour from 0-255 channels, as the palettes are written.
constexpr glm::vec4 rgb(int r, int g, int b) {
  return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f, 1.0f};
}

// Smooth rounds the normals across an edge unless it is a crease (a sharp turn); Round
// never creases: a surface with no edges at all, sampled coarsely (a sphere of few rings).
enum class Shading { Flat, Smooth, Round };

class MeshBuilder {
 public:
  explicit MeshBuilder(std::string name = {});

  // Applied to everything added from now on; `push` multiplies onto it until `pop`.
  glm::mat4 transform{1.0f};
  glm::vec4 color{1.0f};
  // Metres of geometry per texture repeat for the uvs that primitives generate.
  float uvScale = 1.0f;

  void push(const glm::mat4& m);
  void pop();

  // Raw access: a vertex in local coordinates (the transform is applied), and triangles.
  std::uint32_t vertex(const glm::vec3& p, const glm::vec3& n, const glm::vec2& uv = {});
  void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c);
  // A flat quad a-b-c-d, counter-clockwise seen from its front.
  void quad(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d);
  // A flat convex polygon, counter-clockwise seen from its front.
  void polygon(std::span<const glm::vec3> points);

  // Axis-aligned box between two corners (local space).
  void box(const glm::vec3& min, const glm::vec3& max);
  // Box with its four edges along z chamfered by `bevel` (bodies, roofs, platforms).
  void bevelBox(const glm::vec3& min, const glm::vec3& max, float bevel);
  // Truncated cone from a (radius ra) to b (radius rb); a cylinder when equal, a cone when
  // one is 0. Caps close the ends that have a radius.
  void frustum(const glm::vec3& a, const glm::vec3& b, float ra, float rb, int segments, bool caps = true,
               Shading shading = Shading::Smooth);
  void cylinder(const glm::vec3& a, const glm::vec3& b, float radius, int segments, bool caps = true) {
    frustum(a, b, radius, radius, segments, caps);
  }
  // A flat disc facing `normal`.
  void disc(const glm::vec3& centre, const glm::vec3& normal, float radius, int segments);
  // Ellipsoid with the given radii (rings >= 2 from pole to pole).
  void ellipsoid(const glm::vec3& centre, const glm::vec3& radii, int segments, int rings);
  // Revolves (radius, height) points, bottom to top, about the local y axis.
  void lathe(std::span<const glm::vec2> profile, int segments, Shading shading = Shading::Smooth);
  // Extrudes a 2D profile (x right, y up; counter-clockwise seen from +z when closed)
  // from z0 to z1, with end caps when closed.
  void prism(std::span<const glm::vec2> profile, float z0, float z1, bool closed = true,
             Shading shading = Shading::Flat);
  // Sweeps a profile along a polyline: at every point the profile stands perpendicular
  // to the path, x to the right of the direction of travel and y up. Open profiles are
  // seen from the side their edges face: for a surface facing up, list it right to left.
  void sweep(std::span<const glm::vec2> profile, std::span<const glm::vec3> path, bool closedProfile,
             bool caps, Shading shading = Shading::Flat);

  // A body whose cross-section changes along z (streamlined noses). Each station scales
  // the profile about x = 0, y = pivotY; stations go front-most last. `paint` gives the
  // colour of the strip between profile edge e and station segment k (null: `color`).
  struct LoftStation {
    float z;
    float scaleX;
    float scaleY;
  };
  void loft(std::span<const glm::vec2> profile, std::span<const LoftStation> stations, float pivotY,
            const std::function<glm::vec4(std::size_t edge, std::size_t segment)>& paint = {});

  // Appends another mesh through `m`; its colours are replaced by `tint` when alpha >= 0.
  void append(const engine::Mesh& part, const glm::mat4& m = glm::mat4(1.0f), glm::vec4 tint = {1, 1, 1, -1});

  // Room for this many more vertices and indices, where the caller knows them.
  void reserve(std::size_t vertices, std::size_t indices);

  engine::Mesh& mesh() { return mesh_; }
  std::size_t triangleCount() const { return mesh_.triangleCount(); }
  // Hands the mesh over (revision bumped) and leaves the builder empty.
  engine::Mesh take();
  engine::MeshRef build();

 private:
  engine::Mesh mesh_;
  std::vector<glm::mat4> stack_;
  // The normals' matrix, worked out again only when the transform has changed.
  glm::mat4 normalsFor_{1.0f};
  glm::mat3 normalMatrix_;  // for normalsFor_, made as vertex() makes it
};

// A finished mesh that only the renderer reads (see engine::Mesh::drawOnly): the model
// parts of scenery, terrain and track.
engine::MeshRef drawOnly(engine::Mesh mesh);

// Recomputes normals as area-weighted averages over shared vertices (terrain).
void smoothNormals(engine::Mesh& mesh);
// Triangulates a simple polygon (no holes) given counter-clockwise; indices into points.
std::vector<std::uint32_t> triangulate(std::span<const glm::vec2> points);

// Placement helpers.
glm::mat4 translation(const glm::vec3& t);
glm::mat4 rotationY(float degrees);
glm::mat4 rotationZ(float degrees);
glm::mat4 rotationX(float degrees);

// Polylines: total length, resampled every `step` metres (keeping both ends).
float polylineLength(std::span<const glm::vec3> path);
std::vector<glm::vec3> resample(std::span<const glm::vec3> path, float step);
// The point and unit direction `distance` metres along the path (clamped to its ends).
struct PathPoint {
  glm::vec3 position{0.0f};
  glm::vec3 direction{0.0f, 0.0f, 1.0f};
};
PathPoint pointAlong(std::span<const glm::vec3> path, float distance);
// pointAlong for distances that never decrease, walking on from the last one instead of
// from the start: a line of thousands of sleepers is then placed in one pass.
class PathWalker {
 public:
  explicit PathWalker(std::span<const glm::vec3> path) : path_(path) {}
  PathPoint at(float distance);

 private:
  std::span<const glm::vec3> path_;
  std::size_t segment_ = 1;
  float walked_ = 0.0f;
  glm::vec3 direction_{0.0f, 0.0f, 1.0f};
};
// The path moved sideways by `offset` metres (positive to the right of travel), level.
std::vector<glm::vec3> offsetPath(std::span<const glm::vec3> path, float offset);

}  // namespace content::models
