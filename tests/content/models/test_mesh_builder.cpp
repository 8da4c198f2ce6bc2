// The mesh toolkit: outward winding, placement through transforms, sweeps along curves.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "content/models/models.hpp"

using namespace content::models;

namespace {

// Every triangle faces away from the inside of its shape (counter-clockwise seen from
// outside), and its vertex normals lean the same way as the face. `inside` gives, for a
// face's middle, the nearest point of the shape's core (its centre for a convex shape).
void expectOutward(const engine::Mesh& m, const std::function<glm::vec3(glm::vec3)>& inside, const std::string& what) {
  ASSERT_EQ(m.normals.size(), m.positions.size()) << what;
  int faces = 0;
  for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    const glm::vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]], c = m.positions[m.indices[i + 2]];
    const glm::vec3 n = glm::cross(b - a, c - a);
    if (glm::length(n) < 1e-8f) continue;
    ++faces;
    const glm::vec3 mid = (a + b + c) / 3.0f;
    EXPECT_GT(glm::dot(n, mid - inside(mid)), 0.0f) << what << ": triangle " << i / 3 << " faces inwards";
    for (std::size_t k = 0; k < 3; ++k)
      EXPECT_GT(glm::dot(glm::normalize(n), m.normals[m.indices[i + k]]), 0.0f)
          << what << ": triangle " << i / 3 << " has a vertex normal against its face";
  }
  EXPECT_GT(faces, 0) << what;
}

std::function<glm::vec3(glm::vec3)> centre(glm::vec3 c) {
  return [c](glm::vec3) { return c; };
}

}  // namespace

TEST(MeshBuilder, ClosedPrimitivesFaceOutwards) {
  const glm::vec2 hexagon[] = {{1, 0}, {0.5f, 0.87f}, {-0.5f, 0.87f}, {-1, 0}, {-0.5f, -0.87f}, {0.5f, -0.87f}};
  const glm::vec2 vase[] = {{0, 0}, {0.6f, 0}, {0.9f, 0.5f}, {0.4f, 1.2f}, {0.5f, 1.6f}, {0, 1.6f}};
  const glm::vec3 arc[] = {{0, 0, 0}, {0.5f, 0, 3}, {2, 0, 6}, {4.5f, 0, 8.5f}};
  // The sweep's core is its path (flat top and bottom faces look straight down to it);
  // its end caps are the prism's, checked above.
  auto nearArc = [&arc](glm::vec3 mid) {
    glm::vec3 best = arc[0];
    for (const auto& p : arc)
      if (glm::distance(p, mid) < glm::distance(best, mid)) best = p;
    return std::abs(mid.y) > 0.86f ? glm::vec3(mid.x, 0.0f, mid.z) : best;
  };
  const struct {
    const char* name;
    std::function<void(MeshBuilder&)> add;
    std::function<glm::vec3(glm::vec3)> inside;
  } cases[] = {
      {"box", [](MeshBuilder& b) { b.box({-1, -2, -3}, {2, 1, 0.5f}); }, centre({0.5f, -0.5f, -1.25f})},
      {"bevel box", [](MeshBuilder& b) { b.bevelBox({0, 0, 0}, {2, 1, 4}, 0.3f); }, centre({1, 0.5f, 2})},
      {"cylinder along x", [](MeshBuilder& b) { b.cylinder({-1, 0, 0}, {1, 0, 0}, 0.5f, 12); }, centre({0, 0, 0})},
      {"cone pointing down", [](MeshBuilder& b) { b.frustum({0, 2, 0}, {0, 0, 0}, 1.0f, 0.0f, 10); }, centre({0, 1.2f, 0})},
      {"slanted frustum", [](MeshBuilder& b) { b.frustum({0, 0, 0}, {1, 1, 1}, 0.8f, 0.3f, 9); }, centre({0.4f, 0.4f, 0.4f})},
      {"ellipsoid", [](MeshBuilder& b) { b.ellipsoid({1, 2, 3}, {2, 1, 0.5f}, 12, 6); }, centre({1, 2, 3})},
      {"disc facing -z", [](MeshBuilder& b) { b.disc({0, 0, 0}, {0, 0, -1}, 1.0f, 8); }, centre({0, 0, 0.1f})},
      {"prism", [&](MeshBuilder& b) { b.prism(hexagon, -1, 2); }, centre({0, 0, 0.5f})},
      {"lathe with a waist", [&](MeshBuilder& b) { b.lathe(vase, 10, Shading::Flat); },
       [](glm::vec3 mid) { return glm::vec3(0, std::clamp(mid.y, 0.01f, 1.59f), 0); }},
      {"smooth lathe with a waist", [&](MeshBuilder& b) { b.lathe(vase, 10, Shading::Smooth); },
       [](glm::vec3 mid) { return glm::vec3(0, std::clamp(mid.y, 0.01f, 1.59f), 0); }},
      {"sweep along a bend", [&](MeshBuilder& b) { b.sweep(hexagon, arc, true, false); }, nearArc},
  };
  for (const auto& c : cases) {
    MeshBuilder b;
    c.add(b);
    expectOutward(b.take(), c.inside, c.name);
  }
}

