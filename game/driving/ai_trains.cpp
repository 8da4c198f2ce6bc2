#include "game/driving/ai_trains.hpp"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/store/store_module.hpp"
#include "engine/physics/joints.hpp"
#include "game/driving/motion.hpp"
#include "game/driving/move_train.hpp"
#include "game/shell/prefs_keys.hpp"

namespace game::driving {
namespace {

// A slide moves toward a point this far ahead on each axis, so no frame moves it further.
constexpr float kSlideReach = 2.5f;
constexpr float kHaltDrag = 1000.0f;

// Cruising: the train must have settled on its wheels first; it keeps this far (plus four
// seconds of its run) from every stretch it must run on its wheels; and it starts to
// cruise only with this much room more than it needs to go on cruising, so that it does
// not flick between the two at an edge.
constexpr float kSettleSeconds = 2.0f;
constexpr float kStretchMargin = 40.0f;
constexpr float kLookAheadSeconds = 4.0f;
constexpr float kEnterMargin = 30.0f;
// It cruises only while it pulls away as freely as its model does on an open line: over
// each second, at least this share of the speed the pull gives (less a little slack).
constexpr float kCheckSeconds = 1.0f;
constexpr float kFreePullShare = 0.5f;
constexpr float kSpeedSlack = 0.05f;
// Below this speed a wheel's measured spin says little; it rolls on 0.707 of its radius.
constexpr float kSpinFromRigSpeed = 0.5f;
constexpr float kGrooveRollingShare = 0.7071f;

// Speeds (m/s) every 5 s from a stand, torque 50 on each wheel, level line, models 1..8:
// the rig's own pull (`drive_table ai` prints these rows again after a change to the rig).
// Past about 10 rad/s of wheel spin the wheels run deeper in the grooves and pull harder.
constexpr float kPullStep = 5.0f;
constexpr float kPull[8][25] = {
    {0.000f, 1.162f, 2.371f, 3.998f, 5.658f, 7.409f, 9.165f, 10.776f, 12.182f, 13.444f, 14.576f, 15.433f, 15.830f, 16.051f, 16.102f, 16.149f, 16.179f, 16.128f, 16.183f, 16.198f, 16.196f, 16.198f, 16.169f, 16.230f, 16.197f},  // 1
    {0.000f, 1.361f, 2.739f, 4.381f, 6.107f, 7.871f, 9.575f, 11.185f, 12.700f, 14.090f, 15.380f, 16.576f, 17.509f, 18.033f, 18.204f, 18.234f, 18.289f, 18.266f, 18.279f, 18.263f, 18.255f, 18.255f, 18.258f, 18.260f, 18.274f},  // 2
    {0.000f, 0.981f, 1.962f, 2.943f, 3.971f, 5.441f, 6.925f, 8.415f, 9.839f, 11.204f, 12.445f, 13.630f, 14.757f, 15.785f, 16.761f, 17.670f, 18.516f, 19.258f, 19.860f, 20.186f, 20.373f, 20.477f, 20.488f, 20.490f, 20.490f},  // 3
    {0.000f, 1.128f, 2.255f, 3.380f, 4.529f, 5.926f, 7.439f, 8.963f, 10.438f, 11.826f, 13.092f, 14.297f, 15.471f, 16.622f, 17.685f, 18.678f, 19.642f, 20.561f, 21.438f, 22.188f, 22.704f, 22.953f, 23.048f, 23.083f, 23.093f},  // 4
    {0.000f, 1.165f, 2.330f, 3.490f, 4.647f, 5.946f, 7.441f, 8.950f, 10.443f, 11.846f, 13.133f, 14.330f, 15.485f, 16.638f, 17.769f, 18.853f, 19.879f, 20.851f, 21.781f, 22.675f, 23.518f, 24.279f, 24.828f, 25.087f, 25.234f},  // 5
    {0.000f, 1.040f, 2.080f, 3.116f, 4.147f, 5.177f, 6.308f, 7.743f, 9.150f, 10.525f, 11.835f, 13.078f, 14.216f, 15.266f, 16.273f, 17.254f, 18.221f, 19.170f, 20.082f, 20.966f, 21.760f, 22.554f, 23.292f, 24.009f, 24.687f},  // 6
    {0.000f, 0.628f, 1.257f, 1.882f, 2.503f, 3.124f, 3.745f, 4.361f, 4.977f, 5.593f, 6.205f, 6.876f, 7.915f, 8.966f, 9.959f, 10.990f, 12.070f, 13.081f, 14.032f, 14.936f, 15.803f, 16.591f, 17.304f, 17.991f, 18.623f},  // 7
    {0.000f, 0.908f, 1.817f, 2.720f, 3.620f, 4.519f, 5.416f, 6.310f, 7.284f, 8.549f, 9.780f, 11.018f, 12.257f, 13.432f, 14.484f, 15.500f, 16.423f, 17.337f, 18.191f, 19.008f, 19.812f, 20.603f, 21.363f, 22.118f, 22.831f},  // 8
};
constexpr int kPullSamples = int(sizeof(kPull[0]) / sizeof(kPull[0][0]));

const float* pullOf(int model) { return kPull[std::clamp(model, 1, 8) - 1]; }

engine::Transform& rootOf(engine::Transform& t) {
  engine::Transform* at = &t;
  while (at->parent()) at = at->parent();
  return *at;
}

}  // namespace

void AiTrainMove::start() {
  rb_ = gameObject().getComponent<engine::Rigidbody>();
  if (!rb_) engine::log::error("AiTrainMove on ", gameObject().name(), ": no rigid body, the wheel is not driven");
  applyWheelRules(rb_);
}

// Per rendered frame on purpose, like the player's wheels: the torque gathers until the
// next physics step and counts for the frame's share of it.
void AiTrainMove::update() {
  if (rb_) rb_->addRelativeTorque({static_cast<float>(SpeedOfTrain), 0.0f, 0.0f}, engine::ForceMode::Force);
}

float aiTrainPullSpeed(int model, float seconds) {
  const float* v = pullOf(model);
  if (!(seconds > 0.0f)) return 0.0f;
  const float at = seconds / kPullStep;
  const int i = static_cast<int>(at);
  if (i >= kPullSamples - 1) {
    // Past the table: on at its last pull (the caller holds it to the top speed).
    const float slope = v[kPullSamples - 1] - v[kPullSamples - 2];
    return v[kPullSamples - 1] + std::max(0.0f, slope) * (at - float(kPullSamples - 1));
  }
  return v[i] + (v[i + 1] - v[i]) * (at - float(i));
}

float aiTrainPullSeconds(int model, float speed) {
  const float* v = pullOf(model);
  if (!(speed > 0.0f)) return 0.0f;
  for (int i = 0; i + 1 < kPullSamples; ++i)
    if (speed <= v[i + 1]) {
      const float rise = v[i + 1] - v[i];
      return kPullStep * (float(i) + (rise > 1e-6f ? (speed - v[i]) / rise : 0.0f));
    }
  const float slope = v[kPullSamples - 1] - v[kPullSamples - 2];
  const float past = slope > 1e-6f ? (speed - v[kPullSamples - 1]) / slope : 0.0f;
  return kPullStep * (float(kPullSamples - 1) + past);
}

glm::vec3 AiTrainCruise::velocity() const {
  if (cruising_) return lineDirection * speed_;
  return body ? body->velocity() : glm::vec3(0.0f);
}

float AiTrainCruise::alongLine() const {
  return body ? glm::dot(body->transform().position() - lineStart, lineDirection) : 0.0f;
}

void AiTrainCruise::start() {
  player_ = gameObject().scene().findWithTag("Playerbody");
  cameras_ = gameObject().scene().findComponents<engine::Camera>(true);
  const auto* environment = gameObject().scene().findComponent<engine::Environment>(true);
  sight_ = environment ? environment->fogEnd : engine::Environment{}.fogEnd;
  for (engine::Rigidbody* part : parts)
    for (const auto& c : part->gameObject().components())
      if (dynamic_cast<engine::Collider*>(c.get()) || dynamic_cast<engine::Joint*>(c.get()) || c.get() == part)
        inWorld_.push_back(c.get());
  for (AiTrainCruise* other : gameObject().scene().findComponents<AiTrainCruise>(true))
    if (other != this) others_.push_back(other);
  if (!body || parts.empty() || drives.empty())
    engine::log::error("AiTrainCruise on ", gameObject().name(), ": no body, parts or drives; the train stays on its wheels");
}

bool AiTrainCruise::pullingFreely() const {
  if (checkpointSpeed_ < 0.0f) return false;
  const float from = aiTrainPullSeconds(model, checkpointSpeed_);
  const float expected = aiTrainPullSpeed(model, from + kCheckSeconds) - checkpointSpeed_;
  const float gained = glm::dot(body->velocity(), lineDirection) - checkpointSpeed_;
  return gained >= kFreePullShare * expected - kSpeedSlack;
}

bool AiTrainCruise::clearOfEverything(float margin) const {
  const glm::vec3 at = body->transform().position();
  const float s = alongLine();
  const float ahead = s + frontExtent + kStretchMargin + kLookAheadSeconds * std::max(speed_, 0.0f) + margin;
  const float behind = s - rearExtent - kStretchMargin - margin;
  for (const glm::vec2& stretch : physicalStretches)
    if (ahead > stretch.x && behind < stretch.y) return false;
  // From a point to the nearest part of the train, its vehicles behind it included.
  auto awayFrom = [&](glm::vec3 p) {
    const float along = std::clamp(glm::dot(p - at, lineDirection), -rearExtent, frontExtent);
    return glm::distance(p, at + lineDirection * along);
  };
  const float seen = sight_ + margin;
  for (const engine::Camera* camera : cameras_)
    if (camera->enabled() && camera->gameObject().activeInHierarchy() && awayFrom(camera->transform().position()) < seen)
      return false;
  if (player_ && awayFrom(player_->transform().position()) < seen) return false;
  // Another AI train: as far apart as the trains' lengths, the margin and four seconds of
  // the speed at which they close in on each other.
  for (const AiTrainCruise* other : others_) {
    if (!other->body || !other->gameObject().activeInHierarchy()) continue;
    const glm::vec3 apart = other->body->transform().position() - at;
    const float distance = glm::length(apart);
    const float closing = distance > 1e-3f ? glm::dot(velocity() - other->velocity(), apart / distance) : 0.0f;
    const float reach = contactExtent + other->contactExtent;
    if (distance < reach + kStretchMargin + kLookAheadSeconds * std::max(closing, 0.0f) + margin) return false;
  }
  return true;
}

void AiTrainCruise::fixedUpdate() {
  if (!body || parts.empty() || drives.empty() || !drives.front()->enabled()) return;
  if (const auto* station = body->gameObject().getComponent<CheckStation>(); station && station->halted()) return;
  const float step = engine().time().fixedDeltaTimeF();
  awakeFor_ += step;
  // The pull is known at the reference torque; a train driven otherwise stays on its wheels.
  const bool pulling = std::all_of(drives.begin(), drives.end(), [](const AiTrainMove* drive) {
    return drive && drive->SpeedOfTrain == kAiPullReferenceTorque;
  });
  if (!cruising_) {
    // Once a second, whether the train gained the speed its pull gives on a free line; one
    // held back (pushing against something) stays on its wheels.
    sinceCheckpoint_ += step;
    if (sinceCheckpoint_ >= kCheckSeconds) {
      freePull_ = pullingFreely();
      checkpointSpeed_ = glm::dot(body->velocity(), lineDirection);
      sinceCheckpoint_ = 0.0f;
    }
  }
  if (cruising_) {
    if (allowed && pulling && clearOfEverything(0.0f))
      glide(step);
    else
      toPhysical();
  } else if (allowed && pulling && freePull_ && awakeFor_ >= kSettleSeconds && clearOfEverything(kEnterMargin)) {
    toKinematic();
    glide(step);
  }
}

void AiTrainCruise::toKinematic() {
  speed_ = std::max(0.0f, glm::dot(body->velocity(), lineDirection));
  profileTime_ = aiTrainPullSeconds(model, speed_);
  const glm::vec3 rollAxis = glm::cross(glm::vec3(0.0f, 1.0f, 0.0f), lineDirection);
  spinPerSpeed_.assign(parts.size(), glm::vec3(0.0f));
  for (std::size_t i = 0; i < parts.size(); ++i) {
    engine::Rigidbody& part = *parts[i];
    if (!part.gameObject().getComponent<AiTrainMove>()) continue;  // the body and bogies do not turn
    spinPerSpeed_[i] = speed_ > kSpinFromRigSpeed ? part.angularVelocity() / speed_
                                                  : rollAxis / (kGrooveRollingShare * wheelRadius);
  }
  // Out of the physics world altogether: its bodies, their colliders and joints.
  for (engine::Rigidbody* part : parts) part->isKinematic = true;
  for (engine::Component* c : inWorld_) c->setEnabled(false);
  cruising_ = true;
  engine::log::info(gameObject().name(), " cruises at ", speed_, " m/s, ", alongLine(), " m along its line");
}

void AiTrainCruise::toPhysical() {
  for (engine::Component* c : inWorld_) c->setEnabled(true);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    engine::Rigidbody& part = *parts[i];
    part.isKinematic = false;
    part.clearPending();  // the drives' torque of the cruise
    part.setVelocity(lineDirection * speed_);
    part.setAngularVelocity(i < spinPerSpeed_.size() ? spinPerSpeed_[i] * speed_ : glm::vec3(0.0f));
  }
  cruising_ = false;
  engine::log::info(gameObject().name(), " is back on its wheels at ", speed_, " m/s, ", alongLine(), " m along its line");
  freePull_ = false;  // it earns its next cruise over a second on its wheels
  checkpointSpeed_ = -1.0f;
  sinceCheckpoint_ = 0.0f;
}

