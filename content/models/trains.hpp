#pragma once
// The eight trains the player can drive. Metres; x right, y up, z forward (the direction of
// travel); the origin is the middle of the first vehicle at rail height. Vehicles stand
// buffer to buffer behind the first one.
#include <limits>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/mesh.hpp"
#include "engine/render/components.hpp"

namespace content::models {

inline constexpr int kTrainModelCount = 8;
inline constexpr float kGauge = 1.435f;
inline constexpr float kWheelRadius = 0.45f;

// One drawable piece of a model, placed relative to the model's origin.
struct ModelPart {
  std::string name;
  engine::MeshRef mesh;
  // A cheaper model drawn instead where the whole part is farther than farFrom (metres)
  // from the camera, its own mesh or one its mesh holds (engine::Mesh::farCount); null
  // and unset for none.
  engine::MeshRef farMesh;
  float farFrom = std::numeric_limits<float>::infinity();
  engine::Material material;
  glm::vec3 position{0.0f};
  float yawDegrees = 0.0f;
};

struct Vehicle {
  std::string name;
  float length = 0.0f;          // over the buffers
  float centreZ = 0.0f;         // middle of the vehicle along the train (0 for the first)
  std::vector<float> axlesZ;    // every axle, relative to the vehicle's middle
};

struct TrainModel {
  int number = 0;               // 1..8; 0 for a number that has no model
  std::string description;
  std::vector<Vehicle> vehicles;
  std::vector<ModelPart> parts; // one body mesh per vehicle, then lamps (emissive)
  float length = 0.0f;          // front buffer of the first vehicle to the rear of the last
  float wheelRadius = kWheelRadius;
  glm::vec3 headLight{0.0f};    // where a spot light sits; it shines along +z
  int pantographs = 0;

  std::size_t triangleCount() const;
};

// n = 1..8; any other number gives an empty model (number 0).
TrainModel buildTrainModel(int n);
// The same, made once per run and shared (the meshes are never changed once built).
const TrainModel& trainModel(int n);

}  // namespace content::models
