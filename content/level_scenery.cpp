#include "content/level_scenery.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <mutex>

#include "content/drive_scenery.hpp"
#include "content/level_traffic.hpp"
#include "engine/render/components.hpp"

namespace content {
namespace {

namespace m = content::models;

constexpr float kLeadIn = 200.0f;  // visible track before the start, under a long train's coaches
constexpr float kTile = 200.0f;
constexpr float kCorridor = 170.0f;

std::vector<glm::vec3> sampled(const Route& route, float from, float to, float step) {
  std::vector<glm::vec3> out;
  for (float d = from; d < to; d += step) out.push_back(centrelinePoint(route, d));
  out.push_back(centrelinePoint(route, to));
  return out;
}

float yawToward(glm::vec3 direction) { return glm::degrees(std::atan2(direction.x, direction.z)); }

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

std::shared_ptr<LevelLook> makeLook(const LevelFile& level) {
  auto look = std::make_shared<LevelLook>();
  look->lines = buildLevelLines(level);
  const Route& main = look->lines.main;
  const auto mainLine = sampled(main, -kLeadIn, main.length(), 2.0f);
  look->track = m::buildTrack(mainLine);
  std::vector<std::vector<glm::vec3>> allLines = {mainLine};
  for (std::size_t i = 0; i < level.junctions.size(); ++i) {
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
    const float from = std::max(0.0f, st.stop - st.platform + 10.0f), to = std::min(line.length(), st.stop + 8.0f);
    auto platform = m::buildPlatform(polyline, from + kLeadIn, to + kLeadIn, float(st.side));
    look->platforms.insert(look->platforms.end(), platform.begin(), platform.end());
    const RoutePoint mid = line.at(0.5f * (from + to));
    LevelLook::Building b;
    b.parts = m::buildStationBuilding(st.name, std::min(24.0f, (to - from) * 0.4f));
    b.at = mid.position + mid.right * (float(st.side) * (1.6f + 5.0f + 4.5f)) + glm::vec3(0.0f, 0.76f, 0.0f);
    b.yaw = yawToward(-mid.right * float(st.side));  // its front faces the track
    look->stations.push_back(std::move(b));
    keepouts.push_back({{mid.position.x, mid.position.z}, 12.0f + 0.5f * (to - from)});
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
  for (const auto& h : level.horns) boardAt(h.line, std::max(0.0f, h.from - 5.0f), m::rgb(245, 245, 240), m::rgb(20, 20, 20), false);

  // Ground tiles along the lines, each its own terrain knowing only the track near it.
  std::vector<std::vector<glm::vec3>> coarse;
  glm::vec2 lo(1e9f), hi(-1e9f);
  for (const auto& line : allLines) {
    std::vector<glm::vec3> c;
    for (std::size_t i = 0; i < line.size(); i += 2) c.push_back(line[i]);
    for (const glm::vec3& p : c) {
      lo = glm::min(lo, glm::vec2(p.x, p.z));
      hi = glm::max(hi, glm::vec2(p.x, p.z));
    }
    coarse.push_back(std::move(c));
  }
  lo -= kCorridor;
  hi += kCorridor;
  const engine::Mesh kinds[] = {m::buildTree(m::TreeKind::Conifer), m::buildTree(m::TreeKind::Broadleaf),
                                m::buildTree(m::TreeKind::Poplar)};
  std::uint32_t seed = level.scenery.seed * 2654435761u + 2468u;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
  };
  auto nearSegments = [](const std::vector<glm::vec3>& line, glm::vec2 a, glm::vec2 b, std::vector<std::vector<glm::vec3>>& out) {
    std::vector<glm::vec3> run;
    for (const glm::vec3& p : line) {
      const bool inside = p.x >= a.x && p.x <= b.x && p.z >= a.y && p.z <= b.y;
      if (inside) {
        run.push_back(p);
      } else if (!run.empty()) {
        run.push_back(p);
        out.push_back(std::move(run));
        run.clear();
      }
    }
    if (run.size() >= 2) out.push_back(std::move(run));
  };
  const glm::vec4 walls[] = {{0.92f, 0.88f, 0.78f, 1}, {0.85f, 0.8f, 0.7f, 1}, {0.95f, 0.93f, 0.9f, 1}, {0.8f, 0.72f, 0.6f, 1}};
  const glm::vec4 roofs[] = {{0.55f, 0.22f, 0.16f, 1}, {0.3f, 0.32f, 0.36f, 1}, {0.6f, 0.3f, 0.2f, 1}};
  int houseCount = 0;
  for (float x0 = std::floor(lo.x / kTile) * kTile; x0 < hi.x; x0 += kTile) {
    for (float z0 = std::floor(lo.y / kTile) * kTile; z0 < hi.y; z0 += kTile) {
      const glm::vec2 a(x0, z0), b(x0 + kTile, z0 + kTile);
      float nearest = 1e9f;
      for (const auto& c : coarse)
        for (const glm::vec3& p : c) {
          const glm::vec2 q = glm::clamp(glm::vec2(p.x, p.z), a, b);
          nearest = std::min(nearest, glm::distance(q, glm::vec2(p.x, p.z)));
        }
      if (nearest > kCorridor) continue;
      m::TerrainSettings t;
      t.min = a;
      t.max = b;
      t.cell = 8.0f;
      t.relief = 12.0f;
      t.seed = level.scenery.seed;
      for (const auto& c : coarse) nearSegments(c, a - 60.0f, b + 60.0f, t.tracks);
      const m::Terrain terrain(t);
      look->ground.push_back(terrain.build());
      if (next() < level.scenery.houseChance) {
        const float x = x0 + kTile * (0.2f + 0.6f * next()), z = z0 + kTile * (0.2f + 0.6f * next());
        const float d = terrain.distanceToTrack(x, z);
        bool clear = d > 28.0f && d < 120.0f;
        for (const Keepout& k : keepouts)
          if (glm::distance(glm::vec2(x, z), k.centre) < k.radius + 10.0f) clear = false;
        if (clear) {
          const int n = houseCount++;
          look->houses.push_back(m::makePart(
              "House", m::buildHouse(8.0f + 2.0f * next(), 7.0f, 1 + n % 2, walls[n % 4], roofs[n % 3], std::uint32_t(n)),
              {x, terrain.heightAt(x, z), z}, 360.0f * next()));
          keepouts.push_back({{x, z}, 9.0f});
        }
      }
      std::array<std::vector<m::Placement>, 3> placed;
      for (int i = 0; i < level.scenery.treesPerTile; ++i) {
        const float x = x0 + kTile * next(), z = z0 + kTile * next();
        const float kindPick = next(), yaw = 360.0f * next(), scale = 0.8f + 0.6f * next();
        const float d = terrain.distanceToTrack(x, z);
        if (d < 16.0f || d > kCorridor + 20.0f) continue;
        bool clear = true;
        for (const Keepout& k : keepouts)
          if (glm::distance(glm::vec2(x, z), k.centre) < k.radius) clear = false;
        if (!clear) continue;
        const std::size_t kind = kindPick < 0.45f ? 0 : (kindPick < 0.85f ? 1 : 2);
        placed[kind].push_back({{x, terrain.heightAt(x, z), z}, yaw, scale});
      }
      for (std::size_t k = 0; k < placed.size(); ++k)
        if (!placed[k].empty()) look->trees.push_back(m::makePart("Trees", m::mergeCopies(kinds[k], placed[k])));
    }
  }
  return look;
}

engine::GameObject& addOne(engine::Scene& scene, const m::ModelPart& part, const std::string& name,
                           engine::Transform* parent = nullptr) {
  return m::addParts(scene, std::span(&part, 1), name, parent);
}

}  // namespace

std::shared_ptr<const LevelLook> levelLook(const LevelFile& level) {
  static std::mutex guard;
  static std::map<std::string, std::shared_ptr<const LevelLook>> cache;
  const std::string key = level.file + '\n' + level.source;
  std::lock_guard lock(guard);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  // A few levels' worth is plenty; a changed file must not pile up old ones.
  if (cache.size() >= 4) cache.erase(cache.begin());
  auto look = makeLook(level);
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
  for (std::size_t i = 0; i < look.stations.size(); ++i) {
    engine::GameObject& station = m::addParts(scene, look.stations[i].parts, "Station " + std::to_string(i + 1));
    station.transform().localPosition = look.stations[i].at;
    station.transform().localRotation = engine::quatFromEulerDegrees({0.0f, look.stations[i].yaw, 0.0f});
  }
}

engine::MeshRef stopBoardMesh() {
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
  static const engine::MeshRef mesh = [] {
    m::MeshBuilder b("barrier");
    b.color = m::rgb(70, 70, 75);
    for (float x : {-2.0f, 2.0f}) b.box({x - 0.12f, 0.0f, -0.12f}, {x + 0.12f, 2.6f, 0.12f});
    // Red and white bars across the line.
    for (int bar = 0; bar < 2; ++bar)
      for (int i = 0; i < 6; ++i) {
        b.color = i % 2 ? m::rgb(245, 245, 240) : m::rgb(210, 35, 30);
        const float x0 = -2.1f + 0.7f * float(i), y = 1.3f + 0.8f * float(bar);
        b.box({x0, y, -0.08f}, {x0 + 0.7f, y + 0.35f, 0.08f});
      }
    return b.build();
  }();
  return mesh;
}

}  // namespace content
