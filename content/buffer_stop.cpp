#include "content/buffer_stop.hpp"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "content/models/mesh_builder.hpp"
#include "content/train_rig.hpp"
#include "engine/render/components.hpp"

namespace content {
namespace {

namespace m = content::models;

// Track left beyond the buffers, so that a train standing against them has every wheel on it.
constexpr float kTrackBeyond = 4.0f;
// The spring at full stroke, m/s^2: more than any engine's pull, so a train that keeps
// pushing stands against the buffers.
constexpr float kSpring = 0.6f;

engine::MeshRef bufferStopMesh() {
  static const engine::MeshRef mesh = [] {
    m::MeshBuilder b("buffer stop");
    const glm::vec4 red(0.72f, 0.1f, 0.08f, 1.0f), white(0.92f, 0.92f, 0.88f, 1.0f), steel(0.3f, 0.3f, 0.32f, 1.0f),
        dark(0.16f, 0.15f, 0.14f, 1.0f);
    // Local axes: x across, y up from the rail tops, z away from the track; the buffers' faces at z = 0.
    b.color = red;
    b.bevelBox({-1.55f, 0.75f, 0.45f}, {1.55f, 1.35f, 0.8f}, 0.04f);  // the beam
    b.color = white;
    for (float x : {-1.05f, 0.0f, 1.05f}) b.box({x - 0.18f, 0.8f, 0.43f}, {x + 0.18f, 1.3f, 0.45f});
    b.color = steel;
    for (float x : {-0.85f, 0.85f}) {
      b.cylinder({x, 1.05f, 0.06f}, {x, 1.05f, 0.45f}, 0.13f, 12);
      b.cylinder({x, 1.05f, 0.0f}, {x, 1.05f, 0.06f}, 0.28f, 16);  // buffer heads
    }
    b.color = dark;
    // Two frames running back along the rails, each with a raking strut to the ground.
    for (float x : {-1.2f, 1.2f}) {
      b.box({x - 0.09f, 0.0f, 0.5f}, {x + 0.09f, 1.3f, 0.75f});
      b.push(glm::translate(glm::mat4(1.0f), {x, 0.0f, 0.6f}) * glm::rotate(glm::mat4(1.0f), glm::radians(-38.0f), {1, 0, 0}));
      b.box({-0.08f, 0.0f, 0.0f}, {0.08f, 1.45f, 0.18f});
      b.pop();
      b.box({x - 0.1f, -0.05f, 0.4f}, {x + 0.1f, 0.1f, 2.0f});
    }
    return b.build();
  }();
  return mesh;
}

}  // namespace

void BufferStop::onTriggerStay(engine::Collider& other) {
  engine::Rigidbody* rb = other.attachedRigidbody();
  if (!rb || rb->isKinematic) return;
  TrainDynamics* train = rb->gameObject().getComponent<TrainDynamics>();
  if (!train || &other.gameObject() != &rb->gameObject()) return;  // the body's own shell only
  const glm::vec3 forward = rb->transform().forward();
  const float facing = glm::dot(forward, into);
  const float reach = facing >= 0.0f ? train->frontExtent : train->rearExtent;
  const float pressed = glm::dot(rb->transform().position() - face, into) + reach * std::abs(facing);
  const float closing = glm::dot(rb->velocity(), into);
  if (pressed <= 0.0f) return;
  if (!touching_) {
    touching_ = true;
    impactSpeed = std::max(closing, 0.0f);
    engine::log::info(gameObject().name(), ": train against the buffers at ", std::round(impactSpeed * 36.0f) / 10.0f, " km/h");
  }
  if (pressed > stroke) {
    if (!crashed) engine::log::info(gameObject().name(), ": buffers overrun, the train hits the block");
    crashed = true;
    return;  // the block takes it from here
  }
  // Hydraulic buffers with a soft spring: they take up to the force that stops a train at
  // safeSpeed within the stroke, hold one that pushes with its engine, and never pull.
  const float mass = train->trainMass();
  const float step = engine().time().fixedDeltaTimeF();
  const float limit = mass * safeSpeed * safeSpeed / (2.0f * stroke);
  // The oil lets the spring back out only slowly: it gives nothing back to a train that is
  // already leaving, so a train that stops against the buffers stays there.
  const float spring = closing > -0.01f ? kSpring * mass * pressed / stroke : 0.0f;
  const float push = std::clamp(mass * closing / step + spring, 0.0f, limit);
  rb->addForce(-into * push, engine::ForceMode::Force);
}

void BufferStop::onTriggerExit(engine::Collider& other) {
  engine::Rigidbody* rb = other.attachedRigidbody();
  if (rb && &other.gameObject() == &rb->gameObject() && rb->gameObject().getComponent<TrainDynamics>()) touching_ = false;
}

engine::GameObject& buildBufferStop(engine::Scene& scene, const Route& route, bool atEnd, const std::string& name,
                                    const TrackProfile& profile) {
  const float at = atEnd ? route.length() - kTrackBeyond : kTrackBeyond;
  const RoutePoint p = route.at(at);
  const glm::vec3 into = atEnd ? p.tangent : -p.tangent;
  const glm::vec3 right = glm::normalize(atEnd ? p.right : -p.right);
  const glm::vec3 up = glm::normalize(glm::cross(into, right));

  engine::GameObject& stop = scene.createObject(name);
  stop.setLayer(kTrackLayer);
  stop.transform().localPosition = p.position;
  stop.transform().localRotation = glm::quat_cast(glm::mat3(right, up, into));
  auto& buffers = stop.addComponent<BufferStop>();
  buffers.face = p.position;
  buffers.into = into;
  auto& look = stop.addComponent<engine::MeshRenderer>();
  look.mesh = bufferStopMesh();

  // The stroke: a volume from well before the buffers' faces (a model's nose may reach
  // further than the physical body it rides on) to the block.
  constexpr float kReachBefore = 15.0f;
  auto& volume = stop.addComponent<engine::BoxCollider>();
  volume.isTrigger = true;
  volume.size = {profile.gauge + 2.0f, 5.0f, kReachBefore + buffers.stroke + 1.5f};
  volume.center = {0.0f, 2.5f, 0.5f * (buffers.stroke + 1.5f - kReachBefore)};

  // Behind the stroke, the block, and in front of it the volume the level rules crash on.
  engine::GameObject& block = scene.createObject("Block", &stop.transform());
  block.setLayer(kTrackLayer);
  block.transform().localPosition = {0.0f, 0.0f, buffers.stroke + 0.6f};
  auto& solid = block.addComponent<engine::BoxCollider>();
  solid.size = {profile.gauge + 1.6f, 3.0f, 1.0f};
  solid.center = {0.0f, profile.lipHeight + 1.5f, 0.5f};
  engine::GameObject& fail = scene.createObject("LevelFail", &stop.transform());
  fail.setLayer(kTrackLayer);
  fail.setTag("LevelFail");
  fail.transform().localPosition = {0.0f, 0.0f, buffers.stroke + 0.1f};
  auto& failVolume = fail.addComponent<engine::BoxCollider>();
  failVolume.isTrigger = true;
  failVolume.size = {profile.gauge + 1.6f, 4.0f, 0.5f};
  failVolume.center = {0.0f, 2.5f, 0.25f};
  return stop;
}

}  // namespace content
