#include "content/track_physics.hpp"

#include <algorithm>
#include <cmath>

#include "engine/render/components.hpp"

namespace content {
namespace {

struct ProfilePoint {
  float lateral, height;
};

// One rail's cross-section from its outer left edge to its outer right edge.
std::vector<ProfilePoint> railProfile(const TrackProfile& p, float centre) {
  // The 45-degree faces run straight up to the lips: every triangle near a wheel costs
  // collision time on every sub-step, so there are as few as the shape allows.
  const float lip = p.lipOffset, h = p.lipHeight;
  return {{centre - lip, h}, {centre - lip, lip}, {centre, 0.0f}, {centre + lip, lip}, {centre + lip, h}};
}

}  // namespace

engine::MeshRef buildTrackMesh(const Route& route, float from, float to, const TrackProfile& profile,
                               float sampleSpacing) {
  auto mesh = std::make_shared<engine::Mesh>();
  mesh->name = "track";
  from = std::clamp(from, 0.0f, route.length());
  to = std::clamp(to, from, route.length());
  if (route.empty() || to - from < 1e-3f) return mesh;
  // Sections every sampleSpacing metres where the track bends or changes grade; a
  // straight run needs only its two ends, which keeps the wheels' triangle count low.
  const std::vector<ProfilePoint> left = railProfile(profile, -profile.gauge * 0.5f);
  const std::vector<ProfilePoint> right = railProfile(profile, profile.gauge * 0.5f);
  const std::size_t perRail = left.size();
  std::vector<RoutePoint> samples;
  const int candidates = std::max(2, int(std::ceil((to - from) / std::max(sampleSpacing, 0.1f))) + 1);
  for (int i = 0; i < candidates; ++i) {
    const RoutePoint c = route.at(from + (to - from) * float(i) / float(candidates - 1));
    if (!samples.empty() && i + 1 < candidates) {
      const RoutePoint& last = samples.back();
      const RoutePoint next = route.at(from + (to - from) * float(i + 1) / float(candidates - 1));
      if (glm::dot(last.tangent, next.tangent) > 1.0f - 1e-6f) continue;  // still straight on
    }
    samples.push_back(c);
  }
  const int sections = int(samples.size());
  const glm::vec4 steel(0.45f, 0.45f, 0.5f, 1.0f);
  for (const RoutePoint& c : samples) {
    for (const auto* rail : {&left, &right})
      for (const ProfilePoint& q : *rail) {
        mesh->positions.push_back(c.position + c.right * q.lateral + glm::vec3(0.0f, q.height, 0.0f));
        mesh->colors.push_back(steel);
      }
  }
  const std::uint32_t stride = std::uint32_t(perRail * 2);
  for (int i = 0; i + 1 < sections; ++i)
    for (std::uint32_t rail = 0; rail < 2; ++rail)
      for (std::uint32_t k = 0; k + 1 < perRail; ++k) {
        const std::uint32_t a = std::uint32_t(i) * stride + rail * std::uint32_t(perRail) + k;
        const std::uint32_t b = a + 1, d = a + stride, c = d + 1;
        // Faces look up and into the groove.
        mesh->indices.insert(mesh->indices.end(), {a, d, c, a, c, b});
      }
  mesh->revision = 1;
  return mesh;
}

std::vector<TrackPiece> buildTrack(engine::Scene& scene, const Route& route, float from, float to,
                                   const std::string& prefix, const TrackProfile& profile, float pieceLength) {
  std::vector<TrackPiece> pieces;
  to = std::min(to, route.length());
  if (to <= from) return pieces;
  const int n = std::max(1, int(std::round((to - from) / std::max(pieceLength, 1.0f))));
  for (int i = 0; i < n; ++i) {
    const float a = from + (to - from) * float(i) / float(n);
    const float b = from + (to - from) * float(i + 1) / float(n);
    engine::GameObject& o = scene.createObject(prefix + " " + std::to_string(i));
    o.setLayer(kTrackLayer);
    engine::MeshRef mesh = buildTrackMesh(route, a, b, profile);
    auto& collider = o.addComponent<engine::MeshCollider>();
    collider.mesh = mesh;
    collider.friction = profile.friction;
    o.addComponent<engine::MeshRenderer>().mesh = mesh;
    pieces.push_back({&o, &collider, a, b});
  }
  return pieces;
}

void Junction::setBranch(bool toBranch) {
  // Old piece off, new piece on: the wheels find only the chosen groove under them.
  if (main.collider) main.collider->setEnabled(!toBranch);
  if (branch.collider) branch.collider->setEnabled(toBranch);
}

bool Junction::onBranch() const { return branch.collider && branch.collider->enabled(); }

Junction buildJunction(engine::Scene& scene, const Route& mainRoute, float at, float length, const Route& branchRoute,
                       const std::string& name, const TrackProfile& profile) {
  Junction j;
  auto mainPieces = buildTrack(scene, mainRoute, at, at + length, name + " main", profile, length);
  auto branchPieces = buildTrack(scene, branchRoute, 0.0f, length, name + " branch", profile, length);
  if (!mainPieces.empty()) j.main = mainPieces.front();
  if (!branchPieces.empty()) j.branch = branchPieces.front();
  j.setBranch(false);
  return j;
}

}  // namespace content
