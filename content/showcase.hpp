#pragma once
#include "engine/core/core.hpp"

namespace content {

// The showcase's station yard, sun and sky without a camera: the menus fly over it.
void buildStationYard(engine::Scene& scene);
// The main camera over the yard, at `from` looking at `to`.
engine::GameObject& addYardCamera(engine::Scene& scene, float fieldOfView, glm::vec3 from, glm::vec3 to);
// The rotation that makes an object's +z (cameras, lights) look from `from` at `to`.
glm::quat lookRotation(const glm::vec3& from, const glm::vec3& to);
// Where the front of train n (1 to 8) stands in the yard, at rail height; trains face +z.
glm::vec3 yardTrainFront(int n);

// A stretch of curved line through hills with a station, a signal, a level crossing, a
// pond and the eight trains on parallel sidings: what the renderer draws until the
// driving scenes exist.
void buildShowcase(engine::SceneBuild& build);

// The same scene seen from one of its viewpoints in turn, a few seconds each.
void buildShowcaseTour(engine::SceneBuild& build);

}  // namespace content
