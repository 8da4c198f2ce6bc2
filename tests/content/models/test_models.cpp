// The game's models: trains that fit the rails and the physics rig, track and ground
// that meet, boards that read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <span>

#include "content/models/models.hpp"

using namespace content::models;

namespace {

struct Bounds {
  glm::vec3 min{std::numeric_limits<float>::max()}, max{-std::numeric_limits<float>::max()};
};

// Bounds of a model's meshes placed where the parts say, turns included.
Bounds boundsOf(const TrainModel& t) {
  Bounds b;
  for (const ModelPart& p : t.parts) {
    const float a = glm::radians(p.yawDegrees), c = std::cos(a), s = std::sin(a);
    for (const glm::vec3& v : p.mesh->positions) {
      const glm::vec3 w(c * v.x + s * v.z + p.position.x, v.y + p.position.y, -s * v.x + c * v.z + p.position.z);
      b.min = glm::min(b.min, w);
      b.max = glm::max(b.max, w);
    }
  }
  return b;
}

}  // namespace

TEST(TrainModels, EachFitsTheRailsTheLoadingGaugeAndItsReportedLength) {
  for (int n = 1; n <= kTrainModelCount; ++n) {
    SCOPED_TRACE("train " + std::to_string(n));
    const TrainModel t = buildTrainModel(n);
    ASSERT_EQ(t.number, n);
    ASSERT_FALSE(t.vehicles.empty());
    EXPECT_LT(t.triangleCount(), 20000u);
    const Bounds b = boundsOf(t);
    // Wheels stand on the rail tops (y = 0) and nothing hangs below them.
    EXPECT_NEAR(b.min.y, 0.0f, 0.01f);
    EXPECT_LT(b.max.x, 1.65f);
    EXPECT_GT(b.min.x, -1.65f);
    EXPECT_LT(b.max.y, 5.4f);  // pantographs included
    // The reported length is what is drawn, and the origin is the first vehicle's middle.
    EXPECT_NEAR(b.max.z, t.vehicles.front().length * 0.5f, 0.05f);
    EXPECT_NEAR(b.max.z - b.min.z, t.length, 0.05f);
    float z = 0.0f;
    for (std::size_t i = 0; i < t.vehicles.size(); ++i) {
      const Vehicle& v = t.vehicles[i];
      if (i > 0) z -= t.vehicles[i - 1].length * 0.5f + v.length * 0.5f;
      EXPECT_FLOAT_EQ(v.centreZ, z) << v.name;
      ASSERT_GE(v.axlesZ.size(), 2u) << v.name;
      for (float a : v.axlesZ) EXPECT_LT(std::abs(a), v.length * 0.5f) << v.name;
    }
    EXPECT_GT(t.headLight.z, t.vehicles.front().length * 0.5f - 1.0f);
    EXPECT_GT(t.headLight.y, 1.0f);
  }
}

TEST(TrainModels, NoTwoAreAlikeAndUnknownNumbersGiveNothing) {
  for (int a = 1; a <= kTrainModelCount; ++a)
    for (int b = a + 1; b <= kTrainModelCount; ++b) {
      const TrainModel x = buildTrainModel(a), y = buildTrainModel(b);
      const bool sameShape = x.vehicles.size() == y.vehicles.size() && std::abs(x.length - y.length) < 1.0f;
      EXPECT_FALSE(sameShape) << a << " and " << b;
    }
  for (int n : {0, 9, -1}) {
    const TrainModel t = buildTrainModel(n);
    EXPECT_EQ(t.number, 0);
    EXPECT_TRUE(t.parts.empty());
  }
}

TEST(Track, RailsSitAtGaugeOnTheCentrelineAndBranchesEndParallel) {
  std::vector<glm::vec3> main;
  for (float z = 0.0f; z <= 300.0f; z += 2.0f) main.push_back({0.0f, 1.0f, z});
  const auto parts = buildTrack(main);
  ASSERT_FALSE(parts.empty());
  // The rail tops: the highest vertices of the rail pieces, either side of the centre.
  float top = -1e9f, inner = 1e9f;
  for (const ModelPart& p : parts) {
    if (p.name.rfind("Track", 0) != 0) continue;
    for (const glm::vec3& v : p.mesh->positions) {
      top = std::max(top, v.y);
      if (v.y > 0.99f) inner = std::min(inner, std::abs(v.x));
    }
  }
  EXPECT_NEAR(top, 1.002f, 1e-3f);  // the polished head strip sits 2 mm over the rail top
  EXPECT_NEAR(inner, kGauge * 0.5f, 1e-3f);

  const auto branch = branchLine(main, 50.0f, -1.0f, 190.0f, 4.5f, 20.0f);
  ASSERT_GE(branch.size(), 3u);
  EXPECT_NEAR(branch.front().z, 50.0f, 1e-3f);
  EXPECT_NEAR(branch.back().x, -4.5f, 1e-2f);
  const glm::vec3 lastDir = glm::normalize(branch.back() - branch[branch.size() - 2]);
  EXPECT_NEAR(lastDir.z, 1.0f, 1e-4f);
}

