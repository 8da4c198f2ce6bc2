#include "content/train_rig.hpp"

#include <string>

#include <glm/gtc/quaternion.hpp>

#include "engine/physics/joints.hpp"
#include "engine/render/components.hpp"

namespace content {
namespace {

// Top speed follows torque over (mass x drag). Every train has the same mass x drag, so
// that its lever limit alone sets how fast it goes (only the limit of 100 gets past 30 m/s,
// where the wheels' 50 rad/s caps it); heavier trains take longer to get there.
constexpr float kMassTimesDrag = 35.5f;
const std::array<TrainPhysics, 8> kTrains = {{
    {1, 330.0f, 60.0f, 8.0f, 5.0f, 2.4f, 0.95f, kMassTimesDrag / 450.0f},
    {2, 352.0f, 63.0f, 9.0f, 5.5f, 2.4f, 0.95f, kMassTimesDrag / 478.0f},
    {3, 374.0f, 66.0f, 9.5f, 6.0f, 2.4f, 0.95f, kMassTimesDrag / 506.0f},
    {4, 396.0f, 69.0f, 10.0f, 6.5f, 2.4f, 0.95f, kMassTimesDrag / 534.0f},
    {5, 418.0f, 72.0f, 10.5f, 6.5f, 2.4f, 0.95f, kMassTimesDrag / 562.0f},
    {6, 440.0f, 75.0f, 11.0f, 7.0f, 2.5f, 0.95f, kMassTimesDrag / 590.0f},
    {7, 462.0f, 78.0f, 11.5f, 7.5f, 2.5f, 0.95f, kMassTimesDrag / 618.0f},
    {8, 484.0f, 81.0f, 12.0f, 8.0f, 2.5f, 0.95f, kMassTimesDrag / 646.0f},
}};

glm::quat facing(const RoutePoint& p) {
  const glm::vec3 forward = p.tangent;
  const glm::vec3 right = glm::normalize(p.right);
  const glm::vec3 up = glm::normalize(glm::cross(forward, right));
  return glm::quat_cast(glm::mat3(right, up, forward));
}

engine::Rigidbody& addBody(engine::GameObject& o, float mass, float drag) {
  auto& rb = o.addComponent<engine::Rigidbody>();
  rb.mass = mass;
  rb.drag = drag;
  rb.angularDrag = 0.05f;
  return rb;
}

}  // namespace

const TrainPhysics& trainPhysics(int number) {
  if (number < 1 || number > 8) return kTrains[0];
  return kTrains[std::size_t(number - 1)];
}

TrainRig buildTrainRig(engine::Scene& scene, const TrainPhysics& train, const Route& route, float distance,
                       const TrackProfile& profile) {
  TrainRig rig;
  const float axleHeight = TrackProfile::wheelCentreHeight(train.wheelRadius);
  auto poseAt = [&](engine::GameObject& o, float d, float lateral) {
    const RoutePoint p = route.at(d);
    o.transform().localPosition = p.position + p.right * lateral + glm::vec3(0.0f, axleHeight, 0.0f);
    o.transform().localRotation = facing(p);
  };

  engine::GameObject& body = scene.createObject("Train");
  body.setLayer(kTrainLayer);
  poseAt(body, distance, 0.0f);
  // The shell sits above the wheels; the body's own origin, and so its mass, stays low.
  auto& shell = body.addComponent<engine::BoxCollider>();
  const float shellBottom = train.wheelRadius + 0.15f;
  shell.size = {profile.gauge + 0.6f, 2.4f, train.length};
  shell.center = {0.0f, shellBottom + 1.2f, 0.0f};
  rig.bodyBody = &addBody(body, train.bodyMass, train.drag);
  rig.body = &body;
  for (int n = 1; n <= 8; ++n) {
    engine::GameObject& model = scene.createObject("Train" + std::to_string(n), &body.transform());
    model.setLayer(kTrainLayer);
    // The slot's origin is at rail height, where the models have theirs.
    model.transform().localPosition = {0.0f, -axleHeight, 0.0f};
    model.transform().localRotation = glm::quat(1, 0, 0, 0);
    rig.models[std::size_t(n - 1)] = &model;
  }

  const char* bogieNames[2] = {"Bogie Front", "Bogie Rear"};
  const float bogieAt[2] = {distance + train.bogieSpacing * 0.5f, distance - train.bogieSpacing * 0.5f};
  for (int b = 0; b < 2; ++b) {
    engine::GameObject& bogie = scene.createObject(bogieNames[b]);
    bogie.setLayer(kTrainLayer);
    poseAt(bogie, bogieAt[b], 0.0f);
    // A small frame above the axles, clear of the rails' inner lips.
    auto& frame = bogie.addComponent<engine::BoxCollider>();
    frame.size = {0.3f, 0.2f, 0.8f};
    frame.center = {0.0f, profile.lipHeight - axleHeight + 0.3f, 0.0f};
    auto& bogieBody = addBody(bogie, train.bogieMass, train.drag);
    auto& pivot = bogie.addComponent<engine::HingeJoint>();
    pivot.connectedBody = rig.bodyBody;
    pivot.axis = {0.0f, 1.0f, 0.0f};
    rig.bogies.push_back(&bogie);

    const float axleAt[2] = {bogieAt[b] + train.axleSpacing * 0.5f, bogieAt[b] - train.axleSpacing * 0.5f};
    const char* axleNames[2] = {"Front", "Rear"};
    for (int a = 0; a < 2; ++a)
      for (int side = 0; side < 2; ++side) {
        const std::string name = std::string("Wheel ") + (b == 0 ? "F" : "R") + axleNames[a] +
                                 (side == 0 ? " Left" : " Right");
        engine::GameObject& wheel = scene.createObject(name);
        wheel.setLayer(kTrainLayer);
        poseAt(wheel, axleAt[a], (side == 0 ? -0.5f : 0.5f) * profile.gauge);
        auto& sphere = wheel.addComponent<engine::SphereCollider>();
        sphere.radius = train.wheelRadius;
        sphere.friction = 1.0f;
        auto& rb = addBody(wheel, 0.5f, 0.0f);
        rb.maxAngularVelocity = 50.0f;
        auto& axle = wheel.addComponent<engine::HingeJoint>();
        axle.connectedBody = &bogieBody;
        axle.axis = {1.0f, 0.0f, 0.0f};
        rig.wheels.push_back(&wheel);
      }
  }
  return rig;
}

}  // namespace content
