#pragma once
// A headless drive of the "DriveTest" scene for tests and tools: an engine with the
// silent backends, the train placed where the caller asks, and the lever and brake
// worked as a player's finger would.
#include <memory>

#include "content/drive_test.hpp"
#include "engine/core/core.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/physics.hpp"
#include "game/driving/driving.hpp"

namespace content {

class DriveProbe {
 public:
  static constexpr double kFrame = 1.0 / 60.0;

  DriveProbe(int train, float startDistance);
  ~DriveProbe();
  DriveProbe(const DriveProbe&) = delete;
  DriveProbe& operator=(const DriveProbe&) = delete;

  engine::Rigidbody& body() const { return *watch->rig.bodyBody; }
  float speed() const;            // of the body, m/s
  float speedAlongTrack() const;  // signed: positive forwards
  double time() const { return e.time().time(); }

  // Sets the whole train rolling along the track at this speed (negative: backwards), the
  // wheels turning with it, as if it had been driven there.
  void launch(float speed);
  // Puts the knob at this fraction of its travel, as a finger would.
  void leverTo(float fraction);
  void holdBrake();
  void releaseBrake();

  // Frames until `until` says stop or the time runs out.
  template <typename Fn>
  double run(double seconds, Fn&& until) {
    const double end = e.time().time() + seconds;
    while (e.time().time() < end) {
      e.frame(kFrame);
      if (until()) break;
    }
    return e.time().time();
  }
  double run(double seconds) {
    return run(seconds, [] { return false; });
  }

  engine::Engine e;
  engine::LiveInputSource* live = nullptr;
  RailWatch* watch = nullptr;
  game::driving::vSliderRam* lever = nullptr;
};

}  // namespace content

namespace content {

// How a train drives on the drive scene's second straight (level, 2.5 km) and its climb.
struct DriveFeel {
  int train = 0;
  float leverLimit = 0.0f;
  float timeTo50 = -1.0f;          // s from standing at full lever to a read-out of 50, -1 if never
  float startAcceleration = 0.0f;  // m/s^2 over the first 5 s at full lever
  float topSpeed = 0.0f;           // m/s at full lever
  int topReadOut = 0;
  float coastingLoss = 0.0f;       // m/s^2 over 10 s with the lever at the bottom, from top speed
  float brakeFromTop = 0.0f;       // m to a stand with the brake held
  float brakeFromTopTime = 0.0f;   // s
  float brakePeak = 0.0f;          // m/s^2, the largest over a 0.5 s window
  float brakeFrom50 = 0.0f;        // m, from a read-out of 50
  float brakeFrom50Time = 0.0f;
  float halfLeverSpeed = 0.0f;     // m/s after 150 s at half lever
  float gradeCreep = 0.0f;         // m moved in 20 s on the 3 % climb once the held brake is fully on
  bool derailed = false;
};

// Where the level straight begins: just past the climb.
float driveFeelStart();

// Each part on its own fresh scene; measureDriveFeel does them all.
void measureAcceleration(DriveFeel& feel);         // timeTo50, startAcceleration, topSpeed, coastingLoss
void measureBraking(DriveFeel& feel, bool fromTop); // brakeFromTop or brakeFrom50
void measureHalfLever(DriveFeel& feel);
void measureGradeHold(DriveFeel& feel);
DriveFeel measureDriveFeel(int train);

// A train set rolling at `speed` 30 m short of the buffer stop at the end of the line,
// nothing asked of the lever, until it crashes or stands (then 5 s more against them).
struct BufferRun {
  bool crashed = false;
  float impactSpeed = 0.0f;  // m/s as it met the buffers
  bool heldStill = false;    // standing against them at the end
  bool derailed = false;
};
BufferRun runIntoBuffers(int train, float speed);

}  // namespace content