void AiTrainCruise::glide(float step) {
  profileTime_ += step;
  const float before = speed_;
  speed_ = std::min(aiTrainPullSpeed(model, profileTime_), std::max(topSpeed, before));
  const glm::vec3 move = lineDirection * (0.5f * (before + speed_) * step);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    engine::Transform& t = parts[i]->transform();
    t.setPosition(t.position() + move);
    const glm::vec3 spin = spinPerSpeed_[i] * speed_;
    const float turn = glm::length(spin) * step;
    if (turn > 0.0f) t.setRotation(glm::angleAxis(turn, spin / glm::length(spin)) * t.rotation());
  }
}

void ActivateAiTrain::start() {
  if (Train) Train->setActive(false);
  int slot = 0;
  for (engine::GameObject* tyre : tyres()) {
    ++slot;
    if (!tyre)
      engine::log::error("ActivateAiTrain on ", gameObject().name(), ": wheel slot Tyre", slot, " is empty");
    else if (!tyre->getComponent<engine::Rigidbody>() || !tyre->getComponent<AiTrainMove>())
      engine::log::error("ActivateAiTrain on ", gameObject().name(), ": ", tyre->name(),
                         " needs a rigid body and an AiTrainMove");
  }
}

void ActivateAiTrain::Wake() {
  for (engine::GameObject* tyre : tyres())
    if (tyre)
      if (auto* drive = tyre->getComponent<AiTrainMove>()) drive->setEnabled(true);
  if (Train && !Train->activeSelf()) Train->setActive(true);
}

