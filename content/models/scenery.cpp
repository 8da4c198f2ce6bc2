#include "content/models/scenery.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#define GLM_FORCE_SILENT_WARNINGS
#include <glm/gtc/matrix_transform.hpp>

#include "content/models/mesh_builder.hpp"
#include "content/models/textures.hpp"
#include "content/models/track.hpp"

namespace content::models {

namespace {

using glm::vec2;
using glm::vec3;
using glm::vec4;

const vec4 kGlass = rgb(40, 52, 66);
const vec4 kVerge = rgb(98, 128, 62);  // grass by a road, a shade of the fields

std::uint32_t mix(std::uint32_t a, std::uint32_t b) {
  std::uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u + (a << 6) + (a >> 2));
  h = (h ^ (h >> 15)) * 0x2C1B3C6Du;
  return h ^ (h >> 12);
}
float unit(std::uint32_t h) { return static_cast<float>(h & 0xffffffu) / static_cast<float>(0xffffff); }

// `slot` names the noise (each octave of the ground, its patches): a terrain's grid passes
// through each cell of the coarser noises many times in a row, so the corners of the last
// cell of each are kept.
constexpr int kNoiseSlots = 5;
float valueNoise(float x, float z, std::uint32_t seed, int slot) {
  // The cell's corner: floor, for coordinates well within an int.
  const int x0 = static_cast<int>(x) - (x < static_cast<float>(static_cast<int>(x)) ? 1 : 0);
  const int z0 = static_cast<int>(z) - (z < static_cast<float>(static_cast<int>(z)) ? 1 : 0);
  float fx = x - static_cast<float>(x0), fz = z - static_cast<float>(z0);
  fx = fx * fx * (3.0f - 2.0f * fx);
  fz = fz * fz * (3.0f - 2.0f * fz);
  struct Cell {
    std::uint32_t seed;
    int x0, z0;
    bool set;
    float a, b, c, d;
  };
  thread_local Cell cells[kNoiseSlots];
  Cell& cell = cells[slot];
  if (!cell.set || cell.seed != seed || cell.x0 != x0 || cell.z0 != z0) {
    auto at = [&](int i, int j) {
      return unit(mix(mix(static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j)), seed));
    };
    cell = {seed, x0, z0, true, at(x0, z0), at(x0 + 1, z0), at(x0, z0 + 1), at(x0 + 1, z0 + 1)};
  }
  return (cell.a + (cell.b - cell.a) * fx) * (1.0f - fz) + (cell.c + (cell.d - cell.c) * fx) * fz;
}

float smoothstep(float e0, float e1, float x) {
  const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

ModelPart part(std::string name, engine::Mesh mesh) {
  ModelPart p;
  p.name = std::move(name);
  p.mesh = drawOnly(std::move(mesh));
  return p;
}

}  // namespace

// Terrain ----------------------------------------------------------------------------

Terrain::Terrain(TerrainSettings settings) : settings_(std::move(settings)) {
  constexpr std::size_t kRunSegments = 8;
  for (std::size_t l = 0; l < settings_.tracks.size(); ++l) {
    const auto& line = settings_.tracks[l];
    for (std::size_t first = 1; first < line.size(); first += kRunSegments) {
      Run run{l, first, std::min(line.size(), first + kRunSegments), vec2(line[first - 1].x, line[first - 1].z),
              vec2(line[first - 1].x, line[first - 1].z)};
      for (std::size_t i = first; i < run.last; ++i) {
        run.lo = glm::min(run.lo, vec2(line[i].x, line[i].z));
        run.hi = glm::max(run.hi, vec2(line[i].x, line[i].z));
      }
      runs_.push_back(run);
    }
  }
}

float Terrain::natural(float x, float z) const {
  float h = 0.0f, amp = 1.0f, freq = 1.0f / 120.0f, total = 0.0f;
  for (int o = 0; o < 4; ++o) {
    h += amp * valueNoise(x * freq, z * freq, settings_.seed + static_cast<std::uint32_t>(o) * 17u, o);
    total += amp;
    amp *= 0.45f;
    freq *= 2.1f;
  }
  return settings_.baseHeight + settings_.relief * (h / total - 0.35f);
}

// The verge's colour reaches this far past the flat bed.
constexpr float kVergeWidth = 6.0f;

float Terrain::influence() const { return settings_.flatWidth + std::max(settings_.blendWidth, kVergeWidth); }

void Terrain::nearest(float x, float z, float& distance, float& trackHeight, Hint* hint, float reach) const {
  distance = std::numeric_limits<float>::max();
  trackHeight = 0.0f;
  const vec2 p(x, z);
  auto along = [&p](const glm::vec3& from, const glm::vec3& to, float& t) {
    const vec2 a(from.x, from.z), b(to.x, to.z);
    const vec2 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    t = len2 > 1e-9f ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return glm::distance(p, a + ab * t);
  };
  // A run whose box lies farther than a segment already known cannot hold the nearest;
  // the margin keeps rounding from passing over a segment as near as that one.
  constexpr float kMargin = 0.01f;
  float bound = reach;
  if (hint && hint->set) {
    float t;
    bound = std::min(bound, along(settings_.tracks[runs_[hint->run].line][hint->segment - 1],
                                  settings_.tracks[runs_[hint->run].line][hint->segment], t));
  }
  for (std::size_t r = 0; r < runs_.size(); ++r) {
    const Run& run = runs_[r];
    const vec2 outside = glm::max(glm::max(run.lo - p, p - run.hi), vec2(0.0f));
    const float within = std::min(distance, bound) + kMargin;
    if (glm::dot(outside, outside) > within * within) continue;
    const auto& line = settings_.tracks[run.line];
    for (std::size_t i = run.first; i < run.last; ++i) {
      float t;
      const float d = along(line[i - 1], line[i], t);
      if (d < distance) {
        distance = d;
        trackHeight = line[i - 1].y + (line[i].y - line[i - 1].y) * t;
        if (hint) *hint = {r, i, true};
      }
    }
  }
  if (distance > reach) {
    distance = std::numeric_limits<float>::max();
    trackHeight = 0.0f;
  }
}

