#pragma once
// The track the wheels run on: each rail is a V-groove with a lip on both sides, swept
// along a route. Sphere wheels sit on both faces of the groove, which steers them through
// curves; the lips catch a wheel that tries to climb out. Every piece is its own static
// body, so a junction switches by turning one piece's collider off and another's on.
#include <string>
#include <vector>

#include "content/route.hpp"
#include "engine/core/core.hpp"
#include "engine/physics/physics.hpp"

namespace content {

// The track's own layer: the wheels (layer 8) ignore the default layer 0.
inline constexpr int kTrackLayer = 9;

struct TrackProfile {
  float gauge = 2.4f;          // between the two groove bottoms
  float lipOffset = 1.05f;     // the 45-degree faces reach this far out (and as high), where the lips stand
  float lipHeight = 1.7f;      // above the groove bottom
  float friction = 1.5f;
  // Where a sphere wheel of this radius rests: its centre above the groove bottom.
  static float wheelCentreHeight(float radius) { return radius * 1.41421356f; }
};

struct TrackPiece {
  engine::GameObject* object = nullptr;
  engine::MeshCollider* collider = nullptr;
  float from = 0.0f, to = 0.0f;  // along its route
};

// The rails of a route between two distances, in world coordinates.
engine::MeshRef buildTrackMesh(const Route& route, float from, float to, const TrackProfile& profile = {},
                               float sampleSpacing = 2.0f);

// Static pieces of about pieceLength metres, named "<prefix> 0", "<prefix> 1"...
std::vector<TrackPiece> buildTrack(engine::Scene& scene, const Route& route, float from, float to,
                                   const std::string& prefix, const TrackProfile& profile = {},
                                   float pieceLength = 50.0f);

// Two pieces that start at the same place: the main line's and the branch's. Only one
// of their colliders is on at a time; the first one at start.
struct Junction {
  TrackPiece main;
  TrackPiece branch;
  void setBranch(bool toBranch);
  bool onBranch() const;
};

Junction buildJunction(engine::Scene& scene, const Route& mainRoute, float at, float length, const Route& branchRoute,
                       const std::string& name, const TrackProfile& profile = {});

}  // namespace content
