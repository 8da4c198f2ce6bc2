#include "game/driving/ai_trains.hpp"

#include "engine/store/store_module.hpp"
#include "game/driving/motion.hpp"
#include "game/driving/move_train.hpp"
#include "game/shell/prefs_keys.hpp"

namespace game::driving {
namespace {

// A slide moves toward a point this far ahead on each axis, so no frame moves it further.
constexpr float kSlideReach = 2.5f;
constexpr float kHaltDrag = 1000.0f;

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
