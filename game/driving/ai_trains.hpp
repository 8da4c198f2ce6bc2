#pragma once
// The other trains of a level. Each sleeps until the player's train enters its wake-up
// volume, then moves by one of three means: wheels turned by a constant torque
// (ActivateAiTrain with AiTrainMove on each of its eight wheels), a slide along world axes
// (ActivateDummyAi with MoveAiTrain), or merely being shown (MoAiTrain2). AiTriggerCheck
// removes a train at a "DestroyThis" volume and CheckStation halts one at a platform.
// AiTrainCruise spares the physics a wheel-driven train that nothing can see or touch.
#include <array>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/core.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/components.hpp"

namespace game::driving {

// A wheel of a wheel-driven AI train, enabled when its train wakes.
class AiTrainMove : public engine::Component {
 public:
  int SpeedOfTrain = 0;  // torque about the wheel's own x axis, every frame

  void start() override;
  void update() override;

 private:
  engine::Rigidbody* rb_ = nullptr;
};

// On the "MoveAITrain" wake-up volume.
class ActivateAiTrain : public engine::Component {
 public:
  engine::GameObject* Tyre1 = nullptr;
  engine::GameObject* Tyre2 = nullptr;
  engine::GameObject* Tyre3 = nullptr;
  engine::GameObject* Tyre4 = nullptr;
  engine::GameObject* Tyre5 = nullptr;
  engine::GameObject* Tyre6 = nullptr;
  engine::GameObject* Tyre7 = nullptr;
  engine::GameObject* Tyre8 = nullptr;
  engine::GameObject* Train = nullptr;

  std::array<engine::GameObject*, 8> tyres() const { return {Tyre1, Tyre2, Tyre3, Tyre4, Tyre5, Tyre6, Tyre7, Tyre8}; }
  void start() override;
  // The player's train entered the volume: the train shows and its wheels are driven.
  void Wake();
};

// The sliding train: moves along the set world axes at Speed while "CanMoveAiTrain" is 0.
class MoveAiTrain : public engine::Component {
 public:
  bool MovingXPlus = false;
  bool MovingXMinus = false;
  bool MovingZPlus = false;
  bool MovingZMinus = false;
  float Speed = 0.0f;  // world units per second

  void start() override;
  void update() override;
};

// On a "MoveDummyAiTrainZPlus" or "MoveDummyAiTrainZMinus" wake-up volume.
class ActivateDummyAi : public engine::Component {
 public:
  engine::GameObject* ThisTrain = nullptr;  // carries a disabled MoveAiTrain
  void Wake();
};

// On the "MoveAITrain1" wake-up volume: the train is hidden until then.
class MoAiTrain2 : public engine::Component {
 public:
  engine::GameObject* ThisTrainObj = nullptr;
  void start() override;
  void Wake();
};

// On an AI train's collider: a "DestroyThis" volume takes the train out of the level.
class AiTriggerCheck : public engine::Component {
 public:
  engine::GameObject* AiTrain = nullptr;
  void onTriggerEnter(engine::Collider& other) override;
};

// On a wheel-driven AI train: it stops dead in a volume tagged "Platform".
class CheckStation : public engine::Component {
 public:
  std::vector<engine::GameObject*> Tyres;
  void onTriggerEnter(engine::Collider& other) override;
  // Zero torque, and every body of the train frozen where it stands.
  void Halt();
  bool halted() const { return halted_; }

 private:
  bool halted_ = false;
};

// A wheel-driven AI train that nothing can see or touch needs no wheels on rails: out of
// every camera's sight (beyond the fog), far from the player's train and the other AI
// trains, and clear of every crossing and volume on its line, it runs along its straight
// line as one kinematic whole, at the speed its pull would give it, its wheels turning.
// Before any of that changes it goes back to its physical rig where it stands, at the same
// speed, each wheel spinning as it was, so that nothing jolts and its timings hold.
class AiTrainCruise : public engine::Component {
 public:
  // The line: a level straight from `lineStart` along the unit `lineDirection`.
  glm::vec3 lineStart{0.0f};
  glm::vec3 lineDirection{0.0f, 0.0f, 1.0f};
  // Stretches along the line (from, to) where the train must run on its wheels: its
  // crossing, the volumes it can set off, the end of the line.
  std::vector<glm::vec2> physicalStretches;
  int model = 1;                               // the train model, for its pull
  float frontExtent = 5.0f, rearExtent = 5.0f;  // from the body's middle, along the line, vehicles drawn behind it included
  float contactExtent = 5.0f;                  // half its body's length: what can touch another train
  float wheelRadius = 0.9f;
  float topSpeed = 30.0f;                      // m/s, where the wheels' spin limit holds it
  engine::Rigidbody* body = nullptr;
  std::vector<engine::Rigidbody*> parts;  // every body of the train, `body` among them
  std::vector<AiTrainMove*> drives;       // the wheels' drives: it cruises at the reference torque only

  // Off: every AI train runs on its wheels all the way (to measure them so).
  static inline bool allowed = true;

  bool cruising() const { return cruising_; }
  float alongLine() const;  // the body's middle, along the line
  glm::vec3 velocity() const;

  void start() override;
  void fixedUpdate() override;

 private:
  bool clearOfEverything(float margin) const;
  bool pullingFreely() const;
  void toKinematic();
  void toPhysical();
  void glide(float step);

  bool cruising_ = false;
  float awakeFor_ = 0.0f;
  float speed_ = 0.0f;        // m/s along the line while cruising
  float profileTime_ = 0.0f;  // where on its model's pull the train is, in seconds at the reference torque
  float checkpointSpeed_ = -1.0f;  // along the line a second ago; negative: not yet taken
  float sinceCheckpoint_ = 0.0f;
  bool freePull_ = false;
  std::vector<engine::Component*> inWorld_;  // the rig's bodies, colliders and joints
  std::vector<glm::vec3> spinPerSpeed_;  // each part's angular velocity per m/s, kept from the rig
  engine::GameObject* player_ = nullptr;
  std::vector<engine::Camera*> cameras_;
  std::vector<AiTrainCruise*> others_;
  float sight_ = 900.0f;
};

// The speed (m/s) of a wheel-driven AI train of `model` that has pulled from a stand with
// the reference torque on each wheel for `seconds`, as its physical rig runs on a level
// line; and the seconds at which it reaches a speed. Measured with `drive_table ai`. The
// rig's pull does not scale with the torque (the wheels sit deeper in the grooves at
// speed, by an amount of their own), so only trains at this torque cruise.
inline constexpr int kAiPullReferenceTorque = 50;
float aiTrainPullSpeed(int model, float seconds);
float aiTrainPullSeconds(int model, float speed);

// A marker on AI trains; it has no behaviour.
class MakeAIFalse : public engine::Component {};

}  // namespace game::driving
