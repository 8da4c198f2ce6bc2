/*
 * Turns a level's lines and scenery settings into drawable parts, then puts those parts into a
 * scene. levelLook builds a LevelLook once per level and caches it; with scenery off it holds the
 * lines alone. makeLook does the building in two stages: tracks, stations, boards, water, tunnels
 * and bridges come first and leave behind ponds and keepout circles, and the ground tiles with
 * their houses and trees then read both. addLevelScenery only reads the finished look, so several
 * scenes can share one. The stop board and barrier meshes stand apart from this and are handed out
 * one by one.
 */
#include "content/level_scenery.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <mutex>
#include <span>

#include <glm/gtc/constants.hpp>

#include "content/drive_scenery.hpp"
#include "content/level_traffic.hpp"
#include "engine/render/components.hpp"

namespace content {
namespace {

namespace m = content::models;

constexpr float kLeadIn = 200.0f;  // visible track before the start, under a long train's coaches
// Side of a square ground tile in metres. The tile grid, the spread of houses and the spread of
// trees all scale with it.
constexpr float kTile = 200.0f;
// A tile is built only if some line comes within this distance of it. The same width is added
// around the lines' bounds, so the tile loops reach far enough out.
constexpr float kCorridor = 170.0f;

// The end point is added separately, so the last step may be shorter than the others: from 0 to 5
// in steps of 2 gives 0, 2, 4, 5. If `to` is not beyond `from`, the result is the single point at
// `to`.
std::vector<glm::vec3> sampled(const Route& route, float from, float to, float step) {
  std::vector<glm::vec3> out;
  for (float d = from; d < to; d += step) out.push_back(centrelinePoint(route, d));
  out.push_back(centrelinePoint(route, to));
  return out;
}

// Degrees about the vertical that turn +z toward the direction; height is ignored. (0, 0, 1) gives
// 0 and (1, 0, 0) gives 90.
float yawToward(glm::vec3 direction) { return glm::degrees(std::atan2(direction.x, direction.z)); }

// A circle on the ground, x and z only, where no tree may stand. Houses must stay a further 10 m
// outside it.
struct Keepout {
  glm::vec2 centre;
  float radius;
};

// A board on a post beside the line, facing the oncoming train.
m::ModelPart board(const char* name, glm::vec3 at, float yaw, glm::vec4 face, glm::vec4 mark, bool diamond) {
  m::MeshBuilder b(name);
  b.color = m::rgb(90, 90, 95);
  b.cylinder({0.0f, -0.8f, 0.0f}, {0.0f, 2.6f, 0.0f}, 0.06f, 8);
  b.color = face;
  if (diamond) {
    // Turned by 45 degrees, the 0.84 m square reaches about 0.59 m from its centre, so the diamond
    // spans roughly 2.1 to 3.3 m above the rails. The mark is a thin plate in front of the face,
    // so the two never share a plane and flicker.
    b.push(m::translation({0.0f, 2.7f, -0.05f}) * m::rotationZ(45.0f));
    b.box({-0.42f, -0.42f, -0.04f}, {0.42f, 0.42f, 0.0f});
    b.color = mark;
    b.box({-0.3f, -0.3f, -0.05f}, {0.3f, 0.3f, -0.04f});
    b.pop();
  } else {
    b.box({-0.45f, 2.2f, -0.09f}, {0.45f, 3.1f, -0.05f});
    b.color = mark;
    b.box({-0.3f, 2.45f, -0.1f}, {0.3f, 2.85f, -0.09f});
  }
  return m::makePart(name, b.take(), at, yaw);
}

// How a kind of country looks: the lie of the land, its trees and its houses.
struct CountryLook {
  float relief = 12.0f;
  float blend = 30.0f;     // over which the ground leaves the track bed
  float conifers = 0.45f;  // share of conifers; broadleaf trees up to `broadleaf`, poplars beyond
  // A running threshold, not a share of its own: with 0.45 and 0.85, 45% are conifers, 40%
  // broadleaf and the remaining 15% poplars. It must not be below `conifers`.
  float broadleaf = 0.85f;
  glm::vec4 lush = m::rgb(92, 140, 60), parched = m::rgb(150, 150, 80), bank = m::rgb(110, 100, 70);
  int housesPerTile = 1;   // tries, each with the file's chance
  int storeys = 2;         // at most
  bool clustered = false;  // houses gather in hamlets
  bool greyWalls = false;
};

// Each branch overrides only what differs from the defaults above, and a set name not listed here
// gets those defaults unchanged.
CountryLook countryLook(const std::string& set) {
  CountryLook c;
  if (set == "plains") {
    c.relief = 5.0f, c.conifers = 0.1f, c.broadleaf = 0.5f;
    c.lush = m::rgb(118, 150, 62), c.parched = m::rgb(190, 172, 92);
    c.storeys = 1;
  } else if (set == "villages") {
    c.relief = 8.0f, c.conifers = 0.2f, c.broadleaf = 0.75f;
    c.housesPerTile = 3, c.clustered = true;
  } else if (set == "forest") {
    c.relief = 14.0f, c.conifers = 0.75f, c.broadleaf = 0.97f;
    c.lush = m::rgb(58, 104, 48), c.parched = m::rgb(92, 118, 58);
  } else if (set == "river") {
    c.relief = 8.0f, c.conifers = 0.3f, c.broadleaf = 0.8f;
    c.lush = m::rgb(80, 142, 72), c.parched = m::rgb(128, 150, 80);
  } else if (set == "hills") {
    c.relief = 30.0f, c.blend = 20.0f, c.conifers = 0.55f, c.broadleaf = 0.9f;
    c.lush = m::rgb(98, 132, 62), c.parched = m::rgb(146, 128, 92);
  } else if (set == "coast") {
    c.relief = 6.0f, c.conifers = 0.0f, c.broadleaf = 0.3f;
    c.lush = m::rgb(128, 158, 78), c.parched = m::rgb(214, 198, 146), c.bank = m::rgb(222, 206, 160);
  } else if (set == "city") {
    c.relief = 3.0f, c.conifers = 0.1f, c.broadleaf = 0.8f;
    c.lush = m::rgb(112, 132, 82), c.parched = m::rgb(150, 148, 138);
    c.housesPerTile = 4, c.storeys = 5, c.greyWalls = true;
  }
  return c;
}

// A steel girder bridge over a river, in the frame of the line (along z, rails at y = 0).
engine::Mesh bridgeMesh(float length, float drop) {
  m::MeshBuilder b("Bridge");
  const float h = length * 0.5f;
  b.color = m::rgb(70, 78, 88);
  b.box({-2.9f, -1.9f, -h}, {2.9f, -0.55f, h});  // the deck under the ballast
  for (float side : {-1.0f, 1.0f}) {
    // On the left side x1 is smaller than x0, hence the min and max below, which keep each box's
    // corners in order.
    const float x0 = side * 2.6f, x1 = side * 2.95f;
    b.box({std::min(x0, x1), 0.9f, -h}, {std::max(x0, x1), 1.2f, h});   // top chord
    b.box({std::min(x0, x1), -0.6f, -h}, {std::max(x0, x1), -0.2f, h});  // bottom chord
    // The small tolerance keeps rounding from dropping the last upright. A 40 m bridge gets 11 of
    // them, from -20 to 20.
    for (float z = -h; z <= h + 0.01f; z += 4.0f)
      b.box({std::min(x0, x1), -0.2f, z - 0.12f}, {std::max(x0, x1), 0.9f, z + 0.12f});
  }
  b.color = m::rgb(150, 140, 125);
  // With a drop of 2.8 the piers end at -4.4, 1.6 m under the water surface, and their tops meet
  // the underside of the deck at -1.9.
  for (float z : {-h, -h * 0.33f, h * 0.33f, h})  // abutments and piers down into the water
    b.box({-2.4f, -drop - 1.6f, z - 1.0f}, {2.4f, -1.9f, z + 1.0f});
  return b.take();
}

// Triangles both ways round, for faces seen from either side.
void twoSided(m::MeshBuilder& b, glm::vec3 p0, glm::vec3 p1, glm::vec3 p2, glm::vec3 p3) {
  b.quad(p0, p1, p2, p3);
  b.quad(p3, p2, p1, p0);
}

// A hill over the line with a tunnel through it, along `path` (the track's centreline).
std::vector<m::ModelPart> tunnelParts(std::span<const glm::vec3> path) {
  constexpr int kSteps = 12;
  // Both outlines use the same angles, so point k of one belongs to point k of the other; the
  // portals join them pair by pair and rely on equal counts.
  std::vector<glm::vec2> arch, hill;  // matching points, the left foot first
  for (int i = 0; i <= kSteps; ++i) {
    // The angle runs from pi down to 0, which puts the left side first. For the arch that means x
    // from -3.3 to 3.3, with its crown 6 m above the track at the middle step.
    const float a = glm::pi<float>() * (1.0f - static_cast<float>(i) / kSteps);
    arch.push_back({3.3f * std::cos(a), -0.6f + 6.6f * std::sin(a)});
    hill.push_back({40.0f * std::cos(a), -8.0f + 24.0f * std::pow(std::sin(a), 0.8f)});
  }
  m::MeshBuilder inside("Tunnel");
  inside.color = m::rgb(62, 60, 58);
  inside.sweep(arch, path, false, false);  // left to right: its faces look into the bore
  m::MeshBuilder outside("Hill");
  outside.color = m::rgb(96, 122, 64);
  std::vector<glm::vec2> over(hill.rbegin(), hill.rend());  // right to left: faces look out
  outside.sweep(over, path, false, false);
  m::MeshBuilder portals("Portals");
  portals.color = m::rgb(128, 122, 112);
  for (int end = 0; end < 2; ++end) {
    // i is the end point and j its neighbour inside the path, so the path needs at least two
    // points. The subtraction below is swapped for the far end so that `along` points forward at
    // both ends and `right` stays on the same side.
    const std::size_t i = end == 0 ? 0 : path.size() - 1, j = end == 0 ? 1 : path.size() - 2;
    glm::vec3 along = glm::normalize(path[end == 0 ? j : i] - path[end == 0 ? i : j]);
    // Dropping the slope keeps the portal upright on a gradient. It is normalised again because
    // removing the height shortens the vector.
    along.y = 0.0f;
    along = glm::normalize(along);
    const glm::vec3 right = glm::normalize(glm::cross(along, glm::vec3(0.0f, 1.0f, 0.0f)));
    auto at = [&](glm::vec2 q) { return path[i] + right * q.x + glm::vec3(0.0f, q.y, 0.0f); };
    for (int k = 0; k < kSteps; ++k) twoSided(portals, at(arch[k]), at(arch[k + 1]), at(hill[k + 1]), at(hill[k]));
  }
  return {m::makePart("Tunnel", inside.take()), m::makePart("Hill", outside.take()), m::makePart("Portals", portals.take())};
}

// A lamp post on a platform, its lamp 4 m up.
engine::Mesh lampPostMesh() {
  m::MeshBuilder b("Lamp post");
  b.color = m::rgb(60, 62, 66);
  b.cylinder({0.0f, 0.0f, 0.0f}, {0.0f, 4.0f, 0.0f}, 0.07f, 8);
  b.box({-0.05f, 3.9f, -0.05f}, {0.6f, 4.0f, 0.05f});
  return b.take();
}

// Kept apart from the post because at night only the lamp gets the glowing material. Its top, at
// 3.9 m, touches the underside of the post's arm.
engine::Mesh lampHeadMesh() {
  m::MeshBuilder b("Lamp");
  b.color = m::rgb(255, 238, 200);
  b.box({0.35f, 3.72f, -0.14f}, {0.75f, 3.9f, 0.14f});
  return b.take();
}

// The order matters: every pond and keepout has to be recorded before the tile loop starts,
// because each tile is shaped and planted from those lists and is not revisited.
std::shared_ptr<LevelLook> makeLook(const LevelFile& level) {
  auto look = std::make_shared<LevelLook>();
  look->lines = buildLevelLines(level);
  const Route& main = look->lines.main;
  const auto mainLine = sampled(main, -kLeadIn, main.length(), 2.0f);
  look->track = m::buildTrack(mainLine);
  std::vector<std::vector<glm::vec3>> allLines = {mainLine};
  for (std::size_t i = 0; i < level.junctions.size(); ++i) {
    // Branches are matched to junctions by index, so buildLevelLines has to return them in the
    // order of the file's junctions.
    const Route& branch = look->lines.branches[i].second;
    const auto line = sampled(branch, 0.0f, branch.length(), 2.0f);
    m::TrackStyle style;
    style.sink = 0.012f;  // where it still overlaps the main line, the main line's surfaces win
    style.sleepersFrom = 16.0f;
    auto parts = m::buildTrack(line, style);
    look->branchTrack.insert(look->branchTrack.end(), parts.begin(), parts.end());
    allLines.push_back(line);
  }
  // The AI lines and neighbouring tracks: sunk a little, so where they meet the main line its surfaces win.
  for (const auto& line : trafficLines(main, level.crossings, level.aiTrains)) {
    m::TrackStyle style;
    style.sink = 0.012f;
    auto parts = m::buildTrack(line, style);
    look->branchTrack.insert(look->branchTrack.end(), parts.begin(), parts.end());
    allLines.push_back(line);
  }

  std::vector<Keepout> keepouts;
  for (const auto& st : level.stations) {
    const Route& line = *look->lines.find(st.line);
    const auto polyline = sampled(line, -kLeadIn, line.length(), 2.0f);
    const StationPlace place = stationPlace(line, st);
    const float from = place.from, to = place.to;
    // The polyline starts kLeadIn before the route's zero, so route distances are shifted by that
    // much: a platform from 300 starts 500 m along the polyline.
    auto platform = m::buildPlatform(polyline, from + kLeadIn, to + kLeadIn, float(st.side));
    look->platforms.insert(look->platforms.end(), platform.begin(), platform.end());
    const RoutePoint mid = line.at(0.5f * (from + to));
    LevelLook::Building b;
    // The building takes 40% of the platform's length up to 24 m: a 50 m platform gets 20 m, and
    // anything from 60 m on gets the full 24.
    b.parts = m::buildStationBuilding(st.name, std::min(24.0f, (to - from) * 0.4f));
    b.at = place.building;
    b.yaw = yawToward(-place.towardPlatform);  // its front faces the track
    look->stations.push_back(std::move(b));
    // The name again at the platform's far end, across it, for the train coming in.
    const RoutePoint end = line.at(std::max(from, to - 3.0f));
    LevelLook::Building sign;
    sign.parts = m::buildPlatformSign(st.name);
    sign.at = end.position + place.towardPlatform * 5.2f + glm::vec3(0.0f, 0.76f, 0.0f);
    sign.yaw = yawToward(-end.tangent);
    look->signs.push_back(std::move(sign));
    // Covers half the platform's length plus 12 m: an 80 m platform clears a circle of 52 m around
    // its middle.
    keepouts.push_back({{mid.position.x, mid.position.z}, 12.0f + 0.5f * (to - from)});
    // Lamps start 8 m in, repeat every 28 m and stop short of the last 4 m. A platform from 0 to
    // 80 gets them at 8, 36 and 64; one of 12 m or less gets none. The stored point is the foot of
    // the post, 6 m from the centreline.
    for (float d = from + 8.0f; d < to - 4.0f; d += 28.0f) {
      const RoutePoint q = line.at(d);
      look->lamps.push_back(q.position + q.right * (float(st.side) * (1.6f + 4.4f)) + glm::vec3(0.0f, 0.76f, 0.0f));
    }
  }
  look->night = level.night;
  {
    std::vector<m::Placement> posts;
    for (const glm::vec3& p : look->lamps) posts.push_back({p, 0.0f, 1.0f});
    if (!posts.empty()) {
      // All posts are merged into one part and all heads into another, so a station's lamps don't
      // each become a part.
      look->works.push_back(m::makePart("Lamp posts", m::mergeCopies(lampPostMesh(), posts)));
      m::ModelPart heads = m::makePart("Lamps", m::mergeCopies(lampHeadMesh(), posts));
      if (level.night) {
        heads.material.unlit = true;
        heads.material.emission = {1.0f, 0.9f, 0.7f};
      }
      look->works.push_back(std::move(heads));
    }
  }
  // Boards: yellow diamonds where a limit starts, white where it ends, black and white at horn points.
  auto boardAt = [&](const std::string& lineName, float at, glm::vec4 face, glm::vec4 mark, bool diamond) {
    const Route& line = *look->lines.find(lineName);
    const RoutePoint p = line.at(at);
    look->boards.push_back(board("Board", p.position - p.right * 3.2f, yawToward(-p.tangent), face, mark, diamond));
  };
  for (const auto& s : level.speedLimits) {
    boardAt(s.line, s.from, m::rgb(250, 200, 40), m::rgb(40, 40, 40), true);
    boardAt(s.line, s.to, m::rgb(245, 245, 240), m::rgb(40, 40, 40), true);
  }
  // The board stands 5 m ahead of the horn zone, but not before the start of the line.
  for (const auto& h : level.horns) boardAt(h.line, std::max(0.0f, h.from - 5.0f), m::rgb(245, 245, 240), m::rgb(20, 20, 20), false);

  // Ground tiles along the lines, each its own terrain knowing only the track near it.
  std::vector<std::vector<glm::vec3>> coarse;
  // Starts inside out, so the first point sets both corners. In these 2D vectors y holds the
  // world's z.
  glm::vec2 lo(1e9f), hi(-1e9f);
  for (const auto& line : allLines) {
    std::vector<glm::vec3> c;
    // Every second point, so about 4 m apart. This halves the work of the distance searches below,
    // which go through all points for every tile.
    for (std::size_t i = 0; i < line.size(); i += 2) c.push_back(line[i]);
    for (const glm::vec3& p : c) {
      lo = glm::min(lo, glm::vec2(p.x, p.z));
      hi = glm::max(hi, glm::vec2(p.x, p.z));
    }
    coarse.push_back(std::move(c));
  }
  lo -= kCorridor;
  hi += kCorridor;

  const CountryLook country = countryLook(level.scenery.set);
  // The nearest any line comes to a point: water must keep off the other lines.
  auto clearance = [&](glm::vec2 q) {
    float best = 1e9f;
    for (const auto& c : coarse)
      for (const glm::vec3& p : c) best = std::min(best, glm::distance(q, glm::vec2(p.x, p.z)));
    return best;
  };
  std::vector<m::Pond> ponds;
  for (float at : level.scenery.bridges) {
    // A river across the line, a bridge over it.
    const RoutePoint p = main.at(at);
    // The same 2.8 is passed to bridgeMesh as its drop; change both together or the piers will no
    // longer match the water level.
    const float water = p.position.y - 2.8f;
    // Ponds of 12 m radius every 14 m overlap into one continuous channel across the line, which
    // carves the bed for the water sheet laid below.
    for (float off = -230.0f; off <= 230.0f; off += 14.0f) {
      const glm::vec3 c = p.position + p.right * off;
      ponds.push_back({{c.x, c.z}, 12.0f, water});
    }
    m::ModelPart river = m::buildWater(24.0f, 480.0f);
    river.position = {p.position.x, water, p.position.z};
    river.yawDegrees = yawToward(p.right);
    look->water.push_back(std::move(river));
    look->works.push_back(m::makePart("Bridge", bridgeMesh(40.0f, 2.8f), p.position, yawToward(p.tangent)));
    keepouts.push_back({{p.position.x, p.position.z}, 24.0f});
  }
  if (level.scenery.set == "coast") {
    // The sea on the left of the way, its beach coming up to the line.
    for (float d = -100.0f; d < main.length() + 100.0f; d += 90.0f) {
      const RoutePoint p = main.at(std::clamp(d, 0.0f, main.length()));
      const glm::vec3 c = p.position - p.right * 220.0f;
      const float radius = std::min(140.0f, clearance({c.x, c.z}) - 70.0f);
      if (radius > 20.0f) ponds.push_back({{c.x, c.z}, radius, p.position.y - 2.4f});
      m::ModelPart sea = m::buildWater(200.0f, 100.0f, 9.0f);
      const glm::vec3 w = p.position - p.right * 240.0f;
      sea.position = {w.x, p.position.y - 2.4f, w.z};
      sea.yawDegrees = yawToward(p.tangent);
      look->water.push_back(std::move(sea));
    }
  }
  for (const auto& t : level.scenery.tunnels) {
    // A tunnel that the file lets run past the end of the main line is cut off at that end.
    const float to = std::min(t.to, main.length());
    const auto path = sampled(main, t.from, to, 4.0f);
    auto parts = tunnelParts(path);
    look->works.insert(look->works.end(), parts.begin(), parts.end());
    const glm::vec3 mid = centrelinePoint(main, 0.5f * (t.from + to));
    // Half the tunnel's length plus 30 m, so a 100 m tunnel keeps houses and trees out of an 80 m
    // circle and off the hill's slopes near the track.
    keepouts.push_back({{mid.x, mid.z}, 0.5f * (to - t.from) + 30.0f});
  }
  for (float at : level.scenery.overpasses) {
    const RoutePoint p = main.at(at);
    look->works.push_back(m::makePart("Road bridge", m::buildRoadBridge(12.0f, 6.0f, 8.0f), p.position, yawToward(p.tangent)));
    keepouts.push_back({{p.position.x, p.position.z}, 16.0f});
  }
  // One stream seeded from the level file serves all tiles, so the same level grows the same
  // country each time. Adding, removing or reordering a draw changes everything that is placed
  // after it.
  SceneryRandom next(level.scenery.seed * 2654435761u + 2468u);
  int houseCount = 0;
  // Tiles sit on multiples of kTile, rounded down also below zero: a bound of -250 starts at -400.
  // Neighbours therefore share their edges exactly.
  for (float x0 = std::floor(lo.x / kTile) * kTile; x0 < hi.x; x0 += kTile) {
    for (float z0 = std::floor(lo.y / kTile) * kTile; z0 < hi.y; z0 += kTile) {
      const glm::vec2 a(x0, z0), b(x0 + kTile, z0 + kTile);
      float nearest = 1e9f;
      for (const auto& c : coarse)
        for (const glm::vec3& p : c) {
          // The tile's closest spot to the track point; a point inside the tile is its own closest
          // spot and gives distance 0.
          const glm::vec2 q = glm::clamp(glm::vec2(p.x, p.z), a, b);
          nearest = std::min(nearest, glm::distance(q, glm::vec2(p.x, p.z)));
        }
      if (nearest > kCorridor) continue;
      m::TerrainSettings t;
      t.min = a;
      t.max = b;
      t.cell = 8.0f;
      t.relief = country.relief;
      t.blendWidth = country.blend;
      t.lush = country.lush;
      t.parched = country.parched;
      t.bank = country.bank;
      t.seed = level.scenery.seed;
      for (const m::Pond& pond : ponds) {
        const glm::vec2 q = glm::clamp(pond.centre, a, b);
        // The 10 m margin must not be smaller than the 8 m used by dry() below, which looks only
        // at the ponds kept here and would otherwise miss one just across the tile's edge.
        if (glm::distance(q, pond.centre) < pond.radius + 10.0f) t.ponds.push_back(pond);
      }
      // Track up to 60 m outside the tile is included, so a line passing just beyond the edge
      // still counts when houses and trees keep their distance from it.
      for (const auto& c : coarse) appendRunsInBox(c, a - 60.0f, b + 60.0f, t.tracks);
      const m::Terrain terrain(t);
      look->ground.push_back(terrain.build());
      auto dry = [&](float x, float z) {
        for (const m::Pond& pond : t.ponds)
          if (glm::distance(glm::vec2(x, z), pond.centre) < pond.radius + 8.0f) return false;
        return true;
      };
      // The hamlet's centre stays 40 m or more from the tile's edges, so its houses, at most 15 m
      // off in x and z, remain on this tile's terrain. It is drawn for every country, clustered or
      // not.
      const float hamletX = x0 + kTile * (0.2f + 0.6f * next()), hamletZ = z0 + kTile * (0.2f + 0.6f * next());
      for (int h = 0; h < country.housesPerTile; ++h) {
        if (next() >= level.scenery.houseChance) continue;
        float x = x0 + kTile * (0.1f + 0.8f * next()), z = z0 + kTile * (0.1f + 0.8f * next());
        if (country.clustered) x = hamletX + 30.0f * (next() - 0.5f), z = hamletZ + 30.0f * (next() - 0.5f);
        const float d = terrain.distanceToTrack(x, z);
        // Houses stand between 28 and 120 m from the track, clear of water and of every keepout by
        // 10 m.
        bool clear = d > 28.0f && d < 120.0f && dry(x, z);
        for (const Keepout& k : keepouts)
          if (glm::distance(glm::vec2(x, z), k.centre) < k.radius + 10.0f) clear = false;
        if (clear) {
          // Counts only houses that were really placed. Walls repeat after 4 and roofs after 3, so
          // a coloured pair returns after 12 houses.
          const int n = houseCount++;
          // The cast rounds down: with 5 storeys allowed, a draw of 0.5 gives 1 + 2 = 3.
          const int storeys = 1 + static_cast<int>(next() * static_cast<float>(country.storeys));
          const glm::vec4 wall = country.greyWalls ? glm::vec4(glm::vec3(0.62f + 0.25f * next()), 1.0f) : kHouseWalls[n % 4];
          look->houses.push_back(m::makePart(
              "House", m::buildHouse(8.0f + 2.0f * next(), 7.0f + (storeys > 2 ? 4.0f : 0.0f), storeys, wall, kHouseRoofs[n % 3], std::uint32_t(n)),
              {x, terrain.heightAt(x, z), z}, 360.0f * next()));
          // Later houses see this circle with their 10 m on top, so house centres end up at least
          // 19 m apart, while trees may come as near as 9 m.
          keepouts.push_back({{x, z}, 9.0f});
        }
      }
      std::vector<m::TreeSpot> trees;
      for (int i = 0; i < level.scenery.treesPerTile; ++i) {
        const float x = x0 + kTile * next(), z = z0 + kTile * next();
        // All five draws of a tree are made before any test, so a rejected tree doesn't shift the
        // ones after it.
        const float kindPick = next(), yaw = 360.0f * next(), scale = 0.8f + 0.6f * next();
        const float d = terrain.distanceToTrack(x, z);
        if (d < 16.0f || d > kCorridor + 20.0f) continue;
        bool clear = true;
        for (const Keepout& k : keepouts)
          if (glm::distance(glm::vec2(x, z), k.centre) < k.radius) clear = false;
        if (!clear || !dry(x, z)) continue;
        // With the default thresholds a pick of 0.3 is a conifer, 0.6 a broadleaf and 0.9 a
        // poplar.
        const m::TreeKind kind = kindPick < country.conifers ? m::TreeKind::Conifer
                                 : kindPick < country.broadleaf ? m::TreeKind::Broadleaf
                                                                : m::TreeKind::Poplar;
        trees.push_back({kind, {{x, terrain.heightAt(x, z), z}, yaw, scale}});
      }
      for (m::ModelPart& part : m::buildForest(trees)) look->trees.push_back(std::move(part));
    }
  }
  return look;
}

engine::GameObject& addOne(engine::Scene& scene, const m::ModelPart& part, const std::string& name,
                           engine::Transform* parent = nullptr) {
  return m::addParts(scene, std::span(&part, 1), name, parent);
}

}  // namespace

// The platform reaches 8 m past the stopping point and is clipped to the line: a stop at 500 with
// a platform of 100 runs from 410 to 508, and a stop at 50 from 0 to 58. The building's origin
// lies 11.1 m from the centreline on the station's side, level with the platform. `side` is
// expected to be -1 or 1, as it scales the offset.
StationPlace stationPlace(const Route& line, const LevelFile::Station& st) {
  StationPlace out;
  out.from = std::max(0.0f, st.stop - st.platform + 10.0f);
  out.to = std::min(line.length(), st.stop + 8.0f);
  const RoutePoint mid = line.at(0.5f * (out.from + out.to));
  out.towardPlatform = mid.right * float(st.side);
  out.along = mid.tangent;
  out.building = mid.position + out.towardPlatform * (1.6f + 5.0f + 4.5f) + glm::vec3(0.0f, 0.76f, 0.0f);
  return out;
}

// The lock is held while a look is built, so two callers asking for the same level don't build it
// twice, though others wait meanwhile. When the cache is full the entry with the smallest key
// goes, not the oldest; scenes still holding that look keep it alive through their shared pointer.
std::shared_ptr<const LevelLook> levelLook(const LevelFile& level, bool scenery) {
  static std::mutex guard;
  static std::map<std::string, std::shared_ptr<const LevelLook>> cache;
  // The prefix keeps a lines-only look apart from the full one, so a run that draws is not handed
  // a look without scenery. The file's source is part of the key, so edited content counts as a
  // new level.
  const std::string key = (scenery ? "" : "lines\n") + level.file + '\n' + level.source;
  std::lock_guard lock(guard);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  // A few levels' worth is plenty; a changed file must not pile up old ones.
  if (cache.size() >= 4) cache.erase(cache.begin());
  std::shared_ptr<LevelLook> look;
  if (scenery) {
    look = makeLook(level);
  } else {
    look = std::make_shared<LevelLook>();
    look->lines = buildLevelLines(level);
  }
  cache.emplace(key, look);
  return look;
}

void addLevelScenery(engine::Scene& scene, const LevelLook& look) {
  m::addParts(scene, look.track, "Rails");
  if (!look.branchTrack.empty()) m::addParts(scene, look.branchTrack, "Branch Rails");
  engine::GameObject& ground = scene.createObject("Terrain");
  for (std::size_t i = 0; i < look.ground.size(); ++i)
    m::addParts(scene, look.ground[i], "Terrain " + std::to_string(i), &ground.transform());
  engine::GameObject& woods = scene.createObject("Trees");
  for (std::size_t i = 0; i < look.trees.size(); ++i) addOne(scene, look.trees[i], "Trees " + std::to_string(i), &woods.transform());
  for (std::size_t i = 0; i < look.houses.size(); ++i) addOne(scene, look.houses[i], "House " + std::to_string(i + 1));
  if (!look.platforms.empty()) m::addParts(scene, look.platforms, "Platforms");
  if (!look.boards.empty()) m::addParts(scene, look.boards, "Boards");
  if (!look.water.empty()) m::addParts(scene, look.water, "Water");
  if (!look.works.empty()) m::addParts(scene, look.works, "Works");
  // The posts stand by day as well; only the light sources depend on the night.
  if (look.night) {
    // The platform lamps light the stations; the renderer takes the ones nearest the camera.
    engine::GameObject& lights = scene.createObject("Platform lights");
    for (const glm::vec3& p : look.lamps) {
      engine::GameObject& glow = scene.createObject("Lamp light", &lights.transform());
      // The stored point is the post's foot, already at platform height, so the light hangs 3.4 m
      // above the platform, just below the lamp's head.
      glow.transform().localPosition = p + glm::vec3(0.0f, 3.4f, 0.0f);
      auto& light = glow.addComponent<engine::Light>();
      light.type = engine::LightType::Point;
      light.color = {1.0f, 0.88f, 0.65f};
      light.intensity = 1.2f;
      light.range = 16.0f;
    }
  }
  // A building's parts are made around their own origin, so the whole group is moved and turned by
  // its root object. Names count from 1.
  auto place = [&](const std::vector<LevelLook::Building>& all, const std::string& name) {
    for (std::size_t i = 0; i < all.size(); ++i) {
      engine::GameObject& o = m::addParts(scene, all[i].parts, name + " " + std::to_string(i + 1));
      o.transform().localPosition = all[i].at;
      o.transform().localRotation = engine::quatFromEulerDegrees({0.0f, all[i].yaw, 0.0f});
    }
  };
  place(look.stations, "Station");
  place(look.signs, "Platform sign");
}

engine::MeshRef stopBoardMesh() {
  // Built on the first call and shared by every stop board from then on, so a change to this mesh
  // would show on all of them. Each plate begins where the one behind it ends, which keeps the
  // colours from flickering through each other.
  static const engine::MeshRef mesh = [] {
    m::MeshBuilder b("stop board");
    b.color = m::rgb(90, 90, 95);
    b.cylinder({0.0f, -0.8f, 0.0f}, {0.0f, 2.4f, 0.0f}, 0.07f, 8);
    b.color = m::rgb(245, 245, 240);
    b.box({-0.55f, 2.2f, -0.1f}, {0.55f, 3.3f, -0.06f});
    b.color = m::rgb(200, 30, 30);
    b.box({-0.45f, 2.3f, -0.11f}, {0.45f, 3.2f, -0.1f});
    b.color = m::rgb(245, 245, 240);
    b.box({-0.3f, 2.68f, -0.12f}, {0.3f, 2.82f, -0.11f});
    return b.build();
  }();
  return mesh;
}

engine::MeshRef barrierMesh() {
  // Also built once and shared. It is only the look; the collider that stops a train is added by
  // whoever places the barrier.
  static const engine::MeshRef mesh = [] {
    m::MeshBuilder b("barrier");
    b.color = m::rgb(70, 70, 75);
    for (float x : {-2.0f, 2.0f}) b.box({x - 0.12f, 0.0f, -0.12f}, {x + 0.12f, 2.6f, 0.12f});
    // Red and white bars across the line.
    for (int bar = 0; bar < 2; ++bar)
      for (int i = 0; i < 6; ++i) {
        b.color = i % 2 ? m::rgb(245, 245, 240) : m::rgb(210, 35, 30);
        // Six pieces of 0.7 m run from -2.1 to 2.1, red first. The bars start at heights 1.3 and
        // 2.1, so the upper one ends at 2.45, just under the tops of the posts.
        const float x0 = -2.1f + 0.7f * float(i), y = 1.3f + 0.8f * float(bar);
        b.box({x0, y, -0.08f}, {x0 + 0.7f, y + 0.35f, 0.08f});
      }
    return b.build();
  }();
  return mesh;
}

}  // namespace content
