#include "content/train_rig.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "engine/physics/joints.hpp"
#include "engine/render/components.hpp"

namespace content {
namespace {

// The lever is a torque on every wheel. What sets each train apart:
// - its mass: the same torque moves a heavy train slowly, and it brakes longer;
// - its wheels: in the V-groove a sphere rolls on 0.707 of its radius, so at the wheels'
//   50 rad/s a wheel of radius r runs at 35.4 r m/s. That is each train's top speed on
//   level track, as a gear ratio would set it, and smaller wheels pull harder;
// - its running resistance, small as a real train's, so that it rolls on when coasting.
TrainPhysics make(int number, float bodyMass, float bogieMass, float length, float bogieSpacing, float wheelRadius) {
  TrainPhysics t;
  t.number = number;
  t.bodyMass = bodyMass;
  t.bogieMass = bogieMass;
  t.length = length;
  t.bogieSpacing = bogieSpacing;
  t.axleSpacing = 2.4f;
  t.wheelRadius = wheelRadius;
  return t;
}

const std::array<TrainPhysics, 8> kTrains = {{
    make(1, 4300.0f, 350.0f, 8.0f, 5.0f, 0.47f),   // steam, heavy
    make(2, 3300.0f, 250.0f, 9.0f, 5.5f, 0.53f),   // shunter
    make(3, 4000.0f, 300.0f, 9.5f, 6.0f, 0.60f),   // road diesel with coaches, heavy
    make(4, 3100.0f, 250.0f, 10.0f, 6.5f, 0.67f),  // box-cab electric
    make(5, 2700.0f, 250.0f, 10.5f, 6.5f, 0.73f),  // streamliner
    make(6, 2800.0f, 250.0f, 11.0f, 7.0f, 0.79f),  // commuter unit
    make(7, 4200.0f, 300.0f, 11.5f, 7.5f, 0.88f),  // freight, heavy
    make(8, 2800.0f, 250.0f, 12.0f, 8.0f, 0.90f),  // express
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

namespace {
constexpr float kBlockSpeed = 5.0f;  // m/s at which the blocks grip half as hard as standing
constexpr float kDamperTime = 0.1f;  // s: the body's bounce dies away over a few of these
}  // namespace

float TrainDynamics::trainMass() const {
  float mass = 0.0f;
  for (const engine::Rigidbody* part : parts) mass += part->mass;
  return mass;
}

float TrainDynamics::brakeApplied() const {
  if (wheels.empty() || fullBrakeDrag <= 0.0f) return 0.0f;
  float sum = 0.0f;
  for (const engine::Rigidbody* w : wheels) sum += std::clamp(w->drag / fullBrakeDrag, 0.0f, 1.0f);
  return sum / float(wheels.size());
}

void TrainDynamics::fixedUpdate() {
  if (!body || body->isKinematic) return;
  const float mass = trainMass();
  if (mass <= 0.0f) return;
  engine::PhysicsWorld* world = engine::physicsOrNull();
  const glm::vec3 gravity = world ? world->settings().gravity : glm::vec3(0.0f);
  const glm::vec3 forward = body->transform().forward();
  const float downhill = glm::dot(gravity, forward);
  const float v = glm::dot(body->velocity(), forward);
  // The body's own weight: all of it along the track, its share across; in a curve the
  // wheels are pressed in as hard as the curve pulls them out, so they keep to the grooves.
  body->useGravity = false;
  const glm::vec3 along = forward * downhill;
  const glm::vec3 across = gravity - along;
  const float acrossLength = glm::length(across);
  const float curvePull = mass * std::abs(v * glm::dot(body->angularVelocity(), body->transform().up()));
  const float press = std::max(body->mass * acrossLength * wheelLoad, curvePull);
  const glm::vec3 down = acrossLength > 1e-6f ? across / acrossLength : glm::vec3(0.0f);
  body->addForce(body->mass * along + down * press, engine::ForceMode::Force);
  // The suspension's dampers: a heavy body on half-kilogram wheels would bob on the
  // contacts' give for good.
  const glm::vec3 up = body->transform().up();
  body->addForce(-up * (glm::dot(body->velocity(), up) * body->mass / kDamperTime), engine::ForceMode::Force);

  const float speed = std::abs(v);
  const float step = engine().time().fixedDeltaTimeF();
  // The blocks grip harder as the wheels slow, as cast iron does: at speed the wheels' drag
  // does the braking, at a walk the blocks take over and hold.
  const float blocks = brakeBlocks * brakeApplied() * kBlockSpeed / (kBlockSpeed + speed);
  // Friction pushes back with at most its limit; within it, it stops the train in this
  // step, against the grade too.
  const float friction = mass * (rolling + blocks);
  const float toStand = -mass * (v / step + downhill);
  float push = std::clamp(toStand, -friction, friction);
  push -= std::copysign(mass * (linear * speed + air * speed * speed), v);
  body->addForce(forward * push, engine::ForceMode::Force);
}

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
  // Above the wheels and clear of the rails' lips, whatever the wheel size.
  const float shellBottom = std::max(train.wheelRadius + 0.15f, profile.lipHeight + 0.3f - axleHeight);
  shell.size = {profile.gauge + 0.6f, 2.4f, train.length};
  shell.center = {0.0f, shellBottom + 1.2f, 0.0f};
  rig.bodyBody = &addBody(body, train.bodyMass, train.drag);
  rig.body = &body;
  auto& dynamics = body.addComponent<TrainDynamics>();
  dynamics.rolling = train.rolling;
  dynamics.linear = train.linear;
  dynamics.air = train.air;
  dynamics.brakeBlocks = train.brakeBlocks;
  dynamics.wheelLoad = train.wheelLoad;
  dynamics.frontExtent = dynamics.rearExtent = 0.5f * train.length;
  dynamics.body = rig.bodyBody;
  dynamics.parts.push_back(rig.bodyBody);
  rig.bodyBody->useGravity = false;  // the dynamics apply the body's weight
  rig.dynamics = &dynamics;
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
    dynamics.parts.push_back(&bogieBody);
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
        // With the track's 1.5 a grip of 0.45: far more than the torque asks, and little scrub.
        sphere.friction = 0.3f;
        auto& rb = addBody(wheel, 0.5f, 0.0f);
        rb.maxAngularVelocity = 50.0f;
        dynamics.parts.push_back(&rb);
        dynamics.wheels.push_back(&rb);
        auto& axle = wheel.addComponent<engine::HingeJoint>();
        axle.connectedBody = &bogieBody;
        axle.axis = {1.0f, 0.0f, 0.0f};
        rig.wheels.push_back(&wheel);
      }
  }
  return rig;
}

}  // namespace content
