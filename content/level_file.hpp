#pragma once
// A level as its file describes it (assets/levels/levelN.json, see the README there):
// the route, its junction branches, and everything placed along them by distance.
// Reading checks every field against the route; a bad file gives one message naming the
// file and the place in it, never a half-read level.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "content/level_traffic.hpp"
#include "content/route.hpp"

namespace content {

// Where something stands: on the main line or on a junction's branch, metres along it.
struct LinePlace {
  std::string line = "main";
  float at = 0.0f;
};

struct LevelFile {
  std::string file;   // as named in messages
  std::string source; // the text it was read from (builds of the same text share their meshes)
  std::string scene;  // "Level1"
  bool night = false;
  int stops = 1;
  float trainStart = 40.0f;
  RouteDescription route;

  struct Junction {
    std::string name;
    float at = 0.0f;         // the points, along the main line
    bool right = true;       // which way the branch leaves
    float approach = 45.0f;  // the volume that offers the switch runs this far up to the points
    float length = 60.0f;    // of the switching pieces
    std::vector<RouteSegment> branch;  // curve angles are turned to the junction's side
  };
  struct Station {
    std::string name;
    std::string line = "main";
    float stop = 0.0f;   // the far end of the stop zone
    float zone = 40.0f;  // its length
    int side = -1;       // -1 left of the line, +1 right
    int passengers = 5;
    float platform = 120.0f;
  };
  struct SpeedLimit {
    std::string line = "main";
    float from = 0.0f, to = 0.0f;
    int limit = 100;
    bool watch = true;  // a speed-watch zone over the section
  };
  struct Span {
    std::string line = "main";
    float from = 0.0f, to = 0.0f;
  };
  struct Tutorial {
    std::string volume;  // "CameraPopUp", "BrakePopUp", ...
    LinePlace place;
  };
  struct Objective {
    std::string time, stations, xp, level, line;
  };
  struct Scenery {
    std::uint32_t seed = 11;
    int treesPerTile = 32;
    float houseChance = 0.45f;
    // The kind of country: "plains", "villages", "forest", "river", "hills", "coast", "city".
    std::string set = "plains";
    std::vector<float> bridges;     // rivers the main line crosses on a bridge, metres along it
    std::vector<Span> tunnels;      // stretches of the main line under a hill
    std::vector<float> overpasses;  // roads over the main line
  };

  std::vector<Junction> junctions;
  std::vector<Station> stations;
  std::vector<SpeedLimit> speedLimits;
  std::vector<Span> horns;
  std::vector<Tutorial> tutorials;
  std::vector<Span> cameraZones;
  std::vector<Span> crashes;
  std::vector<CrossingPlan> crossings;  // at most two, one per signal
  std::vector<AiTrainPlan> aiTrains;
  Objective objective;
  Scenery scenery;
};

struct LevelFileError {
  std::string message;  // "level1.json: /stations/0/stop: ..."
};

// Reads a level from its text; `file` names it in messages.
std::variant<LevelFile, LevelFileError> parseLevelFile(std::string_view text, const std::string& file);
// Reads assets/levels/level<number>.json.
std::variant<LevelFile, LevelFileError> loadLevelFile(int number);

// The route of a line of a level ("main" or a junction's name); built once per file read.
struct LevelLines {
  Route main;
  std::vector<std::pair<std::string, Route>> branches;  // in the order of the junctions
  const Route* find(std::string_view line) const;
};
LevelLines buildLevelLines(const LevelFile& level);

}  // namespace content