float Terrain::distanceToTrack(float x, float z) const {
  float d, h;
  nearest(x, z, d, h);
  return d;
}

float Terrain::heightAt(float x, float z) const {
  float d, trackY;
  nearest(x, z, d, trackY, nullptr, influence());
  return heightNear(x, z, d, trackY);
}

float Terrain::heightNear(float x, float z, float d, float trackY) const {
  float h = natural(x, z);
  if (d < std::numeric_limits<float>::max()) {
    // The bed level sits just above the ballast's toe so the stones bury their edge.
    const float bed = trackY + kBedBottom + 0.2f;
    h = bed + (h - bed) * smoothstep(settings_.flatWidth, settings_.flatWidth + settings_.blendWidth, d);
  }
  for (const Pond& pond : settings_.ponds) {
    const float r = glm::distance(vec2(x, z), pond.centre);
    const float bottom = pond.waterLevel - 1.2f;
    const float t = smoothstep(pond.radius + 6.0f, pond.radius * 0.6f, r);
    h = h + (std::min(h, bottom) - h) * t;
  }
  return h;
}

namespace {

// Where a run of n cells is cut into pieces of about `about` cells, as evenly as it goes:
// 25 cells make pieces of 13 and 12, not 12, 12 and a sliver of one that costs a draw.
std::vector<int> cuts(int n, int about) {
  const int pieces = std::max(1, static_cast<int>(std::lround(static_cast<float>(n) / static_cast<float>(std::max(about, 1)))));
  std::vector<int> out;
  for (int k = 0; k <= pieces; ++k) out.push_back(n * k / pieces);
  return out;
}

// A piece of ground as it is drawn far off: the triangles of its grid of cellsX x cellsZ
// cells (vertices row by row, as Terrain::build lays them) with every other row and
// column. Along the piece's edges, and beside the odd single row or column the halving
// leaves, a doubled cell keeps the vertices between its corners, fanned about its
// middle: the edges then meet the neighbouring pieces' full grids with no crack between.
// The vertices are the near grid's own, so the light on them does not change.
std::vector<std::uint32_t> coarseGround(int cellsX, int cellsZ) {
  const int w = cellsX + 1;
  auto lines = [](int cells) {
    std::vector<int> at;
    for (int i = 0; i < cells; i += 2) at.push_back(i);
    at.push_back(cells);
    return at;
  };
  const std::vector<int> xs = lines(cellsX), zs = lines(cellsZ);
  const int kx = static_cast<int>(xs.size()) - 1, kz = static_cast<int>(zs.size()) - 1;
  auto single = [&](int k, int l) { return xs[k + 1] - xs[k] != 2 || zs[l + 1] - zs[l] != 2; };
  auto vertex = [w](int i, int j) { return static_cast<std::uint32_t>(j * w + i); };
  std::vector<std::uint32_t> out;
  auto triangle = [&out](std::uint32_t a, std::uint32_t b, std::uint32_t c) { out.insert(out.end(), {a, b, c}); };
  for (int l = 0; l < kz; ++l) {
    for (int k = 0; k < kx; ++k) {
      const int i0 = xs[k], j0 = zs[l];
      if (single(k, l)) {
        // Counter-clockwise seen from above, split as the near grid is.
        for (int j = j0; j < zs[l + 1]; ++j)
          for (int i = i0; i < xs[k + 1]; ++i) {
            triangle(vertex(i, j), vertex(i, j + 1), vertex(i + 1, j + 1));
            triangle(vertex(i, j), vertex(i + 1, j + 1), vertex(i + 1, j));
          }
        continue;
      }
      const bool left = k == 0 || single(k - 1, l), right = k == kx - 1 || single(k + 1, l);
      const bool top = l == 0 || single(k, l - 1), bottom = l == kz - 1 || single(k, l + 1);
      if (!left && !right && !top && !bottom) {
        triangle(vertex(i0, j0), vertex(i0, j0 + 2), vertex(i0 + 2, j0 + 2));
        triangle(vertex(i0, j0), vertex(i0 + 2, j0 + 2), vertex(i0 + 2, j0));
        continue;
      }
      // Round the cell in the grid's winding, with the middles of the sides that keep theirs.
      std::uint32_t ring[8];
      int n = 0;
      ring[n++] = vertex(i0, j0);
      if (left) ring[n++] = vertex(i0, j0 + 1);
      ring[n++] = vertex(i0, j0 + 2);
      if (bottom) ring[n++] = vertex(i0 + 1, j0 + 2);
      ring[n++] = vertex(i0 + 2, j0 + 2);
      if (right) ring[n++] = vertex(i0 + 2, j0 + 1);
      ring[n++] = vertex(i0 + 2, j0);
      if (top) ring[n++] = vertex(i0 + 1, j0);
      const std::uint32_t middle = vertex(i0 + 1, j0 + 1);
      for (int r = 0; r < n; ++r) triangle(ring[r], ring[(r + 1) % n], middle);
    }
  }
  return out;
}

}  // namespace

