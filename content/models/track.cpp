#include "content/models/track.hpp"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "content/models/mesh_builder.hpp"
#include "content/models/textures.hpp"

namespace content::models {

namespace {

constexpr float kChunkLength = 100.0f;
constexpr int kBallastPieces = 5;
constexpr float kSleeperHalfWidth = 0.13f;  // along the line

// Rail cross-section about its own centre, counter-clockwise; the foot's underside is
// never seen, so the outline is left open there.
const glm::vec2 kRail[] = {{0.07f, -kRailHeight}, {0.07f, -0.148f}, {0.012f, -0.135f}, {0.012f, -0.045f},
                           {0.036f, -0.036f},    {0.036f, 0.0f},    {-0.036f, 0.0f},   {-0.036f, -0.036f},
                           {-0.012f, -0.045f},   {-0.012f, -0.135f}, {-0.07f, -0.148f}, {-0.07f, -kRailHeight}};

void sleeper(MeshBuilder& b, const PathPoint& at, float sink, bool onBallast) {
  const glm::vec3 f = glm::normalize(glm::vec3(at.direction.x, 0.0f, at.direction.z));
  const glm::vec3 r(f.z, 0.0f, -f.x);
  glm::mat4 m(1.0f);
  m[0] = glm::vec4(r, 0.0f);
  m[1] = glm::vec4(0.0f, 1.0f, 0.0f, 0.0f);
  m[2] = glm::vec4(f, 0.0f);
  m[3] = glm::vec4(at.position, 1.0f);
  b.push(m);
  // Only the top and the long sides: the ends are small and the underside sits in the
  // ballast, and a line has thousands of sleepers.
  const float x0 = -1.3f, x1 = 1.3f, z0 = -kSleeperHalfWidth, z1 = kSleeperHalfWidth;
  // In ballast the sides stop just under its top: what lies deeper is never seen, yet
  // would be shaded before the ballast is drawn over it. The sleeper lies level while the
  // bed climbs with the line, so on a grade the downhill side goes deeper by what the bed
  // falls over half the sleeper's width.
  const float run = std::hypot(at.direction.x, at.direction.z);
  const float fall = run > 1e-6f ? z1 * std::abs(at.direction.y) / run : 0.0f;
  const float top = -kRailHeight - sink, bottom = kBallastTop - (onBallast ? 0.01f + fall : 0.12f) - sink;
  b.quad({x0, top, z1}, {x1, top, z1}, {x1, top, z0}, {x0, top, z0});
  b.quad({x0, bottom, z1}, {x1, bottom, z1}, {x1, top, z1}, {x0, top, z1});
  b.quad({x1, bottom, z0}, {x0, bottom, z0}, {x0, top, z0}, {x1, top, z0});
  b.pop();
}

// Drops points that lie within a few millimetres of the line through their neighbours.
std::vector<glm::vec3> straightened(const std::vector<glm::vec3>& path) {
  if (path.size() < 3) return path;
  std::vector<glm::vec3> out{path.front()};
  std::size_t anchor = 0;
  for (std::size_t i = 2; i < path.size(); ++i) {
    const glm::vec3 a = path[anchor], b = path[i];
    const glm::vec3 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    bool fits = len2 > 1e-9f;
    for (std::size_t k = anchor + 1; fits && k < i; ++k) {
      const float t = glm::dot(path[k] - a, ab) / len2;
      fits = glm::distance(path[k], a + ab * t) < 0.004f;
    }
    if (!fits) {
      out.push_back(path[i - 1]);
      anchor = i - 1;
    }
  }
  out.push_back(path.back());
  return out;
}

}  // namespace

std::vector<ModelPart> buildTrack(std::span<const glm::vec3> centreline, const TrackStyle& style) {
  std::vector<ModelPart> parts;
  if (centreline.size() < 2) return parts;
  const float total = polylineLength(centreline);
  const int chunks = std::max(1, static_cast<int>(std::ceil(total / kChunkLength - 1e-3f)));
  const float chunkLength = total / static_cast<float>(chunks);
  // Sleepers keep one spacing along the whole line, whatever the chunking.
  float nextSleeper = std::max(style.sleepersFrom, style.sleeperSpacing * 0.5f);
  PathWalker sleepers(centreline), ends(centreline);
  // How far along the line each point lies, summed once: the chunks take their points by it.
  std::vector<float> walked(centreline.size(), 0.0f);
  for (std::size_t i = 1; i < centreline.size(); ++i) walked[i] = walked[i - 1] + glm::distance(centreline[i - 1], centreline[i]);
  std::size_t next = 1;
  MeshBuilder bed("Ballast");
  bed.uvScale = 1.5f;
  bed.color = {0.62f, 0.58f, 0.54f, 1.0f};
  for (int c = 0; c < chunks; ++c) {
    const float from = chunkLength * static_cast<float>(c), to = chunkLength * static_cast<float>(c + 1);
    std::vector<glm::vec3> piece;
    piece.push_back(ends.at(from).position);
    while (next < centreline.size() && walked[next] <= from + 1e-3f) ++next;
    for (std::size_t i = next; i < centreline.size() && walked[i] < to - 1e-3f; ++i) piece.push_back(centreline[i]);
    piece.push_back(ends.at(to).position);

    // Straight runs need no points between their ends; bends keep theirs.
    piece = straightened(piece);
    MeshBuilder steel("Rails");
    steel.color = {0.42f, 0.38f, 0.35f, 1.0f};
    for (float side : {-1.0f, 1.0f}) {
      const auto railLine = offsetPath(piece, side * kGauge * 0.5f + side * 0.036f);
      steel.sweep(kRail, railLine, false, false, Shading::Smooth);
    }
    // The running surface is polished.
    steel.color = {0.68f, 0.66f, 0.64f, 1.0f};
    for (float side : {-1.0f, 1.0f}) {
      const auto railLine = offsetPath(piece, side * kGauge * 0.5f + side * 0.036f);
      std::vector<glm::vec3> lifted(railLine);
      for (auto& p : lifted) p.y += 0.002f;
      const glm::vec2 head[] = {{0.03f, 0.0f}, {-0.03f, 0.0f}};
      steel.sweep(head, lifted, false, false);
    }
    // Far off the piece is drawn as its rails alone, the triangles made so far.
    steel.mesh().farCount = steel.mesh().indices.size();
    steel.color = style.sleeperColour;
    // None hangs over the end of the line.
    for (; nextSleeper < to && nextSleeper <= total - kSleeperHalfWidth; nextSleeper += style.sleeperSpacing)
      sleeper(steel, sleepers.at(nextSleeper), style.sink, style.ballast);
    ModelPart rails;
    rails.name = "Track" + std::to_string(c);
    rails.mesh = drawOnly(steel.take());
    rails.farFrom = style.sleepersDrawnTo;
    parts.push_back(std::move(rails));

    if (style.ballast) {
      const float top = kBallastTop - style.sink;
      const glm::vec2 profile[] = {{kBedHalfWidth, kBedBottom}, {1.75f, top}, {-1.75f, top}, {-kBedHalfWidth, kBedBottom}};
      bed.sweep(profile, piece, false, false);
      // The bed is a few triangles a piece: it is drawn in runs of several pieces, since a
      // draw of its own would cost more than its triangles do.
      if ((c + 1) % kBallastPieces == 0 || c + 1 == chunks) {
        ModelPart ballast;
        ballast.name = "Ballast" + std::to_string(c / kBallastPieces);
        ballast.mesh = drawOnly(bed.take());
        ballast.material.texture = surfaceTexture(Surface::Ballast);
        parts.push_back(std::move(ballast));
      }
    }
  }
  return parts;
}

std::vector<glm::vec3> branchLine(std::span<const glm::vec3> main, float atDistance, float side, float radius,
                                  float spacing, float straight) {
  std::vector<glm::vec3> out;
  const PathPoint start = pointAlong(main, atDistance);
  glm::vec3 f = glm::normalize(glm::vec3(start.direction.x, 0.0f, start.direction.z));
  const glm::vec3 r(f.z, 0.0f, -f.x);
  // Reverse curve: out along one arc, back parallel along the mirrored one. Each arc
  // turns by the angle that gives half the spacing.
  const float half = std::max(spacing * 0.5f, 0.01f);
  const float angle = std::acos(std::clamp(1.0f - half / std::max(radius, 1.0f), -1.0f, 1.0f));
  const float arc = radius * angle;
  const int steps = std::max(2, static_cast<int>(std::ceil(arc / 2.0f)));
  auto along = [&](float s, float k) {  // position on an arc of curvature sign k, distance s
    const float a = s / radius;
    return f * (radius * std::sin(a)) + r * (k * side * radius * (1.0f - std::cos(a)));
  };
  for (int i = 0; i <= steps; ++i) out.push_back(start.position + along(arc * static_cast<float>(i) / static_cast<float>(steps), 1.0f));
  const glm::vec3 mid = out.back();
  for (int i = 1; i <= steps; ++i) {
    const float b = angle * static_cast<float>(i) / static_cast<float>(steps);
    out.push_back(mid + f * (radius * (std::sin(angle) - std::sin(angle - b))) +
                  r * (side * radius * (std::cos(angle - b) - std::cos(angle))));
  }
  const glm::vec3 end = out.back();
  const int runs = std::max(1, static_cast<int>(std::ceil(straight / 2.0f)));
  for (int i = 1; i <= runs; ++i) out.push_back(end + f * (straight * static_cast<float>(i) / static_cast<float>(runs)));
  return out;
}

namespace {

// How far `line` runs to the right of `main`'s point p (heading f), at that point.
float offsetFrom(std::span<const glm::vec3> line, glm::vec3 p, glm::vec3 f) {
  const glm::vec3 r(f.z, 0.0f, -f.x);
  float best = INFINITY, offset = 0.0f;
  for (const glm::vec3& q : line) {
    const float along = std::abs(glm::dot(q - p, f));
    if (along < best) {
      best = along;
      offset = glm::dot(q - p, r);
    }
  }
  return offset;
}

}  // namespace

std::vector<ModelPart> buildPoints(std::span<const glm::vec3> main, std::span<const glm::vec3> branch, float atDistance) {
  std::vector<ModelPart> parts;
  if (main.size() < 2 || branch.size() < 2) return parts;
  const float total = polylineLength(main);

  // The shared bed: from just before the toe until the two beds no longer meet.
  MeshBuilder bed("PointsBallast");
  bed.color = {0.62f, 0.58f, 0.54f, 1.0f};
  // A hair above the main line's bed (and under the sleepers), so it is the one seen.
  const float top = kBallastTop + 0.004f;
  std::vector<std::uint32_t> previous;
  for (float d = std::max(0.0f, atDistance - 4.0f); d <= std::min(total, atDistance + 90.0f); d += 2.0f) {
    const PathPoint at = pointAlong(main, d);
    const glm::vec3 f = glm::normalize(glm::vec3(at.direction.x, 0.0f, at.direction.z));
    const glm::vec3 r(f.z, 0.0f, -f.x);
    const float o = d < atDistance ? 0.0f : offsetFrom(branch, at.position, f);
    const float left = std::min(o, 0.0f), right = std::max(o, 0.0f);
    const glm::vec2 section[] = {{-kBedHalfWidth + left, kBedBottom}, {-1.75f + left, top}, {1.75f + right, top},
                                 {kBedHalfWidth + right, kBedBottom}};
    std::vector<std::uint32_t> ring;
    for (const glm::vec2& q : section) {
      const glm::vec3 world = at.position + r * q.x + glm::vec3(0.0f, q.y, 0.0f);
      ring.push_back(bed.vertex(world, {0, 1, 0}, {world.x / 1.5f, world.z / 1.5f}));
    }
    if (!previous.empty())
      for (std::size_t k = 0; k + 1 < ring.size(); ++k) {
        bed.triangle(previous[k], previous[k + 1], ring[k + 1]);
        bed.triangle(previous[k], ring[k + 1], ring[k]);
      }
    previous = ring;
    if (std::abs(o) > 2.0f * kBedHalfWidth + 0.5f) break;  // the beds have parted
  }
  smoothNormals(bed.mesh());
  ModelPart ballast;
  ballast.name = "PointsBallast";
  ballast.mesh = drawOnly(bed.take());
  ballast.material.texture = surfaceTexture(Surface::Ballast);
  parts.push_back(std::move(ballast));

  // The blades: one from each stock rail, lying against it at the toe; the one on the
  // branch's side follows the main line, the other leads off along the branch.
  const PathPoint toe = pointAlong(main, atDistance);
  const glm::vec3 f = glm::normalize(glm::vec3(toe.direction.x, 0.0f, toe.direction.z));
  const glm::vec3 r(f.z, 0.0f, -f.x);
  const float side = offsetFrom(branch, pointAlong(main, atDistance + 20.0f).position, f) >= 0.0f ? 1.0f : -1.0f;
  constexpr float kBladeLength = 9.0f;
  const float branchTotal = polylineLength(branch);
  auto stretch = [](std::span<const glm::vec3> line, float from, float to) {
    std::vector<glm::vec3> out;
    for (float d = from; d <= to + 1e-3f; d += 1.0f) out.push_back(pointAlong(line, d).position);
    return out;
  };
  MeshBuilder steel("Switch");
  steel.color = {0.6f, 0.58f, 0.56f, 1.0f};
  const glm::vec2 blade[] = {{0.028f, -0.02f}, {0.028f, -0.005f}, {-0.028f, -0.005f}, {-0.028f, -0.02f}};
  const auto straightBlade = offsetPath(stretch(main, atDistance, atDistance + kBladeLength), side * (kGauge * 0.5f - 0.03f));
  steel.sweep(blade, straightBlade, false, false);
  const auto branchCentre = stretch(branch, 0.0f, std::min(kBladeLength, branchTotal));
  const auto turningBlade = offsetPath(branchCentre, -side * (kGauge * 0.5f - 0.03f));
  steel.sweep(blade, turningBlade, false, false);
  // Tie bars across the toe, and the point machine beside the line on the far side.
  steel.color = {0.3f, 0.3f, 0.32f, 1.0f};
  for (float d : {0.6f, 3.2f}) {
    const PathPoint p = pointAlong(main, atDistance + d);
    steel.push(glm::translate(glm::mat4(1.0f), p.position) *
               glm::mat4(glm::mat3(r, glm::vec3(0, 1, 0), f)));
    // Out under the stock rail on the machine's side, to its rods.
    steel.box({side > 0 ? -2.0f : -0.9f, -0.19f, -0.05f}, {side > 0 ? 0.9f : 2.0f, -0.15f, 0.05f});
    steel.pop();
  }
  {
    const PathPoint p = pointAlong(main, atDistance + 0.6f);
    steel.push(glm::translate(glm::mat4(1.0f), p.position - r * (side * 2.3f)) *
               glm::mat4(glm::mat3(r, glm::vec3(0, 1, 0), f)));
    steel.color = {0.36f, 0.4f, 0.34f, 1.0f};
    steel.bevelBox({-0.35f, -0.25f, -0.6f}, {0.35f, 0.25f, 0.6f}, 0.04f);
    steel.pop();
  }
  ModelPart points;
  points.name = "Switch";
  points.mesh = drawOnly(steel.take());
  parts.push_back(std::move(points));
  return parts;
}

}  // namespace content::models
