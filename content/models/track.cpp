#include "content/models/track.hpp"

#include <algorithm>
#include <cmath>

#include "content/models/mesh_builder.hpp"
#include "content/models/textures.hpp"

namespace content::models {

namespace {

constexpr float kChunkLength = 100.0f;

// Rail cross-section about its own centre, counter-clockwise; the foot's underside is
// never seen, so the outline is left open there.
const glm::vec2 kRail[] = {{0.07f, -kRailHeight}, {0.07f, -0.148f}, {0.012f, -0.135f}, {0.012f, -0.045f},
                           {0.036f, -0.036f},    {0.036f, 0.0f},    {-0.036f, 0.0f},   {-0.036f, -0.036f},
                           {-0.012f, -0.045f},   {-0.012f, -0.135f}, {-0.07f, -0.148f}, {-0.07f, -kRailHeight}};

void sleeper(MeshBuilder& b, const PathPoint& at, float sink) {
  const glm::vec3 f = glm::normalize(glm::vec3(at.direction.x, 0.0f, at.direction.z));
  const glm::vec3 r(f.z, 0.0f, -f.x);
  glm::mat4 m(1.0f);
  m[0] = glm::vec4(r, 0.0f);
  m[1] = glm::vec4(0.0f, 1.0f, 0.0f, 0.0f);
  m[2] = glm::vec4(f, 0.0f);
  m[3] = glm::vec4(at.position, 1.0f);
  b.push(m);
  const float top = -kRailHeight - sink, bottom = kBallastTop - 0.12f - sink;
  // Only the top and the long sides: the ends are small and the underside sits in the
  // ballast, and a line has thousands of sleepers.
  const float x0 = -1.3f, x1 = 1.3f, z0 = -0.13f, z1 = 0.13f;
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
  PathWalker sleepers(centreline);
  for (int c = 0; c < chunks; ++c) {
    const float from = chunkLength * static_cast<float>(c), to = chunkLength * static_cast<float>(c + 1);
    std::vector<glm::vec3> piece;
    piece.push_back(pointAlong(centreline, from).position);
    float walked = 0.0f;
    for (std::size_t i = 1; i < centreline.size(); ++i) {
      walked += glm::distance(centreline[i - 1], centreline[i]);
      if (walked > from + 1e-3f && walked < to - 1e-3f) piece.push_back(centreline[i]);
    }
    piece.push_back(pointAlong(centreline, to).position);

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
    steel.color = style.sleeperColour;
    for (; nextSleeper < to && nextSleeper <= total; nextSleeper += style.sleeperSpacing)
      sleeper(steel, sleepers.at(nextSleeper), style.sink);
    ModelPart rails;
    rails.name = "Track" + std::to_string(c);
    rails.mesh = steel.build();
    parts.push_back(std::move(rails));

    if (style.ballast) {
      MeshBuilder bed("Ballast");
      bed.uvScale = 1.5f;
      bed.color = {0.62f, 0.58f, 0.54f, 1.0f};
      const float top = kBallastTop - style.sink;
      const glm::vec2 profile[] = {{kBedHalfWidth, kBedBottom}, {1.75f, top}, {-1.75f, top}, {-kBedHalfWidth, kBedBottom}};
      bed.sweep(profile, piece, false, false);
      ModelPart ballast;
      ballast.name = "Ballast" + std::to_string(c);
      ballast.mesh = bed.build();
      ballast.material.texture = surfaceTexture(Surface::Ballast);
      parts.push_back(std::move(ballast));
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

}  // namespace content::models