std::vector<ModelPart> Terrain::build() const {
  std::vector<ModelPart> out;
  const float cell = std::max(settings_.cell, 0.5f);
  const int nx = std::max(1, static_cast<int>(std::ceil((settings_.max.x - settings_.min.x) / cell)));
  const int nz = std::max(1, static_cast<int>(std::ceil((settings_.max.y - settings_.min.y) / cell)));
  const int per = std::max(1, static_cast<int>(100.0f / cell));
  const std::vector<int> cutsX = cuts(nx, per), cutsZ = cuts(nz, per);
  const vec4 meadow = settings_.lush, dry = settings_.parched, bank = settings_.bank, verge = rgb(105, 110, 75);
  const float reach = influence();
  for (std::size_t pz = 0; pz + 1 < cutsZ.size(); ++pz) {
    for (std::size_t px = 0; px + 1 < cutsX.size(); ++px) {
      MeshBuilder b("Terrain");
      b.uvScale = 4.0f;
      const int cx = cutsX[px], cz = cutsZ[pz], ex = cutsX[px + 1], ez = cutsZ[pz + 1];
      const int w = ex - cx + 1;
      Hint hint;
      b.reserve(static_cast<std::size_t>(w * (ez - cz + 1)), static_cast<std::size_t>(6 * (ex - cx) * (ez - cz)));
      for (int j = cz; j <= ez; ++j) {
        for (int i = cx; i <= ex; ++i) {
          const float x = settings_.min.x + cell * static_cast<float>(i);
          const float z = settings_.min.y + cell * static_cast<float>(j);
          float d, trackY;
          nearest(x, z, d, trackY, &hint, reach);
          const float y = heightNear(x, z, d, trackY);
          const float patch = valueNoise(x / 23.0f, z / 23.0f, settings_.seed + 99u, kNoiseSlots - 1);
          vec4 c = glm::mix(meadow, dry, std::clamp(patch * 0.8f + (y - settings_.baseHeight) / (settings_.relief * 2.0f), 0.0f, 1.0f));
          c = glm::mix(verge, c, smoothstep(settings_.flatWidth - 1.0f, settings_.flatWidth + kVergeWidth, d));
          for (const Pond& pond : settings_.ponds)
            c = glm::mix(bank, c, smoothstep(pond.radius - 2.0f, pond.radius + 4.0f, glm::distance(vec2(x, z), pond.centre)));
          c.a = 1.0f;
          b.color = c;
          b.vertex({x, y, z}, {0, 1, 0}, {x / b.uvScale, z / b.uvScale});
        }
      }
      for (int j = 0; j < ez - cz; ++j) {
        for (int i = 0; i < ex - cx; ++i) {
          const auto a = static_cast<std::uint32_t>(j * w + i), bb = a + 1, c = a + static_cast<std::uint32_t>(w),
                     d = c + 1;
          // Counter-clockwise seen from above: z grows "down" the screen when x goes right.
          b.triangle(a, c, d);
          b.triangle(a, d, bb);
        }
      }
      engine::Mesh m = b.take();
      smoothNormals(m);
      // The far triangles follow the near ones, over the same vertices.
      const std::vector<std::uint32_t> far = coarseGround(ex - cx, ez - cz);
      m.nearCount = m.farFirst = m.indices.size();
      m.farCount = far.size();
      m.indices.insert(m.indices.end(), far.begin(), far.end());
      ModelPart p = part("Terrain", std::move(m));
      p.material.texture = surfaceTexture(Surface::Grass);
      p.farFrom = settings_.coarseFrom;
      out.push_back(std::move(p));
    }
  }
  return out;
}

// Trees -------------------------------------------------------------------------------

engine::Mesh buildTree(TreeKind kind, bool far) {
  MeshBuilder b(far ? "Tree far" : "Tree");
  b.color = rgb(95, 70, 50);
  const int trunkSides = far ? 4 : 6;
  switch (kind) {
    case TreeKind::Conifer: {
      b.frustum({0, -0.3f, 0}, {0, 2.0f, 0}, 0.22f, 0.15f, trunkSides, false);
      const vec4 greens[] = {rgb(40, 80, 45), rgb(45, 90, 50), rgb(52, 100, 56)};
      float y = 1.4f, r = 2.2f;
      for (int i = 0; i < 3; ++i) {
        b.color = greens[i];
        b.frustum({0, y, 0}, {0, y + 3.4f - 0.5f * static_cast<float>(i), 0}, r, 0.0f, far ? 6 : 9, !far, Shading::Smooth);
        y += 2.2f;
        r *= 0.72f;
      }
      break;
    }
    case TreeKind::Broadleaf: {
      b.frustum({0, -0.3f, 0}, {0, 3.0f, 0}, 0.3f, 0.2f, trunkSides, false);
      if (!far) b.frustum({0, 2.4f, 0}, {0.9f, 3.8f, 0.3f}, 0.13f, 0.08f, 5, false);
      b.color = rgb(70, 115, 50);
      b.ellipsoid({0, 5.0f, 0}, {2.6f, 2.2f, 2.6f}, far ? 6 : 8, far ? 4 : 5);
      b.color = rgb(80, 128, 55);
      b.ellipsoid({1.2f, 4.2f, 0.6f}, {1.7f, 1.5f, 1.7f}, 6, far ? 3 : 4);
      b.color = rgb(62, 105, 46);
      b.ellipsoid({-1.0f, 4.4f, -0.8f}, {1.8f, 1.6f, 1.8f}, 6, far ? 3 : 4);
      break;
    }
    case TreeKind::Poplar: {
      b.color = rgb(215, 210, 200);
      b.frustum({0, -0.3f, 0}, {0, 2.5f, 0}, 0.18f, 0.14f, trunkSides, false);
      b.color = rgb(100, 135, 55);
      b.ellipsoid({0, 5.5f, 0}, {1.3f, 4.0f, 1.3f}, far ? 6 : 7, far ? 4 : 5);
      break;
    }
  }
  return b.take();
}

