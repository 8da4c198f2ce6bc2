#include "engine/render/gpu_cache.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <type_traits>
#include <vector>

#include "engine/core/assets.hpp"
#include "engine/core/image.hpp"
#include "engine/core/log.hpp"

namespace engine::gl {
namespace {

// Interleaved, 28 bytes: the position and the uv as floats (uvs of tiled ground run into
// the hundreds, past what half floats hold), the normal in 10 bits a component and the
// colour in 8, which is what the builders' palettes hold.
struct Vertex {
  glm::vec3 position;
  std::uint32_t normal;
  glm::vec2 uv;
  std::array<std::uint8_t, 4> color;
};
static_assert(sizeof(Vertex) == 28);

// x, y and z as signed 10-bit fractions of 511, the layout of GL_INT_2_10_10_10_REV.
std::uint32_t packNormal(glm::vec3 n) {
  auto component = [](float v, int shift) {
    const int q = static_cast<int>(std::lround(std::clamp(v, -1.0f, 1.0f) * 511.0f));
    return (static_cast<std::uint32_t>(q) & 0x3ffu) << shift;
  };
  return component(n.x, 0) | component(n.y, 10) | component(n.z, 20);
}

glm::vec3 unpackNormal(std::uint32_t packed) {
  auto component = [packed](int shift) {
    const auto bits = static_cast<int>((packed >> shift) & 0x3ffu);
    return static_cast<float>(bits >= 512 ? bits - 1024 : bits) / 511.0f;
  };
  return {component(0), component(10), component(20)};
}

std::array<std::uint8_t, 4> packColor(glm::vec4 c) {
  std::array<std::uint8_t, 4> out{};
  for (int i = 0; i < 4; ++i)
    out[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(std::lround(std::clamp(c[i], 0.0f, 1.0f) * 255.0f));
  return out;
}

// Sixteen-bit indices where the vertices allow: half the index memory of most meshes.
template <typename Index>
void uploadIndices(const std::vector<std::uint32_t>& indices) {
  if constexpr (sizeof(Index) == sizeof(std::uint32_t)) {
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(Index)), indices.data(),
                 GL_STATIC_DRAW);
  } else {
    const std::vector<Index> narrow(indices.begin(), indices.end());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(narrow.size() * sizeof(Index)), narrow.data(),
                 GL_STATIC_DRAW);
  }
}

// Counter-clockwise seen from outside, as the mesh builders count it: the outward normal
// is (b - a) x (c - a).
glm::vec3 faceNormal(glm::vec3 a, glm::vec3 b, glm::vec3 c) {
  glm::vec3 n = glm::cross(b - a, c - a);
  const float len = glm::length(n);
  return len > 0.0f ? n / len : glm::vec3(0.0f, 1.0f, 0.0f);
}

}  // namespace

MeshCache::~MeshCache() {
  // Scenery outlives a renderer in the caches of built levels, and a run may make another
  // renderer (tests and benchmarks do): it will need the arrays again, unless told that
  // none follows.
  for (auto& [key, entry] : entries_) {
    if (entry.arraysTaken && restoreArrays_)
      if (const MeshRef mesh = entry.source.lock()) restore(const_cast<Mesh&>(*mesh), entry);
    release(entry.gpu);
  }
}

void MeshCache::restore(Mesh& m, const Entry& e) {
  auto map = [](unsigned buffer, std::size_t bytes) {
    glBindBuffer(GL_COPY_READ_BUFFER, buffer);
    return glMapBufferRange(GL_COPY_READ_BUFFER, 0, static_cast<GLsizeiptr>(bytes), GL_MAP_READ_BIT);
  };
  if (const auto* v = static_cast<const Vertex*>(map(e.gpu.vbo, e.vertexCount * sizeof(Vertex)))) {
    m.positions.resize(e.vertexCount);
    m.normals.resize(e.vertexCount);
    m.uvs.resize(e.vertexCount);
    m.colors.resize(e.vertexCount);
    for (std::size_t i = 0; i < e.vertexCount; ++i) {
      m.positions[i] = v[i].position;
      m.normals[i] = unpackNormal(v[i].normal);
      m.uvs[i] = v[i].uv;
      m.colors[i] = glm::vec4(v[i].color[0], v[i].color[1], v[i].color[2], v[i].color[3]) / 255.0f;
    }
    glUnmapBuffer(GL_COPY_READ_BUFFER);
  }
  const std::size_t count = e.indexTotal;
  const bool narrow = e.gpu.indexType == GL_UNSIGNED_SHORT;
  if (const void* data = map(e.gpu.ibo, count * (narrow ? 2u : 4u))) {
    m.indices.resize(count);
    for (std::size_t i = 0; i < count; ++i)
      m.indices[i] = narrow ? static_cast<const std::uint16_t*>(data)[i] : static_cast<const std::uint32_t*>(data)[i];
    glUnmapBuffer(GL_COPY_READ_BUFFER);
  }
  // The ranges as they were kept (a triangle past the vertices is gone from the copy).
  m.nearCount = static_cast<std::size_t>(e.gpu.indexCount) == count ? 0 : static_cast<std::size_t>(e.gpu.indexCount);
  m.farFirst = static_cast<std::size_t>(e.gpu.farFirst);
  m.farCount = static_cast<std::size_t>(e.gpu.farCount);
  glBindBuffer(GL_COPY_READ_BUFFER, 0);
}

