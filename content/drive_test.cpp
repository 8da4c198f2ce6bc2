#include "content/drive_test.hpp"

#include <cmath>

#include "content/drive_hud.hpp"
#include "engine/audio/audio.hpp"
#include "engine/render/components.hpp"
#include "game/driving/driving.hpp"
#include "game/screens/train_selection.hpp"

namespace content {
namespace {

// Keeps the camera behind and above the train.
class FollowTrain : public engine::Component {
 public:
  engine::Transform* target = nullptr;
  void lateUpdate() override {
    if (!target) return;
    const glm::vec3 at = target->position();
    const glm::vec3 back = -target->forward();
    transform().setPosition(at + back * 16.0f + glm::vec3(0.0f, 6.0f, 0.0f));
    const glm::vec3 look = glm::normalize(at + glm::vec3(0.0f, 2.0f, 0.0f) - transform().position());
    transform().setRotation(glm::quatLookAtLH(look, glm::vec3(0.0f, 1.0f, 0.0f)));
  }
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
                       RouteSegment::straight(2600.0f)};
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

  engine::GameObject& sun = scene.createObject("Sun");
  sun.transform().setLocalEulerAngles({50.0f, -30.0f, 0.0f});
  sun.addComponent<engine::Light>();

  buildTrack(scene, main, 0.0f, layout.junctionAt, "Track", profile);
  engine::GameObject& junctionObject = scene.createObject("Junction");
  auto& junction = junctionObject.addComponent<DriveJunction>();
  junction.junction = buildJunction(scene, main, layout.junctionAt, layout.junctionLength, branch, "Junction", profile);
  buildTrack(scene, main, layout.junctionAt + layout.junctionLength, main.length(), "Track After", profile);
  buildTrack(scene, branch, layout.junctionLength, branch.length(), "Branch", profile);

  const int number = options.train >= 1 && options.train <= 8 ? options.train : game::screens::TrainSelection::trainno;
  const TrainPhysics& train = trainPhysics(number);
  TrainRig rig = buildTrainRig(scene, train, main, options.startDistance, profile);
  rig.body->addComponent<driving::Checking>();
  auto& source = rig.body->addComponent<engine::AudioSource>();
  source.loop = true;
  rig.body->addComponent<driving::TrainSound>();
  for (engine::GameObject* wheel : rig.wheels) {
    wheel->addComponent<driving::MoveTrain>();
    wheel->addComponent<driving::Tyrecheck>();
  }
  engine::GameObject& chooser = scene.createObject("ChangeTheTrain");
  auto& change = chooser.addComponent<driving::ChangeTheTrain>();
  change.Train1 = rig.models[0];
  change.Train2 = rig.models[1];
  change.Train3 = rig.models[2];
  change.Train4 = rig.models[3];
  change.Train5 = rig.models[4];
  change.Train6 = rig.models[5];
  change.Train7 = rig.models[6];
  change.Train8 = rig.models[7];

  engine::GameObject& camera = scene.createObject("Main Camera");
  camera.setTag("MainCamera");
  camera.addComponent<engine::Camera>();
  camera.addComponent<engine::AudioListener>();
  camera.addComponent<FollowTrain>().target = &rig.body->transform();

  buildDriveHud(scene);

  engine::GameObject& watchObject = scene.createObject("RailWatch");
  auto& watch = watchObject.addComponent<RailWatch>();
  watch.rig = rig;
  watch.main = &main;
  watch.branch = &branch;
  watch.junctionAt = layout.junctionAt;
  watch.wheelRadius = train.wheelRadius;
  watch.profile = profile;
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