namespace {

glm::mat4 placing(const Placement& p) {
  return translation(p.position) * rotationY(p.yawDegrees) * glm::scale(glm::mat4(1.0f), vec3(p.scale));
}

}  // namespace

engine::Mesh mergeCopies(const engine::Mesh& mesh, std::span<const Placement> placements) {
  MeshBuilder b(mesh.name);
  // A forest is most of the scenery's vertices: room for every copy at once.
  b.reserve(mesh.positions.size() * placements.size(), mesh.indices.size() * placements.size());
  for (const Placement& p : placements) b.append(mesh, placing(p));
  return b.take();
}

std::vector<ModelPart> buildForest(std::span<const TreeSpot> trees, float cell, float farFrom) {
  static const engine::Mesh models[2][3] = {
      {buildTree(TreeKind::Conifer), buildTree(TreeKind::Broadleaf), buildTree(TreeKind::Poplar)},
      {buildTree(TreeKind::Conifer, true), buildTree(TreeKind::Broadleaf, true), buildTree(TreeKind::Poplar, true)}};
  // The squares in a fixed order (by row, then column), each with its trees in the order given.
  std::vector<std::pair<glm::ivec2, std::size_t>> order;
  order.reserve(trees.size());
  cell = std::max(cell, 1.0f);
  for (std::size_t i = 0; i < trees.size(); ++i) {
    const vec3 p = trees[i].at.position;
    order.push_back({{static_cast<int>(std::floor(p.x / cell)), static_cast<int>(std::floor(p.z / cell))}, i});
  }
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
    return a.first.y != b.first.y ? a.first.y < b.first.y : a.first.x < b.first.x;
  });
  std::vector<ModelPart> out;
  for (std::size_t first = 0; first < order.size();) {
    std::size_t last = first;
    std::size_t vertices[2] = {0, 0}, indices[2] = {0, 0};
    for (; last < order.size() && order[last].first == order[first].first; ++last)
      for (int far = 0; far < 2; ++far) {
        const engine::Mesh& m = models[far][static_cast<int>(trees[order[last].second].kind)];
        vertices[far] += m.positions.size();
        indices[far] += m.indices.size();
      }
    MeshBuilder near("Trees"), far("Trees far");
    near.reserve(vertices[0], indices[0]);
    far.reserve(vertices[1], indices[1]);
    for (std::size_t k = first; k < last; ++k) {
      const TreeSpot& t = trees[order[k].second];
      const glm::mat4 m = placing(t.at);
      near.append(models[0][static_cast<int>(t.kind)], m);
      far.append(models[1][static_cast<int>(t.kind)], m);
    }
    ModelPart p = part("Trees", near.take());
    p.farMesh = drawOnly(far.take());
    p.farFrom = farFrom;
    out.push_back(std::move(p));
    first = last;
  }
  return out;
}

// Buildings ---------------------------------------------------------------------------

namespace {

// Where the windows of a wall half `half` wide go: as many as fit `spacing` apart, centred,
// each wholly inside the wall with a pier at either corner.
std::vector<float> windowCentres(float half, float spacing) {
  constexpr float kWindowHalf = 0.5f, kCorner = 0.45f;
  const float room = 2.0f * (half - kCorner - kWindowHalf);
  std::vector<float> at;
  if (room < 0.0f) return at;
  const int count = 1 + static_cast<int>(std::floor(room / spacing));
  const float first = -0.5f * spacing * static_cast<float>(count - 1);
  for (int i = 0; i < count; ++i) at.push_back(first + spacing * static_cast<float>(i));
  return at;
}

// Windows proud of a wall: along x on the faces z = ±halfD, along z on x = ±halfW.
// Front windows nearer the middle than doorClear are left out: the door is there.
void windowsOnWalls(MeshBuilder& b, float halfW, float halfD, float y0, float y1, float spacing, float doorClear = 0.0f) {
  b.color = kGlass;
  for (float x : windowCentres(halfW, spacing)) {
    if (std::abs(x) >= doorClear) b.box({x - 0.5f, y0, halfD}, {x + 0.5f, y1, halfD + 0.04f});
    b.box({x - 0.5f, y0, -halfD - 0.04f}, {x + 0.5f, y1, -halfD});
  }
  for (float z : windowCentres(halfD, spacing)) {
    b.box({halfW, y0, z - 0.5f}, {halfW + 0.04f, y1, z + 0.5f});
    b.box({-halfW - 0.04f, y0, z - 0.5f}, {-halfW, y1, z + 0.5f});
  }
}

void gableRoof(MeshBuilder& b, float halfW, float halfD, float eaves, float rise, const vec4& colour) {
  const float over = 0.4f;
  b.color = colour;
  // Two slabs meeting at the ridge, along x.
  // Counter-clockwise in (z, y): along the underside to the right, then back over the top.
  const vec2 profile[] = {{-halfD - over, eaves - 0.1f}, {0.0f, eaves + rise}, {halfD + over, eaves - 0.1f},
                          {halfD + over, eaves}, {0.0f, eaves + rise + 0.1f}, {-halfD - over, eaves}};
  // The profile lies in (z, y); turn it so the prism runs along x. Local x of the prism
  // is world -z after a quarter turn, so list the outline mirrored and backwards.
  std::vector<vec2> turned;
  for (auto it = std::rbegin(profile); it != std::rend(profile); ++it) turned.push_back({-it->x, it->y});
  b.push(rotationY(90.0f));
  b.prism(turned, -halfW - over, halfW + over);
  b.pop();
}

void gableEnds(MeshBuilder& b, float halfW, float halfD, float eaves, float rise, const vec4& wall) {
  b.color = wall;
  for (float side : {-1.0f, 1.0f}) {
    const vec3 p0(side * halfW, eaves, side * halfD), p1(side * halfW, eaves, -side * halfD), p2(side * halfW, eaves + rise, 0.0f);
    const vec3 tri[] = {p0, p1, p2};
    b.polygon(tri);
  }
}

}  // namespace

