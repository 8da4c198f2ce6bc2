/*
 * Puts other trains into a level: lines that cross the player's main line behind a signal, and
 * trains standing or sliding on tracks beside it. buildLevelTraffic first builds each crossing
 * (track pieces, signal, trigger volumes), then each train, which needs its crossing's finished
 * line. Volumes placed on the main line hold the components that are told which train they
 * concern. Once all lines are known, addMeetings marks where a cruising train must run on its
 * wheels. The lines, gaps and HUD lamps gathered along the way go back to the caller in
 * LevelTraffic, and trafficLines gives the same lines without building objects.
 */
#include "content/level_traffic.hpp"

#include <algorithm>
#include <cmath>

#include "content/drive_scenery.hpp"
#include "content/models/models.hpp"
#include "content/train_rig.hpp"
#include "engine/render/components.hpp"
#include "game/driving/driving.hpp"

namespace content {
namespace {

namespace m = content::models;
namespace d = game::driving;

constexpr float kWheelBand = 1.2f + 1.0f;  // half the width a passing train's wheels sweep
constexpr float kGapMargin = 1.0f;
constexpr float kReportAfter = 100.0f;     // the AI train has cleared the crossing, coaches and all
constexpr float kCrashVolumeLength = 6.0f;
constexpr float kSignalBeforeGap = 14.0f;

// Drops the height and scales to length one. A vector with no level part, vertical or zero, gives
// +z instead of a division by zero.
glm::vec3 level(glm::vec3 v) {
  v.y = 0.0f;
  const float l = glm::length(v);
  return l > 1e-6f ? v / l : glm::vec3(0.0f, 0.0f, 1.0f);
}

// Degrees around the vertical axis, counted from +z towards +x: +z gives 0, +x gives 90. The
// argument order (x before z) makes it so, and crossingLine relies on the same convention when it
// turns a heading back into a direction.
float yawOf(glm::vec3 direction) { return glm::degrees(std::atan2(direction.x, direction.z)); }

glm::quat facingAlong(glm::vec3 direction) { return engine::quatFromEulerDegrees({0.0f, yawOf(direction), 0.0f}); }

// A trigger box that stands on `at` instead of being centred on it: the box is raised by half its
// height, so a 6 m high volume reaches from 0 to 6 above the line. Its z side runs along `along`,
// its x side across the line.
engine::GameObject& volume(engine::Scene& scene, const std::string& name, glm::vec3 at, glm::vec3 along, glm::vec3 size,
                           int layer, engine::Transform* parent = nullptr) {
  engine::GameObject& o = scene.createObject(name, parent);
  o.setLayer(layer);
  o.transform().setPosition(at);
  o.transform().setRotation(facingAlong(along));
  auto& box = o.addComponent<engine::BoxCollider>();
  box.isTrigger = true;
  box.size = size;
  box.center = {0.0f, size.y * 0.5f, 0.0f};
  return o;
}

// Physical track between two distances under one holder object; the grooves are not drawn.
engine::GameObject& trackUnder(engine::Scene& scene, const std::string& name, const Route& route, float from, float to,
                               const TrackProfile& profile) {
  engine::GameObject& holder = scene.createObject(name);
  for (const TrackPiece& piece : buildTrack(scene, route, from, to, name + " piece", profile)) {
    if (!piece.object) continue;
    if (auto* look = piece.object->getComponent<engine::MeshRenderer>()) look->setEnabled(false);
    piece.object->transform().setParent(&holder.transform());
  }
  return holder;
}

// Points every 2 m, with the end added separately so that the line reaches exactly to `to`: 0 to 5
// gives 0, 2, 4, 5. An end that falls on a step is not doubled, because the loop stops before it.
// A positive offset shifts the points to the right of the route's direction.
std::vector<glm::vec3> sampledLine(const Route& route, float from, float to, float offset = 0.0f) {
  std::vector<glm::vec3> out;
  for (float s = from; s < to; s += 2.0f) {
    const RoutePoint p = route.at(s);
    out.push_back(p.position + p.right * offset);
  }
  const RoutePoint p = route.at(to);
  out.push_back(p.position + p.right * offset);
  return out;
}

void drawLine(engine::Scene& scene, const std::string& name, const std::vector<glm::vec3>& line) {
  m::TrackStyle style;
  style.sink = 0.012f;  // where it meets the main line, the main line's surfaces win
  m::addParts(scene, m::buildTrack(line, style), name);
}

// The lamp starts disabled, so nothing shows on the HUD until its signal's lamp image is enabled.
engine::ScreenImage& hudLamp(engine::Scene& scene, engine::Transform* hud, const char* name, const char* texture,
                             glm::vec2 anchor) {
  engine::GameObject& o = scene.createObject(name, hud);
  o.transform().localPosition = {anchor.x, anchor.y, 12.0f};
  auto& image = o.addComponent<engine::ScreenImage>();
  image.texture = engine::Texture::named(texture);
  image.setEnabled(false);
  return image;
}

// What a wheel train needs later from the crossing it runs on: the line to stand on, which signal
// type to obey, and where its rails are interrupted.
struct BuiltCrossing {
  Route line;
  int signal = 1;
  float crossingAt = 0.0f;  // along the AI line
  float angle = 70.0f;
};

// Builds one crossing and appends its results to `out`. Exactly one line is pushed per crossing,
// in the order of the plans; buildLevelTraffic uses the crossing's index to find that line again,
// so a second push here would break the match.
BuiltCrossing buildCrossing(engine::Scene& scene, const TrafficSetup& setup, const CrossingPlan& plan, LevelTraffic& out) {
  const Route& main = *setup.main;
  const TrackProfile& profile = setup.profile;
  BuiltCrossing built;
  built.signal = plan.signal == 2 ? 2 : 1;
  built.line = crossingLine(main, plan);
  built.crossingAt = plan.before;
  built.angle = plan.angle;
  // Both lines are cut by the same half gap on either side of the crossing point. At 90 degrees it
  // is 3.2 m, so with the crossing 200 m along the AI line the pieces run 0 to 196.8, 196.8 to
  // 203.2, and from there to the end.
  const float g = crossingHalfGap(plan.angle, profile);
  const std::string tag = std::to_string(built.signal);

  // The AI line: plain track, the crossing piece (there while the crossing is closed), plain track.
  const float c = plan.before;
  trackUnder(scene, "AiLine" + tag + " Before", built.line, 0.0f, c - g, profile);
  engine::GameObject& aiPiece = trackUnder(scene, "AiTrack" + tag, built.line, c - g, c + g, profile);
  trackUnder(scene, "AiLine" + tag + " After", built.line, c + g, built.line.length(), profile);
  // The player's crossing piece, there once the crossing has opened.
  engine::GameObject& ourPiece = trackUnder(scene, "OURTrack" + tag, main, plan.at - g, plan.at + g, profile);
  // The gap reported for the main line is the very stretch the player's crossing piece covers. The
  // two must stay equal, or rails would overlap or leave a hole.
  out.mainGaps.push_back({plan.at - g, plan.at + g});
  out.lines.push_back(sampledLine(built.line, 0.0f, built.line.length()));
  if (setup.drawLines) drawLine(scene, "AiLine" + tag + " Track", out.lines.back());

  const glm::vec3 size(profile.gauge + 3.0f, 5.0f, kCrashVolumeLength);
  // Centred half its own length before the gap, so its far face ends at the gap's edge. With the
  // crossing at 500 and a half gap of 3.2 the centre is 493.8 and the box covers 490.8 to 496.8.
  const RoutePoint crash = main.at(plan.at - g - kCrashVolumeLength * 0.5f);
  engine::GameObject& crashVolume =
      volume(scene, "SignalCrossingLevelfail", crash.position, crash.tangent, size, setup.volumeLayer);
  const RoutePoint approach = main.at(plan.at - plan.approach);
  volume(scene, "SignalTrigger" + tag, approach.position, approach.tangent, {profile.gauge + 3.0f, 6.0f, 4.0f},
         setup.volumeLayer);
  // Where the AI train reports that it has passed: on its own line, well clear of the player's.
  const RoutePoint report = built.line.at(c + kReportAfter);
  // Has the same name as the crash volume on the main line, but only that one is handed to the
  // signal below.
  volume(scene, "SignalCrossingLevelfail", report.position, report.tangent, {profile.gauge + 3.0f, 6.0f, 4.0f},
         setup.volumeLayer);

  // The mast stands beside the player's line, facing the oncoming train.
  const RoutePoint mastAt = main.at(plan.at - g - kSignalBeforeGap);
  engine::GameObject& mast = m::addSignal(scene, m::buildSignal(4.8f), "Signal" + tag + " Mast");
  mast.transform().setPosition(mastAt.position + mastAt.right * 2.9f + glm::vec3(0.0f, -0.6f, 0.0f));
  mast.transform().setRotation(facingAlong(-mastAt.tangent));

  engine::GameObject& holder = scene.createObject("Signal" + tag);
  // The two scripts are different types, so one side is cast to their common base to let the
  // conditional yield a single pointer. From here on both are wired alike.
  d::CrossingSignal* signal = built.signal == 2 ? static_cast<d::CrossingSignal*>(&holder.addComponent<d::SignalScript1>())
                                                : &holder.addComponent<d::SignalScript>();
  if (engine::Transform* red = mast.transform().find("RedLamp")) signal->RedSignalObj = &red->gameObject();
  if (engine::Transform* green = mast.transform().find("GreenLamp")) signal->GreenSignalObj = &green->gameObject();
  signal->AiTrack = &aiPiece;
  signal->OURTrack = &ourPiece;
  signal->LevelFailSignal = &crashVolume;
  // The second signal's lamps sit further right, so two crossings in one level don't draw over
  // each other. Red and green of one signal share a place.
  const glm::vec2 lampAt(built.signal == 2 ? 0.27f : 0.2f, 0.5f);
  signal->RedSignal = &hudLamp(scene, setup.hud, built.signal == 2 ? "RedSignal1" : "RedSignal", "ui/hud_signal_red", lampAt);
  signal->GreenSignal =
      &hudLamp(scene, setup.hud, built.signal == 2 ? "GreenSignal1" : "GreenSignal", "ui/hud_signal_green", lampAt);
  out.hudLamps.push_back(&signal->RedSignal->gameObject());
  out.hudLamps.push_back(&signal->GreenSignal->gameObject());
  return built;
}

// Puts a whole train rig (body, bogies, wheels) under one root and names its parts after it.
engine::GameObject& gather(engine::Scene& scene, const TrainRig& rig, const std::string& name) {
  // The model slots are only renamed below; body, bogies and wheels are the parts that get the new
  // root as parent.
  engine::GameObject& root = scene.createObject(name);
  rig.body->setName(name + " Body");
  rig.body->transform().setParent(&root.transform());
  for (engine::GameObject* bogie : rig.bogies) {
    bogie->setName(name + " " + bogie->name());
    bogie->transform().setParent(&root.transform());
  }
  for (engine::GameObject* wheel : rig.wheels) {
    wheel->setName(name + " " + wheel->name());
    wheel->transform().setParent(&root.transform());
  }
  for (engine::GameObject* slot : rig.models)
    if (slot) slot->setName(name + " " + slot->name());
  return root;
}

// Builds a train that drives along a crossing's line, with the volumes that wake it, halt it and
// remove it. `line` must be the crossing named by the plan, since the signal check and the
// stretches below are taken from it. The returned cruise still lacks the meetings with other
// lines, which addMeetings adds.
d::AiTrainCruise& buildWheelTrain(engine::Scene& scene, const TrafficSetup& setup, const AiTrainPlan& plan,
                                  const BuiltCrossing& line, int index) {
  const Route& main = *setup.main;
  const std::string name = "AiTrain" + std::to_string(index);
  const int number = std::clamp(plan.train, 1, 8);
  TrainRig rig = buildTrainRig(scene, trainPhysics(number), line.line, plan.start, setup.profile);
  dressTrainRig(scene, rig, line.line, plan.start, number);
  // Slots are counted from 0 and trains from 1; only the slot with this train's number stays
  // active.
  for (int n = 1; n <= 8; ++n)
    if (engine::GameObject* slot = rig.models[std::size_t(n - 1)]) slot->setActive(n == number);
  engine::GameObject& root = gather(scene, rig, name);
  root.addComponent<d::MakeAIFalse>();

  engine::GameObject& body = *rig.body;
  // The check has to match the script buildCrossing chose: SignalScript1 goes with
  // AiTrainSignalCheck1.
  if (line.signal == 2)
    body.addComponent<d::AiTrainSignalCheck1>();
  else
    body.addComponent<d::AiTrainSignalCheck>();
  body.addComponent<d::AiTriggerCheck>().AiTrain = &root;
  for (engine::GameObject* wheel : rig.wheels) {
    auto& drive = wheel->addComponent<d::AiTrainMove>();
    drive.SpeedOfTrain = plan.torque;
    // Starts disabled, so building the train does not set it going; the wheels are handed to the
    // wake volume further down.
    drive.setEnabled(false);
  }
  // A negative halt means the train has no stop. Otherwise the platform reaches from 70 m before
  // the halt to 4 m past it, cut at the line's start: a halt at 200 gives 130 to 204, one at 50
  // gives 0 to 54.
  if (plan.halt >= 0.0f) {
    body.addComponent<d::CheckStation>().Tyres = rig.wheels;
    const RoutePoint stop = line.line.at(plan.halt);
    volume(scene, "AiPlatform" + std::to_string(index), stop.position, stop.tangent,
           {setup.profile.gauge + 3.0f, 6.0f, 4.0f}, setup.volumeLayer)
        .setTag("Platform");
    const auto points = sampledLine(line.line, 0.0f, line.line.length());
    m::addParts(scene, m::buildPlatform(points, std::max(0.0f, plan.halt - 70.0f), plan.halt + 4.0f, -1.0f),
                name + " Platform");
  }
  // Off the end of its line the train leaves the level.
  const RoutePoint end = line.line.at(line.line.length() - 15.0f);
  volume(scene, "DestroyThis", end.position, end.tangent, {setup.profile.gauge + 3.0f, 6.0f, 4.0f}, setup.volumeLayer);

  // Out of sight and reach, the train cruises; on its wheels at its crossing (where the
  // player's train may stand across its way), at every volume it can set off, and to the
  // end of its line. The line is a straight, as crossingLine lays it.
  auto& cruise = root.addComponent<d::AiTrainCruise>();
  const RoutePoint first = line.line.at(0.0f);
  cruise.lineStart = first.position;
  cruise.lineDirection = level(first.tangent);
  const float c = line.crossingAt, g = crossingHalfGap(line.angle, setup.profile);
  // Each stretch covers the whole of the volumes inside it. With the crossing at 200 and a half
  // gap of 3.2 the first is 196.8 to 302, and the report volume fills 298 to 302. The last one
  // starts 30 m before the end, ahead of the removal volume, and runs far beyond it so that the
  // train does not go back to cruising there.
  cruise.physicalStretches = {{c - g, c + kReportAfter + 2.0f}, {line.line.length() - 30.0f, line.line.length() + 1e4f}};
  if (plan.halt >= 0.0f) cruise.physicalStretches.push_back({plan.halt - 2.0f, plan.halt + 2.0f});
  cruise.model = number;
  const TrainPhysics& physics = trainPhysics(number);
  cruise.wheelRadius = physics.wheelRadius;
  cruise.topSpeed = d::kWheelMaxAngularVelocity * 0.7071f * physics.wheelRadius;
  // The drawn lead vehicle and the physical body can differ in length, so the longer one counts.
  // With a 20 m lead vehicle, an 18 m body and an 80 m train, the front extent is 10, the rear 70
  // and the contact extent 9.
  const float lead = std::max(leadVehicleLength(number), physics.length);
  cruise.frontExtent = 0.5f * lead;
  cruise.rearExtent = std::max(trainModelLength(number) - 0.5f * lead, 0.5f * physics.length);
  cruise.contactExtent = 0.5f * physics.length;  // the vehicles drawn behind it have no colliders
  cruise.body = rig.bodyBody;
  cruise.parts = rig.dynamics->parts;
  for (engine::GameObject* wheel : rig.wheels) cruise.drives.push_back(wheel->getComponent<d::AiTrainMove>());

  const RoutePoint wake = main.at(plan.wake);
  auto& activate = volume(scene, "MoveAITrain", wake.position, wake.tangent, {setup.profile.gauge + 3.0f, 6.0f, 4.0f},
                          setup.volumeLayer)
                       .addComponent<d::ActivateAiTrain>();
  // The component has eight separate fields, so a table of their addresses lets one loop fill
  // them. With fewer wheels the remaining fields keep their defaults.
  engine::GameObject** slots[8] = {&activate.Tyre1, &activate.Tyre2, &activate.Tyre3, &activate.Tyre4,
                                   &activate.Tyre5, &activate.Tyre6, &activate.Tyre7, &activate.Tyre8};
  for (std::size_t i = 0; i < 8 && i < rig.wheels.size(); ++i) *slots[i] = rig.wheels[i];
  activate.Train = &root;
  return cruise;
}

// Where any other line comes near the cruising train's own (another AI line, a
// neighbouring track, the main line or a branch), its rails could stand in the way: there
// the train runs on its wheels.
void addMeetings(d::AiTrainCruise& cruise, float length, const std::vector<const std::vector<glm::vec3>*>& others) {
  // Samples lie about 2 m apart and each marks 15 m to both sides, so neighbouring ones overlap
  // into one unbroken stretch.
  constexpr float kNear = 12.0f, kAround = 15.0f;
  std::vector<glm::vec2>& stretches = cruise.physicalStretches;
  for (const std::vector<glm::vec3>* other : others)
    for (const glm::vec3& p : *other) {
      const glm::vec3 offset = p - cruise.lineStart;
      // The distance along the train's line, by projection; what remains of the offset is the
      // distance to the line, height included. This holds only for a straight line and a direction
      // of length one.
      const float along = glm::dot(offset, cruise.lineDirection);
      if (along < -kAround || along > length + kAround) continue;
      if (glm::length(offset - cruise.lineDirection * along) < kNear) stretches.push_back({along - kAround, along + kAround});
    }
  // Once sorted by start, a stretch can only overlap the last merged one. Samples at 100 and 102
  // give 85 to 115 and 87 to 117, merged to 85 to 117. The larger end is kept because a stretch
  // may lie wholly inside the one before it.
  std::sort(stretches.begin(), stretches.end(), [](glm::vec2 a, glm::vec2 b) { return a.x < b.x; });
  std::vector<glm::vec2> merged;
  for (const glm::vec2& s : stretches)
    if (!merged.empty() && s.x <= merged.back().y)
      merged.back().y = std::max(merged.back().y, s.y);
    else
      merged.push_back(s);
  stretches = std::move(merged);
}

// A model of train n standing on a neighbouring track, its first vehicle's middle at `at`.
engine::GameObject& standingTrain(engine::Scene& scene, int number, const std::string& name, glm::vec3 at, glm::vec3 facing) {
  const m::TrainModel& model = m::trainModel(std::clamp(number, 1, 8));
  engine::GameObject& train = m::addTrain(scene, model, name);
  train.transform().setPosition(at);
  train.transform().setRotation(facingAlong(facing));
  return train;
}

// Builds a train on a track parallel to the main line, shifted sideways by the plan's offset. A
// parked one is just a model and a volume that knows it; a sliding one also gets a body, a
// collider and a mover.
void buildNeighbourTrain(engine::Scene& scene, const TrafficSetup& setup, const AiTrainPlan& plan, int index,
                         LevelTraffic& out) {
  const Route& main = *setup.main;
  const std::string name = (plan.kind == AiTrainPlan::Kind::Sliding ? "SlidingTrain" : "ParkedTrain") + std::to_string(index);
  const float from = plan.start, to = std::min(main.length(), plan.start + plan.length);
  out.lines.push_back(sampledLine(main, from, to, plan.offset));
  if (setup.drawLines) drawLine(scene, name + " Track", out.lines.back());
  const RoutePoint a = main.at(from), b = main.at(to);
  const glm::vec3 along = level(a.tangent) * float(plan.direction >= 0 ? 1 : -1);
  // A negative direction starts from the far end: a track from 300 to 500 puts the train 12 m in
  // from the 500 end, heading for 300. The offset is measured from the main line's right in both
  // cases, so the train stays on its track whichever way it faces.
  const glm::vec3 startAt = (plan.direction >= 0 ? a.position + a.right * plan.offset : b.position + b.right * plan.offset);
  engine::GameObject& train = standingTrain(scene, plan.train, name, startAt + along * 12.0f, along);
  const RoutePoint wake = main.at(plan.wake);

  if (plan.kind == AiTrainPlan::Kind::Parked) {
    volume(scene, "MoveAITrain1", wake.position, wake.tangent, {setup.profile.gauge + 3.0f, 6.0f, 4.0f}, setup.volumeLayer)
        .addComponent<d::MoAiTrain2>()
        .ThisTrainObj = &train;
    return;
  }
  // A slide runs along the world's axes only: the neighbouring track must run along one.
  const glm::vec3 t = level(b.position - a.position);
  // The limit of 0.999 allows about 2.5 degrees off the axis. If neither axis fits, all four
  // direction flags below stay false.
  const bool alongZ = std::abs(t.z) > 0.999f, alongX = std::abs(t.x) > 0.999f;
  if (!alongZ && !alongX)
    engine::log::error("level: sliding train ", index, " needs a straight track along the x or z axis; it stands still");
  train.setLayer(kTrainLayer);
  auto& body = train.addComponent<engine::Rigidbody>();
  // Kinematic, so the mover sets its position and neither gravity nor collisions push it off its
  // track.
  body.isKinematic = true;
  body.useGravity = false;
  auto& box = train.addComponent<engine::BoxCollider>();
  box.size = {3.0f, 3.5f, 12.0f};
  // Reaches 6 m to both sides of the first vehicle's middle and from 0.25 to 3.75 m in height.
  box.center = {0.0f, 2.0f, 0.0f};
  auto& mover = train.addComponent<d::MoveAiTrain>();
  mover.Speed = plan.speed;
  mover.MovingZPlus = alongZ && along.z > 0.0f;
  mover.MovingZMinus = alongZ && along.z < 0.0f;
  mover.MovingXPlus = alongX && along.x > 0.0f;
  mover.MovingXMinus = alongX && along.x < 0.0f;
  mover.setEnabled(false);
  train.addComponent<d::AiTriggerCheck>().AiTrain = &train;
  const glm::vec3 endAt = plan.direction >= 0 ? b.position + b.right * plan.offset : a.position + a.right * plan.offset;
  volume(scene, "DestroyThis", endAt - along * 6.0f, along, {4.0f, 6.0f, 4.0f}, setup.volumeLayer);
  const bool plus = along.z > 0.0f || along.x > 0.0f;
  // There is no separate name for the x axis: a slide towards +x also gets the ZPlus volume.
  volume(scene, plus ? "MoveDummyAiTrainZPlus" : "MoveDummyAiTrainZMinus", wake.position, wake.tangent,
         {setup.profile.gauge + 3.0f, 6.0f, 4.0f}, setup.volumeLayer)
      .addComponent<d::ActivateDummyAi>()
      .ThisTrain = &train;
}

}  // namespace

// Half the length to cut from a line, measured from the crossing point. The flatter the angle, the
// longer the cut: with an obstacle of 1.5 m, 90 degrees gives 2.2 + 1 = 3.2 m, while 30 degrees
// gives 2.6 + 4.4 + 1 = 8 m. The angle's sign doesn't matter, and the lower limit of 20 degrees
// keeps the divisions away from zero.
float crossingHalfGap(float angleDegrees, const TrackProfile& profile) {
  const float a = glm::radians(std::clamp(std::abs(angleDegrees), 20.0f, 90.0f));
  const float obstacle = profile.gauge * 0.5f + profile.lipOffset + 0.4f;  // the other line's lips
  return obstacle / std::tan(a) + kWheelBand / std::sin(a) + kGapMargin;
}

// Lays a level straight through the main line's point at `crossing.at`, turned from its heading by
// the plan's angle. Starting `before` metres back puts the crossing exactly `before` along the new
// line, which buildCrossing counts on. With the main line towards +z and an angle of 90, it runs
// towards +x.
Route crossingLine(const Route& main, const CrossingPlan& crossing) {
  const RoutePoint p = main.at(crossing.at);
  const float heading = yawOf(level(p.tangent)) + crossing.angle;
  RouteDescription line;
  const float r = glm::radians(heading);
  const glm::vec3 direction(std::sin(r), 0.0f, std::cos(r));
  line.start = p.position - direction * crossing.before;
  line.headingDegrees = heading;
  line.segments = {RouteSegment::straight(crossing.before + crossing.after)};
  return Route::build(line);
}

// Must lay the lines as buildCrossing and buildNeighbourTrain do, with the same clipping at the
// main line's end and the crossings first. Wheel trains add none, as they run on a crossing's
// line.
std::vector<std::vector<glm::vec3>> trafficLines(const Route& main, const std::vector<CrossingPlan>& crossings,
                                                 const std::vector<AiTrainPlan>& trains) {
  std::vector<std::vector<glm::vec3>> out;
  for (const CrossingPlan& c : crossings) {
    const Route line = crossingLine(main, c);
    out.push_back(sampledLine(line, 0.0f, line.length()));
  }
  for (const AiTrainPlan& t : trains)
    if (t.kind != AiTrainPlan::Kind::Wheels)
      out.push_back(sampledLine(main, t.start, std::min(main.length(), t.start + t.length), t.offset));
  return out;
}

LevelTraffic buildLevelTraffic(engine::Scene& scene, const TrafficSetup& setup, const std::vector<CrossingPlan>& crossings,
                               const std::vector<AiTrainPlan>& trains) {
  LevelTraffic out;
  if (!setup.main || setup.main->empty()) return out;
  std::vector<BuiltCrossing> built;
  for (const CrossingPlan& c : crossings) built.push_back(buildCrossing(scene, setup, c, out));
  int index = 0;
  std::vector<std::pair<d::AiTrainCruise*, std::size_t>> cruisers;  // with the crossing whose line it runs on
  for (const AiTrainPlan& t : trains) {
    // Counts every plan, including those refused below, so the number in names and error messages
    // is the plan's place in the list, from 1.
    ++index;
    if (t.kind == AiTrainPlan::Kind::Wheels) {
      if (t.crossing < 1 || t.crossing > int(built.size())) {
        engine::log::error("level: AI train ", index, " runs on crossing ", t.crossing, ", which the level does not have");
        continue;
      }
      const std::size_t k = std::size_t(t.crossing - 1);
      cruisers.push_back({&buildWheelTrain(scene, setup, t, built[k], index), k});
    } else {
      buildNeighbourTrain(scene, setup, t, index, out);
    }
  }
  // Has to wait until all trains are built: only then is out.lines complete, and the pointers
  // taken into it stay valid because it no longer grows.
  if (!cruisers.empty()) {
    std::vector<std::vector<glm::vec3>> fixedLines = {sampledLine(*setup.main, 0.0f, setup.main->length())};
    for (const Route* branch : setup.branches)
      if (branch && !branch->empty()) fixedLines.push_back(sampledLine(*branch, 0.0f, branch->length()));
    for (auto& [cruise, k] : cruisers) {
      std::vector<const std::vector<glm::vec3>*> others;
      // The train's own line is left out below; it lies at distance zero from itself and would
      // mark the full length as physical, leaving nothing to cruise.
      for (const auto& l : fixedLines) others.push_back(&l);
      // out.lines holds the crossings' AI lines first, in order, then the neighbouring tracks.
      for (std::size_t i = 0; i < out.lines.size(); ++i)
        if (i != k) others.push_back(&out.lines[i]);
      addMeetings(*cruise, built[k].line.length(), others);
    }
  }
  return out;
}

}  // namespace content
