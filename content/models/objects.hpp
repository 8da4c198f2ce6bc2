#pragma once
// Puts built models into a scene as objects with mesh renderers.
#include <span>
#include <string>

#include "content/models/scenery.hpp"
#include "content/models/trains.hpp"
#include "engine/core/core.hpp"

namespace content::models {

// A plain part (no texture, white material) from a finished mesh.
ModelPart makePart(std::string name, engine::Mesh mesh, glm::vec3 position = glm::vec3(0.0f), float yawDegrees = 0.0f);

// One object per part under `parent` (a part named "A/B" goes under the part object "A").
// Returns the parts' holder, an object named `name`.
engine::GameObject& addParts(engine::Scene& scene, std::span<const ModelPart> parts, const std::string& name,
                             engine::Transform* parent = nullptr);

// A train model as the object `name` (e.g. "Train3") under `parent`, with a child per
// vehicle and a "HeadLight" child carrying a spot light, enabled when asked for.
engine::GameObject& addTrain(engine::Scene& scene, const TrainModel& model, const std::string& name,
                             engine::Transform* parent = nullptr, bool headLightOn = false);

// A signal whose lamp objects ("RedLamp", "GreenLamp") each carry a point light; both
// start switched on, the game hides the one it does not show.
engine::GameObject& addSignal(engine::Scene& scene, const SignalModel& signal, const std::string& name,
                              engine::Transform* parent = nullptr);

}  // namespace content::models
