#include "content/drive_scenery.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#define GLM_FORCE_SILENT_WARNINGS
#include <glm/gtc/quaternion.hpp>

#include "content/models/models.hpp"
#include "content/vehicle_trail.hpp"
#include "engine/audio/audio.hpp"
#include "engine/core/parallel.hpp"
#include "engine/render/components.hpp"
#include "game/driving/driving.hpp"

namespace content {
namespace {
// The steam engine's driving wheels, metres across.
constexpr float kDrivingWheelDiameter = 1.75f;
// Enough axles for the clatter of the first vehicles; those further back are far away.
constexpr std::size_t kClackingAxles = 16;
}  // namespace

const glm::vec4 kHouseWalls[4] = {{0.92f, 0.88f, 0.78f, 1}, {0.85f, 0.8f, 0.7f, 1}, {0.95f, 0.93f, 0.9f, 1}, {0.8f, 0.72f, 0.6f, 1}};
const glm::vec4 kHouseRoofs[3] = {{0.55f, 0.22f, 0.16f, 1}, {0.3f, 0.32f, 0.36f, 1}, {0.6f, 0.3f, 0.2f, 1}};

void addTrainChooser(engine::Scene& scene, const TrainRig& rig) {
  auto& change = scene.createObject("ChangeTheTrain").addComponent<game::driving::ChangeTheTrain>();
  change.Train1 = rig.models[0];
  change.Train2 = rig.models[1];
  change.Train3 = rig.models[2];
  change.Train4 = rig.models[3];
  change.Train5 = rig.models[4];
  change.Train6 = rig.models[5];
  change.Train7 = rig.models[6];
  change.Train8 = rig.models[7];
}

void appendRunsInBox(const std::vector<glm::vec3>& line, glm::vec2 a, glm::vec2 b,
                     std::vector<std::vector<glm::vec3>>& out) {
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
}

namespace {

namespace m = content::models;

// The visible track starts this far before the route, so a long train standing at the
// start still has rails under its last coach.
constexpr float kLeadIn = 200.0f;
constexpr float kTile = 200.0f;       // ground pieces, each its own terrain
constexpr float kCorridor = 170.0f;   // ground is laid this far either side of the line
constexpr float kPondRadius = 16.0f;
const glm::vec2 kPondCentre{42.0f, 120.0f};

std::vector<glm::vec3> sampled(const Route& route, float from, float to, float step) {
  std::vector<glm::vec3> out;
  for (float d = from; d < to; d += step) out.push_back(centrelinePoint(route, d));
  out.push_back(centrelinePoint(route, to));
  return out;
}

float yawToward(glm::vec3 direction) { return glm::degrees(std::atan2(direction.x, direction.z)); }

// Trees, houses and the station keep off the line and each other's ground.
struct Keepout {
  glm::vec2 centre;
  float radius;
};

// Everything that does not change between builds of the scene.
struct Scenery {
  std::vector<m::ModelPart> track, branchTrack, platform, station;
  std::vector<m::ModelPart> fan;
  std::vector<std::vector<m::ModelPart>> ground;      // per tile
  std::vector<m::ModelPart> trees;                     // merged per tile and kind
  std::vector<m::ModelPart> houses;
  m::ModelPart water, hut;
  glm::vec3 stationAt{0.0f}, hutAt{0.0f};
  float stationYaw = 0.0f, hutYaw = 0.0f;
  struct SignalSpot {
    glm::vec3 position;
    float yaw;
  };
  std::vector<SignalSpot> signals;
  m::SignalModel signal;
};

Scenery makeScenery(const DriveSceneryPlan& plan) {
  Scenery s;
  const Route& main = *plan.main;
  const Route& branch = *plan.branch;
  const auto mainLine = sampled(main, -kLeadIn, main.length(), 2.0f);
  const auto branchLine = sampled(branch, 0.0f, branch.length(), 2.0f);
  s.track = m::buildTrack(mainLine);
  m::TrackStyle branchStyle;
  branchStyle.sink = 0.012f;  // where it still overlaps the main line, the main line's surfaces win
  branchStyle.sleepersFrom = 16.0f;
  s.branchTrack = m::buildTrack(branchLine, branchStyle);
  // The main line's samples start kLeadIn before the route does.
  for (m::ModelPart& part : m::buildPoints(mainLine, branchLine, plan.junctionAt + kLeadIn))
    s.branchTrack.push_back(std::move(part));

  // The station on the second straight, on the left (the branch leaves to the right).
  const float stationFrom = plan.gradeTo + 70.0f, stationTo = plan.gradeTo + 190.0f;
  s.platform = m::buildPlatform(mainLine, stationFrom + kLeadIn, stationTo + kLeadIn, -1.0f);
  const RoutePoint mid = main.at(0.5f * (stationFrom + stationTo));
  s.station = m::buildStationBuilding("Kalisari", 18.0f);
  s.stationAt = mid.position - mid.right * (1.6f + 5.0f + 4.5f) + glm::vec3(0.0f, 0.76f, 0.0f);
  s.stationYaw = yawToward(mid.right);  // its front (+z) faces the track
  s.fan = m::buildFan(0.7f, 5);

  // Signals facing the oncoming train: one ahead of the start, one before the junction.
  s.signal = m::buildSignal(4.8f);
  for (float at : {110.0f, plan.junctionAt - 120.0f}) {
    const RoutePoint p = main.at(at);
    s.signals.push_back({p.position + p.right * 2.9f + glm::vec3(0.0f, -0.6f, 0.0f), yawToward(-p.tangent)});
  }

  // A lineside hut near the start, its door and fan towards the track.
  s.hutAt = centrelinePoint(main, 70.0f) + glm::vec3(-9.0f, -0.85f, 0.0f);
  s.hutYaw = 90.0f;
  s.hut = m::makePart("Hut", m::buildHouse(5.0f, 4.0f, 1, {0.78f, 0.7f, 0.58f, 1.0f}, {0.35f, 0.2f, 0.16f, 1.0f}, 3u));

  // Ground: square tiles along the line, each its own terrain knowing only the track near it.
  std::vector<glm::vec3> coarse;
  for (std::size_t i = 0; i < mainLine.size(); i += 2) coarse.push_back(mainLine[i]);
  std::vector<glm::vec3> coarseBranch;
  for (std::size_t i = 0; i < branchLine.size(); i += 2) coarseBranch.push_back(branchLine[i]);
  glm::vec2 lo(1e9f), hi(-1e9f);
  for (const glm::vec3& p : coarse) {
    lo = glm::min(lo, glm::vec2(p.x, p.z));
    hi = glm::max(hi, glm::vec2(p.x, p.z));
  }
  lo -= kCorridor;
  hi += kCorridor;
  const m::Pond pond{kPondCentre, kPondRadius, -1.6f};
  std::vector<Keepout> keepouts = {
      {{s.stationAt.x, s.stationAt.z}, 22.0f},
      {{s.hutAt.x, s.hutAt.z}, 8.0f},
      {kPondCentre, kPondRadius + 5.0f},
  };
  // A few houses where the train starts, so the first view is not empty.
  const struct {
    float along, lateral, yaw;
  } village[] = {{95.0f, -38.0f, 90.0f}, {125.0f, -45.0f, 75.0f}, {160.0f, -34.0f, 100.0f}, {210.0f, 48.0f, -80.0f}};
  std::vector<glm::vec3> villageAt;
  for (const auto& v : village) {
    villageAt.push_back(centrelinePoint(main, v.along) + glm::vec3(v.lateral, 0.0f, 0.0f));
    keepouts.push_back({{villageAt.back().x, villageAt.back().z}, 9.0f});
  }
  SceneryRandom next(2468u);
  int houseCount = 0;
  // First every choice, in tile order (the random sequence runs through them); then the
  // meshes, which depend on nothing but their own tile's choices, on a few threads.
  struct TileWork {
    m::Terrain terrain;
    std::vector<m::TreeSpot> trees;
  };
  struct HouseWork {
    float width, depth;
    int storeys;
    glm::vec4 wall, roof;
    std::uint32_t seed;
    glm::vec3 at;
    float yaw;
  };
  std::vector<TileWork> tiles;
  std::vector<HouseWork> houses;
  for (float x0 = std::floor(lo.x / kTile) * kTile; x0 < hi.x; x0 += kTile) {
    for (float z0 = std::floor(lo.y / kTile) * kTile; z0 < hi.y; z0 += kTile) {
      const glm::vec2 a(x0, z0), b(x0 + kTile, z0 + kTile);
      // Only the tiles the corridor reaches.
      float nearest = 1e9f;
      for (const glm::vec3& p : coarse) {
        const glm::vec2 q = glm::clamp(glm::vec2(p.x, p.z), a, b);
        nearest = std::min(nearest, glm::distance(q, glm::vec2(p.x, p.z)));
      }
      if (nearest > kCorridor) continue;
      m::TerrainSettings t;
      t.min = a;
      t.max = b;
      t.cell = 8.0f;
      t.relief = 12.0f;
      t.seed = 11;
      appendRunsInBox(coarse, a - 60.0f, b + 60.0f, t.tracks);
      appendRunsInBox(coarseBranch, a - 60.0f, b + 60.0f, t.tracks);
      if (glm::all(glm::greaterThan(kPondCentre, a - 40.0f)) && glm::all(glm::lessThan(kPondCentre, b + 40.0f)))
        t.ponds.push_back(pond);
      TileWork& tile = tiles.emplace_back(TileWork{m::Terrain(t), {}});
      const m::Terrain& terrain = tile.terrain;

      // Now and then a house, set back from the line.
      if (next() < 0.45f) {
        const float x = x0 + kTile * (0.2f + 0.6f * next()), z = z0 + kTile * (0.2f + 0.6f * next());
        const float d = terrain.distanceToTrack(x, z);
        if (d > 28.0f && d < 120.0f) {
          const int h = houseCount++;
          // The turn is drawn before the width, as the scene has always had them.
          const float yaw = 360.0f * next();
          const float width = 8.0f + 2.0f * next();
          const glm::vec3 at{x, terrain.heightAt(x, z), z};
          houses.push_back({width, 7.0f, 1 + h % 2, kHouseWalls[h % 4], kHouseRoofs[h % 3], std::uint32_t(h), at, yaw});
          keepouts.push_back({{x, z}, 9.0f});
        }
      }
      for (std::size_t v = 0; v < villageAt.size(); ++v) {
        const glm::vec3 p = villageAt[v];
        if (p.x < a.x || p.x >= b.x || p.z < a.y || p.z >= b.y) continue;
        const int h = houseCount++;
        houses.push_back({9.0f, 7.0f, 1 + h % 2, kHouseWalls[h % 4], kHouseRoofs[h % 3], std::uint32_t(h),
                          {p.x, terrain.heightAt(p.x, p.z), p.z}, village[v].yaw});
      }

      for (int i = 0; i < 32; ++i) {
        const float x = x0 + kTile * next(), z = z0 + kTile * next();
        const float kindPick = next(), yaw = 360.0f * next(), scale = 0.8f + 0.6f * next();
        const float d = terrain.distanceToTrack(x, z);
        if (d < 16.0f || d > kCorridor + 20.0f) continue;
        bool clear = true;
        for (const Keepout& k : keepouts)
          if (glm::distance(glm::vec2(x, z), k.centre) < k.radius) clear = false;
        if (!clear) continue;
        const m::TreeKind kind = kindPick < 0.45f ? m::TreeKind::Conifer : (kindPick < 0.85f ? m::TreeKind::Broadleaf : m::TreeKind::Poplar);
        tile.trees.push_back({kind, {{x, terrain.heightAt(x, z), z}, yaw, scale}});
      }
    }
  }
  s.ground.resize(tiles.size());
  std::vector<std::vector<m::ModelPart>> forests(tiles.size());
  s.houses.resize(houses.size());
  engine::runJobs(tiles.size() + houses.size(), [&](std::size_t job) {
    if (job < tiles.size()) {
      const TileWork& tile = tiles[job];
      s.ground[job] = tile.terrain.build();
      forests[job] = m::buildForest(tile.trees);
      return;
    }
    const HouseWork& h = houses[job - tiles.size()];
    s.houses[job - tiles.size()] =
        m::makePart("House", m::buildHouse(h.width, h.depth, h.storeys, h.wall, h.roof, h.seed), h.at, h.yaw);
  });
  for (auto& forest : forests)
    for (m::ModelPart& part : forest) s.trees.push_back(std::move(part));
  s.water = m::buildWater(2.0f * kPondRadius + 10.0f, 2.0f * kPondRadius + 10.0f, 6.0f);
  s.water.position = {kPondCentre.x, pond.waterLevel, kPondCentre.y};
  return s;
}

const Scenery& scenery(const DriveSceneryPlan& plan) {
  // The plan is the scene's own fixed layout, the same on every build.
  static const Scenery s = makeScenery(plan);
  return s;
}


engine::GameObject& addOne(engine::Scene& scene, const m::ModelPart& part, const std::string& name,
                           engine::Transform* parent = nullptr) {
  return m::addParts(scene, std::span(&part, 1), name, parent);
}

void addFan(engine::Scene& scene, const Scenery& s, engine::Transform& holder) {
  m::addParts(scene, std::span(&s.fan[0], 1), "Housing", &holder);
  engine::GameObject& rotor = m::addParts(scene, std::span(&s.fan[1], 1), "Fan", &holder);
  if (engine::Transform* blades = rotor.transform().child(0)) blades->gameObject().addComponent<game::driving::RotateFan>();
}

}  // namespace

float leadVehicleLength(int number) {
  if (number < 1 || number > m::kTrainModelCount) return 0.0f;
  const m::TrainModel& model = m::trainModel(number);
  return model.vehicles.empty() ? 0.0f : model.vehicles.front().length;
}

void addTrainSound(engine::Scene& scene, const TrainRig& rig, int number) {
  namespace d = game::driving;
  if (!rig.body) return;
  auto& source = rig.body->addComponent<engine::AudioSource>();
  source.loop = true;
  auto& sound = rig.body->addComponent<d::TrainSound>();
  const bool steam = number == 1;
  const bool electric = number == 4 || number == 5 || number == 6 || number == 8;
  const std::string kind = steam ? "steam" : electric ? "electric" : "engine";
  sound.Slow = kind + "_slow";
  sound.Medium = kind + "_medium";
  sound.Fast = kind + "_fast";
  auto& running = rig.body->addComponent<d::TrainRunningSound>();
  running.steam = steam;
  running.beatsPerMetre = steam ? 4.0f / (3.14159265f * kDrivingWheelDiameter) : 0.0f;
  running.idleLevel = steam ? 0.6f : electric ? 0.35f : 0.45f;
  running.pitchBySpeed = steam ? 0.15f : electric ? 0.35f : 0.15f;
  running.pitchByDemand = steam ? 0.05f : electric ? 0.05f : 0.25f;
  if (number >= 1 && number <= m::kTrainModelCount) {
    // The axles nearest the listener: the first vehicles'.
    for (const m::Vehicle& v : m::trainModel(number).vehicles)
      for (float z : v.axlesZ)
        if (running.axlesBehind.size() < kClackingAxles) running.axlesBehind.push_back(-(v.centreZ + z));
  }
  engine::GameObject& squeal = scene.createObject("BrakeSqueal", &rig.body->transform());
  running.Squeal = &squeal.addComponent<engine::AudioSource>();
}

float trainModelLength(int number) {
  if (number < 1 || number > m::kTrainModelCount) return 0.0f;
  return m::trainModel(number).length;
}

glm::vec3 centrelinePoint(const Route& route, float distance) {
  if (route.empty()) return glm::vec3(0.0f);
  const float length = route.length();
  const RoutePoint p = route.at(std::clamp(distance, 0.0f, length));
  if (distance < 0.0f) return p.position + p.tangent * distance;
  if (distance > length) return p.position + p.tangent * (distance - length);
  return p.position;
}

void buildDriveScenery(engine::Scene& scene, const DriveSceneryPlan& plan) {
  if (!plan.main || !plan.branch || plan.main->empty() || plan.branch->empty()) return;
  // All of it is for the eye: a run that draws nothing neither makes nor places it.
  if (!scene.engine().draws()) return;
  const Scenery& s = scenery(plan);
  m::addParts(scene, s.track, "Rails");
  m::addParts(scene, s.branchTrack, "Branch Rails");
  engine::GameObject& ground = scene.createObject("Ground");
  for (std::size_t i = 0; i < s.ground.size(); ++i)
    m::addParts(scene, s.ground[i], "Ground " + std::to_string(i), &ground.transform());
  engine::GameObject& woods = scene.createObject("Trees");
  for (std::size_t i = 0; i < s.trees.size(); ++i) addOne(scene, s.trees[i], "Trees " + std::to_string(i), &woods.transform());
  for (std::size_t i = 0; i < s.houses.size(); ++i) addOne(scene, s.houses[i], "House " + std::to_string(i + 1));

  m::addParts(scene, s.platform, "Platform");
  engine::GameObject& station = m::addParts(scene, s.station, "Station");
  station.transform().localPosition = s.stationAt;
  station.transform().localRotation = engine::quatFromEulerDegrees({0.0f, s.stationYaw, 0.0f});
  {
    // In the end wall that faces the oncoming train.
    engine::GameObject& holder = scene.createObject("WallFan", &station.transform());
    holder.transform().localPosition = {9.05f, 2.6f, 0.0f};
    holder.transform().localRotation = engine::quatFromEulerDegrees({0.0f, 90.0f, 0.0f});
    addFan(scene, s, holder.transform());
  }
  engine::GameObject& hut = addOne(scene, s.hut, "Hut");
  hut.transform().localPosition = s.hutAt;
  hut.transform().localRotation = engine::quatFromEulerDegrees({0.0f, s.hutYaw, 0.0f});
  {
    engine::GameObject& holder = scene.createObject("HutFan", &hut.transform());
    holder.transform().localPosition = {1.4f, 2.1f, 2.04f};
    addFan(scene, s, holder.transform());
  }

  for (std::size_t i = 0; i < s.signals.size(); ++i) {
    engine::GameObject& signal = m::addSignal(scene, s.signal, "Signal " + std::to_string(i + 1));
    signal.transform().localPosition = s.signals[i].position;
    signal.transform().localRotation = engine::quatFromEulerDegrees({0.0f, s.signals[i].yaw, 0.0f});
    // The line is clear: show green.
    if (engine::Transform* red = signal.transform().find("RedLamp")) red->gameObject().setActive(false);
  }

  engine::GameObject& pond = addOne(scene, s.water, "Pond");
  if (engine::Transform* surface = pond.transform().child(0)) surface->gameObject().addComponent<game::driving::WaterMove>();
}

void dressTrainRig(engine::Scene& scene, const TrainRig& rig, const Route& route, float distance, int only) {
  const bool one = only >= 1 && only <= m::kTrainModelCount;
  for (std::size_t n = 0; n < std::size_t(m::kTrainModelCount) && n < rig.models.size(); ++n) {
    engine::GameObject* slot = rig.models[n];
    if (!slot || (one && int(n) + 1 != only)) continue;
    const m::TrainModel& model = m::trainModel(int(n) + 1);
    engine::GameObject& train = m::addTrain(scene, model, "Model", &slot->transform(), true);
    auto& trail = train.addComponent<VehicleTrail>();
    trail.keep = model.length + 60.0f;
    // The track behind the standing train, so the coaches start on it, curve or not.
    for (float d = 0.0f; d <= trail.keep; d += 2.0f) trail.seed.push_back(centrelinePoint(route, distance - d));
    for (std::size_t v = 1; v < model.vehicles.size(); ++v) {
      engine::Transform* vehicle = train.transform().child(v);
      const m::Vehicle& info = model.vehicles[v];
      if (!vehicle || vehicle->gameObject().name() != info.name) continue;
      VehicleTrail::Follower f;
      f.vehicle = vehicle;
      f.middleBehind = -info.centreZ;
      if (info.axlesZ.size() >= 2) {
        f.frontAxle = info.axlesZ.front();
        f.rearAxle = info.axlesZ.back();
      } else {
        f.frontAxle = info.length * 0.3f;
        f.rearAxle = -info.length * 0.3f;
      }
      f.turn = vehicle->localRotation;
      trail.followers.push_back(f);
    }
  }
}

}  // namespace content