TEST(Track, SleepersReachJustUnderTheBallastOnBendsAndGradesAndAreLeftOutFarOff) {
  // 2 m steps: level, then easing over 20 m into an 8 % climb that runs on into a bend;
  // long enough for the ballast to come in more than one run.
  std::vector<glm::vec3> line{{0.0f, 0.0f, 0.0f}};
  float heading = 0.0f;
  for (float s = 2.0f; s <= 620.0f; s += 2.0f) {
    const float grade = 0.08f * std::clamp((s - 60.0f) / 20.0f, 0.0f, 1.0f);
    if (s > 140.0f) heading += 2.0f / 150.0f;
    line.push_back(line.back() + glm::vec3(2.0f * std::sin(heading), 2.0f * grade, 2.0f * std::cos(heading)));
  }
  TrackStyle style;
  style.sleeperColour = {0.1f, 0.9f, 0.1f, 1.0f};
  const auto parts = buildTrack(line, style);
  std::vector<glm::vec3> bed;  // the ballast's triangles, three corners each
  for (const ModelPart& p : parts)
    if (p.name.rfind("Ballast", 0) == 0)
      for (std::uint32_t i : p.mesh->indices) bed.push_back(p.mesh->positions[i]);
  ASSERT_FALSE(bed.empty());
  // The height of the ballast's top straight under a point.
  auto bedUnder = [&bed](glm::vec3 v) {
    float best = -1e9f;
    for (std::size_t i = 0; i < bed.size(); i += 3) {
      const glm::vec2 a(bed[i].x, bed[i].z), b(bed[i + 1].x, bed[i + 1].z), c(bed[i + 2].x, bed[i + 2].z), p(v.x, v.z);
      const float d = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
      if (std::abs(d) < 1e-9f) continue;
      const float u = ((p.x - a.x) * (c.y - a.y) - (c.x - a.x) * (p.y - a.y)) / d;
      const float w = ((b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y)) / d;
      if (u < -1e-4f || w < -1e-4f || u + w > 1.0001f) continue;
      best = std::max(best, bed[i].y + u * (bed[i + 1].y - bed[i].y) + w * (bed[i + 2].y - bed[i].y));
    }
    return best;
  };
  // A side's lower edge lies under the ballast but no more than a few centimetres deep
  // (the uphill one deepest on the climb); its upper edge and the top stand clear of it.
  std::size_t lower = 0, upper = 0;
  for (const ModelPart& p : parts) {
    if (p.name.rfind("Track", 0) != 0) continue;
    const engine::Mesh& m = *p.mesh;
    // Far off the piece is drawn as its rails alone: some of its triangles, no sleeper's.
    EXPECT_EQ(p.farFrom, style.sleepersDrawnTo);
    ASSERT_GT(m.farCount, 0u) << p.name;
    ASSERT_LT(m.farFirst + m.farCount, m.indices.size()) << p.name;
    for (std::size_t i = m.farFirst; i < m.farFirst + m.farCount; ++i)
      EXPECT_NE(m.colors[m.indices[i]], style.sleeperColour) << p.name;
    for (std::size_t i = 0; i < m.positions.size(); ++i) {
      if (m.colors[i] != style.sleeperColour) continue;
      const glm::vec3 v = m.positions[i];
      const float under = bedUnder(v);
      ASSERT_GT(under, -1e8f) << "a sleeper off the bed at " << v.x << "," << v.z;
      if (v.y - under > 0.02f) {
        ++upper;
        continue;
      }
      ++lower;
      EXPECT_LT(v.y, under) << "a sleeper's side shows a gap at " << v.x << "," << v.y << "," << v.z;
      EXPECT_GT(v.y, under - 0.04f) << v.x << "," << v.y << "," << v.z;
    }
  }
  // Twelve corners a sleeper: four on top, two of each side's four down in the ballast.
  EXPECT_GT(lower, 300u);
  EXPECT_EQ(upper, 2 * lower);
}

