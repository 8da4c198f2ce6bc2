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

// Speeds (m/s) every 5 s from a stand, torque 50 on each wheel, level line, models 1..8.
constexpr float kPullStep = 5.0f;
constexpr float kPull[8][19] = {
    {0.0f, 1.161f, 2.371f, 3.986f, 5.624f, 7.387f, 9.173f, 10.783f, 12.174f, 13.426f, 14.525f, 15.383f, 15.811f, 16.024f, 16.116f, 16.148f, 16.149f, 16.149f, 16.17f},
    {0.0f, 1.359f, 2.738f, 4.379f, 6.119f, 7.897f, 9.604f, 11.219f, 12.708f, 14.074f, 15.354f, 16.549f, 17.5f, 18.012f, 18.194f, 18.247f, 18.264f, 18.264f, 18.286f},
    {0.0f, 0.981f, 1.962f, 2.944f, 3.969f, 5.439f, 6.919f, 8.41f, 9.812f, 11.158f, 12.386f, 13.581f, 14.709f, 15.723f, 16.713f, 17.604f, 18.47f, 19.221f, 19.829f},
    {0.0f, 1.128f, 2.255f, 3.38f, 4.527f, 5.924f, 7.411f, 8.944f, 10.414f, 11.801f, 13.063f, 14.253f, 15.437f, 16.565f, 17.641f, 18.607f, 19.548f, 20.454f, 21.309f},
    {0.0f, 1.165f, 2.33f, 3.49f, 4.648f, 5.938f, 7.444f, 8.966f, 10.46f, 11.857f, 13.168f, 14.352f, 15.51f, 16.648f, 17.77f, 18.875f, 19.875f, 20.836f, 21.778f},
    {0.0f, 1.04f, 2.08f, 3.115f, 4.147f, 5.177f, 6.295f, 7.74f, 9.107f, 10.483f, 11.8f, 13.055f, 14.193f, 15.256f, 16.262f, 17.23f, 18.209f, 19.153f, 20.072f},
    {0.0f, 0.628f, 1.254f, 1.88f, 2.502f, 3.122f, 3.743f, 4.359f, 4.976f, 5.591f, 6.204f, 6.872f, 7.906f, 8.964f, 9.985f, 11.028f, 12.094f, 13.126f, 14.078f},
    {0.0f, 0.909f, 1.817f, 2.721f, 3.621f, 4.52f, 5.418f, 6.31f, 7.28f, 8.552f, 9.793f, 11.025f, 12.279f, 13.453f, 14.526f, 15.544f, 16.484f, 17.372f, 18.223f},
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
  const float rate = float(drives.front()->SpeedOfTrain) / float(kAiPullReferenceTorque);
  const float from = aiTrainPullSeconds(model, checkpointSpeed_);
  const float expected = aiTrainPullSpeed(model, from + kCheckSeconds * rate) - checkpointSpeed_;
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
  const bool pulling = drives.front()->SpeedOfTrain > 0;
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
  freePull_ = false;  // it earns its next cruise over a second on its wheels
  checkpointSpeed_ = -1.0f;
  sinceCheckpoint_ = 0.0f;
}

void AiTrainCruise::glide(float step) {
  const float rate = float(drives.front()->SpeedOfTrain) / float(kAiPullReferenceTorque);
  profileTime_ += step * rate;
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
