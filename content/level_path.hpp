#pragma once
// The way a train has to go through a level to win it: from its start along the main line,
// onto the branch of the junction that leads to the destination if there is one, to the
// last station. Everything the driver must heed is laid out along that one path by
// distance: speed limits, stops, horn zones, junction choices and crash volumes. The
// level checker times the path; the autopilot drives it.
#include <optional>
#include <string>
#include <vector>

#include "content/level_file.hpp"

namespace content {

// How a train of the game pulls away and brakes, in the displayed speed units (100 is
// `Checking.MaxSpeed`, 30 m/s). Measured on the drive test with tools/levels/measure_trains.sh.
struct TrainModel {
  int train = 1;
  float topSpeed = 50.0f;     // with the lever at the top, on the level
  float timeConstant = 12.0f; // seconds to reach 63 % of the top speed from a stand
  float brakeDecel = 2.0f;    // m/s², the brake held from speed to a stand (with the lever's glide)
};
const std::vector<TrainModel>& trainModels();
// Metres per second for a displayed speed.
constexpr float kMetresPerSecondPerSpeedUnit = 30.0f / 100.0f;

struct LevelPath {
  struct Section {
    float from = 0.0f, to = 0.0f;  // along the path
    int limit = 100;
    bool watch = false;
  };
  struct Stop {
    std::string name;
    float zoneFrom = 0.0f, zoneTo = 0.0f;  // the stop zone along the path; the barrier is beyond zoneTo
    bool last = false;
  };
  struct Junction {
    std::string name;
    float approachFrom = 0.0f, points = 0.0f;  // the volume that offers the switch, and the points
    bool take = false;                         // the path leaves the main line here
    bool right = true;
  };
  struct Span {
    float from = 0.0f, to = 0.0f;
  };
  // A level crossing, shut until the AI train that wakes as the player's train passes
  // `wakeAt` has run through it.
  struct Crossing {
    float at = 0.0f;
    float wakeAt = 0.0f;
    float opensAfter = 0.0f;  // seconds from the wake to the opening
  };

  std::string branch;  // the junction whose branch the path takes; empty: the main line only
  float branchFrom = 0.0f;  // where the branch starts along the path (its junction's points)
  float start = 0.0f;       // the train's start
  float length = 0.0f;      // to the end of the last line the path runs on
  std::vector<Section> limits;  // sorted, only where a limit other than 100 is posted
  std::vector<Stop> stops;      // in the order the train reaches them
  std::vector<Junction> junctions;
  std::vector<Span> horns;
  std::vector<Span> crashes;    // crash volumes on the path (a sound level has none before its end)
  std::vector<Crossing> crossings;  // on the path, with a train that opens them, in order
  std::vector<float> heights;   // of the line every kHeightStep metres along the path

  static constexpr float kHeightStep = 10.0f;
  // The rise per metre of the way here (negative going down).
  float slopeAt(float s) const;

  // The posted limit at a distance (100 where none is posted).
  int limitAt(float s) const;
  bool watchedAt(float s) const;
  // Along the path for a place on a line; nothing when that place is not on the path.
  std::optional<float> along(const std::string& line, float at) const;
};

// Builds the path to the level's last station (the destination). Problems (no way to the
// last station, stations the train cannot reach) are named in `problems`.
LevelPath buildLevelPath(const LevelFile& level, std::vector<std::string>* problems = nullptr);

// Where a careful driver brings the train to a stand in a stop zone: its body this far
// short of the zone's far end.
float stopPoint(const LevelPath::Stop& stop);

// A careful driver plans to slow down for a lower limit or a stop at this deceleration
// (m/s²), well under what the brake gives, as the lever first glides down before it bites.
constexpr float kCarefulBrake = 1.0f;
// A shut crossing: the driver waits with the train this far before it, and slows down for
// it more gently still (a red signal has no zone to run into).
constexpr float kCrossingStandOff = 35.0f;
constexpr float kCrossingBrake = 0.35f;

// Seconds an AI train standing `metres` before a crossing needs to reach it after it wakes,
// pulling with `torque` on each wheel. Measured on the levels' crossings.
float aiTrainSecondsTo(int model, int torque, float metres);

// A drive along the path at the posted limits (or a share of them) with a train, stopping
// at every stop for as long as the rules need, braking as a careful driver plans to, and
// waiting at every crossing still shut when the train gets there.
struct PathTiming {
  float driveSeconds = 0.0f;   // from the start to the last stop's check, stops and waits included
  float waitSeconds = 0.0f;    // standing at shut crossings
  float firstWatchAt = -1.0f;  // seconds from the start to the first speed-watch zone; -1: none
  int xp = 0;                  // 2 a second from the first watch zone on, 50 a horn zone
};
PathTiming timePath(const LevelPath& path, const TrainModel& train, float limitShare = 1.0f);

// Seconds a stop holds the train: the stop is counted 2 s after arrival and the barrier goes
// 5 s after; the driver waits a little longer. At the last stop the result comes 2 s in.
constexpr float kStopDwellSeconds = 6.5f;
constexpr float kLastStopCheckSeconds = 2.0f;

}  // namespace content