TEST(MeshBuilder, SmoothLathesShareTheRingsWhereNoCreaseParts) {
  // (segments + 1) vertices a ring: an ellipsoid's rings are all shared, a capped
  // cylinder's edges meet at creases and keep their own.
  const struct {
    const char* name;
    std::function<void(MeshBuilder&)> add;
    std::size_t vertices;
  } cases[] = {
      {"ellipsoid", [](MeshBuilder& b) { b.ellipsoid({0, 0, 0}, {1, 2, 1}, 8, 5); }, 6 * 9},
      // Its bands turn by 60 degrees, a crease for most shapes but not for a round one.
      {"ellipsoid of three rings", [](MeshBuilder& b) { b.ellipsoid({0, 0, 0}, {1, 2, 1}, 6, 3); }, 4 * 7},
      {"capped cylinder", [](MeshBuilder& b) { b.cylinder({0, 0, 0}, {0, 1, 0}, 0.5f, 6); }, 3 * 2 * 7},
      {"flat lathe", [](MeshBuilder& b) {
         const glm::vec2 profile[] = {{0.5f, 0}, {0.7f, 0.5f}, {0.6f, 1.0f}};
         b.lathe(profile, 6, Shading::Flat);
       }, 2 * 2 * 7},
  };
  for (const auto& c : cases) {
    MeshBuilder b;
    c.add(b);
    const engine::Mesh m = b.take();
    EXPECT_EQ(m.positions.size(), c.vertices) << c.name;
    // A shared vertex has one normal: the normal at a crease must stay each side's own.
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
      const glm::vec3 a = m.positions[m.indices[i]], bb = m.positions[m.indices[i + 1]], cc = m.positions[m.indices[i + 2]];
      const glm::vec3 n = glm::cross(bb - a, cc - a);
      if (glm::length(n) < 1e-8f) continue;
      for (std::size_t k = 0; k < 3; ++k)
        EXPECT_GT(glm::dot(glm::normalize(n), m.normals[m.indices[i + k]]), 0.3f) << c.name << ", triangle " << i / 3;
    }
  }
}

TEST(MeshBuilder, AppendPlacesAPartThroughItsTransformAndTint) {
  MeshBuilder part;
  part.color = {1, 0, 0, 1};
  part.box({0, 0, 0}, {1, 1, 1});
  const engine::Mesh box = part.take();

  MeshBuilder b;
  b.box({-5, -5, -5}, {-4, -4, -4});
  const std::size_t before = b.mesh().positions.size();
  b.push(translation({10, 0, 0}));
  b.append(box, rotationY(90.0f), {0, 1, 0, 1});
  b.pop();
  b.append(box);  // transform restored by pop, colours kept
  const engine::Mesh m = b.take();

  ASSERT_EQ(m.positions.size(), before + 2 * box.positions.size());
  ASSERT_EQ(m.indices.size(), 3 * box.indices.size());
  for (std::size_t i = 0; i < box.indices.size(); ++i) {
    EXPECT_EQ(m.indices[box.indices.size() + i], box.indices[i] + before);
    EXPECT_EQ(m.indices[2 * box.indices.size() + i], box.indices[i] + before + box.positions.size());
  }
  for (std::size_t i = 0; i < box.positions.size(); ++i) {
    const glm::vec3 turned = m.positions[before + i];
    const glm::vec3 p = box.positions[i];
    // A quarter turn about y takes (x, y, z) to (z, y, -x); then 10 along x.
    EXPECT_NEAR(turned.x, 10 + p.z, 1e-5f);
    EXPECT_NEAR(turned.z, -p.x, 1e-5f);
    EXPECT_NEAR(glm::dot(m.normals[before + i], glm::vec3(box.normals[i].z, box.normals[i].y, -box.normals[i].x)), 1.0f, 1e-5f);
    EXPECT_EQ(m.colors[before + i], glm::vec4(0, 1, 0, 1));
    EXPECT_EQ(m.positions[before + box.positions.size() + i], p);
    EXPECT_EQ(m.colors[before + box.positions.size() + i], glm::vec4(1, 0, 0, 1));
  }
  EXPECT_GT(m.revision, 0u);
}

