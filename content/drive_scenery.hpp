#pragma once
// What the drive scene shows around the physical track: the visible track, the ground,
// trees, houses, a station, signals, a pond and a fan, and the chosen train's model in
// its slot on the rig. The meshes are built once per run and shared by every build of
// the scene, so building it again costs only its objects.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "content/route.hpp"
#include "content/train_rig.hpp"
#include "engine/core/core.hpp"

namespace content {

struct DriveSceneryPlan {
  const Route* main = nullptr;
  const Route* branch = nullptr;
  float junctionAt = 0.0f;
  float gradeTo = 0.0f;  // where the second straight begins
};

void buildDriveScenery(engine::Scene& scene, const DriveSceneryPlan& plan);

// Puts train model n into rig slot "Train<n>": the leading vehicle rides on the body, the
// others follow its trail, which starts on `route` behind `distance`. Only slot `only` is
// dressed when it names a train (1..8), every slot otherwise.
void dressTrainRig(engine::Scene& scene, const TrainRig& rig, const Route& route, float distance, int only = 0);

// The train's sound on the rig's body: its audio source, TrainSound with train n's engine
// loops (a steam engine, a diesel or an electric), and TrainRunningSound with the wheels'
// axles for the joint clacks, the steam beats and the brake squeal.
void addTrainSound(engine::Scene& scene, const TrainRig& rig, int number);

// "ChangeTheTrain", which shows the chosen train's model among the rig's eight.
void addTrainChooser(engine::Scene& scene, const TrainRig& rig);

// Over the buffers, of train model n's first vehicle (0 for a number without a model).
float leadVehicleLength(int number);

// Over the buffers, of train model n as a whole (0 for a number without a model).
float trainModelLength(int number);

// A point of the route's centreline, going on straight before its start and after its end.
glm::vec3 centrelinePoint(const Route& route, float distance);

// Pieces the drive route's and the levels' scenery tiles share.
// A small repeatable random sequence in [0, 1): the same seed gives the same scenery.
class SceneryRandom {
 public:
  explicit SceneryRandom(std::uint32_t seed) : m_seed(seed) {}
  float operator()() {
    m_seed = m_seed * 1664525u + 1013904223u;
    return static_cast<float>(m_seed >> 8) / static_cast<float>(1u << 24);
  }

 private:
  std::uint32_t m_seed;
};
// The runs of a track line inside the box a..b (x, z), each with the point that leaves it.
void appendRunsInBox(const std::vector<glm::vec3>& line, glm::vec2 a, glm::vec2 b,
                     std::vector<std::vector<glm::vec3>>& out);
// Wall and roof colours of the houses.
extern const glm::vec4 kHouseWalls[4];
extern const glm::vec4 kHouseRoofs[3];

}  // namespace content