void MeshCache::release(GpuMesh& gpu) {
  if (gpu.vao) glDeleteVertexArrays(1, &gpu.vao);
  if (gpu.vbo) glDeleteBuffers(1, &gpu.vbo);
  if (gpu.ibo) glDeleteBuffers(1, &gpu.ibo);
  gpu = GpuMesh{};
}

void MeshCache::upload(const Mesh& m, Entry& entry) {
  GpuMesh& gpu = entry.gpu;
  const std::size_t count = m.positions.size();
  std::vector<Vertex> vertices;
  std::vector<std::uint32_t> indices;
  const bool hasNormals = m.normals.size() == count;
  const bool hasUvs = m.uvs.size() == count;
  const bool hasColors = m.colors.size() == count;
  auto vertex = [&](std::uint32_t i, glm::vec3 normal) {
    return Vertex{m.positions[i], packNormal(normal), hasUvs ? m.uvs[i] : glm::vec2(0.0f),
                  packColor(hasColors ? m.colors[i] : glm::vec4(1.0f))};
  };
  const std::size_t usable = m.indices.size() - m.indices.size() % 3;
  if (hasNormals) {
    vertices.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) vertices.push_back(vertex(i, m.normals[i]));
    indices.reserve(usable);
  } else {
    vertices.reserve(usable);
  }
  // A triangle with a corner past the vertices is left out whole, so that the ones after
  // it keep their corners; the near and far ranges are counted in what is kept.
  const std::size_t nearEnd = m.nearCount ? std::min(m.nearCount, usable) : usable;
  const std::size_t farEnd = m.farCount ? std::min(m.farFirst + m.farCount, usable) : 0;
  std::size_t nearKept = 0, farFirst = 0, farKept = 0;
  bool farMet = false;
  for (std::size_t t = 0; t + 2 < usable; t += 3) {
    if (!farMet && t >= m.farFirst) {
      farFirst = indices.size();
      farMet = true;
    }
    const std::uint32_t a = m.indices[t], b = m.indices[t + 1], c = m.indices[t + 2];
    if (a >= count || b >= count || c >= count) continue;
    if (t < nearEnd) nearKept += 3;
    if (t >= m.farFirst && t < farEnd) farKept += 3;
    if (hasNormals) {
      indices.insert(indices.end(), {a, b, c});
      continue;
    }
    // Flat shading: every triangle gets its own corners with the face normal.
    const glm::vec3 n = faceNormal(m.positions[a], m.positions[b], m.positions[c]);
    for (std::uint32_t i : {a, b, c}) {
      indices.push_back(static_cast<std::uint32_t>(vertices.size()));
      vertices.push_back(vertex(i, n));
    }
  }
  gpu.indexCount = static_cast<int>(nearKept);
  gpu.farFirst = static_cast<int>(farFirst);
  gpu.farCount = static_cast<int>(farKept);
  entry.indexTotal = indices.size();
  entry.vertexCount = vertices.size();
  if (!vertices.empty()) {
    gpu.boundsMin = gpu.boundsMax = vertices.front().position;
    for (const Vertex& v : vertices) {
      gpu.boundsMin = glm::min(gpu.boundsMin, v.position);
      gpu.boundsMax = glm::max(gpu.boundsMax, v.position);
    }
  }
  if (!gpu.vao) {
    glGenVertexArrays(1, &gpu.vao);
    glGenBuffers(1, &gpu.vbo);
    glGenBuffers(1, &gpu.ibo);
  }
  glBindVertexArray(gpu.vao);
  glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
               GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
  if (vertices.size() <= 0x10000u) {
    uploadIndices<std::uint16_t>(indices);
    gpu.indexType = GL_UNSIGNED_SHORT;
  } else {
    uploadIndices<std::uint32_t>(indices);
    gpu.indexType = GL_UNSIGNED_INT;
  }
  const auto stride = static_cast<GLsizei>(sizeof(Vertex));
  auto attrib = [stride](GLuint index, GLint size, GLenum type, GLboolean normalized, std::size_t offset) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, size, type, normalized, stride, reinterpret_cast<const void*>(offset));
  };
  attrib(0, 3, GL_FLOAT, GL_FALSE, offsetof(Vertex, position));
  attrib(1, 4, GL_INT_2_10_10_10_REV, GL_TRUE, offsetof(Vertex, normal));
  attrib(2, 2, GL_FLOAT, GL_FALSE, offsetof(Vertex, uv));
  attrib(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(Vertex, color));
  glBindVertexArray(0);
}