TEST(MeshBuilder, AppendingAPartBuildsWhatBuildingItInPlaceBuilds) {
  // Forests are made by appending trees: each copy must come out as if its shapes had been
  // built where it stands, under a squashing scale too (the normals then bend).
  auto shapes = [](MeshBuilder& b) {
    b.color = {0.2f, 0.3f, 0.1f, 1.0f};
    b.ellipsoid({0, 2, 0}, {1.5f, 1.0f, 1.5f}, 7, 4);
    b.color = {0.5f, 0.4f, 0.3f, 1.0f};
    b.frustum({0, 0, 0}, {0.3f, 2, 0}, 0.3f, 0.2f, 5, false);
  };
  MeshBuilder own;
  shapes(own);
  const engine::Mesh part = own.take();
  const glm::mat4 outer = translation({5, 1, -3});
  const glm::mat4 m = translation({40, 0, 7}) * rotationY(35.0f) * glm::scale(glm::mat4(1.0f), glm::vec3(1.4f, 0.6f, 1.0f));
  for (const glm::vec4 tint : {glm::vec4(1, 1, 1, -1), glm::vec4(0, 0, 1, 1)}) {
    SCOPED_TRACE(tint.a < 0.0f ? "own colours" : "tinted");
    MeshBuilder direct, appended;
    direct.box({0, 0, 0}, {1, 1, 1});
    appended.box({0, 0, 0}, {1, 1, 1});
    const std::size_t before = direct.mesh().positions.size();
    direct.push(outer);
    direct.push(m);
    shapes(direct);
    appended.push(outer);
    appended.append(part, m, tint);
    const engine::Mesh a = direct.take(), b = appended.take();
    ASSERT_EQ(a.positions.size(), b.positions.size());
    ASSERT_EQ(b.normals.size(), b.positions.size());
    ASSERT_EQ(b.uvs.size(), b.positions.size());
    ASSERT_EQ(b.colors.size(), b.positions.size());
    EXPECT_EQ(a.indices, b.indices);
    for (std::size_t i = 0; i < a.positions.size(); ++i) {
      EXPECT_LT(glm::distance(a.positions[i], b.positions[i]), 1e-4f) << i;
      EXPECT_GT(glm::dot(a.normals[i], b.normals[i]), 0.9999f) << i;
      EXPECT_EQ(a.uvs[i], b.uvs[i]) << i;
      EXPECT_EQ(b.colors[i], tint.a < 0.0f || i < before ? a.colors[i] : tint) << i;
    }
  }
  // A bare mesh (positions and indices only) takes white, an upward normal and no uv;
  // the triangles of a far model it holds stay out.
  engine::Mesh bare;
  bare.positions = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
  bare.indices = {0, 2, 1, 0, 1, 2};
  bare.nearCount = bare.farFirst = bare.farCount = 3;
  MeshBuilder b;
  b.append(bare, glm::scale(glm::mat4(1.0f), glm::vec3(2, 3, 2)));
  const engine::Mesh got = b.take();
  ASSERT_EQ(got.positions.size(), 3u);
  EXPECT_EQ(got.positions[1], glm::vec3(2, 0, 0));
  EXPECT_EQ(got.indices, (std::vector<std::uint32_t>{0, 2, 1}));
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(glm::dot(got.normals[i], glm::vec3(0, 1, 0)), 1.0f, 1e-6f);
    EXPECT_EQ(got.uvs[i], glm::vec2(0.0f));
    EXPECT_EQ(got.colors[i], glm::vec4(1.0f));
  }
}

