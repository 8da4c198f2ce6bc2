#pragma once
// Triangle geometry built at run time by the game's own builders (track, trains, scenery).
// The renderer draws it and the physics layer can use the same triangles for a mesh
// collider, so it lives here and depends on neither.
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

  std::size_t triangleCount() const { return indices.size() / 3; }
};

using MeshRef = std::shared_ptr<const Mesh>;

}  // namespace engine
