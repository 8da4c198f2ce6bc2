#include "content/level_scene.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "content/drive_scenery.hpp"
#include "content/level_cameras.hpp"
#include "content/level_effects.hpp"
#include "content/level_overlays.hpp"
#include "content/level_hud.hpp"
#include "content/level_scenery.hpp"
#include "content/level_traffic.hpp"
#include "content/track_physics.hpp"
#include "content/train_rig.hpp"
#include "engine/audio/audio.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/components.hpp"
#include "game/driving/driving.hpp"
#include "game/screens/train_selection.hpp"
#include "game/shell/shell.hpp"

namespace content {
namespace {

namespace driving = game::driving;
using engine::GameObject;
using engine::Scene;

std::optional<std::string>& lastError() {
  static std::optional<std::string> error;
  return error;
}

// A scene that could not be built says so and goes back to the menu.
class ReturnToMenu : public engine::Component {
 public:
  void start() override { engine().scenes().loadScene(game::scenes::Menu); }
};

void buildFailed(engine::SceneBuild& build, const std::string& message) {
  engine::log::error("level not built: ", message);
  lastError() = message;
  build.scene().createObject("LevelLoadFailed").addComponent<ReturnToMenu>();
}

glm::quat facing(glm::vec3 tangent) {
  glm::vec3 f = tangent;
  f.y = 0.0f;
  if (glm::length(f) < 1e-4f) f = {0.0f, 0.0f, 1.0f};
  return engine::quatFromEulerDegrees({0.0f, glm::degrees(std::atan2(f.x, f.z)), 0.0f});
}

// A box along a line from one distance to the next: a trigger unless told otherwise.
GameObject& volume(Scene& scene, engine::Transform* parent, const std::string& name, const std::string& tag,
                   const Route& line, float from, float to, float width = 8.0f, float height = 7.0f) {
  const glm::vec3 a = centrelinePoint(line, from), b = centrelinePoint(line, to);
  GameObject& o = scene.createObject(name, parent);
  o.setTag(tag);
  o.setLayer(kVolumeLayer);
  o.transform().setPosition((a + b) * 0.5f + glm::vec3(0.0f, height * 0.5f - 0.5f, 0.0f));
  o.transform().setRotation(facing(b - a));
  auto& box = o.addComponent<engine::BoxCollider>();
  box.isTrigger = true;
  box.size = {width, height, std::max(glm::distance(a, b), 0.5f)};
  return o;
}

// Long zones are laid as pieces of at most 30 m so that they follow the curves.
void zone(Scene& scene, GameObject& group, const std::string& name, const std::string& tag, const Route& line, float from,
          float to) {
  const int n = std::max(1, int(std::ceil((to - from) / 30.0f)));
  for (int i = 0; i < n; ++i)
    volume(scene, &group.transform(), name, tag, line, from + (to - from) * float(i) / float(n),
           from + (to - from) * float(i + 1) / float(n));
}

// The ground beside and under a line: what a train that leaves the rails lands on.
engine::MeshRef groundStrip(const Route& line, float extend) {
  auto mesh = std::make_shared<engine::Mesh>();
  mesh->name = "ground strip";
  const float halfWidth = 40.0f, drop = 0.35f;
  for (float d = -extend;; d += 10.0f) {
    const float at = std::min(d, line.length() + extend);
    const glm::vec3 p = centrelinePoint(line, at);
    const RoutePoint q = line.at(std::clamp(at, 0.0f, line.length()));
    for (float side : {-1.0f, 1.0f}) mesh->positions.push_back(p + q.right * (side * halfWidth) - glm::vec3(0.0f, drop, 0.0f));
    if (at >= line.length() + extend) break;
  }
  for (std::uint32_t i = 0; i + 3 < mesh->positions.size(); i += 2)
    mesh->indices.insert(mesh->indices.end(), {i, i + 2, i + 1, i + 1, i + 2, i + 3});
  mesh->revision = 1;
  return mesh;
}

void hideLooks(const std::vector<TrackPiece>& pieces) {
  for (const TrackPiece& piece : pieces)
    if (piece.object)
      if (auto* look = piece.object->getComponent<engine::MeshRenderer>()) look->setEnabled(false);
}

// Watches one station's stop: the passengers walk to the doors once it is counted and
// are gone (on board) once the train has left.
class StationPassengers : public engine::Component {
 public:
  driving::PickUpChars* group = nullptr;
  driving::CheckTrigger* rules = nullptr;
  engine::Transform* train = nullptr;
  glm::vec3 centre{0.0f};
  float radius = 30.0f;