TEST(MeshBuilder, SweepAlongACurveKeepsTheProfileSquareToThePath) {
  // A quarter circle of radius 20, sampled every ~2 m, with a profile 1 m right and 0.5 m up.
  std::vector<glm::vec3> path;
  for (int i = 0; i <= 16; ++i) {
    const float a = 1.5707963f * static_cast<float>(i) / 16.0f;
    path.push_back({20.0f - 20.0f * std::cos(a), 0.0f, 20.0f * std::sin(a)});
  }
  const glm::vec2 marker[] = {{1.0f, 0.5f}, {-1.0f, 0.5f}};
  MeshBuilder b;
  b.sweep(marker, path, false, false);
  const engine::Mesh m = b.take();
  ASSERT_EQ(m.positions.size(), 2 * path.size());
  for (std::size_t k = 0; k < path.size(); ++k) {
    const glm::vec3 right = m.positions[2 * k], left = m.positions[2 * k + 1];
    const glm::vec3 across = right - left;
    // Tangent of the circle here; at the two ends, of the polyline's end segment.
    const float a = 1.5707963f * (k == 0 ? 0.5f : k == 16 ? 15.5f : static_cast<float>(k)) / 16.0f;
    const glm::vec3 t(std::sin(a), 0.0f, std::cos(a));
    EXPECT_NEAR(glm::dot(glm::normalize(across), t), 0.0f, 1e-4f) << "point " << k;
    EXPECT_NEAR(right.y, 0.5f, 1e-5f);
    // Right of travel on a right-hand bend is towards the centre (20, 0, 0).
    EXPECT_LT(glm::distance(right, glm::vec3(20, 0.5f, 0)), glm::distance(left, glm::vec3(20, 0.5f, 0)));
    // The miter keeps the full width even where the path bends.
    EXPECT_NEAR(glm::length(across), 2.0f, 0.01f) << "point " << k;
  }
}

TEST(MeshBuilder, OffsetPathsKeepTheGaugeRoundACurve) {
  std::vector<glm::vec3> path;
  for (int i = 0; i <= 40; ++i) {
    const float a = 0.8f * static_cast<float>(i) / 40.0f;
    path.push_back({150.0f * (1.0f - std::cos(a)), 0.0f, 150.0f * std::sin(a)});
  }
  const auto left = offsetPath(path, -kGauge * 0.5f), right = offsetPath(path, kGauge * 0.5f);
  for (std::size_t k = 0; k < path.size(); ++k) EXPECT_NEAR(glm::distance(left[k], right[k]), kGauge, 1e-3f) << k;
}

TEST(MeshBuilder, TriangulatesAConcaveOutlineWithoutSpillingOutside) {
  // An L shape: area 3.
  const glm::vec2 ell[] = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
  const auto tris = triangulate(ell);
  ASSERT_EQ(tris.size(), 3u * 4u);
  float area = 0.0f;
  for (std::size_t i = 0; i < tris.size(); i += 3) {
    const glm::vec2 a = ell[tris[i]], b = ell[tris[i + 1]], c = ell[tris[i + 2]];
    const float twice = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    EXPECT_GT(twice, 0.0f);
    area += 0.5f * twice;
  }
  EXPECT_NEAR(area, 3.0f, 1e-5f);
}

TEST(Polylines, ResampleAndPointAlongHandleEndsAndDegenerateInput) {
  const glm::vec3 line[] = {{0, 0, 0}, {0, 0, 5}, {0, 0, 5}, {3, 0, 5}};
  EXPECT_FLOAT_EQ(polylineLength(line), 8.0f);
  const auto r = resample(line, 2.0f);
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(r.front(), line[0]);
  EXPECT_EQ(r.back(), line[3]);
  EXPECT_EQ(pointAlong(line, 6.0f).position, glm::vec3(1, 0, 5));
  EXPECT_EQ(pointAlong(line, 6.0f).direction, glm::vec3(1, 0, 0));
  EXPECT_EQ(pointAlong(line, -3.0f).position, line[0]);
  EXPECT_EQ(pointAlong(line, 99.0f).position, line[3]);
  EXPECT_TRUE(resample(std::span<const glm::vec3>(), 2.0f).empty());
}

TEST(Polylines, WalkerGivesWhatPointAlongGivesForRisingDistances) {
  // A corner, a repeated point and a bend, walked before the start, across every
  // segment end and past the end.
  const glm::vec3 line[] = {{0, 0, 0}, {0, 0, 5}, {0, 0, 5}, {3, 0, 5}, {3, 1, 9}};
  PathWalker walker(line);
  for (float d : {-1.0f, 0.0f, 2.5f, 5.0f, 5.0f, 6.0f, 8.0f, 8.5f, 12.0f, 40.0f}) {
    const PathPoint want = pointAlong(line, d), got = walker.at(d);
    EXPECT_EQ(got.position, want.position) << d;
    EXPECT_EQ(got.direction, want.direction) << d;
  }
}
