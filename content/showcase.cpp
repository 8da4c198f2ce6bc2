#include "content/showcase.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#define GLM_FORCE_SILENT_WARNINGS
#include <glm/gtc/quaternion.hpp>

#include "content/models/models.hpp"
#include "engine/render/components.hpp"

namespace content {

namespace {

namespace m = content::models;

constexpr float kSidingSpacing = 4.5f;
constexpr float kYardFront = -40.0f;  // where the standing trains' fronts are
constexpr float kStraightEnd = 0.0f;

// Straight from z = -420 to 0, then a right-hand curve of 350 m radius through 55 degrees.
std::vector<glm::vec3> mainLine() {
  std::vector<glm::vec3> pts;
  for (float z = -420.0f; z < kStraightEnd; z += 2.0f) pts.push_back({0.0f, 0.0f, z});
  const float radius = 350.0f, sweep = glm::radians(55.0f);
  const int steps = static_cast<int>(radius * sweep / 2.0f);
  for (int i = 0; i <= steps; ++i) {
    const float a = sweep * static_cast<float>(i) / static_cast<float>(steps);
    pts.push_back({radius * (1.0f - std::cos(a)), 0.0f, kStraightEnd + radius * std::sin(a)});
  }
  return pts;
}

std::vector<glm::vec3> siding(int k) {
  std::vector<glm::vec3> pts;
  const float x = -kSidingSpacing * static_cast<float>(k);
  for (float z = -170.0f; z <= kYardFront + 12.0f; z += 2.0f) pts.push_back({x, 0.0f, z});
  return pts;
}

bool nearLine(const std::vector<std::vector<glm::vec3>>& lines, float x, float z, float within) {
  for (const auto& line : lines)
    for (const glm::vec3& p : line)
      if (glm::distance(glm::vec2(p.x, p.z), glm::vec2(x, z)) < within) return true;
  return false;
}


struct Viewpoint {
  glm::vec3 from, to;
};
const Viewpoint kViews[] = {
    {{22.0f, 11.0f, -5.0f}, {-14.0f, 1.0f, -75.0f}},      // the yard's line-up and the station
    {{-8.0f, 2.2f, -30.0f}, {-16.0f, 2.0f, -48.0f}},       // close to the noses of trains 1 to 5
    {{-24.0f, 2.4f, -29.0f}, {-33.0f, 2.0f, -48.0f}},      // and of trains 5 to 8
    {{4.2f, 2.6f, -24.0f}, {2.5f, 1.6f, -100.0f}},         // along the platform
    {{-20.0f, 35.0f, 80.0f}, {60.0f, 0.0f, 40.0f}},        // the curve from above
    {{95.0f, 12.0f, -240.0f}, {20.0f, -1.0f, -330.0f}},    // pond, houses and the road bridge
    {{-1.5f, 3.2f, -34.0f}, {2.9f, 3.6f, -12.0f}},         // the signal, as a driver sees it
    {{32.0f, 6.0f, 38.0f}, {4.0f, 0.5f, 62.0f}},           // the level crossing in the curve
    {{6.0f, 4.5f, -304.0f}, {-3.5f, 0.0f, -272.0f}},       // the points into the yard
};

// Moves its camera through the viewpoints, one every few seconds.
class ShowcaseTour : public engine::Component {
 public:
  float secondsEach = 2.0f;
  void update() override {
    elapsed_ += engine().time().deltaTime();
    const auto count = static_cast<int>(std::size(kViews));
    const int index = static_cast<int>(elapsed_ / secondsEach) % count;
    const Viewpoint& v = kViews[index];
    transform().localPosition = v.from;
    transform().localRotation = lookRotation(v.from, v.to);
  }