  void update() override {
    if (!group || !rules || !train || boarded_) return;
    const glm::vec3 d = train->position() - centre;
    const bool near = glm::length(glm::vec2(d.x, d.z)) < radius;
    if (!walking_ && near && rules->LevelCompleteTarget > seen_) {
      group->StartMove();
      walking_ = true;
    }
    if (!near && !walking_) seen_ = rules->LevelCompleteTarget;
    if (walking_ && !near) {
      group->HideThem();
      boarded_ = true;
    }
  }

 private:
  int seen_ = 0;
  bool walking_ = false, boarded_ = false;
};

// How far along the main line the train is, for traces and tests.
class RouteProgress : public engine::Component {
 public:
  std::shared_ptr<const LevelLook> look;  // keeps the lines alive with the scene
  float distance = 0.0f;

  void awake() override {
    trace_ = engine::TracedValue(engine().trace(), "trainDistance",
                                 [this] { return engine::TraceValue(std::round(double(distance) * 10.0) / 10.0); });
  }
  void fixedUpdate() override {
    if (!look) return;
    const RouteProjection p = look->lines.main.project(transform().position(), hint_);
    hint_ = p.index;
    distance = p.distance;
  }

 private:
  std::optional<std::size_t> hint_;
  engine::TracedValue trace_;
};

}  // namespace

std::optional<std::string> takeLevelLoadError() {
  auto e = lastError();
  lastError().reset();
  return e;
}

void FlangeWatch::fixedUpdate() {
  if (derailed || parts.empty() || !parts.front()) return;
  auto* rb = parts.front()->getComponent<engine::Rigidbody>();
  if (!rb || rb->isKinematic) return;
  const float dt = engine().time().fixedDeltaTimeF();
  const glm::vec3 v = rb->velocity();
  const float speed = glm::length(glm::vec2(v.x, v.z));
  // Turning at this rate at this speed asks this much of the flanges.
  const float turning = rb->angularVelocity().y;
  const float raw = speed * turning;
  const float k = 1.0f - std::exp(-dt / 0.25f);
  lateral += (raw - lateral) * k;
  worstLateral = std::max(worstLateral, std::abs(lateral));
  const float blow = started_ ? glm::length(v - lastVelocity_) / dt : 0.0f;
  lastVelocity_ = v;
  started_ = true;
  if (std::abs(lateral) > kFlangeLimit) {
    engine::log::info("derailed: ", std::abs(lateral), " m/s2 in a curve at ", speed, " m/s");
    derail(lateral > 0.0f ? -1.0f : 1.0f);
  } else if (blow > kImpactLimit) {
    engine::log::info("derailed: a blow of ", blow, " m/s2");
    derail(1.0f);
  }
}

void FlangeWatch::derail(float side) {
  if (derailed) return;
  derailed = true;
  engine::PhysicsWorld* world = engine::physicsOrNull();
  // Nudging the matrix makes the world drop the pairs the new layer no longer allows.
  if (world) {
    world->ignoreLayerCollision(kDerailedLayer, kTrackLayer, false);
    world->ignoreLayerCollision(kDerailedLayer, kTrackLayer, true);
  }
  const glm::vec3 right = parts.front() ? parts.front()->transform().right() : glm::vec3(1.0f, 0.0f, 0.0f);
  // Off the rails the train is a plain falling body: the rail model of its running (its
  // weight pressed into the rails, its running resistance) no longer holds.
  if (GameObject* body = parts.front()) {
    if (auto* dynamics = body->getComponent<TrainDynamics>()) dynamics->setEnabled(false);
    if (auto* rb = body->getComponent<engine::Rigidbody>()) rb->useGravity = true;
  }
  for (GameObject* part : parts) {
    if (!part) continue;
    part->setLayer(kDerailedLayer);
    if (auto* rb = part->getComponent<engine::Rigidbody>())
      rb->addForce(right * (side * 2.5f) + glm::vec3(0.0f, 1.5f, 0.0f), engine::ForceMode::VelocityChange);
  }
}

void buildLevel(engine::SceneBuild& build, int number, const LevelBuildOptions& options) {
  auto read = loadLevelFile(number);
  if (auto* bad = std::get_if<LevelFileError>(&read)) return buildFailed(build, bad->message);
  const LevelFile& level = std::get<LevelFile>(read);
  if (level.scene != game::scenes::level(number))
    return buildFailed(build, level.file + ": /scene: \"" + level.scene + "\" is not " + game::scenes::level(number));
  buildLevelFrom(build, level, options);
}

void buildLevelFrom(engine::SceneBuild& build, const LevelFile& level, const LevelBuildOptions& options) {
  Scene& scene = build.scene();
  registerLevelAssets();
  // A run that draws nothing needs the lines, not the scenery made around them.
  const bool draws = scene.engine().draws();
  const std::shared_ptr<const LevelLook> look = levelLook(level, draws);
  const LevelLines& lines = look->lines;
  const Route& main = lines.main;
  const TrackProfile profile;

  if (engine::PhysicsWorld* world = engine::physicsOrNull()) {
    world->ignoreLayerCollision(kDerailedLayer, kTrackLayer, true);
    world->ignoreLayerCollision(kDerailedLayer, 0, true);
  }

  // Sky and light; the night levels are dark with a faint moon.
  GameObject& sun = scene.createObject("Sun");
  sun.transform().setLocalEulerAngles({42.0f, 35.0f, 0.0f});
  auto& sunLight = sun.addComponent<engine::Light>();
  sunLight.type = engine::LightType::Directional;
  auto& environment = sun.addComponent<engine::Environment>();
  if (level.night) {
    sunLight.color = {0.35f, 0.4f, 0.6f};
    environment.ambient = {0.12f, 0.14f, 0.22f};
    environment.fogColor = {0.05f, 0.06f, 0.1f};
    environment.skyTop = {0.02f, 0.03f, 0.08f};
    environment.skyHorizon = {0.08f, 0.1f, 0.18f};
  } else {
    sunLight.color = {1.0f, 0.95f, 0.86f};
    environment.ambient = {0.42f, 0.45f, 0.5f};
  }
  environment.fogStart = 150.0f;
  environment.fogEnd = 420.0f;

  // The rails the wheels run on (drawn by the scenery instead), with a pair of pieces at
  // every junction, and the ground either side.
  GameObject& track = scene.createObject("Track");
  std::vector<std::pair<const LevelFile::Junction*, Junction>> junctions;
  float from = 0.0f;
  std::vector<TrackPiece> pieces;
  auto add = [&pieces](std::vector<TrackPiece> more) { pieces.insert(pieces.end(), more.begin(), more.end()); };
  // At a crossing the main line's rails are the crossing's own piece (built with the crossing).
  std::vector<std::pair<float, float>> gaps;
  for (const CrossingPlan& c : level.crossings) {
    const float g = crossingHalfGap(c.angle, profile);
    gaps.push_back({c.at - g, c.at + g});
  }
  std::sort(gaps.begin(), gaps.end());
  auto addMain = [&](float a, float b, const std::string& name) {
    int part = 0;
    for (const auto& [g0, g1] : gaps) {
      if (g1 <= a || g0 >= b) continue;
      if (g0 > a) add(buildTrack(scene, main, a, g0, name + "." + std::to_string(part++), profile));
      a = std::max(a, g1);
    }
    if (b > a) add(buildTrack(scene, main, a, b, name, profile));
  };
  for (std::size_t i = 0; i < level.junctions.size(); ++i) {
    const auto& j = level.junctions[i];
    const Route& branch = lines.branches[i].second;
    addMain(from, j.at, "Track " + std::to_string(i));
    Junction pair = buildJunction(scene, main, j.at, j.length, branch, "Junction " + j.name, profile);
    add({pair.main, pair.branch});
    add(buildTrack(scene, branch, j.length, branch.length(), "Branch " + j.name, profile));
    junctions.emplace_back(&j, pair);
    from = j.at + j.length;
  }
  addMain(from, main.length(), "Track end");
  hideLooks(pieces);
  for (const TrackPiece& p : pieces)
    if (p.object) p.object->transform().setParent(&track.transform());

  float lowest = INFINITY;
  glm::vec2 lo(INFINITY), hi(-INFINITY);
  auto ground = [&](const Route& line, const std::string& name) {
    GameObject& g = scene.createObject(name);
    g.setTag("Ground");
    g.setLayer(kGroundLayer);
    g.addComponent<engine::MeshCollider>().mesh = groundStrip(line, 80.0f);
    for (const RoutePoint& p : line.points()) {
      lowest = std::min(lowest, p.position.y);
      lo = glm::min(lo, glm::vec2(p.position.x, p.position.z));
      hi = glm::max(hi, glm::vec2(p.position.x, p.position.z));
    }
  };
  ground(main, "Ground main");
  for (const auto& [name, branch] : lines.branches) ground(branch, "Ground " + name);
  {
    // Whatever falls off the world's edge has left the rails all the same.
    GameObject& below = scene.createObject("GroundBelow");
    below.setTag("Ground");
    below.setLayer(kVolumeLayer);
    below.transform().setPosition({(lo.x + hi.x) * 0.5f, lowest - 30.0f, (lo.y + hi.y) * 0.5f});
    auto& box = below.addComponent<engine::BoxCollider>();
    box.isTrigger = true;
    box.size = {hi.x - lo.x + 2000.0f, 10.0f, hi.y - lo.y + 2000.0f};
  }

  if (draws) addLevelScenery(scene, *look);

  // The rule volumes.
  GameObject& volumes = scene.createObject("Volumes");
  auto lineOf = [&](const std::string& name) -> const Route& { return *lines.find(name); };
  for (auto& [j, pair] : junctions) {
    GameObject& v = volume(scene, &volumes.transform(), "Junction " + j->name, j->right ? "Righttrigger" : "Lefttrigger", main,
                           j->at - j->approach, j->at);
    auto& tracks = v.addComponent<driving::MakeTrackTrue>();
    tracks.OldTrackLeft = pair.main.object;
    tracks.NewTrackLeft = pair.branch.object;
  }
  std::vector<GameObject*> stopParents;
  for (std::size_t i = 0; i < level.stations.size(); ++i) {
    const auto& st = level.stations[i];
    const Route& line = lineOf(st.line);
    const RoutePoint at = line.at(st.stop);
    GameObject& stop = scene.createObject("Stop " + std::to_string(i + 1), &volumes.transform());
    stop.transform().setPosition(at.position + at.right * (float(st.side) * 2.6f));
    stop.transform().setRotation(facing(-at.tangent));
    stop.addComponent<engine::MeshRenderer>().mesh = stopBoardMesh();
    GameObject& z = volume(scene, &stop.transform(), "StopZone", "LevelComplete", line, st.stop - st.zone, st.stop);
    z.addComponent<driving::Status>();
    volume(scene, &stop.transform(), "LevelFail", "LevelFail", line, st.stop + 6.0f, st.stop + 8.0f);
    GameObject& barrier = scene.createObject("baricade", &stop.transform());
    const RoutePoint b = line.at(st.stop + 11.0f);
    barrier.setLayer(kTrackLayer);
    barrier.transform().setPosition(b.position);
    barrier.transform().setRotation(facing(b.tangent));
    auto& wall = barrier.addComponent<engine::BoxCollider>();
    wall.size = {4.5f, 3.0f, 0.8f};
    wall.center = {0.0f, 1.9f, 0.0f};
    barrier.addComponent<engine::MeshRenderer>().mesh = barrierMesh();
    stopParents.push_back(&stop);
  }
  for (std::size_t i = 0; i < level.speedLimits.size(); ++i) {
    const auto& s = level.speedLimits[i];
    const Route& line = lineOf(s.line);
    GameObject& group = scene.createObject("Speed limit " + std::to_string(i + 1), &volumes.transform());
    volume(scene, &group.transform(), "SpeedLimit", "BrakeTrigger", line, s.from, s.from + 3.0f)
        .addComponent<driving::BrakeScript>()
        .BrakeLimitValue = s.limit;
    volume(scene, &group.transform(), "SpeedLimitEnd", "BrakeTrigger", line, s.to, s.to + 3.0f)
        .addComponent<driving::BrakeScript>()
        .BrakeLimitValue = 100;
    if (s.watch) zone(scene, group, "SpeedWatch", "SpeedMaintainObj", line, s.from + 3.0f, s.to);
  }
  for (const auto& h : level.horns) volume(scene, &volumes.transform(), "HornTrigger", "Untagged", lineOf(h.line), h.from, h.to);
  for (const auto& t : level.tutorials)
    volume(scene, &volumes.transform(), t.volume, "Untagged", lineOf(t.place.line), t.place.at, t.place.at + 4.0f);
  for (const auto& c : level.cameraZones) {
    volume(scene, &volumes.transform(), "CameraChangeEnter", "Untagged", lineOf(c.line), c.from, c.from + 3.0f);
    volume(scene, &volumes.transform(), "CameraChangeExit", "Untagged", lineOf(c.line), c.to, c.to + 3.0f);
  }
  for (const auto& c : level.crashes) volume(scene, &volumes.transform(), "CrashVolume", "LevelFail", lineOf(c.line), c.from, c.to);

  // The player's train, gathered under "Train (1)" so the rules can freeze it whole.
  const int number = options.train >= 1 && options.train <= 8 ? options.train : game::screens::TrainSelection::trainno;
  const TrainPhysics& physics = trainPhysics(number);
  TrainRig rig = buildTrainRig(scene, physics, main, level.trainStart, profile);
  // Only the model that the chooser will show (it shows the selected train's).
  dressTrainRig(scene, rig, main, level.trainStart, number == game::screens::TrainSelection::trainno ? number : 0);
  GameObject& trainRoot = scene.createObject("Train (1)");
  std::vector<GameObject*> parts = {rig.body};
  parts.insert(parts.end(), rig.bogies.begin(), rig.bogies.end());
  parts.insert(parts.end(), rig.wheels.begin(), rig.wheels.end());
  for (GameObject* p : parts) p->transform().setParent(&trainRoot.transform());
  GameObject& body = *rig.body;
  body.setTag("Playerbody");
  body.addComponent<driving::Checking>();
  // The engine loop of its kind, the joints' clacks, the steam beats and the brake squeal.
  addTrainSound(scene, rig, number);
  for (GameObject* p : parts) p->addComponent<driving::GroundLevelFail>();
  for (GameObject* wheel : rig.wheels) {
    wheel->addComponent<driving::MoveTrain>();
    wheel->addComponent<driving::Tyrecheck>();
  }
  body.addComponent<FlangeWatch>().parts = parts;
  body.addComponent<RouteProgress>().look = look;
  addTrainChooser(scene, rig);
  const float lead = std::max(leadVehicleLength(number), physics.length);
  GameObject& headLight = scene.createObject("HeadLight", &body.transform());
  headLight.transform().localPosition = {0.0f, 1.5f, lead * 0.5f};
  auto& beam = headLight.addComponent<engine::Light>();
  beam.type = engine::LightType::Spot;
  beam.color = {1.0f, 0.95f, 0.8f};
  beam.intensity = 3.0f;
  beam.range = 90.0f;
  beam.spotAngle = 45.0f;
  std::vector<GameObject*> doors;
  for (int side : {-1, 1})
    for (float z : {0.25f, -0.25f}) {
      GameObject& door = scene.createObject(std::string(side < 0 ? "Door Left" : "Door Right"), &body.transform());
      door.transform().localPosition = {float(side) * 2.0f, -1.2f, z * lead};
      doors.push_back(&door);
    }

  // The HUD, the level's rules and the objective page.
  LevelHud hud = buildLevelHud(scene);
  auto& rules = body.addComponent<driving::CheckTrigger>();
  rules.TotalNoOfStops = level.stops;
  rules.HornTex = hud.hornBtn;
  rules.LightTex = hud.lightsBtn;
  rules.LightObj = &headLight;
  rules.MorePassengersTex = hud.morePassengers;
  if (auto n = driving::levelNumberOf(scene.name()); !n) hud.manager->countDownSeconds = 300.0f;
  ObjectivePageTexts texts;
  texts.level = driving::levelNumberOf(scene.name()).value_or(0);
  texts.time = level.objective.time;
  texts.stations = level.objective.stations;
  texts.xp = level.objective.xp;
  texts.levelLabel = level.objective.level;
  texts.line = level.objective.line;
  buildObjectivePage(scene, *hud.root, texts);

  // The crossings with their signals and AI lines, and the AI trains.
  TrafficSetup traffic;
  traffic.main = &main;
  for (const auto& [name, branch] : lines.branches) traffic.branches.push_back(&branch);
  traffic.profile = profile;
  traffic.volumeLayer = kVolumeLayer;
  traffic.hud = &hud.root->transform();
  traffic.drawLines = false;  // the scenery draws them, with the ground made for them
  buildLevelTraffic(scene, traffic, level.crossings, level.aiTrains);

  // The cameras: the intro, the follow camera with its posts and the orbit camera.
  LevelCameraSetup cameras;
  cameras.body = &body;
  cameras.route = &main;
  cameras.start = level.trainStart;
  // The intro hides the HUD; the objective page brings it back when it closes, so the
  // follow camera leaves it alone.
  cameras.buttons = hud.root;
  cameras.camButton = hud.camBtn;
  for (const auto& st : level.stations) {
    const Route& line = lineOf(st.line);
    const RoutePoint p = line.at(st.stop);
    cameras.stations.push_back({p.position, p.tangent, float(st.side)});
  }
  const LevelCameras built = buildLevelCameras(scene, cameras);
  built.camFollow->Buttons = nullptr;
  // The intro darkens and brightens the screen; a second darkening by the follow camera
  // as it takes over would only make the screen dip twice.
  built.camFollow->BlackImage = nullptr;
  built.orbitCamera->yMinLimit = 3.0f;  // never below the ground
  if (level.night)
    for (GameObject* o : {built.follow, built.orbit, built.intro})
      if (o)
        if (auto* lens = o->getComponent<engine::Camera>()) lens->clearColor = {0.03f, 0.04f, 0.09f, 1.0f};

  // The controls page and the help pages; Level1 shows the help before its first drive.
  const int levelNumber = driving::levelNumberOf(scene.name()).value_or(0);
  buildLevelOverlays(scene, *hud.root, hud.manager, levelNumber, levelNumber == 1);

  // Passengers wait on every platform.
  for (std::size_t i = 0; i < level.stations.size(); ++i) {
    const auto& st = level.stations[i];
    if (st.passengers <= 0) continue;
    const Route& line = lineOf(st.line);
    GameObject& groupObject = scene.createObject("Passengers " + std::to_string(i + 1));
    auto& group = groupObject.addComponent<driving::PickUpChars>();
    const float mid = st.stop - st.zone * 0.5f;
    for (int k = 0; k < st.passengers; ++k) {
      const float along = mid + (float(k) - float(st.passengers - 1) * 0.5f) * 2.4f;
      const RoutePoint p = line.at(along);
      const float lateral = float(st.side) * (3.6f + 1.2f * float(k % 2));
      const glm::vec3 at = p.position + p.right * lateral + glm::vec3(0.0f, 0.76f, 0.0f);
      const float yaw = glm::degrees(std::atan2(-p.right.x * float(st.side), -p.right.z * float(st.side)));
      GameObject& person = makePassenger(scene, "Passenger", at, yaw, std::uint32_t(i * 7 + std::size_t(k) * 5 + 3),
                                         &groupObject.transform());
      auto* walker = person.getComponent<driving::MoveChar>();
      walker->MoveToObj = doors[std::size_t((st.side < 0 ? 0 : 2) + k % 2)];
      group.Chars.push_back(walker);
    }
    auto& watch = groupObject.addComponent<StationPassengers>();
    watch.group = &group;
    watch.rules = &rules;
    watch.train = &body.transform();
    watch.centre = line.at(mid).position;
    watch.radius = st.zone * 0.5f + 25.0f;
  }
}

}  // namespace content