void MoveAiTrain::start() { engine::prefs().setInt(keys::CanMoveAiTrain, 0); }

void MoveAiTrain::update() {
  if (engine::prefs().getInt(keys::CanMoveAiTrain) != 0) return;
  const float step = engine().time().deltaTime() * Speed;
  const struct {
    bool on;
    glm::vec3 axis;
  } moves[] = {{MovingZMinus, {0, 0, -1}}, {MovingZPlus, {0, 0, 1}}, {MovingXPlus, {1, 0, 0}}, {MovingXMinus, {-1, 0, 0}}};
  for (const auto& m : moves) {
    if (!m.on) continue;
    const glm::vec3 at = transform().position();
    transform().setPosition(moveTowards(at, at + m.axis * kSlideReach, step));
  }
}

void ActivateDummyAi::Wake() {
  MoveAiTrain* mover = ThisTrain ? ThisTrain->getComponent<MoveAiTrain>() : nullptr;
  if (!mover) {
    engine::log::error("ActivateDummyAi on ", gameObject().name(), ": no train with a MoveAiTrain to wake");
    return;
  }
  mover->setEnabled(true);
}

void MoAiTrain2::start() {
  if (ThisTrainObj) ThisTrainObj->setActive(false);
}

void MoAiTrain2::Wake() {
  if (ThisTrainObj && !ThisTrainObj->activeSelf()) ThisTrainObj->setActive(true);
}

void AiTriggerCheck::onTriggerEnter(engine::Collider& other) {
  if (other.gameObject().name() == "DestroyThis" && AiTrain) AiTrain->setActive(false);
}

void CheckStation::onTriggerEnter(engine::Collider& other) {
  // Only a platform stops the train. Any other volume it passes (a signal's crossing, a
  // wake-up volume) leaves it and the player's level alone.
  if (other.gameObject().tag() == "Platform") Halt();
}

void CheckStation::Halt() {
  for (engine::GameObject* tyre : Tyres)
    if (tyre)
      if (auto* drive = tyre->getComponent<AiTrainMove>()) drive->SpeedOfTrain = 0;
  for (engine::Rigidbody* body : rootOf(transform()).gameObject().getComponentsInChildren<engine::Rigidbody>(true)) {
    body->drag = kHaltDrag;
    body->setVelocity(glm::vec3(0.0f));
    body->setAngularVelocity(glm::vec3(0.0f));
    body->isKinematic = true;
  }
  halted_ = true;
}

}  // namespace game::driving
