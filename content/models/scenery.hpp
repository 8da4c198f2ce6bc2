#pragma once
// What stands along a line: the ground, trees, houses, stations, signals, a level crossing,
// water and a fan. Each builder returns meshes in its own frame (metres, y up); objects.hpp
// puts them in a scene.
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "content/models/trains.hpp"

namespace content::models {

// Ground around the line: rolling noise that flattens into the track bed near every
// track and dips under ponds.
struct Pond {
  glm::vec2 centre{0.0f};
  float radius = 20.0f;
  float waterLevel = -1.5f;  // the surface; the ground goes below it inside the radius
};
struct TerrainSettings {
  glm::vec2 min{-200.0f}, max{200.0f};
  float cell = 6.0f;
  float relief = 8.0f;         // height of the hills, metres
  float baseHeight = 0.0f;     // the plain's level away from the line
  std::uint32_t seed = 7;
  float flatWidth = 5.0f;      // metres either side of a track centre kept at bed level
  float blendWidth = 30.0f;    // over which the ground returns to its own shape
  std::vector<std::vector<glm::vec3>> tracks;
  std::vector<Pond> ponds;
  // Pieces all farther than this (metres) are drawn with every other row and column of
  // their grid: in the haze the hills keep their shape, for about half the triangles.
  float coarseFrom = 200.0f;
  // The ground's colours: grass, its drier patches and the higher ground, and the banks of water.
  glm::vec4 lush{92.0f / 255.0f, 140.0f / 255.0f, 60.0f / 255.0f, 1.0f};
  glm::vec4 parched{150.0f / 255.0f, 150.0f / 255.0f, 80.0f / 255.0f, 1.0f};
  glm::vec4 bank{110.0f / 255.0f, 100.0f / 255.0f, 70.0f / 255.0f, 1.0f};
};

class Terrain {
 public:
  explicit Terrain(TerrainSettings settings);
  float heightAt(float x, float z) const;
  // Distance in plan to the nearest track centreline (a large number when there is none).
  float distanceToTrack(float x, float z) const;
  // Pieces of about 100 m square, grass-textured, coloured by height and nearness to the line.
  std::vector<ModelPart> build() const;
  const TerrainSettings& settings() const { return settings_; }

 private:
  float natural(float x, float z) const;
  // hint: the segment found nearest to a point close by (a grid's last vertex), looked at
  // first; it leaves the answer as it is and only makes the search shorter. Tracks
  // farther than `reach` need not be found: the distance is then the largest float.
  struct Hint {
    std::size_t run = 0, segment = 0;
    bool set = false;
  };
  void nearest(float x, float z, float& distance, float& trackHeight, Hint* hint = nullptr,
               float reach = std::numeric_limits<float>::max()) const;
  // How far from a track the ground still feels it (its height and its colour).
  float influence() const;
  float heightNear(float x, float z, float distance, float trackHeight) const;
  TerrainSettings settings_;
  // Runs of track segments with the box around them, so that a look-up of the nearest
  // track passes over the runs too far away to hold it.
  struct Run {
    std::size_t line, first, last;  // segments ending at points first .. last-1
    glm::vec2 lo, hi;
  };
  std::vector<Run> runs_;
};

enum class TreeKind { Conifer, Broadleaf, Poplar };
// far: the tree as it is drawn a couple of hundred metres away, a few pixels across in
// the haze: the same shapes and colours with fewer sides, and nothing that only shows
// close by (the caps under the conifer's tiers, the broadleaf's bough).
engine::Mesh buildTree(TreeKind kind, bool far = false);

// Copies of one mesh merged into one, each at its spot with a turn about y and a scale.
struct Placement {
  glm::vec3 position{0.0f};
  float yawDegrees = 0.0f;
  float scale = 1.0f;
};
engine::Mesh mergeCopies(const engine::Mesh& mesh, std::span<const Placement> placements);

// Trees merged by the square of `cell` metres (in x and z) they stand in: a part per
// square, all kinds in one mesh, drawn with the far trees where the whole square is
// farther than `farFrom` from the camera (by default in the thick of the haze).
struct TreeSpot {
  TreeKind kind = TreeKind::Conifer;
  Placement at;
};
inline constexpr float kTreeCell = 100.0f;
inline constexpr float kTreesFarFrom = 200.0f;
std::vector<ModelPart> buildForest(std::span<const TreeSpot> trees, float cell = kTreeCell,
                                   float farFrom = kTreesFarFrom);

// A house with a pitched roof; the door faces +z. `seed` varies the details.
engine::Mesh buildHouse(float width, float depth, int storeys, glm::vec4 wall, glm::vec4 roof, std::uint32_t seed);

// A platform along `track` from `from` to `to` metres, on its right (side +1) or left (-1),
// with its edge 1.6 m from the track centre and its top 0.76 m above the rails.
std::vector<ModelPart> buildPlatform(std::span<const glm::vec3> track, float from, float to, float side,
                                     float width = 5.0f);

// A station building facing +z (the track side), with a canopy and a name board.
std::vector<ModelPart> buildStationBuilding(const std::string& name, float length = 16.0f);
// The station's name on two posts at a platform's end, lettered on both faces: for the
// train coming in and for whoever looks back along the platform. Its faces lie across z.
std::vector<ModelPart> buildPlatformSign(const std::string& name);

// A colour-light signal: mast and head, and a red lamp above a green one, each its own
// emissive part ("RedLamp", "GreenLamp") so the game can switch it. Lamps face +z: turn
// the signal to face the oncoming train.
struct SignalModel {
  std::vector<ModelPart> parts;  // "Mast", "RedLamp", "GreenLamp"
  glm::vec3 redLamp{0.0f}, greenLamp{0.0f};
};
SignalModel buildSignal(float mastHeight = 4.5f);

// A road crossing the track at right angles: the track runs along z, the road along x.
std::vector<ModelPart> buildLevelCrossing(float roadWidth = 6.0f, float approach = 14.0f, float dropToGround = 0.85f);

// A road along `path` (its points on the road's surface), with edge lines.
// With an embankment, the verges slope down that many metres (1 in 1.5), for a road
// raised above the fields, as it climbs to a bridge.
engine::Mesh buildRoad(std::span<const glm::vec3> path, float width = 6.0f, float embankment = 0.0f);

// A water surface of sizeX by sizeZ centred on the origin, its texture repeating every
// `tile` metres; the material is transparent and its texture offset is free to scroll.
ModelPart buildWater(float sizeX, float sizeZ, float tile = 6.0f);

// A wall fan: "FanHousing" and "FanRotor"; the rotor turns about its own z axis.
std::vector<ModelPart> buildFan(float radius = 0.8f, int blades = 5);

// A stone arch bridge for a road over the line (the line runs along z under it).
engine::Mesh buildRoadBridge(float span = 12.0f, float deckHeight = 6.0f, float width = 8.0f);

}  // namespace content::models
