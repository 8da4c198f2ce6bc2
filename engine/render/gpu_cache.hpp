#pragma once
// GPU copies of meshes and textures, made on first use and refreshed when the source's
// revision changes. Entries whose source has gone are freed by sweep(); a new object
// that happens to reuse a freed address is told apart by the weak pointer.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include <glm/glm.hpp>

#include "engine/core/mesh.hpp"
#include "engine/core/texture.hpp"

namespace engine::gl {

struct GpuMesh {
  unsigned vao = 0, vbo = 0, ibo = 0;
  int indexCount = 0;
  unsigned indexType = 0;  // GL_UNSIGNED_SHORT or GL_UNSIGNED_INT
  glm::vec3 boundsMin{0.0f}, boundsMax{0.0f};  // local space, for culling
};

class MeshCache {
 public:
  ~MeshCache();
  // Null for an empty mesh.
  const GpuMesh* get(const MeshRef& mesh);
  void sweep();

 private:
  struct Entry {
    std::weak_ptr<const Mesh> source;
    std::uint64_t revision = 0;
    GpuMesh gpu;
  };
  static void upload(const Mesh& mesh, GpuMesh& gpu);
  static void release(GpuMesh& gpu);
  std::unordered_map<const Mesh*, Entry> entries_;
};

class TextureCache {
 public:
  TextureCache();
  ~TextureCache();
  // The GL texture to bind: the picture's own, or plain white when it has no pixels (a
  // named asset that is missing draws as its tint colour).
  unsigned get(const TextureRef& texture);
  unsigned white() const { return white_; }
  void sweep();

 private:
  struct Entry {
    std::weak_ptr<Texture> source;
    std::uint64_t revision = 0;
    int width = 0, height = 0;
    unsigned id = 0;
    bool loaded = false;  // a named asset is read once
  };
  void upload(Entry& entry, int width, int height, const std::uint8_t* rgba);
  std::unordered_map<const Texture*, Entry> entries_;
  std::unordered_set<std::string> reportedMissing_;
  unsigned white_ = 0;
};

}  // namespace engine::gl
