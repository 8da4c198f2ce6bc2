#pragma once
// The referee of a level: CheckTrigger sits on the player's train body and reacts to the
// volumes placed along the track (stops, speed limits and watches, horn points, junctions,
// crashes, tutorials, camera zones). It keeps the level's XP, counts the stops and decides
// how the level ends. Status, BrakeScript and MakeTrackTrue are what the volumes carry.
#include <cstdint>

#include "engine/core/core.hpp"
#include "engine/gui/gui.hpp"
#include "engine/physics/physics.hpp"

namespace game::driving {

// On every stop zone: armed until the train has used it.
class Status : public engine::Component {
 public:
  bool Active = false;
  void start() override { Active = true; }
};

// On every speed-limit volume: the limit in displayed-speed units.
class BrakeScript : public engine::Component {
 public:
  std::int32_t BrakeLimitValue = 100;
};

// On every junction volume: the old and the new track piece (for left and right junctions
// alike). Every junction begins on its old track.
class MakeTrackTrue : public engine::Component {
 public:
  engine::GameObject* OldTrackLeft = nullptr;
  engine::GameObject* NewTrackLeft = nullptr;
  void start() override;
};

// Turns a junction's collider pair to the new piece.
void switchTrack(engine::GameObject* oldTrack, engine::GameObject* newTrack);

class CheckTrigger : public engine::Component {
 public:
  engine::GameObject* OldTrackLeft = nullptr;
  engine::GameObject* NewTrackLeft = nullptr;
  engine::GameObject* OldTrackRight = nullptr;
  engine::GameObject* NewTrackRight = nullptr;
  std::int32_t BrakeValue = 100;
  bool LevelCompleteBool = false;
  bool SpeedMaintainBoolPlus = true;
  bool SpeedMaintainBoolMinus = true;
  std::int32_t LevelCompleteTarget = 0;
  std::int32_t TotalNoOfStops = 1;
  engine::ScreenImage* HornTex = nullptr;
  engine::ScreenImage* LightTex = nullptr;
  bool ClickingHorn = false;
  engine::GameObject* LightObj = nullptr;
  engine::ScreenImage* MorePassengersTex = nullptr;
  float buildTexPageWidth = 1280.0f;
  float buildTexPageHeight = 800.0f;

  void start() override;
  void update() override;
  void onTriggerEnter(engine::Collider& other) override;
  void onTriggerExit(engine::Collider& other) override;
  void onTriggerStay(engine::Collider& other) override;

  // By-name operations of the delayed-call timer.
  void CallLevelfail();
  void CheckForLevelComplete();
  void CallPreviousCam();
  void MakeMorePassengersTexFalse();
  void CallLevelComplete();
  void CallLevelFail();
  void AddTheXp();
  void MinusTheXp();

  void LeftTrigger();
  void RightTrigger();
  engine::Routine TurnOffFail(engine::GameObject* zone);
  void GuiTextureSizer(engine::ScreenImage& image, float width, float height);

 protected:
  void declareOperations(engine::OperationTable& ops) override;

 private:
  void crash(engine::GameObject& volume, bool crossing);
  void speedWatch();
  void stopZone(engine::GameObject& zone);
  void hornZone(engine::GameObject& zone);
  engine::TracedValue stopsTrace_;
};

}  // namespace game::driving