engine::Mesh buildHouse(float width, float depth, int storeys, vec4 wall, vec4 roof, std::uint32_t seed) {
  MeshBuilder b("House");
  const float halfW = width * 0.5f, halfD = depth * 0.5f;
  const float eaves = 0.3f + 2.8f * static_cast<float>(std::max(storeys, 1));
  b.color = rgb(90, 85, 80);
  b.box({-halfW - 0.1f, -1.0f, -halfD - 0.1f}, {halfW + 0.1f, 0.3f, halfD + 0.1f});  // plinth into the ground
  b.color = wall;
  b.box({-halfW, 0.3f, -halfD}, {halfW, eaves, halfD});
  const float rise = std::min(depth * 0.45f, 3.5f);
  gableEnds(b, halfW, halfD, eaves, rise, wall);
  gableRoof(b, halfW, halfD, eaves, rise, roof);
  for (int s = 0; s < storeys; ++s) {
    const float y0 = 1.2f + 2.8f * static_cast<float>(s);
    windowsOnWalls(b, halfW, halfD, y0, y0 + 1.2f, 2.6f, s == 0 ? 1.1f : 0.0f);
  }
  b.color = rgb(110, 60, 40);
  b.box({-0.5f, 0.3f, halfD}, {0.5f, 2.4f, halfD + 0.06f});  // door
  if (unit(mix(seed, 3u)) > 0.3f) {
    b.color = rgb(120, 70, 55);
    const float cx = (unit(mix(seed, 5u)) - 0.5f) * width * 0.6f;
    b.box({cx - 0.35f, eaves + rise * 0.5f, -0.8f}, {cx + 0.35f, eaves + rise + 0.9f, -0.1f});
  }
  return b.take();
}

std::vector<ModelPart> buildPlatform(std::span<const glm::vec3> track, float from, float to, float side, float width) {
  std::vector<glm::vec3> path;
  const float len = std::max(to - from, 1.0f);
  const int steps = std::max(1, static_cast<int>(std::ceil(len / 2.0f)));
  for (int i = 0; i <= steps; ++i)
    path.push_back(pointAlong(track, from + len * static_cast<float>(i) / static_cast<float>(steps)).position);
  const float edge = 1.6f, top = 0.76f, bottom = -1.2f;
  auto mirror = [side](std::vector<vec2> p) {
    if (side >= 0.0f) return p;
    std::vector<vec2> m;
    for (auto it = p.rbegin(); it != p.rend(); ++it) m.push_back({-it->x, it->y});
    return m;
  };
  MeshBuilder slab("Platform");
  slab.uvScale = 3.0f;
  slab.color = rgb(200, 196, 188);
  const auto body = mirror({{edge + 0.1f, bottom}, {edge + width, bottom}, {edge + width, top}, {edge, top},
                            {edge, top - 0.12f}, {edge + 0.1f, top - 0.12f}});
  slab.sweep(body, path, true, true);
  ModelPart p = part("Platform", slab.take());
  p.material.texture = surfaceTexture(Surface::Concrete);

  MeshBuilder marks("PlatformEdge");
  marks.color = rgb(235, 235, 230);
  const auto coping = mirror({{edge + 0.45f, top + 0.004f}, {edge, top + 0.004f}});
  marks.sweep(coping, path, false, false);
  marks.color = rgb(240, 200, 30);
  const auto line = mirror({{edge + 0.75f, top + 0.004f}, {edge + 0.6f, top + 0.004f}});
  marks.sweep(line, path, false, false);
  return {std::move(p), part("PlatformEdge", marks.take())};
}

namespace {

// A lettered board: the name on a face `width` by `height` from `bottom` up, at depth z
// facing +z, and lettered the right way round on its back as well when `bothFaces`.
ModelPart nameBoard(const std::string& name, float width, float height, float bottom, float z, bool bothFaces) {
  MeshBuilder s("NameBoard");
  s.color = vec4(1.0f);
  const float l = -width * 0.5f, r = width * 0.5f, t = bottom + height;
  auto face = [&](float at, float normal) {
    // Seen from its own side the board's left edge carries the text's start.
    const float u0 = normal > 0.0f ? 1.0f : 0.0f, u1 = 1.0f - u0;
    const auto i0 = s.vertex({l, bottom, at}, {0, 0, normal}, {u0, 0});
    const auto i1 = s.vertex({r, bottom, at}, {0, 0, normal}, {u1, 0});
    const auto i2 = s.vertex({r, t, at}, {0, 0, normal}, {u1, 1});
    const auto i3 = s.vertex({l, t, at}, {0, 0, normal}, {u0, 1});
    if (normal > 0.0f) {
      s.triangle(i0, i1, i2);
      s.triangle(i0, i2, i3);
    } else {
      s.triangle(i0, i2, i1);
      s.triangle(i0, i3, i2);
    }
  };
  face(z, 1.0f);
  if (bothFaces) face(-z, -1.0f);
  ModelPart board = part("NameBoard", s.take());
  board.material.texture = signTexture(name, {0.1f, 0.12f, 0.3f}, {0.95f, 0.95f, 0.92f});
  return board;
}

}  // namespace

