#include "content/drive_test.hpp"

#include <algorithm>
#include <cmath>

#include "content/buffer_stop.hpp"
#include "content/drive_hud.hpp"
#include "content/drive_scenery.hpp"
#include "engine/audio/audio.hpp"
#include "engine/render/components.hpp"
#include "game/driving/driving.hpp"
#include "game/screens/train_selection.hpp"

namespace content {
namespace {

// The chase camera: low beside the locomotive, behind its nose, so the side, the
// wheels and the nose are in view with the line ahead beyond. It keeps to the line rather
// than to the body, so in the curve it swings round with the track, and eases towards its
// spot so bumps do not shake it. The zoom knob moves it nearer or further.
class FollowTrain : public engine::Component {
 public:
  engine::Transform* target = nullptr;
  const RailWatch* watch = nullptr;  // which line the train is on
  const Route* main = nullptr;
  const Route* branch = nullptr;
  const game::driving::Slider* zoom = nullptr;
  float junctionAt = 0.0f;
  float nose = 10.0f;  // from the body's middle to the front buffers
  float back = 16.0f, side = 13.0f, height = 5.0f, ahead = 8.0f, lookHeight = 0.0f;
  float stiffness = 6.0f;  // per second

  // 1 until the knob is first moved; then from 0.7 (top, "+") to 1.6 (bottom, "-").
  float zoomFactor() const {
    if (!zoom || zoom->ZoomValue < 0 || zoom->ZoomValue > 24) return 1.0f;
    return 0.7f + 0.9f * float(zoom->ZoomValue) / 24.0f;
  }

  void lateUpdate() override {
    if (!target) return;
    const float k = zoomFactor();
    const glm::vec3 at = target->position();
    glm::vec3 wantPosition = at + target->forward() * (nose - back * k) + target->right() * side * k +
                             glm::vec3(0.0f, height * k, 0.0f);
    glm::vec3 wantLook = at + target->forward() * (nose + ahead);
    const bool onBranch = watch && watch->onBranch && branch && !branch->empty();
    const Route* line = onBranch ? branch : main;
    if (line && !line->empty()) {
      auto& hint = onBranch ? branchHint_ : mainHint_;
      const RouteProjection q = line->project(at, hint);
      hint = q.index;
      const float cameraAt = q.distance + nose - back * k;
      // Behind the junction the branch has no line of its own: the main line's serves.
      const glm::vec3 beside = onBranch && cameraAt < 0.0f && main ? centrelinePoint(*main, junctionAt + cameraAt)
                                                                   : centrelinePoint(*line, cameraAt);
      // On the right, so the train's side shows on the left of the picture, clear of the lever.
      const glm::vec3 right = line->at(cameraAt).right;
      wantPosition = beside + right * side * k + glm::vec3(0.0f, height * k, 0.0f);
      wantLook = centrelinePoint(*line, q.distance + nose + ahead) + glm::vec3(0.0f, lookHeight, 0.0f);
    }
    const float dt = engine().time().deltaTime();
    const float blend = started_ ? 1.0f - std::exp(-stiffness * dt) : 1.0f;
    position_ = glm::mix(position_, wantPosition, blend);
    look_ = glm::mix(look_, wantLook, blend);
    started_ = true;
    transform().setPosition(position_);
    const glm::vec3 view = look_ - position_;
    if (glm::length(view) > 1e-3f)
      transform().setRotation(glm::quatLookAtLH(glm::normalize(view), glm::vec3(0.0f, 1.0f, 0.0f)));
  }

