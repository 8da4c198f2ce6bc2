#pragma once
// The level checker: what a level file must hold beyond being readable, so that the level
// can be won and lost fairly. Each finding names the file and the place.
#include <string>
#include <vector>

#include "content/level_file.hpp"
#include "content/level_path.hpp"

namespace content {

struct LevelCheck {
  std::string file;
  std::string scene;
  int number = 0;  // 1 to 20; 0 when the scene is not a level of the game
  std::string destination;
  int stops = 0;
  float lengthMetres = 0.0f;     // of the way from the start to the last stop
  float slowestSeconds = 0.0f;   // the slowest train driven carefully, stops included
  int slowestTrain = 0;
  float slowestWaitSeconds = 0.0f;  // of those, standing at shut crossings
  float fastestSeconds = 0.0f;
  float countdown = 0.0f;
  float margin = 0.0f;           // countdown / slowestSeconds - 1
  int leastXp = 0;               // the fewest XP a driver at the limits earns (the fastest train)
  int xpTarget = 0;
  int horns = 0;
  bool night = false;
  std::vector<std::string> problems;
  bool ok() const { return problems.empty(); }
};

// A careful driver keeps this share of every posted limit (and of the open line).
constexpr float kCarefulShare = 0.9f;
// The countdown must leave the slowest train driven carefully this share of spare time,
// and not much more. The first three levels teach (the controls and a stop, the junctions
// and the head light, the signal crossing) while their clock runs: they may leave more.
constexpr int kMinTimeMarginPercent = 15;
constexpr int kMaxTimeMarginPercent = 30;
constexpr int kMaxTutorialTimeMarginPercent = 90;
constexpr int kLastTutorialLevel = 3;
// The XP a driver at the limits earns must beat the target by this much.
constexpr float kXpMargin = 0.10f;
constexpr int kMinXpMargin = 20;

LevelCheck checkLevel(const LevelFile& level);
// Reads and checks a file; a file that cannot be read gives one problem.
LevelCheck checkLevelFile(const std::string& path);

// One table row, and the header above the rows.
std::string levelCheckHeader();
std::string levelCheckRow(const LevelCheck& check);

}  // namespace content