std::vector<ModelPart> buildStationBuilding(const std::string& name, float length) {
  MeshBuilder b("StationBuilding");
  const float halfW = length * 0.5f, halfD = 4.0f, eaves = 4.2f;
  const vec4 brick = rgb(170, 95, 70), trim = rgb(235, 228, 210), roof = rgb(70, 75, 85);
  b.color = rgb(120, 110, 100);
  b.box({-halfW - 0.1f, -2.5f, -halfD - 0.1f}, {halfW + 0.1f, 0.0f, halfD + 0.1f});  // footing down to the ground
  b.color = brick;
  b.box({-halfW, 0.0f, -halfD}, {halfW, eaves, halfD});
  b.color = trim;
  b.box({-halfW - 0.05f, eaves - 0.35f, -halfD - 0.05f}, {halfW + 0.05f, eaves, halfD + 0.05f});
  b.box({-halfW - 0.05f, 0.0f, -halfD - 0.05f}, {halfW + 0.05f, 0.4f, halfD + 0.05f});
  gableEnds(b, halfW, halfD, eaves, 2.6f, brick);
  gableRoof(b, halfW, halfD, eaves, 2.6f, roof);
  // Tall windows and a pair of doors on the platform side.
  b.color = kGlass;
  for (float x = -halfW + 1.5f; x < halfW - 1.0f; x += 2.2f) {
    if (std::abs(x) < 1.5f) continue;
    b.box({x - 0.55f, 1.0f, halfD}, {x + 0.55f, 3.1f, halfD + 0.04f});
    b.box({x - 0.55f, 1.0f, -halfD - 0.04f}, {x + 0.55f, 3.1f, -halfD});
  }
  b.color = rgb(60, 90, 70);
  b.box({-1.2f, 0.0f, halfD}, {1.2f, 3.0f, halfD + 0.06f});
  // Canopy over the platform on slim columns.
  b.color = rgb(60, 100, 75);
  const float depth = 4.5f;
  for (float x = -halfW + 1.0f; x <= halfW - 0.9f; x += (length - 2.0f) / 4.0f)
    b.cylinder({x, 0.0f, halfD + depth - 0.5f}, {x, 3.6f, halfD + depth - 0.5f}, 0.1f, 8);
  const vec2 canopy[] = {{-0.0f, 3.9f}, {depth, 3.55f}, {depth, 3.75f}, {0.0f, 4.1f}};
  std::vector<vec2> turned;
  for (auto it = std::rbegin(canopy); it != std::rend(canopy); ++it) turned.push_back({-(it->x + halfD), it->y});
  b.push(rotationY(90.0f));
  b.prism(turned, -halfW - 0.5f, halfW + 0.5f);
  b.pop();
  b.color = rgb(110, 110, 110);
  b.box({halfW * 0.5f - 0.4f, eaves + 1.0f, -1.0f}, {halfW * 0.5f + 0.4f, eaves + 3.3f, -0.2f});
  // The name board hangs under the canopy's edge, readable from the train; its frame and
  // hangers belong to the building so that only the board's face carries the lettering.
  const float boardH = 0.7f, boardW = std::min(boardH * signAspect(name), length);
  const float zf = halfD + depth - 0.3f;
  b.color = rgb(40, 40, 45);
  b.box({-boardW * 0.5f - 0.05f, 2.7f, zf - 0.06f}, {boardW * 0.5f + 0.05f, 2.75f + boardH + 0.05f, zf - 0.01f});
  for (float x : {-boardW * 0.35f, boardW * 0.35f}) b.box({x - 0.03f, 2.75f + boardH, zf - 0.05f}, {x + 0.03f, 3.7f, zf - 0.02f});
  ModelPart building = part("StationBuilding", b.take());

  return {std::move(building), nameBoard(name, boardW, boardH, 2.75f, zf, false)};
}

std::vector<ModelPart> buildPlatformSign(const std::string& name) {
  const float h = 0.8f, w = std::min(h * signAspect(name), 6.0f), bottom = 2.3f, z = 0.05f;
  MeshBuilder b("PlatformSign");
  b.color = rgb(40, 40, 45);
  b.box({-w * 0.5f - 0.06f, bottom - 0.06f, -z + 0.01f}, {w * 0.5f + 0.06f, bottom + h + 0.06f, z - 0.01f});
  for (float x : {-w * 0.4f, w * 0.4f}) b.box({x - 0.05f, 0.0f, -0.05f}, {x + 0.05f, bottom, 0.05f});
  return {part("PlatformSign", b.take()), nameBoard(name, w, h, bottom, z, true)};
}