TEST(Forest, EachSquareHoldsItsOwnTreesWithACheaperFarModelInsideTheNearOnesBounds) {
  const TreeSpot trees[] = {
      {TreeKind::Conifer, {{10.0f, 0.0f, 10.0f}, 0.0f, 1.0f}},   {TreeKind::Broadleaf, {{90.0f, 1.0f, 40.0f}, 70.0f, 1.3f}},
      {TreeKind::Poplar, {{150.0f, 0.0f, 20.0f}, 10.0f, 0.8f}},  {TreeKind::Conifer, {{-1.0f, 0.0f, 50.0f}, 0.0f, 1.0f}},
      {TreeKind::Broadleaf, {{99.0f, 2.0f, 99.0f}, 200.0f, 1.0f}},
  };
  const auto parts = buildForest(trees, 100.0f, 180.0f);
  // Squares [0,100) x [0,100) with three trees, [100,200) with one, [-100,0) with one.
  ASSERT_EQ(parts.size(), 3u);
  std::size_t nearTriangles = 0;
  for (const ModelPart& p : parts) {
    ASSERT_TRUE(p.mesh && p.farMesh);
    EXPECT_EQ(p.farFrom, 180.0f);
    EXPECT_LT(p.farMesh->triangleCount(), p.mesh->triangleCount());
    nearTriangles += p.mesh->triangleCount();
    // The renderer culls by the near mesh's bounds: the far one keeps within them, but for
    // the corners of its fewer sides.
    Bounds near, far;
    for (const glm::vec3& v : p.mesh->positions) near.min = glm::min(near.min, v), near.max = glm::max(near.max, v);
    for (const glm::vec3& v : p.farMesh->positions) far.min = glm::min(far.min, v), far.max = glm::max(far.max, v);
    for (int k = 0; k < 3; ++k) {
      EXPECT_GE(far.min[k], near.min[k] - 0.25f);
      EXPECT_LE(far.max[k], near.max[k] + 0.25f);
    }
    // Every tree of a part stands in one square (a crown reaches at most a few metres out).
    EXPECT_LT(std::floor((near.max.x - 4.0f) / 100.0f), std::floor((near.min.x + 4.0f) / 100.0f) + 1.0f);
  }
  std::size_t expected = 0;
  for (const TreeSpot& t : trees) expected += buildTree(t.kind).triangleCount();
  EXPECT_EQ(nearTriangles, expected);
}

TEST(Terrain, MeetsTheTrackBedAndKeepsItsOwnShapeAwayFromIt) {
  TerrainSettings ground;
  ground.min = {-100.0f, -100.0f};
  ground.max = {100.0f, 100.0f};
  ground.relief = 30.0f;
  ground.tracks.push_back({{0.0f, 2.0f, -100.0f}, {0.0f, 2.0f, 100.0f}});
  const Terrain withTrack(ground);
  TerrainSettings bare = ground;
  bare.tracks.clear();
  const Terrain without(bare);
  for (float z = -90.0f; z <= 90.0f; z += 7.0f) {
    // Under the ballast's top the ground never shows through, at the centre or the shoulder.
    for (float x : {0.0f, 1.75f, -3.0f}) EXPECT_LT(withTrack.heightAt(x, z), 2.0f + kBallastTop) << x << "," << z;
    EXPECT_NEAR(withTrack.heightAt(0.0f, z), 2.0f + kBedBottom + 0.2f, 1e-4f);
    EXPECT_NEAR(withTrack.heightAt(60.0f, z), without.heightAt(60.0f, z), 1e-4f);
    // From the bed out to its own shape the ground climbs without a step (the hills
    // rise at most about 0.8 m a metre here, the blend adds up to 1.5).
    for (float x = 0.0f; x < 60.0f; x += 0.5f)
      EXPECT_LT(std::abs(withTrack.heightAt(x + 0.5f, z) - withTrack.heightAt(x, z)), 1.2f) << x << "," << z;
    // However far the ground stops feeling it, the track's distance is still measured.
    EXPECT_NEAR(withTrack.distanceToTrack(95.0f, z), 95.0f, 1e-3f);
  }
  // The mesh follows the same heights.
  const auto pieces = withTrack.build();
  ASSERT_FALSE(pieces.empty());
  for (const ModelPart& p : pieces)
    for (std::size_t i = 0; i < p.mesh->positions.size(); i += 37) {
      const glm::vec3 v = p.mesh->positions[i];
      EXPECT_FLOAT_EQ(v.y, withTrack.heightAt(v.x, v.z));
    }
}

