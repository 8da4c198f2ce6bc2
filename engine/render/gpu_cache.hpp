#pragma once
// GPU copies of meshes and textures, made on first use and refreshed when the source's
// revision changes. Entries whose source has gone are freed by sweep(); a new object
// that happens to reuse a freed address is told apart by the weak pointer.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/image.hpp"
#include "engine/core/mesh.hpp"
#include "engine/core/texture.hpp"

namespace engine::gl {

// Makes a vertex array whose only attribute (location 0) is `components` floats a vertex,
// from a buffer of its own holding `bytes` of `data` (null: filled later). The array is
// left bound, so that an index buffer bound next becomes part of it.
void makeFloatArray(unsigned& vao, unsigned& vbo, const void* data, std::size_t bytes, int components, unsigned usage);

struct GpuMesh {
  unsigned vao = 0, vbo = 0, ibo = 0;
  int indexCount = 0;      // the near model: indices [0, indexCount)
  int farFirst = 0, farCount = 0;  // the mesh's far model in the same buffers (Mesh::farFirst)
  unsigned indexType = 0;  // GL_UNSIGNED_SHORT or GL_UNSIGNED_INT
  glm::vec3 boundsMin{0.0f}, boundsMax{0.0f};  // local space, for culling
};

class MeshCache {
 public:
  ~MeshCache();
  // Null for an empty mesh.
  const GpuMesh* get(const MeshRef& mesh);
  void sweep();
  // The draw-only meshes' arrays are not put back when the cache goes: no renderer will
  // draw them again.
  void keepArraysAway() { restoreArrays_ = false; }

 private:
  struct Entry {
    std::weak_ptr<const Mesh> source;
    std::uint64_t revision = 0;
    GpuMesh gpu;
    std::size_t vertexCount = 0, indexTotal = 0;
    bool arraysTaken = false;  // a draw-only mesh's arrays, emptied after the upload
  };
  static void upload(const Mesh& mesh, Entry& entry);
  static void release(GpuMesh& gpu);
  // Gives a draw-only mesh its arrays back from the GPU copy.
  static void restore(Mesh& mesh, const Entry& entry);
  std::unordered_map<const Mesh*, Entry> entries_;
  bool restoreArrays_ = true;
};

// Pictures stay on the GPU while they are drawn. Past `budgetBytes` in all, the ones
// drawn longest ago make room for a new one (a hidden pop-up, the help pages read once),
// and are read or uploaded again when they show again; what the current frame draws
// always stays.
//
// A named asset is read from its file in bands straight into its texture, at the size it
// rests at on screen when that is smaller than the file (the screens' pictures are drawn
// for screens up to twice the window's size): a help page of 2000 x 1280 drawn at
// 1250 x 800 keeps 4 MB instead of 13.7 MB with its mipmaps, and comes out sharper than
// the mipmaps drew it. Reading it allocates nothing. Any picture, a video's frames too,
// gets mipmaps only when it is first seen drawn smaller than it is held (a pop-up scaling
// in) or when it is a material.
class TextureCache {
 public:
  // Two full-screen pictures of the 1280 x 800 window, held at its size. Reading one again
  // costs about 20 ms (bench_core's BM_ReadHelpPage).
  static constexpr std::size_t kDefaultBudgetBytes = 8u << 20;

  explicit TextureCache(std::size_t budgetBytes = kDefaultBudgetBytes);
  ~TextureCache();
  // The GL texture to bind: the picture's own, or plain white when it has no pixels (a
  // named asset that is missing draws as its tint colour). A screen picture says the size
  // it rests at and the size drawn now, in pixels; a material says neither and keeps the
  // file's size.
  unsigned get(const TextureRef& texture, glm::vec2 resting = glm::vec2(0.0f), glm::vec2 drawn = glm::vec2(0.0f));
  unsigned white() const { return white_; }
  // How far in from every edge, in texels, a picture is wholly opaque (negative when
  // nowhere), with its size in texels; known once get() has loaded it from its file.
  struct Opaque {
    float inset = -1.0f;
    int width = 0, height = 0;
    glm::vec4 colour{-1.0f};  // every texel's, when all are alike (x < 0 when not)
  };
  Opaque opaqueInset(const TextureRef& texture) const;
  // The same worked out from pixels: the least inset, the same on all four sides, inside
  // which every alpha is 253 or more.
  static float opaqueInset(int width, int height, const std::uint8_t* rgba);
  void sweep();
  // The frame's drawing is done: what it drew counts as drawn longest ago from now on.
  void endFrame() { ++frame_; }
  // GPU memory of the pictures held, mipmaps included.
  std::size_t bytesHeld() const { return held_; }

 private:
  struct Entry {
    std::weak_ptr<Texture> source;
    std::uint64_t revision = 0;
    int width = 0, height = 0;
    unsigned id = 0;
    bool loaded = false;  // a named asset is read once while it stays on the GPU
    std::size_t bytes = 0;
    std::uint64_t lastDrawn = 0;
    float opaqueInset = -1.0f;
    glm::vec4 colour{-1.0f};
    int wantWidth = 0, wantHeight = 0;  // a named asset: the largest size asked for
    int levels = 0;
    bool blueFirst = false;  // stored, and handed over, blue first
  };
  // Makes the entry's texture (new when the size differs), making room for it first. A
  // blue-first one has a single level.
  void allocate(Entry& entry, int width, int height, int levels, bool blueFirst = false);
  void upload(Entry& entry, int width, int height, const std::uint8_t* rgba, glm::vec2 drawn);
  void loadAsset(Entry& entry, const std::string& name, glm::vec2 drawn);
  void release(Entry& entry);
  void makeRoom(std::size_t incoming);
  // Looks a picture up, or makes its entry from a spare node: no allocation for the first
  // sight of a picture while spares last.
  Entry& entryOf(const Texture* texture, bool& fresh);
  using Entries = std::unordered_map<const Texture*, Entry>;
  Entries entries_;
  std::vector<Entries::node_type> spare_;
  PngBandReader reader_;
  std::vector<std::uint8_t> swapped_;  // a band of a picture turned blue first
  std::string path_;
  std::unordered_set<std::string> reportedMissing_;
  unsigned white_ = 0;
  std::size_t budget_;
  std::size_t held_ = 0;
  std::uint64_t frame_ = 1;
  bool fixedStorage_ = false;  // glTexStorage2D: every level allocated once, up front
};

}  // namespace engine::gl