void makeFloatArray(unsigned& vao, unsigned& vbo, const void* data, std::size_t bytes, int components, unsigned usage) {
  glGenVertexArrays(1, &vao);
  glGenBuffers(1, &vbo);
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data, usage);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, components, GL_FLOAT, GL_FALSE, 0, nullptr);
}

const GpuMesh* MeshCache::get(const MeshRef& mesh) {
  if (!mesh) return nullptr;
  auto [it, fresh] = entries_.try_emplace(mesh.get());
  Entry& e = it->second;
  if (!fresh && (e.source.expired() || e.source.lock() != mesh)) {
    release(e.gpu);
    e = Entry{};
    fresh = true;
  }
  if (fresh || e.revision != mesh->revision) {
    if (mesh->indices.empty()) {
      // Nothing to draw, or a draw-only mesh that another renderer holds right now.
      entries_.erase(it);
      return nullptr;
    }
    e.source = mesh;
    e.revision = mesh->revision;
    upload(*mesh, e);
    e.arraysTaken = mesh->drawOnly;
    if (e.arraysTaken) {
      Mesh& arrays = const_cast<Mesh&>(*mesh);  // never made const: see Mesh::drawOnly
      auto drop = [](auto& v) { std::remove_reference_t<decltype(v)>().swap(v); };  // capacity too
      drop(arrays.positions);
      drop(arrays.normals);
      drop(arrays.uvs);
      drop(arrays.colors);
      drop(arrays.indices);
    }
  }
  return e.gpu.indexCount > 0 ? &e.gpu : nullptr;
}