TEST(Terrain, PiecesComeInEvenSizesAndFarOffKeepTheirEdgesWholeWithFewerTriangles) {
  const struct {
    float width, depth, cell;
    std::size_t pieces;
  } cases[] = {
      {200.0f, 200.0f, 8.0f, 4},  // 25 cells a side: 13 and 12, no sliver of one
      {96.0f, 104.0f, 8.0f, 1},   // 12 x 13 cells: a single row the halving leaves over
      {24.0f, 16.0f, 8.0f, 1},    // 3 x 2
      {8.0f, 8.0f, 8.0f, 1},      // one cell, nothing to halve
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.depth));
    TerrainSettings ground;
    ground.min = {-40.0f, 10.0f};
    ground.max = ground.min + glm::vec2(c.width, c.depth);
    ground.cell = c.cell;
    ground.relief = 20.0f;
    ground.tracks.push_back({{-40.0f, 2.0f, 10.0f}, {160.0f, 2.0f, 210.0f}});
    const auto pieces = Terrain(ground).build();
    ASSERT_EQ(pieces.size(), c.pieces);
    float area = 0.0f;
    for (const ModelPart& p : pieces) {
      EXPECT_EQ(p.farFrom, ground.coarseFrom);
      const engine::Mesh& m = *p.mesh;
      // The far triangles follow the near ones, over the same vertices.
      ASSERT_EQ(m.farFirst, m.nearCount);
      ASSERT_EQ(m.farFirst + m.farCount, m.indices.size());
      const std::span<const std::uint32_t> far(m.indices.data() + m.farFirst, m.farCount);
      Bounds box;
      for (const glm::vec3& v : m.positions) box.min = glm::min(box.min, v), box.max = glm::max(box.max, v);
      EXPECT_GE(box.max.x - box.min.x, std::min(c.width, 90.0f));
      auto onRim = [&box](glm::vec3 v) { return v.x == box.min.x || v.x == box.max.x || v.z == box.min.z || v.z == box.max.z; };
      // Every vertex on the piece's rim is a corner of the far triangles: the edges meet
      // the neighbours' full grids.
      std::vector<bool> used(m.positions.size(), false);
      for (std::uint32_t i : far) used[i] = true;
      for (std::size_t i = 0; i < m.positions.size(); ++i)
        EXPECT_TRUE(used[i] || !onRim(m.positions[i])) << "rim vertex " << m.positions[i].x << "," << m.positions[i].z << " left out";
      // Facing up and covering the piece once: the triangles' areas in plan add up to it.
      float farArea = 0.0f;
      for (std::size_t i = 0; i + 2 < far.size(); i += 3) {
        const glm::vec3 a = m.positions[far[i]], b = m.positions[far[i + 1]], cc = m.positions[far[i + 2]];
        const float up = glm::cross(b - a, cc - a).y;
        EXPECT_GT(up, 0.0f) << "triangle " << i / 3;
        farArea += 0.5f * up;
      }
      EXPECT_NEAR(farArea, (box.max.x - box.min.x) * (box.max.z - box.min.z), 1e-2f);
      area += farArea;
      // No crack inside: an edge only one triangle has runs along the rim.
      std::map<std::pair<std::uint32_t, std::uint32_t>, int> edges;
      for (std::size_t i = 0; i + 2 < far.size(); i += 3)
        for (std::size_t e = 0; e < 3; ++e) {
          const std::uint32_t a = far[i + e], b = far[i + (e + 1) % 3];
          ++edges[{std::min(a, b), std::max(a, b)}];
        }
      for (const auto& [edge, count] : edges) {
        if (count == 2) continue;
        const glm::vec3 a = m.positions[edge.first], b = m.positions[edge.second];
        const bool alongRim = (a.x == b.x && (a.x == box.min.x || a.x == box.max.x)) ||
                              (a.z == b.z && (a.z == box.min.z || a.z == box.max.z));
        EXPECT_TRUE(count == 1 && alongRim) << "an open edge from " << a.x << "," << a.z << " to " << b.x << "," << b.z;
      }
      const std::size_t near = m.triangleCount(), farTriangles = far.size() / 3;
      EXPECT_EQ(near * 3, m.nearCount);
      EXPECT_LE(farTriangles, near >= 200 ? near * 6 / 10 : near);
    }
    EXPECT_NEAR(area, c.width * c.depth, 0.1f);
  }
}

TEST(Signs, LettersLandOnTheBoardAndUnknownCharactersStayBlank) {
  const glm::vec3 ink(0, 0, 0), board(1, 1, 1);
  const auto t = signTexture("I#", ink, board, 6);
  ASSERT_EQ(t->width, 4 * 6);
  ASSERT_EQ(t->height, 11);
  EXPECT_NEAR(signAspect("I#"), static_cast<float>(t->width) / static_cast<float>(t->height), 1e-5f);
  auto at = [&](int x, int y) { return t->rgba[static_cast<std::size_t>((y * t->width + x) * 4)]; };
  // 'I' fills its middle column (x = 6 + 2) from row 2 to row 8; '#' is not a letter we draw.
  for (int y = 2; y <= 8; ++y) EXPECT_EQ(at(8, y), 0) << y;
  EXPECT_EQ(at(7, 5), 255);
  for (int y = 2; y <= 8; ++y)
    for (int x = 12; x < 17; ++x) EXPECT_EQ(at(x, y), 255);
  EXPECT_EQ(signTexture(std::string(200, 'A'), ink, board)->width, (64 + 2) * 12);
}