SignalModel buildSignal(float mastHeight) {
  SignalModel out;
  MeshBuilder b("Mast");
  b.color = rgb(70, 72, 75);
  b.box({-0.4f, -0.9f, -0.4f}, {0.4f, 0.1f, 0.4f});  // foundation
  b.color = rgb(120, 122, 126);
  b.cylinder({0, 0.1f, 0}, {0, mastHeight, 0}, 0.09f, 10);
  // Head: a black board with a hood over each lens.
  const float hy = mastHeight - 0.2f;
  b.color = rgb(25, 25, 28);
  b.bevelBox({-0.35f, hy - 0.6f, 0.08f}, {0.35f, hy + 0.95f, 0.3f}, 0.06f);
  b.color = rgb(240, 240, 240);
  b.box({-0.42f, hy - 0.65f, 0.05f}, {0.42f, hy + 1.0f, 0.08f});  // white backboard
  const float redY = hy + 0.5f, greenY = hy - 0.15f;
  for (float y : {redY, greenY}) {
    b.color = rgb(25, 25, 28);
    // Hood: an open half tube over the lens.
    for (int i = 0; i < 5; ++i) {
      const float a0 = 3.14159f * static_cast<float>(i) / 5.0f, a1 = 3.14159f * static_cast<float>(i + 1) / 5.0f;
      const vec3 p0(0.2f * std::cos(a0), y + 0.2f * std::sin(a0), 0.3f), p1(0.2f * std::cos(a1), y + 0.2f * std::sin(a1), 0.3f);
      b.quad(p1, p0, p0 + vec3(0, 0, 0.25f), p1 + vec3(0, 0, 0.25f));
      b.quad(p0, p1, p1 + vec3(0, 0, 0.25f), p0 + vec3(0, 0, 0.25f));
    }
    b.color = rgb(45, 40, 40);  // the unlit lens behind the lamp
    b.disc({0, y, 0.305f}, {0, 0, 1}, 0.15f, 14);
  }
  b.color = rgb(90, 90, 90);  // ladder
  for (float x : {-0.22f, 0.22f}) b.box({x - 0.02f, 0.2f, -0.3f}, {x + 0.02f, hy - 0.6f, -0.26f});
  for (float y = 0.5f; y < hy - 0.7f; y += 0.35f) b.box({-0.22f, y, -0.3f}, {0.22f, y + 0.03f, -0.27f});
  out.parts.push_back(part("Mast", b.take()));
  for (int i = 0; i < 2; ++i) {
    const bool red = i == 0;
    MeshBuilder l(red ? "RedLamp" : "GreenLamp");
    l.color = vec4(1.0f);
    l.disc({0, 0, 0.0f}, {0, 0, 1}, 0.14f, 14);
    ModelPart p = part(red ? "RedLamp" : "GreenLamp", l.take());
    const vec3 c = red ? vec3(1.0f, 0.12f, 0.08f) : vec3(0.15f, 1.0f, 0.35f);
    p.material.color = vec4(c, 1.0f);
    p.material.emission = c;
    p.material.unlit = true;
    p.position = {0.0f, red ? redY : greenY, 0.32f};
    (red ? out.redLamp : out.greenLamp) = p.position;
    out.parts.push_back(std::move(p));
  }
  return out;
}

std::vector<ModelPart> buildLevelCrossing(float roadWidth, float approach, float drop) {
  const float halfR = roadWidth * 0.5f;
  MeshBuilder deck("CrossingDeck");
  // Panels between and beside the rails, leaving flangeways by the rails.
  deck.color = rgb(60, 58, 56);
  const float inner = kGauge * 0.5f - 0.05f, outer = kGauge * 0.5f + 0.12f;
  deck.box({-inner, -0.15f, -halfR}, {inner, -0.005f, halfR});
  deck.box({outer, -0.15f, -halfR}, {2.0f, -0.005f, halfR});
  deck.box({-2.0f, -0.15f, -halfR}, {-outer, -0.005f, halfR});
  // The road ramps down to the ground on both sides.
  deck.color = rgb(70, 70, 72);
  for (float side : {-1.0f, 1.0f}) {
    std::vector<vec3> path;
    const int steps = 8;
    for (int i = 0; i <= steps; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(steps);
      const float x = side * (2.0f + approach * t);
      path.push_back({x, -0.005f - drop * t * t * (3.0f - 2.0f * t), 0.0f});
    }
    // The sweep's right is to the right of travel: for a path heading -x, flip the outline.
    const vec2 road[] = {{halfR, 0.0f}, {-halfR, 0.0f}};
    deck.color = rgb(70, 70, 72);
    deck.sweep(road, path, false, false);
    // Verges down to the ground instead of the ramp's side walls.
    deck.color = kVerge;
    const vec2 verges[][2] = {{{halfR + 1.2f, -0.9f}, {halfR, 0.0f}}, {{-halfR, 0.0f}, {-halfR - 1.2f, -0.9f}}};
    for (const auto& verge : verges) deck.sweep(verge, path, false, false);
  }
  std::vector<ModelPart> parts;
  parts.push_back(part("CrossingDeck", deck.take()));

  MeshBuilder gear("CrossingGear");
  for (float side : {-1.0f, 1.0f}) {
    const float x = side * 3.2f, z = side * (halfR + 0.8f);
    gear.color = rgb(230, 230, 230);
    gear.cylinder({x, -0.5f, z}, {x, 3.2f, z}, 0.07f, 8);
    // Warning cross: two white boards with red rims, turned to face the road.
    for (float a : {35.0f, -35.0f}) {
      gear.push(translation({x, 2.8f, z}) * rotationY(side > 0 ? 0.0f : 180.0f) * rotationY(90.0f) * rotationZ(a));
      gear.color = rgb(200, 30, 30);
      gear.box({-0.65f, -0.1f, 0.08f}, {0.65f, 0.1f, 0.1f});
      gear.color = rgb(245, 245, 245);
      gear.box({-0.6f, -0.06f, 0.1f}, {0.6f, 0.06f, 0.115f});
      gear.pop();
    }
    // Barrier: a post with a boom raised upright, striped red and white.
    const float bx = side * 4.5f, bz = side * (halfR + 0.4f);
    gear.color = rgb(240, 240, 240);
    gear.box({bx - 0.2f, -0.5f, bz - 0.2f}, {bx + 0.2f, 1.2f, bz + 0.2f});
    for (int i = 0; i < 6; ++i) {
      gear.color = i % 2 ? rgb(245, 245, 245) : rgb(210, 30, 30);
      const float y0 = 1.2f + static_cast<float>(i) * 0.9f;
      gear.box({bx - 0.06f, y0, bz - 0.06f}, {bx + 0.06f, y0 + 0.9f, bz + 0.06f});
    }
    gear.color = rgb(30, 30, 30);
    for (float dx : {-0.25f, 0.25f}) gear.disc({x + dx, 2.1f, z + side * 0.08f}, {0, 0, side}, 0.13f, 10);
  }
  parts.push_back(part("CrossingGear", gear.take()));
  return parts;
}

