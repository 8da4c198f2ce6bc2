#pragma once
// The other trains of a level. Each sleeps until the player's train enters its wake-up
// volume, then moves by one of three means: wheels turned by a constant torque
// (ActivateAiTrain with AiTrainMove on each of its eight wheels), a slide along world axes
// (ActivateDummyAi with MoveAiTrain), or merely being shown (MoAiTrain2). AiTriggerCheck
// removes a train at a "DestroyThis" volume and CheckStation halts one at a platform.
#include <array>
#include <vector>

#include "engine/core/core.hpp"
#include "engine/physics/physics.hpp"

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

// A marker on AI trains; it has no behaviour.
class MakeAIFalse : public engine::Component {};

}  // namespace game::driving
