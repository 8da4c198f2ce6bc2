#pragma once
// The train's sounds: the horn and the station announcement at the start of a level, and
// the engine loop that follows the displayed speed once MakeSound is on.
#include <string>
#include <vector>

#include "engine/audio/audio.hpp"
#include "engine/core/core.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/components.hpp"

namespace game::driving {

class TrainSound : public engine::Component {
 public:
  std::string Slow = "engine_slow";
  std::string Medium = "engine_medium";
  std::string Fast = "engine_fast";
  engine::Rigidbody* rb = nullptr;
  engine::AudioSource* Source = nullptr;

  // The engine sound is wanted: off when the level starts, on 8 s later; the level rules
  // switch it off at a crash or a station and back on when the passengers are dropped.
  static bool MakeSound;
  static void resetStatics();

  void start() override;
  void update() override;

  void PlayHorn();
  void PlayAnnouncement();
  void StartEngineSound();

 protected:
  void declareOperations(engine::OperationTable& ops) override;
};

class vSliderRam;

// What a train sounds like beyond its engine loop, on the train body next to TrainSound:
// the engine's level follows the power asked for, a steam engine beats in time with its
// wheels, the wheels clack over the rail joints at a rate that follows the speed, and the
// brakes squeal while they are on at speed. Silent while TrainSound::MakeSound is off.
class TrainRunningSound : public engine::Component {
 public:
  bool steam = false;
  float beatsPerMetre = 0.0f;         // steam: four beats to a turn of the driving wheels
  float jointSpacing = 25.0f;          // metres between rail joints
  std::vector<float> axlesBehind;      // metres from the body's middle back to each axle
  float squealFrom = 3.0f;             // m/s: the brakes squeal above this speed
  float idleLevel = 0.45f;             // the engine loop's level with the lever at the bottom
  // How far the engine loop's pitch rises across the speeds its clip plays at, and with the
  // power asked for: an electric motor sings with the speed, a diesel revs with the load.
  float pitchBySpeed = 0.2f;
  float pitchByDemand = 0.1f;
  std::string Beat = "steam_chuff";
  std::string Joint = "rail_joint";
  engine::AudioSource* Squeal = nullptr;  // looping, "brake_squeal"

  void start() override;
  void update() override;

 private:
  TrainSound* engineSound_ = nullptr;
  engine::Rigidbody* body_ = nullptr;
  vSliderRam* lever_ = nullptr;
  float demand_ = 0.0f;      // eased, 0..1
  float travelled_ = 0.0f;   // metres, forwards or back
  float beatPhase_ = 0.999f;  // the first beat comes as the wheels start to turn
};

// Marks a horn point along the track; it has no behaviour of its own.
class HornScript : public engine::Component {};

}  // namespace game::driving