void MeshCache::sweep() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->second.source.expired()) {
      release(it->second.gpu);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

namespace {
// More pictures than a scene and its pop-ups show; the assets folder holds about 120.
constexpr std::size_t kSpareTextureEntries = 160;
}  // namespace

TextureCache::TextureCache(std::size_t budgetBytes) : budget_(budgetBytes) {
  entries_.reserve(kSpareTextureEntries);
  spare_.reserve(kSpareTextureEntries);
  for (std::size_t i = 0; i < kSpareTextureEntries; ++i) {
    entries_.try_emplace(reinterpret_cast<const Texture*>(i + 1));
    spare_.push_back(entries_.extract(entries_.begin()));
  }
  path_.reserve(512);
  fixedStorage_ = epoxy_is_desktop_gl() ? epoxy_gl_version() >= 42 || epoxy_has_gl_extension("GL_ARB_texture_storage")
                                        : epoxy_gl_version() >= 30;
  const std::uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glGenerateMipmap(GL_TEXTURE_2D);
}

TextureCache::~TextureCache() {
  for (auto& [key, e] : entries_)
    if (e.id) glDeleteTextures(1, &e.id);
  glDeleteTextures(1, &white_);
}

void TextureCache::release(Entry& e) {
  if (e.id) glDeleteTextures(1, &e.id);
  held_ -= e.bytes;
  e.id = 0;
  e.bytes = 0;
  e.width = e.height = 0;
  e.loaded = false;
}

void TextureCache::makeRoom(std::size_t incoming) {
  while (held_ + incoming > budget_) {
    Entry* oldest = nullptr;
    for (auto& [key, e] : entries_)
      if (e.id && e.lastDrawn < frame_ && (!oldest || e.lastDrawn < oldest->lastDrawn)) oldest = &e;
    if (!oldest) return;  // everything held is on screen now
    release(*oldest);
  }
}

namespace {

int mipLevels(int width, int height) {
  int levels = 1;
  for (int size = std::max(width, height); size > 1; size /= 2) ++levels;
  return levels;
}

// Mipmaps are for what is drawn smaller than it is held, or has no screen size (a material).
bool drawnSmaller(glm::vec2 drawn, int width, int height) {
  return drawn.x <= 0.0f || drawn.y <= 0.0f || drawn.x < static_cast<float>(width) - 0.5f ||
         drawn.y < static_cast<float>(height) - 0.5f;
}

// The opaque inset worked out row by row (see TextureCache::opaqueInset), so a picture
// read in bands needs no copy of itself.
struct InsetScan {
  int width, height, inset = 0;
  // Whether every texel so far is the first one's colour (a plain dimming layer).
  bool alike = true, started = false;
  std::array<std::uint8_t, 4> first{};
  void rows(int y, int count, const std::uint8_t* rgba) {
    for (int r = 0; r < count; ++r, ++y) {
      const std::uint8_t* row = rgba + static_cast<std::size_t>(r) * static_cast<std::size_t>(width) * 4u;
      if (alike && width > 0) {
        if (!started) std::copy(row, row + 4, first.begin());
        started = true;
        for (int x = 0; alike && x < width; ++x) alike = std::equal(first.begin(), first.end(), row + static_cast<std::size_t>(x) * 4u);
      }
      const int edge = std::min(y, height - 1 - y);
      if (edge < inset) continue;  // nothing in this row lies farther in than that
      for (int x = 0; x < width; ++x)
        if (row[static_cast<std::size_t>(x) * 4u + 3u] < 253) inset = std::max(inset, std::min({x, edge, width - 1 - x}) + 1);
    }
  }
  float result() const { return 2 * inset >= std::min(width, height) ? -1.0f : static_cast<float>(inset); }
  glm::vec4 colour() const { return alike && started ? glm::vec4(first[0], first[1], first[2], first[3]) / 255.0f : glm::vec4(-1.0f); }
};

}  // namespace

void TextureCache::allocate(Entry& e, int width, int height, int levels, bool blueFirst) {
  std::size_t bytes = 0;
  for (int level = 0; level < levels; ++level)
    bytes += static_cast<std::size_t>(std::max(width >> level, 1)) * static_cast<std::size_t>(std::max(height >> level, 1)) * 4u;
  release(e);
  makeRoom(bytes);
  glGenTextures(1, &e.id);
  glBindTexture(GL_TEXTURE_2D, e.id);
  if (blueFirst) {
    // A sized format would pick red-first storage whatever the pixels handed over; the
    // unsized one with blue-first pixels picks storage that matches them, which is what
    // the software rasteriser's cheap path for plain rectangles reads (its other needs:
    // see renderer.cpp). One level, so no storage for mipmaps is set aside.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
  } else if (fixedStorage_) {
    // Without it the driver allocates the mipmaps apart and then moves the whole picture
    // into storage that has them: twice the picture's memory for a moment.
    glTexStorage2D(GL_TEXTURE_2D, levels, GL_RGBA8, width, height);
  } else {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
  }
  e.width = width;
  e.height = height;
  e.levels = levels;
  e.blueFirst = blueFirst;
  held_ += bytes;
  e.bytes = bytes;
}

void TextureCache::upload(Entry& e, int width, int height, const std::uint8_t* rgba, glm::vec2 drawn) {
  const bool sameSize = e.id && e.width == width && e.height == height;
  if (!sameSize) allocate(e, width, height, drawnSmaller(drawn, width, height) ? mipLevels(width, height) : 1);
  glBindTexture(GL_TEXTURE_2D, e.id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  // A video drawn at its size skips this every frame.
  if (e.levels > 1) glGenerateMipmap(GL_TEXTURE_2D);
}

void TextureCache::loadAsset(Entry& e, const std::string& name, glm::vec2 drawn) {
  path_.assign(assetsDirName());
  path_ += '/';
  path_ += name;
  path_ += ".png";
  if (!reader_.open(path_.c_str())) {
    if (reportedMissing_.insert(name).second)
      log::warn("render: no picture \"", name, "\" (", path_, ": ", reader_.error(), "); drawing its tint colour");
    return;
  }
  const int width = std::min(e.wantWidth, reader_.width()), height = std::min(e.wantHeight, reader_.height());
  const int levels = drawnSmaller(drawn, width, height) ? mipLevels(width, height) : 1;
  // Screen pictures drawn at their size or larger go blue first (GLES has no such pixels).
  allocate(e, width, height, levels, levels == 1 && epoxy_is_desktop_gl());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  InsetScan scan{width, height};
  auto band = [&](int y, int rows, const std::uint8_t* rgba) {
    scan.rows(y, rows, rgba);
    if (!e.blueFirst) {
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, width, rows, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
      return;
    }
    // Swapped here, which the compiler vectorises, rather than by the driver on upload.
    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(rows) * 4u;
    swapped_.resize(bytes);
    std::uint8_t* out = swapped_.data();
    for (std::size_t i = 0; i < bytes; i += 4) {
      out[i] = rgba[i + 2];
      out[i + 1] = rgba[i + 1];
      out[i + 2] = rgba[i];
      out[i + 3] = rgba[i + 3];
    }
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, width, rows, GL_BGRA, GL_UNSIGNED_BYTE, out);
  };
  if (!reader_.read(width, height, band)) {
    log::warn("render: picture \"", name, "\" is damaged (", reader_.error(), ")");
    release(e);
    return;
  }
  if (e.levels > 1) glGenerateMipmap(GL_TEXTURE_2D);
  e.opaqueInset = scan.result();
  e.colour = scan.colour();
}

float TextureCache::opaqueInset(int width, int height, const std::uint8_t* rgba) {
  if (width <= 0 || height <= 0 || !rgba) return -1.0f;
  // A frame of inset d holds the texel (x, y) when its distance to the nearest edge is at
  // least d, so d must pass every see-through texel's distance. Palette pictures keep
  // their solid parts at 253 or 254: what shows through those is under 1 % of what lies
  // beneath, at most two steps of 255.
  InsetScan scan{width, height};
  scan.rows(0, height, rgba);
  return scan.result();
}

TextureCache::Opaque TextureCache::opaqueInset(const TextureRef& texture) const {
  if (!texture) return {};
  auto it = entries_.find(texture.get());
  if (it == entries_.end() || !it->second.id) return {};
  return {it->second.opaqueInset, it->second.width, it->second.height, it->second.colour};
}

TextureCache::Entry& TextureCache::entryOf(const Texture* texture, bool& fresh) {
  if (auto it = entries_.find(texture); it != entries_.end()) {
    fresh = false;
    return it->second;
  }
  fresh = true;
  if (spare_.empty()) return entries_[texture];
  auto node = std::move(spare_.back());
  spare_.pop_back();
  node.key() = texture;
  node.mapped() = Entry{};
  return entries_.insert(std::move(node)).position->second;
}

unsigned TextureCache::get(const TextureRef& texture, glm::vec2 resting, glm::vec2 drawn) {
  if (!texture) return white_;
  bool fresh = false;
  Entry& e = entryOf(texture.get(), fresh);
  if (!fresh && (e.source.expired() || e.source.lock() != texture)) {
    release(e);
    e = Entry{};
    fresh = true;
  }
  if (fresh) e.source = texture;
  e.lastDrawn = frame_;
  const std::size_t bytes = static_cast<std::size_t>(texture->width) * static_cast<std::size_t>(texture->height) * 4u;
  if (!texture->rgba.empty()) {
    // Pixels of its own (a download, a video frame): upload when they change.
    if (texture->width <= 0 || texture->height <= 0 || texture->rgba.size() < bytes) return e.id ? e.id : white_;
    if (fresh || e.revision != texture->revision || !e.id) {
      e.revision = texture->revision;
      upload(e, texture->width, texture->height, texture->rgba.data(), drawn);
    }
    return e.id;
  }
  if (texture->name.empty()) return e.id ? e.id : white_;
  // The largest size asked for, whole pixels; a material (no size) asks for the file's.
  auto want = [](float size) {
    return size > 0.0f ? static_cast<int>(std::min(std::ceil(size), 65536.0f)) : std::numeric_limits<int>::max();
  };
  const int wantWidth = std::max(e.wantWidth, want(resting.x)), wantHeight = std::max(e.wantHeight, want(resting.y));
  // Read again at a larger size when the screen has grown past what is held (never past
  // the file's size, which the held size then already is).
  const bool grown = e.id && ((wantWidth > e.wantWidth && e.width == e.wantWidth) ||
                              (wantHeight > e.wantHeight && e.height == e.wantHeight));
  e.wantWidth = wantWidth;
  e.wantHeight = wantHeight;
  if (!e.loaded || grown) {
    loadAsset(e, texture->name, drawn);
    e.loaded = true;  // after: making the texture releases the old one, which clears it
  }
  return e.id ? e.id : white_;
}

void TextureCache::sweep() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->second.source.expired()) {
      release(it->second);
      auto next = std::next(it);
      if (spare_.size() < kSpareTextureEntries) spare_.push_back(entries_.extract(it));
      else entries_.erase(it);
      it = next;
    } else {
      ++it;
    }
  }
}

}  // namespace engine::gl
