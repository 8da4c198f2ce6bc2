#pragma once
// Triangle geometry built at run time by the game's own builders (track, trains, scenery).
// The renderer draws it and the physics layer can use the same triangles for a mesh
// collider, so it lives here and depends on neither.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

struct Mesh {
  std::string name;
  std::vector<glm::vec3> positions;
  std::vector<glm::vec3> normals;     // one per position, or empty (the renderer makes flat ones)
  std::vector<glm::vec2> uvs;         // one per position, or empty
  std::vector<glm::vec4> colors;      // one per position, or empty (white)
  std::vector<std::uint32_t> indices; // three per triangle, counter-clockwise seen from outside
  std::uint64_t revision = 0;         // bumped when the arrays change, so GPU copies refresh
  // A mesh that only the renderer reads (scenery, terrain, track): once the renderer has
  // its GPU copy it empties the arrays, which would otherwise be held twice, and puts
  // them back from that copy when it goes. Colliders and merges need meshes that keep
  // them. Such a mesh must not be made const itself (MeshRef only looks at it as const).
  bool drawOnly = false;
  // A cheaper model of the same thing out of the same vertices, which a renderer may draw
  // instead far off (see MeshRenderer::farFrom): the triangles of indices [farFirst,
  // farFirst + farCount), none when farCount is 0. The mesh itself is indices
  // [0, nearCount), or all of them when nearCount is 0; those past it are the far
  // model's alone. A collider would take them all, so such a mesh is for drawing only.
  std::size_t nearCount = 0, farFirst = 0, farCount = 0;

  // Of the near model, in the arrays held: 0 for a draw-only mesh while a renderer holds
  // its triangles.
  std::size_t triangleCount() const { return (nearCount ? std::min(nearCount, indices.size()) : indices.size()) / 3; }
};

using MeshRef = std::shared_ptr<const Mesh>;

}  // namespace engine
