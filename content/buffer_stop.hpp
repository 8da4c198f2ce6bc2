#pragma once
// A buffer stop at a track end. Its buffers give over a short stroke and stop a train
// that arrives at a walk; a train too fast for them runs through the stroke into the
// solid block behind, and into the volume tagged "LevelFail" there, which the level
// rules treat as a crash.
#include <string>

#include "content/route.hpp"
#include "content/track_physics.hpp"
#include "engine/core/core.hpp"
#include "engine/physics/physics.hpp"

namespace content {

class BufferStop : public engine::Component {
 public:
  glm::vec3 face{0.0f};              // where a train's buffers meet these, on the centreline
  glm::vec3 into{0.0f, 0.0f, 1.0f};  // unit, from the track towards the stop
  float stroke = 1.5f;               // metres the buffers give
  float safeSpeed = 3.3f;            // m/s: stopped within the stroke up to this speed
  bool crashed = false;
  float impactSpeed = 0.0f;          // m/s of the last train to touch it

  void onTriggerStay(engine::Collider& other) override;
  void onTriggerExit(engine::Collider& other) override;

 private:
  bool touching_ = false;
};

// Builds a buffer stop at the end (or the start) of a route: the stop with its model, its
// stroke volume, the block and the "LevelFail" volume. Named `name`, e.g. "BufferStop End".
engine::GameObject& buildBufferStop(engine::Scene& scene, const Route& route, bool atEnd, const std::string& name,
                                    const TrackProfile& profile = {});

}  // namespace content
