#pragma once
// The signals of the level crossings: red when the player's train nears the crossing,
// green for five seconds once the AI train has passed it, dark otherwise. The first green
// opens the crossing for good: the AI line's crossing piece goes, the player's comes, and
// the crash volume of the closed crossing is switched off.
//
// SignalScript and SignalScript1 are the same signal for crossings 1 and 2; they differ
// only in the names they use. The AI train tells them it has passed with
// AiTrainSignalCheck (crossing 1) or AiTrainSignalCheck1 (crossing 2).
#include <cstdint>
#include <string_view>

#include "engine/core/core.hpp"
#include "engine/gui/gui.hpp"
#include "engine/physics/physics.hpp"

namespace game::driving {

// Signal states as stored under "SignalSet" and "SignalSetNew".
enum SignalState : std::int32_t { kSignalDark = 0, kSignalRed = 1, kSignalGreen = 2 };

struct SignalNames {
  std::string_view stateKey;
  const char* redLamp;
  const char* greenLamp;
  const char* darkLog;  // logged on entering the dark state; null for none
};

class CrossingSignal : public engine::Component {
 public:
  engine::ScreenImage* RedSignal = nullptr;
  engine::ScreenImage* GreenSignal = nullptr;
  engine::GameObject* RedSignalObj = nullptr;
  engine::GameObject* GreenSignalObj = nullptr;
  bool TempBoolForGreenSignal = false;
  engine::GameObject* AiTrack = nullptr;
  engine::GameObject* OURTrack = nullptr;
  engine::GameObject* LevelFailSignal = nullptr;
  float buildTexPageWidth = 1280.0f;
  float buildTexPageHeight = 800.0f;

  void start() override;
  void update() override;
  void MakeSignalsFalse();

 protected:
  explicit CrossingSignal(SignalNames names) : names_(names) {}
  void declareOperations(engine::OperationTable& ops) override;

 private:
  void showLamps(bool red, bool green);
  SignalNames names_;
  std::int32_t logged_ = -1;  // the state last written to the log
  engine::TracedValue trace_;  // the state, in the run's trace under its key
};

class SignalScript : public CrossingSignal {
 public:
  SignalScript() : CrossingSignal({"SignalSet", "RedSignal", "GreenSignal", nullptr}) {}
};

class SignalScript1 : public CrossingSignal {
 public:
  SignalScript1() : CrossingSignal({"SignalSetNew", "RedSignal1", "GreenSignal1", "1"}) {}
};

// On the AI train: entering the crossing's crash volume opens the crossing.
class CrossingReporter : public engine::Component {
 public:
  void onTriggerEnter(engine::Collider& other) override;

 protected:
  explicit CrossingReporter(std::string_view stateKey) : stateKey_(stateKey) {}

 private:
  std::string_view stateKey_;
};

class AiTrainSignalCheck : public CrossingReporter {
 public:
  AiTrainSignalCheck() : CrossingReporter("SignalSet") {}
};

class AiTrainSignalCheck1 : public CrossingReporter {
 public:
  AiTrainSignalCheck1() : CrossingReporter("SignalSetNew") {}
};

}  // namespace game::driving
