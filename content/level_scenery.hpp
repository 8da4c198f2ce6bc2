#pragma once
// What a level shows around its lines: the visible track, the ground with its trees and
// houses, the stations with their platforms and buildings, and the boards along the line
// (speed limits, horn points, stops). Built once per level text and shared by every
// build of that level, so a retry costs only its objects.
#include <memory>
#include <vector>

#include "content/level_file.hpp"
#include "content/models/models.hpp"
#include "engine/core/core.hpp"

namespace content {

struct LevelLook {
  LevelLines lines;
  std::vector<models::ModelPart> track, branchTrack, platforms, boards;
  std::vector<std::vector<models::ModelPart>> ground;  // per tile
  std::vector<models::ModelPart> trees, houses;
  struct Building {
    std::vector<models::ModelPart> parts;
    glm::vec3 at{0.0f};
    float yaw = 0.0f;
  };
  std::vector<Building> stations;
  std::vector<Building> signs;  // the name boards at the platforms' ends
  // Rivers and the sea, bridges, tunnels and roads over the line, lamps along the platforms.
  std::vector<models::ModelPart> water, works;
  std::vector<glm::vec3> lamps;  // where a platform lamp glows; lit at night
  bool night = false;
};

// With `scenery` false the look holds only the lines (for a run that draws nothing).
std::shared_ptr<const LevelLook> levelLook(const LevelFile& level, bool scenery = true);
// A station's building beside its platform, halfway along it, its front (with the name
// board) to the track: where it stands on the ground, and the stretch of line the
// platform runs along.
struct StationPlace {
  glm::vec3 building{0.0f};
  glm::vec3 towardPlatform{1.0f, 0.0f, 0.0f};  // across the line, level
  glm::vec3 along{0.0f, 0.0f, 1.0f};
  float from = 0.0f, to = 0.0f;  // the platform, along its line
};
StationPlace stationPlace(const Route& line, const LevelFile::Station& station);
void addLevelScenery(engine::Scene& scene, const LevelLook& look);

// The red board that marks where a stop zone ends, and the barrier beyond it.
engine::MeshRef stopBoardMesh();
engine::MeshRef barrierMesh();

}  // namespace content
