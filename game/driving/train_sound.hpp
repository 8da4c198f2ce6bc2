#pragma once
// The train's sounds: the horn and the station announcement at the start of a level, and
// the engine loop that follows the displayed speed once MakeSound is on.
#include <string>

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

// Marks a horn point along the track; it has no behaviour of its own.
class HornScript : public engine::Component {};

}  // namespace game::driving