 private:
  bool started_ = false;
  glm::vec3 position_{0.0f}, look_{0.0f};
  std::optional<std::size_t> mainHint_, branchHint_;
};

const Route& mainRoute() {
  static const Route r = Route::build(driveTestLayout().main);
  return r;
}

const Route& branchRoute() {
  static const Route r = [] {
    DriveTestLayout layout = driveTestLayout();
    const RoutePoint at = mainRoute().at(layout.junctionAt);
    layout.branch.start = at.position;
    layout.branch.headingDegrees = glm::degrees(std::atan2(at.tangent.x, at.tangent.z));
    return Route::build(layout.branch);
  }();
  return r;
}

}  // namespace

const DriveTestLayout& driveTestLayout() {
  static const DriveTestLayout layout = [] {
    DriveTestLayout l;
    // The first straight is long enough for the fastest train to meet the curve near its top speed.
    l.main.segments = {RouteSegment::straight(1000.0f), RouteSegment::curve(150.0f, 90.0f),
                       RouteSegment::straight(100.0f), RouteSegment::straight(400.0f, 3.0f),
                       RouteSegment::straight(3400.0f)};
    l.gradeFrom = 1000.0f + 150.0f * glm::radians(90.0f) + 100.0f;
    l.gradeTo = l.gradeFrom + 400.0f;
    l.junctionAt = l.gradeTo + 300.0f;
    l.branch.segments = {RouteSegment::curve(300.0f, 15.0f), RouteSegment::straight(400.0f)};
    return l;
  }();
  return layout;
}

void buildDriveTest(engine::SceneBuild& build, const DriveTestOptions& options) {
  namespace driving = game::driving;
  engine::Scene& scene = build.scene();
  const DriveTestLayout& layout = driveTestLayout();
  const Route& main = mainRoute();
  const Route& branch = branchRoute();
  const TrackProfile profile;

  // Late afternoon sun from behind the driver's left shoulder at the start.
  engine::GameObject& sun = scene.createObject("Sun");
  sun.transform().setLocalEulerAngles({42.0f, 35.0f, 0.0f});
  auto& sunLight = sun.addComponent<engine::Light>();
  sunLight.type = engine::LightType::Directional;
  sunLight.color = {1.0f, 0.95f, 0.86f};
  auto& environment = sun.addComponent<engine::Environment>();
  environment.ambient = {0.42f, 0.45f, 0.5f};
  environment.fogStart = 150.0f;
  environment.fogEnd = 420.0f;

  // The grooves the wheels run in are for the physics only; the visible track is drawn over them.
  std::vector<TrackPiece> pieces = buildTrack(scene, main, 0.0f, layout.junctionAt, "Track", profile);
  engine::GameObject& junctionObject = scene.createObject("Junction");
  auto& junction = junctionObject.addComponent<DriveJunction>();
  junction.junction = buildJunction(scene, main, layout.junctionAt, layout.junctionLength, branch, "Junction", profile);
  for (auto& more : {buildTrack(scene, main, layout.junctionAt + layout.junctionLength, main.length(), "Track After", profile),
                     buildTrack(scene, branch, layout.junctionLength, branch.length(), "Branch", profile)})
    pieces.insert(pieces.end(), more.begin(), more.end());
  pieces.push_back(junction.junction.main);
  pieces.push_back(junction.junction.branch);
  for (const TrackPiece& piece : pieces)
    if (piece.object)
      if (auto* look = piece.object->getComponent<engine::MeshRenderer>()) look->setEnabled(false);
  buildDriveScenery(scene, {&main, &branch, layout.junctionAt, layout.gradeTo});
  buildBufferStop(scene, main, false, "BufferStop Start", profile);
  buildBufferStop(scene, main, true, "BufferStop End", profile);
  buildBufferStop(scene, branch, true, "BufferStop Branch", profile);

  const int number = options.train >= 1 && options.train <= 8 ? options.train : game::screens::TrainSelection::trainno;
  const TrainPhysics& train = trainPhysics(number);
  TrainRig rig = buildTrainRig(scene, train, main, options.startDistance, profile);
  // Only the model that the chooser will show (it shows the selected train's).
  dressTrainRig(scene, rig, main, options.startDistance, number == game::screens::TrainSelection::trainno ? number : 0);
  // The buffers that matter are the model's: the first vehicle's nose, the last one's tail.
  if (const float lead = leadVehicleLength(number); lead > 0.0f) {
    rig.dynamics->frontExtent = 0.5f * lead;
    rig.dynamics->rearExtent = trainModelLength(number) - 0.5f * lead;
  }
  rig.body->addComponent<driving::Checking>();
  addTrainSound(scene, rig, number);
  for (engine::GameObject* wheel : rig.wheels) {
    wheel->addComponent<driving::MoveTrain>();
    wheel->addComponent<driving::Tyrecheck>();
  }
  addTrainChooser(scene, rig);

  engine::GameObject& camera = scene.createObject("Main Camera");
  camera.setTag("MainCamera");
  auto& lens = camera.addComponent<engine::Camera>();
  lens.fieldOfView = 55.0f;
  lens.nearClip = 0.5f;
  lens.farClip = 430.0f;  // the fog has closed in by then
  camera.addComponent<engine::AudioListener>();

  const DriveHud hud = buildDriveHud(scene, {.speedReadout = true});

  engine::GameObject& watchObject = scene.createObject("RailWatch");
  auto& watch = watchObject.addComponent<RailWatch>();
  watch.rig = rig;
  watch.main = &main;
  watch.branch = &branch;
  watch.junctionAt = layout.junctionAt;
  watch.wheelRadius = train.wheelRadius;
  watch.profile = profile;

  auto& follow = camera.addComponent<FollowTrain>();
  follow.target = &rig.body->transform();
  follow.watch = &watch;
  follow.main = &main;
  follow.branch = &branch;
  follow.junctionAt = layout.junctionAt;
  follow.zoom = hud.zoom;
  // Beside the first vehicle, from near its rear end up to its nose.
  const float lead = std::max(leadVehicleLength(number), 12.0f);
  follow.nose = 0.5f * lead;
  follow.back = std::clamp(lead * 0.8f, 12.0f, 20.0f);
}

void RailWatch::awake() {
  hints_.assign(rig.wheels.size(), {});
  engine::Trace& trace = engine().trace();
  speedTrace_ = engine::TracedValue(trace, "trainSpeed",
                                    [] { return engine::TraceValue(static_cast<long long>(game::driving::Checking::MappedSpeed)); });
  distanceTrace_ = engine::TracedValue(trace, "trainDistance", [this] {
    return engine::TraceValue(std::round(double(distance) * 10.0) / 10.0);
  });
  railsTrace_ = engine::TracedValue(trace, "onRails", [this] { return engine::TraceValue(onRails); });
}

bool RailWatch::wheelOnRails(std::size_t index, glm::vec3 p) {
  const float rest = TrackProfile::wheelCentreHeight(wheelRadius);
  const float half = profile.gauge * 0.5f;
  float bestLateral = INFINITY, bestVertical = INFINITY;  // against whichever line it is on
  auto check = [&](const Route* route, std::optional<std::size_t>& hint) {
    if (!route || route->empty()) return false;
    const RouteProjection q = route->project(p, hint);
    hint = q.index;
    if (q.beyond > 0.5f) return false;
    const float lateral = std::abs(std::abs(q.lateral) - half);
    const float vertical = std::abs(q.vertical - rest);
    if (lateral > kLateralTolerance || vertical > kVerticalTolerance) return false;
    bestLateral = std::min(bestLateral, lateral);
    bestVertical = std::min(bestVertical, vertical);
    return true;
  };
  Hint& h = hints_[index];
  const bool onMain = check(main, h.main);
  const bool onBranchRails = check(branch, h.branch);
  if (onMain || onBranchRails) {
    worstLateral = std::max(worstLateral, bestLateral);
    worstVertical = std::max(worstVertical, bestVertical);
  }
  return onMain || onBranchRails;
}

void RailWatch::fixedUpdate() {
  if (!rig.body) return;
  bool all = true;
  for (std::size_t i = 0; i < rig.wheels.size(); ++i)
    if (!wheelOnRails(i, rig.wheels[i]->transform().position())) all = false;
  onRails = all;
  everDerailed = everDerailed || !all;

  const glm::vec3 at = rig.body->transform().position();
  const RouteProjection m = main->project(at, bodyHint_.main);
  bodyHint_.main = m.index;
  onBranch = false;
  distance = m.distance;
  if (branch && !branch->empty()) {
    const RouteProjection b = branch->project(at, bodyHint_.branch);
    bodyHint_.branch = b.index;
    if (b.beyond < 0.5f && b.distance > 1.0f && std::abs(b.lateral) < std::abs(m.lateral)) {
      onBranch = true;
      distance = junctionAt + b.distance;
    }
  }
}

}  // namespace content