engine::Mesh buildRoad(std::span<const glm::vec3> path, float width, float embankment) {
  MeshBuilder b("Road");
  const float half = width * 0.5f;
  // The asphalt, and grass verges that slope from its edges down into the ground, so
  // uneven ground meets the verges and no slab wall shows.
  const vec2 top[] = {{half, 0.0f}, {-half, 0.0f}};
  b.color = rgb(72, 72, 74);
  b.sweep(top, path, false, false);
  b.color = kVerge;
  const float drop = std::max(0.7f, embankment), out = embankment > 0.0f ? 1.5f * embankment : 1.2f;
  const vec2 verges[][2] = {{{half + out, -drop}, {half, 0.0f}}, {{-half, 0.0f}, {-half - out, -drop}}};
  for (const auto& verge : verges) b.sweep(verge, path, false, false);
  b.color = rgb(225, 225, 220);
  for (float side : {-1.0f, 1.0f}) {
    const float x = side * (half - 0.3f);
    const vec2 line[] = {{x + 0.08f, 0.01f}, {x - 0.08f, 0.01f}};
    b.sweep(line, path, false, false);
  }
  return b.take();
}

ModelPart buildWater(float sizeX, float sizeZ, float tile) {
  MeshBuilder b("Water");
  b.color = vec4(1.0f);
  const int nx = std::max(1, static_cast<int>(sizeX / 10.0f)), nz = std::max(1, static_cast<int>(sizeZ / 10.0f));
  for (int j = 0; j <= nz; ++j)
    for (int i = 0; i <= nx; ++i) {
      const float x = -sizeX * 0.5f + sizeX * static_cast<float>(i) / static_cast<float>(nx);
      const float z = -sizeZ * 0.5f + sizeZ * static_cast<float>(j) / static_cast<float>(nz);
      b.vertex({x, 0.0f, z}, {0, 1, 0}, {x / tile, z / tile});
    }
  const auto w = static_cast<std::uint32_t>(nx + 1);
  for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(nz); ++j)
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(nx); ++i) {
      const std::uint32_t a = j * w + i, c = a + w;
      b.triangle(a, c, c + 1);
      b.triangle(a, c + 1, a + 1);
    }
  ModelPart p = part("Water", b.take());
  p.material.texture = surfaceTexture(Surface::Water);
  p.material.color = {0.75f, 0.9f, 1.0f, 0.85f};
  p.material.transparent = true;
  return p;
}

std::vector<ModelPart> buildFan(float radius, int blades) {
  MeshBuilder h("FanHousing");
  h.color = rgb(110, 112, 115);
  // A square frame with a round opening, open at the front so the rotor shows.
  const float r = radius * 1.1f, depth = 0.35f;
  h.box({-r - 0.1f, -r - 0.1f, -depth}, {r + 0.1f, -r, 0.05f});
  h.box({-r - 0.1f, r, -depth}, {r + 0.1f, r + 0.1f, 0.05f});
  h.box({-r - 0.1f, -r, -depth}, {-r, r, 0.05f});
  h.box({r, -r, -depth}, {r + 0.1f, r, 0.05f});
  h.color = rgb(40, 40, 42);
  h.box({-r, -r, -depth}, {r, r, -depth + 0.02f});  // back plate
  h.color = rgb(90, 90, 92);
  h.cylinder({0, 0, -depth + 0.02f}, {0, 0, -0.12f}, 0.12f, 10);
  MeshBuilder rot("FanRotor");
  rot.color = rgb(70, 72, 76);
  rot.cylinder({0, 0, -0.12f}, {0, 0, 0.02f}, 0.16f, 12);
  rot.color = rgb(170, 172, 176);
  blades = std::max(blades, 2);
  for (int i = 0; i < blades; ++i) {
    rot.push(rotationZ(360.0f * static_cast<float>(i) / static_cast<float>(blades)) * rotationY(18.0f));
    const vec2 blade[] = {{0.12f, -0.08f}, {radius, -0.16f}, {radius, 0.16f}, {0.12f, 0.1f}};
    // A thin slab so both faces are seen.
    rot.prism(blade, -0.015f, 0.015f);
    rot.pop();
  }
  ModelPart housing = part("FanHousing", h.take());
  ModelPart rotor = part("FanRotor", rot.take());
  return {std::move(housing), std::move(rotor)};
}

engine::Mesh buildRoadBridge(float span, float deckHeight, float width) {
  MeshBuilder b("Bridge");
  const float halfS = span * 0.5f, halfW = width * 0.5f, abut = 4.0f;
  b.uvScale = 2.0f;
  // Abutments either side of the line, a deck across, and parapets.
  b.color = rgb(150, 140, 125);
  b.box({-halfS - abut, -1.0f, -halfW}, {-halfS, deckHeight, halfW});
  b.box({halfS, -1.0f, -halfW}, {halfS + abut, deckHeight, halfW});
  b.color = rgb(120, 115, 108);
  b.box({-halfS - abut, deckHeight, -halfW}, {halfS + abut, deckHeight + 0.8f, halfW});
  b.color = rgb(160, 150, 135);
  for (float z : {-halfW, halfW - 0.3f})
    b.box({-halfS - abut, deckHeight + 0.8f, z}, {halfS + abut, deckHeight + 1.8f, z + 0.3f});
  b.color = rgb(60, 60, 62);
  b.box({-halfS - abut, deckHeight + 0.8f, -halfW + 0.3f}, {halfS + abut, deckHeight + 0.82f, halfW - 0.3f});
  return b.take();
}

}  // namespace content::models