 private:
  float elapsed_ = 0.0f;
};

void addCamera(engine::Scene& scene, bool tour) {
  engine::GameObject& cam = addYardCamera(scene, 55.0f, kViews[0].from, kViews[0].to);
  if (tour) cam.addComponent<ShowcaseTour>();
}

void addSun(engine::Scene& scene) {
  engine::GameObject& sun = scene.createObject("Sun");
  sun.transform().localRotation = lookRotation({0, 0, 0}, {-0.45f, -0.7f, -0.55f});
  auto& light = sun.addComponent<engine::Light>();
  light.type = engine::LightType::Directional;
  light.color = {1.0f, 0.96f, 0.88f};
  light.intensity = 1.0f;
  auto& env = sun.addComponent<engine::Environment>();
  env.ambient = {0.42f, 0.45f, 0.5f};
  env.fogStart = 250.0f;
  env.fogEnd = 1400.0f;
}

}  // namespace

glm::quat lookRotation(const glm::vec3& from, const glm::vec3& to) {
  // The camera and lights look along their +z.
  return glm::quatLookAt(-glm::normalize(to - from), glm::vec3(0, 1, 0));
}

engine::GameObject& addYardCamera(engine::Scene& scene, float fieldOfView, glm::vec3 from, glm::vec3 to) {
  engine::GameObject& cam = scene.createObject("Main Camera");
  cam.setTag("MainCamera");
  auto& camera = cam.addComponent<engine::Camera>();
  camera.fieldOfView = fieldOfView;
  camera.nearClip = 0.5f;
  camera.farClip = 1500.0f;
  cam.transform().localPosition = from;
  cam.transform().localRotation = lookRotation(from, to);
  return cam;
}

glm::vec3 yardTrainFront(int n) { return {-kSidingSpacing * static_cast<float>(n), 0.0f, kYardFront}; }

void buildStationYard(engine::Scene& scene) {
  const auto main = mainLine();
  std::vector<std::vector<glm::vec3>> tracks{main};

  m::addParts(scene, m::buildTrack(main), "MainLine");
  // Points into the yard: a branch off the main line to the first siding.
  const auto branch = m::branchLine(main, 120.0f, -1.0f, 190.0f, kSidingSpacing, 68.0f);
  m::TrackStyle branchStyle;
  branchStyle.sink = 0.012f;
  branchStyle.sleepersFrom = 16.0f;
  m::addParts(scene, m::buildTrack(branch, branchStyle), "Branch");
  m::addParts(scene, m::buildPoints(main, branch, 120.0f), "Points");
  tracks.push_back(branch);
  for (int k = 1; k <= m::kTrainModelCount; ++k) {
    const auto line = siding(k);
    m::TrackStyle style;
    style.sleeperColour = {0.36f, 0.27f, 0.2f, 1.0f};  // older timber sleepers in the yard
    m::addParts(scene, m::buildTrack(line, style), "Siding" + std::to_string(k));
    tracks.push_back(line);
    // Buffer stop at the siding's end.
    m::MeshBuilder stop("BufferStop");
    stop.color = {0.75f, 0.15f, 0.12f, 1.0f};
    stop.box({-1.2f, 0.4f, -0.3f}, {1.2f, 1.3f, 0.0f});
    stop.color = {0.3f, 0.3f, 0.3f, 1.0f};
    stop.box({-0.8f, -0.2f, -1.5f}, {-0.6f, 1.2f, -0.3f});
    stop.box({0.6f, -0.2f, -1.5f}, {0.8f, 1.2f, -0.3f});
    const m::ModelPart stopPart = m::makePart("BufferStop", stop.take(), line.back());
    m::addParts(scene, std::span(&stopPart, 1), "Stop" + std::to_string(k));
  }

  // The eight trains, one per siding, fronts in a line.
  engine::GameObject& trains = scene.createObject("Trains");
  for (int n = 1; n <= m::kTrainModelCount; ++n) {
    const m::TrainModel& model = m::trainModel(n);
    const float front = model.vehicles.front().length * 0.5f;
    engine::GameObject& t = m::addTrain(scene, model, "Train" + std::to_string(n), &trains.transform());
    t.transform().localPosition = {-kSidingSpacing * static_cast<float>(n), 0.0f, kYardFront - front};
  }

  // Station on the right of the main line.
  const float stationFrom = 300.0f, stationTo = 390.0f;  // metres along the main line
  m::addParts(scene, m::buildPlatform(main, stationFrom, stationTo, 1.0f), "Platform");
  {
    engine::GameObject& station = m::addParts(scene, m::buildStationBuilding("Bandung", 18.0f), "Station");
    const m::PathPoint mid = m::pointAlong(main, 0.5f * (stationFrom + stationTo));
    station.transform().localPosition = mid.position + glm::vec3(1.6f + 5.0f + 4.5f, 0.76f, 0.0f);
    station.transform().localRotation = engine::quatFromEulerDegrees({0.0f, -90.0f, 0.0f});
    // A fan in the building's end wall.
    const auto fan = m::buildFan(0.7f, 5);
    engine::GameObject& holder = scene.createObject("WallFan", &station.transform());
    holder.transform().localPosition = {9.0f + 0.05f, 2.6f, 0.0f};
    holder.transform().localRotation = engine::quatFromEulerDegrees({0.0f, 90.0f, 0.0f});
    m::addParts(scene, std::span(&fan[0], 1), "Housing", &holder.transform());
    m::addParts(scene, std::span(&fan[1], 1), "Fan", &holder.transform());
  }

  // Signal guarding the station throat, facing trains that run up the line.
  {
    const m::SignalModel signal = m::buildSignal(4.8f);
    engine::GameObject& s = m::addSignal(scene, signal, "Signal");
    s.transform().localPosition = {2.9f, -0.6f, -12.0f};
    s.transform().localRotation = engine::quatFromEulerDegrees({0.0f, 180.0f, 0.0f});
    if (engine::Transform* green = s.transform().find("GreenLamp")) green->gameObject().setActive(false);
  }

  // Ground, with a pond.
  m::TerrainSettings ground;
  ground.min = {-260.0f, -520.0f};
  ground.max = {380.0f, 380.0f};
  ground.cell = 9.0f;
  ground.relief = 16.0f;
  ground.tracks = tracks;
  const m::Pond pond{{55.0f, -285.0f}, 22.0f, -1.6f};
  ground.ponds.push_back(pond);
  // The yard between the sidings is bed level too.
  for (float z = -170.0f; z <= kYardFront + 12.0f; z += 40.0f)
    ground.tracks.push_back({{-kSidingSpacing * 8.5f, 0.0f, z}, {0.0f, 0.0f, z}});
  const m::Terrain terrain(ground);
  m::addParts(scene, terrain.build(), "Ground");
  {
    m::ModelPart water = m::buildWater(2.0f * pond.radius + 12.0f, 2.0f * pond.radius + 12.0f, 6.0f);
    water.position = {pond.centre.x, pond.waterLevel, pond.centre.y};
    m::addParts(scene, std::span(&water, 1), "Pond");
  }

  // A level crossing in the curve and a road bridge over the straight.
  std::vector<std::vector<glm::vec3>> roads;
  {
    const float at = 480.0f;
    const m::PathPoint p = m::pointAlong(main, at);
    const float approach = 4.0f, drop = 0.75f;
    engine::GameObject& x = m::addParts(scene, m::buildLevelCrossing(6.0f, approach, drop), "LevelCrossing");
    x.transform().localPosition = p.position;
    x.transform().localRotation = engine::quatFromEulerDegrees({0.0f, glm::degrees(std::atan2(p.direction.x, p.direction.z)), 0.0f});
    // The road goes on over the fields on both sides, on the ground, out into the haze.
    const glm::vec3 across(p.direction.z, 0.0f, -p.direction.x);
    for (float side : {-1.0f, 1.0f}) {
      std::vector<glm::vec3> road;
      for (float d = 2.0f + approach; d <= 330.0f; d += 3.0f) {
        const glm::vec3 spot = p.position + across * (side * d);
        const float surface = terrain.heightAt(spot.x, spot.z) + 0.12f;
        const float t = std::clamp((d - 2.0f - approach) / 10.0f, 0.0f, 1.0f);
        road.push_back({spot.x, glm::mix(p.position.y - drop - 0.005f, surface, t), spot.z});
      }
      roads.push_back(road);
      const m::ModelPart part = m::makePart("Road", m::buildRoad(road, 6.0f));
      m::addParts(scene, std::span(&part, 1), side < 0 ? "RoadWest" : "RoadEast");
    }
    const m::ModelPart bridge = m::makePart("Bridge", m::buildRoadBridge(14.0f, 6.5f, 8.0f), {0, 0, -360.0f});
    m::addParts(scene, std::span(&bridge, 1), "RoadBridge");
    // The bridge's road comes up to it on embankments from the fields on either side.
    for (float side : {-1.0f, 1.0f}) {
      std::vector<glm::vec3> road;
      for (float d = 0.0f; d <= 300.0f; d += 3.0f) {
        const float roadX = side * (11.0f + d), roadZ = -360.0f;
        const float field = terrain.heightAt(roadX, roadZ) + 0.12f;
        const float t = std::clamp(d / 90.0f, 0.0f, 1.0f);
        road.push_back({roadX, glm::mix(7.3f, field, t * t * (3.0f - 2.0f * t)), roadZ});
      }
      if (side > 0) std::reverse(road.begin(), road.end());  // the sweep runs towards the bridge from the east
      roads.push_back(road);
      const m::ModelPart part = m::makePart("Road", m::buildRoad(road, 6.0f, 8.0f));
      m::addParts(scene, std::span(&part, 1), side < 0 ? "BridgeRoadWest" : "BridgeRoadEast");
    }
  }

  // Trees away from the line, in clumps; houses near the road.
  std::vector<m::TreeSpot> trees;
  std::uint32_t seed = 12345u;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
  };
  for (int i = 0; i < 900 && trees.size() < 240; ++i) {
    const float x = ground.min.x + (ground.max.x - ground.min.x) * next();
    const float z = ground.min.y + (ground.max.y - ground.min.y) * next();
    if (terrain.distanceToTrack(x, z) < 14.0f || nearLine(roads, x, z, 8.0f)) continue;
    if (glm::distance(glm::vec2(x, z), pond.centre) < pond.radius + 4.0f) continue;
    if (x > 0.0f && x < 40.0f && z > -150.0f && z < -40.0f) continue;  // the station's forecourt
    const int kind = x < -60.0f ? (next() < 0.75f ? 0 : 1) : (next() < 0.5f ? 1 : (next() < 0.5f ? 0 : 2));
    trees.push_back({static_cast<m::TreeKind>(kind), {{x, terrain.heightAt(x, z), z}, 360.0f * next(), 0.75f + 0.6f * next()}});
  }
  m::addParts(scene, m::buildForest(trees), "Trees");
  const struct {
    glm::vec2 at;
    float yaw;
    glm::vec4 wall, roof;
  } houses[] = {
      {{38.0f, -250.0f}, 200.0f, {0.92f, 0.88f, 0.78f, 1}, {0.55f, 0.22f, 0.16f, 1}},
      {{75.0f, -320.0f}, 130.0f, {0.85f, 0.8f, 0.7f, 1}, {0.3f, 0.32f, 0.36f, 1}},
      {{30.0f, -200.0f}, 260.0f, {0.95f, 0.93f, 0.9f, 1}, {0.6f, 0.3f, 0.2f, 1}},
      {{-55.0f, -300.0f}, 90.0f, {0.8f, 0.72f, 0.6f, 1}, {0.45f, 0.2f, 0.15f, 1}},
      {{95.0f, 30.0f}, 20.0f, {0.9f, 0.9f, 0.85f, 1}, {0.28f, 0.3f, 0.34f, 1}},
  };
  int h = 0;
  for (const auto& house : houses) {
    const m::ModelPart p =
        m::makePart("House", m::buildHouse(9.0f, 7.0f, 1 + h % 2, house.wall, house.roof, static_cast<std::uint32_t>(h)),
                    {house.at.x, terrain.heightAt(house.at.x, house.at.y), house.at.y}, house.yaw);
    m::addParts(scene, std::span(&p, 1), "House" + std::to_string(++h));
  }
  addSun(scene);
}

namespace {

void build(engine::SceneBuild& build, bool tour) {
  buildStationYard(build.scene());
  addCamera(build.scene(), tour);
}

}  // namespace

void buildShowcase(engine::SceneBuild& b) { build(b, false); }
void buildShowcaseTour(engine::SceneBuild& b) { build(b, true); }

}  // namespace content
