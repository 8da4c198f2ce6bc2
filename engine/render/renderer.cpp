#include "engine/render/renderer.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <chrono>
#include <cmath>
#include <span>
#include <string>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/core.hpp"
#include "engine/gui/gui.hpp"
#include "engine/render/gl_program.hpp"
#include "engine/render/gpu_cache.hpp"
#include "engine/render/shaders.hpp"
#include "engine/render/text_cache.hpp"

namespace engine {
namespace {


// Planes of the view frustum (inward normals) from a view-projection matrix.
std::array<glm::vec4, 6> frustumPlanes(const glm::mat4& m) {
  const glm::mat4 t = glm::transpose(m);
  std::array<glm::vec4, 6> planes = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
  for (glm::vec4& p : planes) p /= glm::length(glm::vec3(p));
  return planes;
}

bool sphereVisible(const std::array<glm::vec4, 6>& planes, glm::vec3 centre, float radius) {
  for (const glm::vec4& p : planes)
    if (glm::dot(glm::vec3(p), centre) + p.w < -radius) return false;
  return true;
}

// Whether a bounding sphere touches the cone of a spot light (its range is checked apart).
bool inCone(const Light& spot, glm::vec4 sphere) {
  const glm::vec3 toCentre = glm::vec3(sphere) - spot.transform().position();
  const float distance = glm::length(toCentre);
  if (distance <= sphere.w) return true;
  const float angle = std::acos(std::clamp(glm::dot(toCentre / distance, glm::normalize(spot.transform().forward())), -1.0f, 1.0f));
  const float slack = std::asin(std::min(sphere.w / distance, 1.0f));
  return angle - slack < glm::radians(std::clamp(spot.spotAngle, 1.0f, 179.0f) * 0.5f);
}

// A mesh's bounds in the world: the corners of its box, and the box round them that is
// lined up with the axes. For a long or flat mesh (a piece of track, the ground) they say
// much better than its sphere what a lamp can reach.
struct WorldBox {
  std::array<glm::vec3, 8> corners;
  glm::vec3 lo, hi;
};

WorldBox worldBox(const glm::mat4& model, glm::vec3 lo, glm::vec3 hi) {
  WorldBox box{};
  for (std::size_t i = 0; i < box.corners.size(); ++i) {
    const glm::vec3 local(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z);
    box.corners[i] = glm::vec3(model * glm::vec4(local, 1.0f));
    box.lo = i == 0 ? box.corners[i] : glm::min(box.lo, box.corners[i]);
    box.hi = i == 0 ? box.corners[i] : glm::max(box.hi, box.corners[i]);
  }
  return box;
}

// Whether a light's sphere of reach (centre, range) gets into the box: lights fade to
// nothing at their range.
bool reachesInto(glm::vec4 light, const WorldBox& box) {
  const glm::vec3 centre(light);
  return glm::distance(glm::clamp(centre, box.lo, box.hi), centre) < light.w;
}

// Whether a corner of the box lies in front of the plane through a spot light's apex
// square to its beam. Its cone, under half a turn wide, lights nothing behind that plane:
// a locomotive's own body, say, round its head light.
bool cornerInFront(const WorldBox& box, glm::vec3 apex, glm::vec3 beam) {
  return std::any_of(box.corners.begin(), box.corners.end(),
                     [&](glm::vec3 corner) { return glm::dot(corner - apex, beam) > 0.0f; });
}

// The hit rule counts a pixel whose centre lies exactly on the left or bottom edge as
// inside and on the right or top edge as outside; rasterisers break such ties their own
// way. Moving the quad down-left by a little more than their sub-pixel step makes every
// one of them decide ties as the hit rule does (rectangles are often centred, so edges
// at half pixels are common).
constexpr float kEdgeBias = 1.0f / 128.0f;

// The parts of `rect` (x0, y0, x1, y1) outside `hole`: up to four, below, above, left
// and right of it. All of `rect` when they do not overlap.
int partsOutside(glm::vec4 rect, glm::vec4 hole, std::array<glm::vec4, 4>& parts) {
  hole = glm::vec4(glm::max(glm::vec2(hole), glm::vec2(rect)), glm::min(glm::vec2(hole.z, hole.w), glm::vec2(rect.z, rect.w)));
  if (hole.x >= hole.z || hole.y >= hole.w) {
    parts[0] = rect;
    return 1;
  }
  int n = 0;
  auto add = [&](glm::vec4 r) {
    if (r.x < r.z && r.y < r.w) parts[static_cast<std::size_t>(n++)] = r;
  };
  add({rect.x, rect.y, rect.z, hole.y});
  add({rect.x, hole.w, rect.z, rect.w});
  add({rect.x, hole.y, hole.x, hole.w});
  add({hole.z, hole.y, rect.z, hole.w});
  return n;
}

bool contains(glm::vec4 outer, glm::vec4 inner) {
  return outer.x <= inner.x && outer.y <= inner.y && outer.z >= inner.z && outer.w >= inner.w;
}

float rectArea(glm::vec4 r) { return r.z > r.x && r.w > r.y ? (r.z - r.x) * (r.w - r.y) : 0.0f; }

// A screen rectangle as (x0, y0, x1, y1), a pixel wider on every side: what an element
// must cover to hide it, filtering included.
glm::vec4 paddedBox(const PixelRect& r) { return {r.x - 1.0f, r.y - 1.0f, r.x + r.width + 1.0f, r.y + r.height + 1.0f}; }

bool drawsNothing(const DrawItem& item) {
  return item.color.a <= 0.0f || item.rect.width <= 0.0f || item.rect.height <= 0.0f;
}

unsigned makeSampler(GLint wrap, GLint minFilter, GLint magFilter) {
  unsigned sampler = 0;
  glGenSamplers(1, &sampler);
  glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, wrap);
  glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, wrap);
  glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, minFilter);
  glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, magFilter);
  return sampler;
}

// The software rasteriser (llvmpipe, as of Mesa 22.3) fills plain textured rectangles
// through a cheap path of its own, in bytes rather than floats: the stretch of the 3D
// view, the screen pictures and the labels rely on it. It takes a draw
// only when all of this holds, and quietly takes the general path otherwise, so keep it:
// - the target has one colour buffer stored blue first (the window's is) and no depth or
//   stencil buffer: hence the 3D view drawn offscreen and a window without depth;
// - the quad is a fan of four corners (a strip is not recognised), lined up with the
//   pixel axes, its texture coordinates following them, w = 1;
// - the texture is 2D and stored blue first: made unsized (GL_RGBA) from GL_BGRA pixels,
//   as a sized format or glTexStorage stores red first; a single level, or a sampler that
//   does not mipmap, the same filter for shrinking and growing, clamped at the edges;
// - the shader reads the texture at the interpolated coordinates and does nothing else
//   but multiply the read by a uniform, or it only writes a uniform colour: any other
//   arithmetic (dimming, a tint added) sends every pixel down the general path;
// - blending off, or the usual alpha blend, or a constant factor (as the dimming uses).
// GLES contexts have no blue-first pixels and miss it whatever we do.

// Measured on llvmpipe at 1280 x 800 on two cores: see the render benchmarks.
constexpr float kSoftwareRenderScale = 0.5f;

constexpr float kSmallestPixels = 1.5f;  // meshes that would cover less are not drawn

void uniform3(gl::Program& p, const char* name, glm::vec3 v) { glUniform3fv(p.uniform(name), 1, glm::value_ptr(v)); }

// The lamp uniforms by index, so that no name is put together per draw.
constexpr const char* kPointPos[Renderer::kMaxPointLights] = {"uPointPos[0]", "uPointPos[1]", "uPointPos[2]",
                                                              "uPointPos[3]"};
constexpr const char* kPointColor[Renderer::kMaxPointLights] = {"uPointColor[0]", "uPointColor[1]", "uPointColor[2]",
                                                                "uPointColor[3]"};

// Mesh shader variants, so plain colours skip the texture fetch, unlit meshes the
// lighting, and only meshes in reach of the head light or a lamp pay for them. The
// software rasteriser works out both sides of a branch, so the head light and the lamps
// are variants of their own, and the lamps by how many reach the mesh (1, 2, or up to 4).
constexpr int kLampSlots[] = {1, 2, 4};
int lampClass(int lamps) { return lamps <= 1 ? 0 : lamps == 2 ? 1 : 2; }
int meshVariant(bool unlit, bool textured, bool spot, int lamps) {
  const int tex = textured ? 1 : 0;
  if (unlit) return tex;
  if (lamps == 0) return 2 + (spot ? 2 : 0) + tex;
  return 6 + 4 * lampClass(lamps) + (spot ? 2 : 0) + tex;
}
std::string meshDefines(int variant) {
  std::string d;
  if (variant >= 2) d += "#define LIT\n";
  if (variant >= 4) d += "#define DYNAMIC\n";
  const int lights = variant >= 6 ? (variant - 6) % 4 : variant;
  if ((variant >= 6 && lights >= 2) || variant == 4 || variant == 5) d += "#define SPOT\n";
  if (variant >= 6) d += "#define LAMPS " + std::to_string(kLampSlots[(variant - 6) / 4]) + "\n";
  if (variant % 2 == 1) d += "#define TEXTURED\n";
  return d;
}

// What the software rasteriser builds a shader of its own for, of the texture bound: its
// storage, whether each side is a power of two, whether it has mipmaps. Two textures
// alike in these share the rasteriser's code for a program.
std::uint32_t textureShape() {
  GLint width = 0, height = 0, format = 0, mipWidth = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &mipWidth);
  const auto pot = [](GLint n) { return n > 0 && std::has_single_bit(static_cast<unsigned>(n)); };
  return static_cast<std::uint32_t>(format) << 3 | (pot(width) ? 4u : 0u) | (pot(height) ? 2u : 0u) | (mipWidth > 0 ? 1u : 0u);
}

const Environment& defaultEnvironment() {
  static const Environment env;
  return env;
}

}  // namespace

// The renderer's programs by their place in its library: the sky, the stretch of the 3D
// view, the screen elements tinted, plain and flat, then the mesh variants.
constexpr std::size_t kSkyProgram = 0, kUpscaleProgram = 1, kScreenProgram = 2, kMeshProgram = 5;

Renderer::Renderer(bool gles, const gl::ScratchContext& scratch) : gles_(gles) {
  namespace sh = gl::shaders;
  std::vector<gl::ProgramSource> sources = {{sh::kSkyVertex, sh::kSkyFragment, ""},
                                            {sh::kUpscaleVertex, sh::kUpscaleFragment, ""},
                                            {sh::kScreenVertex, sh::kScreenFragment, "#define TINTED\n"},
                                            {sh::kScreenVertex, sh::kScreenFragment, ""},
                                            {sh::kScreenVertex, sh::kScreenFragment, "#define FLAT\n"}};
  for (int v = 0; v < kMeshVariants; ++v) sources.push_back({sh::kMeshVertex, sh::kMeshFragment, meshDefines(v)});
  programs_ = std::make_unique<gl::ProgramLibrary>(std::move(sources), gles);
  std::string error;
  // Compiled in the scratch context, every program has been checked; it is then made
  // here when first drawn with.
  bool built = programs_->prepare(scratch, error);
  for (std::size_t i = 0; built && i < screenPrograms_.size(); ++i) {
    screenPrograms_[i] = programs_->make(kScreenProgram + i, error);
    built = screenPrograms_[i] != nullptr;
  }
  if (built && !programs_->hasBinaries()) {
    // Compiled here instead: the sky and the stretch now, and the plainest and the fullest
    // mesh variant, so that a shader that does not build shows here; the mesh variants are
    // let go again, and each is built when first drawn with.
    built = program(skyProgram_, kSkyProgram) && program(upscaleProgram_, kUpscaleProgram) && meshProgram(0) &&
            meshProgram(kMeshVariants - 1);
    meshPrograms_[0].reset();
    meshPrograms_[kMeshVariants - 1].reset();
    if (!built) error = "a shader does not build";
  }
  if (!built) {
    log::error("render: ", error);
    return;
  }
  meshes_ = std::make_unique<gl::MeshCache>();
  textures_ = std::make_unique<gl::TextureCache>();
  texts_ = std::make_unique<gl::TextCache>();

  // Corners round the quad, drawn as a fan of two triangles: the software rasteriser
  // recognises such a fan (not a strip) as a rectangle and fills it through its cheap
  // path for plain textured rectangles, when the state allows.
  const float corners[] = {0, 0, 1, 0, 1, 1, 0, 1};
  gl::makeFloatArray(quadVao_, quadVbo_, corners, sizeof corners, 2, GL_STATIC_DRAW);
  buildSky();
  glBindVertexArray(0);

  // Materials tile and scroll; screen pictures must not bleed in from the opposite edge.
  repeatSampler_ = makeSampler(GL_REPEAT, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR);
  clampSampler_ = makeSampler(GL_CLAMP_TO_EDGE, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR);
  // The same for pictures drawn at their size or larger, which never reach the mipmaps:
  // the rasteriser skips working out a level for every pixel.
  unshrunkSampler_ = makeSampler(GL_CLAMP_TO_EDGE, GL_LINEAR, GL_LINEAR);
  // And for those drawn at exactly their size: the hit rule gives them as many pixels as
  // they have texels, every pixel centre within its own texel, so the nearest texel puts
  // each on one pixel, the picture as drawn on whole pixels (the view's copy at full scale
  // too). The filter would blur it by the fraction it stands off them, and costs the
  // software rasteriser more.
  exactSampler_ = makeSampler(GL_CLAMP_TO_EDGE, GL_NEAREST, GL_NEAREST);

  renderScale_ = defaultRenderScale(glRendererName());
  if (texts_->ok()) {
    gl::TextCache* texts = texts_.get();
    setTextMeasure([texts](const std::string& text, int size) { return texts->measure(text, size); });
  }
  ok_ = true;
}

Renderer::~Renderer() {
  setTextMeasure({});
  texts_.reset();
  textures_.reset();
  meshes_.reset();
  releaseSceneTarget();
  if (quadVao_) glDeleteVertexArrays(1, &quadVao_);
  for (unsigned vao : {skyVao_, sunVao_})
    if (vao) glDeleteVertexArrays(1, &vao);
  for (unsigned buffer : {skyVbo_, skyIbo_, sunVbo_})
    if (buffer) glDeleteBuffers(1, &buffer);
  if (quadVbo_) glDeleteBuffers(1, &quadVbo_);
  if (repeatSampler_) glDeleteSamplers(1, &repeatSampler_);
  if (clampSampler_) glDeleteSamplers(1, &clampSampler_);
  if (unshrunkSampler_) glDeleteSamplers(1, &unshrunkSampler_);
  if (exactSampler_) glDeleteSamplers(1, &exactSampler_);
}

gl::Program* Renderer::program(std::unique_ptr<gl::Program>& slot, std::size_t index) {
  if (slot || !programs_ || (programsFailed_ >> index & 1u)) return slot.get();
  std::string error;
  slot = programs_->make(index, error);
  if (!slot) {
    programsFailed_ |= 1u << index;
    log::error("render: program ", index, ": ", error);
  }
  return slot.get();
}

gl::Program* Renderer::meshProgram(int variant) {
  const auto v = static_cast<std::size_t>(variant);
  return program(meshPrograms_[v], kMeshProgram + v);
}

void Renderer::shutdown(Engine&) { setTextMeasure({}); }

void Renderer::setLastOfRun() {
  if (meshes_) meshes_->keepArraysAway();
}

void Renderer::finish() { glFinish(); }

std::string Renderer::glRendererName() {
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return name ? name : "unknown";
}

float Renderer::defaultRenderScale(const std::string& rendererName) {
  std::string name = rendererName;
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const char* software : {"llvmpipe", "softpipe", "swrast"})
    if (name.find(software) != std::string::npos) return kSoftwareRenderScale;
  return 1.0f;
}

void Renderer::setRenderScale(float scale) {
  renderScale_ = std::isfinite(scale) ? std::clamp(scale, kMinRenderScale, 1.0f) : 1.0f;
  scaleLogged_ = false;
}

bool Renderer::prepareSceneTarget(int width, int height) {
  if (sceneFbo_ && width == sceneFboWidth_ && height == sceneFboHeight_) return true;
  releaseSceneTarget();
  glGenFramebuffers(1, &sceneFbo_);
  glGenTextures(1, &sceneColor_);
  glGenRenderbuffers(1, &sceneDepth_);
  glBindTexture(GL_TEXTURE_2D, sceneColor_);
  // Blue-first storage: only from such a texture does the software rasteriser's cheap path
  // for plain rectangles read (the stretch over the screen). A sized format would pick
  // red-first storage whatever the pixels handed over; the unsized one with blue-first
  // pixels picks storage that matches them. GLES has no blue-first pixels without an extension.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, gles_ ? GL_RGBA : GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor_, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth_);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete) {
    releaseSceneTarget();
    return false;
  }
  sceneFboWidth_ = width;
  sceneFboHeight_ = height;
  return true;
}

void Renderer::releaseSceneTarget() {
  if (sceneFbo_) glDeleteFramebuffers(1, &sceneFbo_);
  if (sceneColor_) glDeleteTextures(1, &sceneColor_);
  if (sceneDepth_) glDeleteRenderbuffers(1, &sceneDepth_);
  sceneFbo_ = sceneColor_ = sceneDepth_ = 0;
  sceneFboWidth_ = sceneFboHeight_ = 0;
}

void Renderer::draw(Engine& engine) {
  if (!ok_) return;
  const int width = engine.screenWidth(), height = engine.screenHeight();
  stats_ = RenderStats{};
  const int sceneWidth = std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * renderScale_)));
  const int sceneHeight = std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * renderScale_)));
  // The 3D view is drawn offscreen, at whatever scale, and then copied or stretched over
  // the screen: the screen itself then needs no depth buffer, and without one the software
  // rasteriser fills the stretch and the screen elements through its much cheaper path for
  // plain textured rectangles. Menus (no camera) only clear.
  bool offscreen = Camera::drawing() != nullptr;
  if (offscreen && !prepareSceneTarget(sceneWidth, sceneHeight)) {
    if (!targetWarned_) log::warn("render: no offscreen target for the 3D view; drawing it straight to the screen");
    targetWarned_ = true;
    offscreen = false;
  }
  if (!scaleLogged_) {
    scaleLogged_ = true;
    log::info("render: 3D view at scale ", renderScale_, " on ", glRendererName());
  }
  findOccluders(engine.service<ScreenGui>());
  if (offscreen) {
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
    glViewport(0, 0, sceneWidth, sceneHeight);
    drawScene(engine, sceneWidth, sceneHeight, true);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
  if (!offscreen) drawScene(engine, width, height, false);
  underlays_ = 0;
  if (offscreen) {
    foldUnderlays(engine.service<ScreenGui>(), width, height);
    drawUpscale(width, height);
  }
  drawScreen(engine, width, height);
  if (!cornerText_.empty()) drawCornerText(width, height);
  texts_->endFrame();
  textures_->endFrame();
  // The copies of a scene just left go at its successor's first frame.
  if (++frames_ % 300 == 0 || sceneLeft_) {
    sceneLeft_ = false;
    meshes_->sweep();
    textures_->sweep();
  }
}

void Renderer::drawUpscale(int width, int height) {
  gl::Program* program = this->program(upscaleProgram_, kUpscaleProgram);
  if (!program) return;
  gl::Program& p = *program;
  // Every pixel is written, so nothing needs clearing first.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glDepthMask(GL_FALSE);
  if (underlayDim_ != glm::vec4(0.0f, 0.0f, 0.0f, 1.0f)) {
    // The dimming layers put in: the screen cleared to the colour they add, and the view
    // added over it at the share of it they keep, as blending them over it would (alpha
    // too: 1 - (1 - view) * kept). Clearing and a blend with a constant keep the stretch
    // on the software rasteriser's cheap path, where arithmetic in the shader would not.
    glClearColor(underlayDim_.r, underlayDim_.g, underlayDim_.b, 1.0f - underlayDim_.a);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendColor(0.0f, 0.0f, 0.0f, underlayDim_.a);
    glBlendFunc(GL_CONSTANT_ALPHA, GL_ONE);
  }
  p.use();
  glUniform1i(p.uniform("uTexture"), 0);
  glActiveTexture(GL_TEXTURE0);
  // At full scale a copy: every pixel centre on a texel's, where the nearest texel is
  // what the filter gives, and the cheap path then copies rows instead of filtering. A
  // framebuffer blit would take the general path.
  glBindSampler(0, width == sceneFboWidth_ && height == sceneFboHeight_ ? exactSampler_ : 0);
  glBindTexture(GL_TEXTURE_2D, sceneColor_);
  glBindVertexArray(quadVao_);
  const glm::vec2 size(static_cast<float>(width), static_cast<float>(height));
  std::array<glm::vec4, 4> parts;
  const int n = partsOutside({0.0f, 0.0f, size.x, size.y}, largestOccluder_, parts);
  for (int i = 0; i < n; ++i) {
    const glm::vec4 r = parts[static_cast<std::size_t>(i)];
    glUniform4f(p.uniform("uPart"), r.x / size.x, r.y / size.y, (r.z - r.x) / size.x, (r.w - r.y) / size.y);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
  }
  glBindVertexArray(0);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
}

bool Renderer::hiddenByLater(std::size_t index, const PixelRect& r, const Occluder*& cover) const {
  const glm::vec4 box = paddedBox(r);
  cover = nullptr;
  for (const Occluder& o : occluders_) {
    if (o.index <= index) continue;
    if (contains(o.rect, box)) return true;
    if (!cover || rectArea(o.rect) > rectArea(cover->rect)) cover = &o;
  }
  return false;
}

void Renderer::foldUnderlays(const ScreenGui* gui, int width, int height) {
  underlays_ = 0;
  underlayDim_ = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
  if (!gui) return;
  const auto& list = gui->drawList();
  for (std::size_t i = 0; i < list.size(); ++i) {
    const DrawItem& item = list[i];
    const Occluder* cover = nullptr;
    if (!drawsNothing(item) && !hiddenByLater(i, item.rect, cover)) {
      if (item.kind != DrawItem::Kind::Image || item.rect.x > 0.0f || item.rect.y > 0.0f ||
          item.rect.right() < static_cast<float>(width) || item.rect.top() < static_cast<float>(height))
        return;
      glm::vec4 colour(1.0f);
      if (textures_->get(item.texture, item.restingSize, {item.rect.width, item.rect.height}) != textures_->white()) {
        colour = textures_->opaqueInset(item.texture).colour;
        if (colour.x < 0.0f) return;
      }
      colour *= glm::vec4(item.color.r, item.color.g, item.color.b, item.color.a);
      // Blended over what is there: keep (1 - alpha) of it and add the colour times alpha.
      underlayDim_ = glm::vec4(glm::vec3(underlayDim_) * (1.0f - colour.a) + glm::vec3(colour) * colour.a,
                               underlayDim_.a * (1.0f - colour.a));
    }
    underlays_ = i + 1;
  }
}

void Renderer::findOccluders(const ScreenGui* gui) {
  occluders_.clear();
  largestOccluder_ = glm::vec4(0.0f);
  largestOccluderIndex_ = ~std::size_t{0};
  if (!gui) return;
  const auto& list = gui->drawList();
  // From the top down: a picture wholly under one found already is never seen, so it is
  // not read (and what it would cover, the one over it covers too).
  for (std::size_t i = list.size(); i-- > 0;) {
    const DrawItem& item = list[i];
    if (item.kind != DrawItem::Kind::Image || item.color.a < 1.0f || item.rect.width <= 0.0f || item.rect.height <= 0.0f)
      continue;
    const glm::vec4 box = paddedBox(item.rect);
    if (std::any_of(occluders_.begin(), occluders_.end(), [&box](const Occluder& o) { return contains(o.rect, box); }))
      continue;
    // Loads it on first sight.
    textures_->get(item.texture, item.restingSize, {item.rect.width, item.rect.height});
    const gl::TextureCache::Opaque o = textures_->opaqueInset(item.texture);
    if (o.inset < 0.0f || o.width <= 0 || o.height <= 0) continue;
    // Filtering blurs the edge of the opaque part by a texel, and by a texel of the
    // mipmap level drawn when the picture is shrunk: keep two of them clear, and a pixel.
    const glm::vec2 scale(item.rect.width / static_cast<float>(o.width), item.rect.height / static_cast<float>(o.height));
    const glm::vec2 blur = glm::max(glm::vec2(1.0f), 1.0f / scale);
    const glm::vec2 margin = (o.inset + 2.0f * blur) * scale + 1.0f;
    const glm::vec4 r(std::ceil(item.rect.x + margin.x), std::ceil(item.rect.y + margin.y),
                      std::floor(item.rect.x + item.rect.width - margin.x), std::floor(item.rect.y + item.rect.height - margin.y));
    if (rectArea(r) <= 0.0f) continue;
    occluders_.push_back({i, r});
    if (rectArea(r) > rectArea(largestOccluder_)) {
      largestOccluder_ = r;
      largestOccluderIndex_ = i;
    }
  }
}

void Renderer::hideUnderOccluder(const Engine& engine, int width, int height) {
  if (rectArea(largestOccluder_) <= 0.0f) return;
  // The stretch over the screen reads the view's texels bilinearly up to a texel and a
  // half past the part of the screen it draws; two texels in from the edge are safe.
  const glm::vec2 scale(static_cast<float>(width) / static_cast<float>(std::max(engine.screenWidth(), 1)),
                        static_cast<float>(height) / static_cast<float>(std::max(engine.screenHeight(), 1)));
  const glm::ivec2 lo(glm::ceil(glm::vec2(largestOccluder_.x, largestOccluder_.y) * scale) + 2.0f);
  const glm::ivec2 hi(glm::floor(glm::vec2(largestOccluder_.z, largestOccluder_.w) * scale) - 2.0f);
  if (hi.x <= lo.x || hi.y <= lo.y) return;
  // Depth at the near plane there: every fragment under it fails the depth test before
  // it is shaded, and the sky at the far plane is not drawn there either.
  glEnable(GL_SCISSOR_TEST);
  glScissor(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y);
  auto clearDepth = [this](float depth) { gles_ ? glClearDepthf(depth) : glClearDepth(depth); };
  clearDepth(0.0f);
  glClear(GL_DEPTH_BUFFER_BIT);
  clearDepth(1.0f);
  glDisable(GL_SCISSOR_TEST);
}

void Renderer::beforeSceneChange(Engine&) {
  sceneLeft_ = true;
  warmed_ = false;
}

void Renderer::beginMeshPass() {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // Builders wind triangles counter-clockwise about their outward normal ((b - a) x (c - a)).
  // With +x to the right of a camera looking along +z, the view mirrors that winding, so
  // the faces turned towards us arrive clockwise.
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);
  glActiveTexture(GL_TEXTURE0);
  glBindSampler(0, repeatSampler_);
}

void Renderer::warmUp(const SceneView& view) {
  // Every variant a mesh of the scene can be drawn with: lit ones with and without the
  // head light, and by every number of lamps up to as many as reach it where it stands
  // (every one built costs the driver's memory). What moves past lamps (a train) mostly
  // shares its variants with what stands by them.
  std::vector<int> variants;
  beginMeshPass();
  const glm::mat4 nowhere(0.0f);  // every corner on one point: nothing is filled
  const auto start = std::chrono::steady_clock::now();
  const int drawsBefore = warmDraws_;
  for (const MeshRenderer* mr : view.meshes) {
    const gl::GpuMesh* gpu = meshes_->get(mr->mesh);
    if (!gpu || gpu->indexCount < 3) continue;
    const Material& m = mr->material;
    const bool blended = m.transparent || m.color.a < 1.0f;
    std::uint32_t shape = 0;
    if (m.texture) {
      glBindTexture(GL_TEXTURE_2D, textures_->get(m.texture));
      shape = textureShape();
    }
    variants.clear();
    if (m.unlit) {
      variants.push_back(meshVariant(true, m.texture != nullptr, false, 0));
    } else {
      const WorldBox box = worldBox(mr->transform().localToWorld(), gpu->boundsMin, gpu->boundsMax);
      const auto reaching = std::count_if(view.points.begin(), view.points.end(), [&box](const Light* l) {
        return reachesInto(glm::vec4(l->transform().position(), std::max(l->range, 0.01f)), box);
      });
      const int lampsMost = std::min<int>(kMaxPointLights, static_cast<int>(reaching));
      for (int spot = 0; spot <= (view.spot ? 1 : 0); ++spot)
        for (int lamps : {0, 1, 2, 4})
          if (lamps == 0 || (lampsMost > 0 && lampClass(lamps) <= lampClass(lampsMost)))
            variants.push_back(meshVariant(false, m.texture != nullptr, spot != 0, lamps));
    }
    for (int variant : variants) {
      const WarmKey key{variant, blended, shape};
      if (std::find(warmedKeys_.begin(), warmedKeys_.end(), key) != warmedKeys_.end()) continue;
      warmedKeys_.push_back(key);
      gl::Program* p = meshProgram(variant);
      if (!p) continue;
      p->use();
      glUniformMatrix4fv(p->uniform("uModel"), 1, GL_FALSE, glm::value_ptr(nowhere));
      if (blended) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
      } else {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
      }
      glBindVertexArray(gpu->vao);
      glDrawElements(GL_TRIANGLES, 3, gpu->indexType, nullptr);
      ++warmDraws_;
    }
  }
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
  if (warmDraws_ > drawsBefore)
    log::info("render: ", warmDraws_ - drawsBefore, " mesh variants readied in ",
              std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(), " ms");
}

void Renderer::gather(const Scene& scene, SceneView& view) {
  for (const Component* c : scene.components()) {
    if (!c->isActiveAndEnabled() || c->gameObject().destroyPending()) continue;
    if (auto* mr = dynamic_cast<const MeshRenderer*>(c)) {
      if (mr->mesh) view.meshes.push_back(mr);
    } else if (auto* light = dynamic_cast<const Light*>(c)) {
      if (light->type == LightType::Directional && !view.sun) view.sun = light;
      else if (light->type == LightType::Spot && !view.spot) view.spot = light;
      else if (light->type == LightType::Point) view.points.push_back(light);
    } else if (auto* env = dynamic_cast<const Environment*>(c)) {
      if (!view.environment) view.environment = env;
    }
  }
}

void Renderer::buildSky() {
  // A dome of directions, pole to pole; the lower half is the haze below the horizon.
  constexpr int kRings = 16, kSegments = 32;
  std::vector<glm::vec4> dirs;
  std::vector<std::uint16_t> indices;
  for (int r = 0; r <= kRings; ++r) {
    const float e = glm::pi<float>() * (static_cast<float>(r) / kRings - 0.5f);
    for (int sgm = 0; sgm <= kSegments; ++sgm) {
      const float a = glm::two_pi<float>() * static_cast<float>(sgm) / kSegments;
      dirs.emplace_back(std::cos(e) * std::cos(a), std::sin(e), std::cos(e) * std::sin(a), -1.0f);
    }
  }
  for (int r = 0; r < kRings; ++r) {
    for (int sgm = 0; sgm < kSegments; ++sgm) {
      const auto i = static_cast<std::uint16_t>(r * (kSegments + 1) + sgm);
      const auto up = static_cast<std::uint16_t>(i + kSegments + 1);
      indices.insert(indices.end(), {i, up, static_cast<std::uint16_t>(i + 1), static_cast<std::uint16_t>(i + 1), up,
                                     static_cast<std::uint16_t>(up + 1)});
    }
  }
  skyIndexCount_ = static_cast<int>(indices.size());
  gl::makeFloatArray(skyVao_, skyVbo_, dirs.data(), dirs.size() * sizeof(glm::vec4), 4, GL_STATIC_DRAW);
  glGenBuffers(1, &skyIbo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, skyIbo_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint16_t)), indices.data(),
               GL_STATIC_DRAW);
  // The sun's disc: a fan, rewritten when the sun moves.
  gl::makeFloatArray(sunVao_, sunVbo_, nullptr, kSunFan * sizeof(glm::vec4), 4, GL_DYNAMIC_DRAW);
}

void Renderer::drawSky(const glm::mat4& rotationOnly, const Environment& env, glm::vec3 sunDir, glm::vec3 sunColor) {
  gl::Program* program = this->program(skyProgram_, kSkyProgram);
  if (!program) return;
  gl::Program& p = *program;
  p.use();
  glUniformMatrix4fv(p.uniform("uViewProjNoTranslation"), 1, GL_FALSE, glm::value_ptr(rotationOnly));
  uniform3(p, "uSkyTop", env.skyTop);
  uniform3(p, "uSkyHorizon", env.skyHorizon);
  uniform3(p, "uFogColor", env.fogColor);
  uniform3(p, "uSunDir", sunDir);
  uniform3(p, "uSunColor", sunColor);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(skyVao_);
  glDrawElements(GL_TRIANGLES, skyIndexCount_, GL_UNSIGNED_SHORT, nullptr);
  if (sunDir.y < 0.0f) {
    if (sunDir != sunFanFor_) {
      sunFanFor_ = sunDir;
      const glm::vec3 c = -sunDir;
      const glm::vec3 side = glm::normalize(glm::abs(c.y) < 0.99f ? glm::cross(c, glm::vec3(0, 1, 0)) : glm::vec3(1, 0, 0));
      const glm::vec3 up = glm::cross(side, c);
      std::array<glm::vec4, kSunFan> fan;
      fan[0] = glm::vec4(c, 1.0f);
      for (int i = 1; i < kSunFan; ++i) {
        const float a = glm::two_pi<float>() * static_cast<float>(i - 1) / static_cast<float>(kSunFan - 2);
        fan[static_cast<std::size_t>(i)] = glm::vec4(c + 0.035f * (std::cos(a) * side + std::sin(a) * up), 0.0f);
      }
      glBindBuffer(GL_ARRAY_BUFFER, sunVbo_);
      glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(sizeof fan), fan.data());
    }
    glBindVertexArray(sunVao_);
    glDrawArrays(GL_TRIANGLE_FAN, 0, kSunFan);
  }
  glEnable(GL_CULL_FACE);
}

void Renderer::drawScene(Engine& engine, int width, int height, bool offscreen) {
  Camera* camera = Camera::drawing();
  SceneView& view = view_;
  view.meshes.clear();
  view.points.clear();
  view.sun = view.spot = nullptr;
  view.environment = nullptr;
  gather(engine.persistentScene(), view);
  gather(engine.scenes().activeScene(), view);
  const Environment& env = view.environment ? *view.environment : defaultEnvironment();

  if (camera && !warmed_) {
    // Drawn before the clear below, so none of it is ever seen.
    warmed_ = true;
    warmUp(view);
  }
  glDepthMask(GL_TRUE);
  if (!camera) {
    // Menus have no camera: the screen elements go over a plain background.
    glClearColor(0.08f, 0.09f, 0.11f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return;
  }
  const glm::vec4 clear = camera->clearColor;
  glClearColor(clear.r, clear.g, clear.b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (offscreen) hideUnderOccluder(engine, width, height);

  // The world has +x to the right of a camera looking along +z; GL's eye space looks
  // down -z, hence the flip.
  const Transform& camT = camera->transform();
  const glm::mat3 basis = glm::mat3_cast(camT.rotation());
  const glm::vec3 camPos = camT.position();
  const glm::mat4 camWorld = glm::translate(glm::mat4(1.0f), camPos) * glm::mat4(basis);
  const glm::mat4 viewM = glm::scale(glm::mat4(1.0f), {1.0f, 1.0f, -1.0f}) * glm::inverse(camWorld);
  // The screen's shape, not the rounded one of a scaled target.
  const float aspect = static_cast<float>(engine.screenWidth()) / static_cast<float>(std::max(engine.screenHeight(), 1));
  const float fov = glm::radians(std::clamp(camera->fieldOfView, 1.0f, 179.0f));
  const glm::mat4 proj = glm::perspective(fov, aspect, std::max(camera->nearClip, 0.001f),
                                          std::max(camera->farClip, camera->nearClip + 0.01f));
  const glm::mat4 viewProj = proj * viewM;

  glm::vec3 sunDir = glm::normalize(glm::vec3(-0.35f, -0.8f, 0.45f));
  glm::vec3 sunColor(1.0f, 0.96f, 0.88f);
  if (view.sun) {
    sunDir = glm::normalize(view.sun->transform().forward());
    sunColor = view.sun->color * view.sun->intensity;
  }

  // The lamps nearest the camera light the frame.
  std::sort(view.points.begin(), view.points.end(), [&camPos](const Light* a, const Light* b) {
    return glm::distance(a->transform().position(), camPos) < glm::distance(b->transform().position(), camPos);
  });
  const int pointCount = std::min<int>(kMaxPointLights, static_cast<int>(view.points.size()));
  struct Lamp {
    glm::vec4 positionRange;
    glm::vec3 color;
  };
  std::array<Lamp, kMaxPointLights> lampSlots{};
  for (int i = 0; i < pointCount; ++i) {
    const Light& l = *view.points[static_cast<std::size_t>(i)];
    lampSlots[static_cast<std::size_t>(i)] = {glm::vec4(l.transform().position(), std::max(l.range, 0.01f)),
                                              l.color * l.intensity};
  }
  const std::span<const Lamp> lamps(lampSlots.data(), static_cast<std::size_t>(pointCount));
  const glm::vec4 spotSphere = view.spot ? glm::vec4(view.spot->transform().position(), std::max(view.spot->range, 0.01f))
                                         : glm::vec4(0.0f);
  const glm::vec3 spotBeam = view.spot ? view.spot->transform().forward() : glm::vec3(0.0f);

  const auto planes = frustumPlanes(viewProj);
  const float pixelsPerRadian = static_cast<float>(height) * 0.5f / std::tan(fov * 0.5f);
  std::vector<Queued>& opaque = opaque_;
  std::vector<Queued>& transparent = transparent_;
  opaque.clear();
  transparent.clear();
  for (const MeshRenderer* mr : view.meshes) {
    const gl::GpuMesh* gpu = meshes_->get(mr->mesh);
    if (!gpu) continue;
    // Uploaded with the near one, so that switching to it never uploads in the middle of a drive.
    const gl::GpuMesh* far = mr->farMesh ? meshes_->get(mr->farMesh) : nullptr;
    const glm::mat4 model = mr->transform().localToWorld();
    const glm::vec3 centre = glm::vec3(model * glm::vec4((gpu->boundsMin + gpu->boundsMax) * 0.5f, 1.0f));
    const glm::vec3 half = (gpu->boundsMax - gpu->boundsMin) * 0.5f;
    const float radius = glm::length(half) * std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                                                       glm::length(glm::vec3(model[2]))});
    // Past the end of the fog a mesh is all fog colour, which the sky's haze already is;
    // one smaller than a pixel or so would only shimmer.
    const float distance = glm::distance(centre, camPos);
    if (!sphereVisible(planes, centre, radius) || distance - radius > env.fogEnd + 1.0f ||
        (distance > radius && radius / distance * pixelsPerRadian < kSmallestPixels)) {
      ++stats_.meshesCulled;
      continue;
    }
    // Far off: the far model, a mesh of its own or a range of this one's triangles.
    int first = 0, count = gpu->indexCount;
    if ((far || gpu->farCount) && distance - radius > mr->farFrom) {
      if (far) gpu = far, count = far->indexCount;
      else first = gpu->farFirst, count = gpu->farCount;
    }
    const Material& m = mr->material;
    const glm::vec4 sphere(centre, radius);
    auto reaches = [&sphere](glm::vec4 light) {
      return glm::distance(glm::vec3(light), glm::vec3(sphere)) < light.w + sphere.w;
    };
    Queued q{mr, gpu, model, glm::distance(centre, camPos), 0, sphere, false, 0, first, count};
    if (!m.unlit) {
      const WorldBox box = worldBox(model, gpu->boundsMin, gpu->boundsMax);
      q.spot = view.spot && reaches(spotSphere) && inCone(*view.spot, sphere) && reachesInto(spotSphere, box) &&
               cornerInFront(box, glm::vec3(spotSphere), spotBeam);
      for (std::size_t i = 0; i < lamps.size(); ++i)
        if (reaches(lamps[i].positionRange) && reachesInto(lamps[i].positionRange, box)) q.lampMask |= 1u << i;
    }
    q.variant = meshVariant(m.unlit, m.texture != nullptr, q.spot, std::popcount(q.lampMask));
    if (!meshProgram(q.variant)) continue;
    (m.transparent || m.color.a < 1.0f ? transparent : opaque).push_back(q);
  }
  // The frame's light and view, for every variant built (this frame's are by now).
  for (auto& program : meshPrograms_) {
    if (!program) continue;
    gl::Program& p = *program;
    p.use();
    glUniformMatrix4fv(p.uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    uniform3(p, "uCameraPos", camPos);
    uniform3(p, "uToSun", -sunDir);
    uniform3(p, "uSunColor", sunColor);
    uniform3(p, "uAmbientAbove", env.ambient * glm::mix(glm::vec3(1.25f), env.skyTop * 2.0f, 0.3f));
    uniform3(p, "uAmbientBelow", env.ambient * glm::vec3(0.78f, 0.72f, 0.64f));
    uniform3(p, "uFogColor", env.fogColor);
    glUniform2f(p.uniform("uFogRange"), env.fogStart, env.fogEnd);
    glUniform1i(p.uniform("uTexture"), 0);
    if (view.spot) {
      const Light& l = *view.spot;
      const float half = glm::radians(std::clamp(l.spotAngle, 1.0f, 179.0f) * 0.5f);
      uniform3(p, "uSpotPos", l.transform().position());
      uniform3(p, "uSpotDir", glm::normalize(l.transform().forward()));
      uniform3(p, "uSpotColor", l.color * l.intensity);
      uniform3(p, "uSpotShape", {std::max(l.range, 0.01f), std::cos(half), std::cos(half * 0.7f)});
    }
  }
  // Near to far saves the software rasteriser shading pixels that are then covered.
  // (by the nearest point of their bounds, so the ground under the camera goes first), in
  // runs of one shader variant, as every switch costs the rasteriser too.
  std::sort(opaque.begin(), opaque.end(), [](const Queued& a, const Queued& b) {
    if (a.variant != b.variant) return a.variant < b.variant;
    return a.distance - a.sphere.w < b.distance - b.sphere.w;
  });
  std::sort(transparent.begin(), transparent.end(), [](const Queued& a, const Queued& b) { return a.distance > b.distance; });

  beginMeshPass();
  int current = -1;
  auto drawOne = [&](const Queued& q) {
    gl::Program& p = *meshPrograms_[static_cast<std::size_t>(q.variant)];
    if (q.variant != current) {
      p.use();
      current = q.variant;
    }
    const Material& m = q.renderer->material;
    if (q.lampMask) {
      // Only the lamps that reach this mesh are worked out for its pixels; slots the
      // variant has beyond them get a lamp that adds nothing.
      const int slots = kLampSlots[lampClass(std::popcount(q.lampMask))];
      int count = 0;
      for (std::size_t i = 0; i < lamps.size(); ++i) {
        if (!(q.lampMask & (1u << i))) continue;
        glUniform4fv(p.uniform(kPointPos[count]), 1, glm::value_ptr(lamps[i].positionRange));
        uniform3(p, kPointColor[count], lamps[i].color);
        ++count;
      }
      for (; count < slots; ++count) {
        glUniform4f(p.uniform(kPointPos[count]), 0.0f, 0.0f, 0.0f, 1.0f);
        uniform3(p, kPointColor[count], glm::vec3(0.0f));
      }
    }
    glUniformMatrix4fv(p.uniform("uModel"), 1, GL_FALSE, glm::value_ptr(q.model));
    const glm::mat3 normalMatrix = glm::inverseTranspose(glm::mat3(q.model));
    glUniformMatrix3fv(p.uniform("uNormalMatrix"), 1, GL_FALSE, glm::value_ptr(normalMatrix));
    glUniform4fv(p.uniform("uColor"), 1, glm::value_ptr(m.color));
    uniform3(p, "uEmission", m.emission);
    glUniform2f(p.uniform("uUvScale"), m.textureScale.x, m.textureScale.y);
    glUniform2f(p.uniform("uUvOffset"), m.textureOffset.x, m.textureOffset.y);
    if (m.texture) glBindTexture(GL_TEXTURE_2D, textures_->get(m.texture));
    glBindVertexArray(q.gpu->vao);
    const std::size_t indexBytes = q.gpu->indexType == GL_UNSIGNED_SHORT ? 2u : 4u;
    glDrawElements(GL_TRIANGLES, q.count, q.gpu->indexType,
                   reinterpret_cast<const void*>(static_cast<std::uintptr_t>(q.first) * indexBytes));
    ++stats_.meshesDrawn;
    stats_.trianglesDrawn += static_cast<std::size_t>(q.count / 3);
  };
  glDisable(GL_BLEND);
  for (const Queued& q : opaque) drawOne(q);

  // The sky fills what the opaque meshes left, at the far plane.
  glDepthMask(GL_FALSE);
  drawSky(proj * glm::scale(glm::mat4(1.0f), {1.0f, 1.0f, -1.0f}) * glm::mat4(glm::transpose(basis)), env, sunDir,
          sunColor);
  current = -1;

  if (!transparent.empty()) {
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    for (const Queued& q : transparent) drawOne(q);
  }
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
}

gl::Program& Renderer::beginScreenPass(int width, int height) {
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  for (auto& program : screenPrograms_) {
    gl::Program& p = *program;
    p.use();
    glUniform2f(p.uniform("uScreen"), static_cast<float>(width), static_cast<float>(height));
    glUniform4f(p.uniform("uUvRect"), 0.0f, 0.0f, 1.0f, 1.0f);
    glUniform1i(p.uniform("uTexture"), 0);
  }
  gl::Program& p = *screenPrograms_[kTinted];
  p.use();
  glActiveTexture(GL_TEXTURE0);
  glBindSampler(0, clampSampler_);
  glBindVertexArray(quadVao_);
  return p;
}

void Renderer::drawScreen(Engine& engine, int width, int height) {
  const ScreenGui* gui = engine.service<ScreenGui>();
  if (!gui || gui->drawList().empty()) return;
  gl::Program* program = &beginScreenPass(width, height);
  // The list is already back to front; each item fills exactly the rectangle hit tests use.
  const auto& list = gui->drawList();
  unsigned sampler = clampSampler_;  // the screen pass starts with it
  const float bigItem = static_cast<float>(width) * static_cast<float>(height) * 0.25f;
  // The first ones may already be in the stretched 3D view (see foldUnderlays).
  for (std::size_t index = underlays_; index < list.size(); ++index) {
    const DrawItem& item = list[index];
    if (drawsNothing(item)) continue;
    PixelRect r = item.rect;
    unsigned texture = 0;
    glm::ivec2 texels(0);
    // A picture is fetched below, once it is known to be seen: one hidden under a later
    // opaque element is neither read nor held on the GPU.
    if (item.kind != DrawItem::Kind::Image) {
      const gl::TextTexture t = texts_->get(item.text, item.fontSize, item.textColumn);
      if (!t.id) continue;
      texture = t.id;
      texels = {t.width, t.height};
      // Unscaled glyphs sit on whole pixels, or they come out blurred.
      if (static_cast<int>(r.width) == t.width && static_cast<int>(r.height) == t.height) {
        r.x = std::round(r.x);
        r.y = std::round(r.y);
      }
    }
    // What an opaque element drawn later covers whole is never seen; a large element
    // (a dimming layer) is drawn round the largest such one over it.
    const Occluder* cover = nullptr;
    if (hiddenByLater(index, r, cover)) continue;
    glm::vec4 tint(item.color.r, item.color.g, item.color.b, item.color.a);
    bool flat = false;
    if (item.kind == DrawItem::Kind::Image) {
      texture = textures_->get(item.texture, item.restingSize, {item.rect.width, item.rect.height});
      const gl::TextureCache::Opaque o = textures_->opaqueInset(item.texture);
      texels = {o.width, o.height};
      // A picture of one colour throughout is that colour on every pixel.
      if (o.colour.x >= 0.0f) {
        flat = true;
        tint *= o.colour;
      }
    }
    const glm::vec4 whole(r.x, r.y, r.x + r.width, r.y + r.height);
    std::array<glm::vec4, 4> parts;
    // The solid middle of the largest opaque element is drawn without blending: the
    // stretch of the 3D view and the dimming layers leave it out, so what is under it is
    // not this frame's anyway.
    const bool solidMiddle = index == largestOccluderIndex_ && rectArea(largestOccluder_) > 0.0f;
    const int n = solidMiddle                                ? partsOutside(whole, largestOccluder_, parts)
                  : cover && r.width * r.height >= bigItem ? partsOutside(whole, cover->rect, parts)
                                                             : (parts[0] = whole, 1);
    flat = flat || texture == textures_->white();
    const bool tinted = tint != glm::vec4(1.0f);
    gl::Program& p = *screenPrograms_[flat ? kFlat : tinted ? kTinted : kPlain];
    if (&p != program) {
      p.use();
      program = &p;
    }
    if (flat || tinted) glUniform4fv(p.uniform("uTint"), 1, glm::value_ptr(tint));
    if (!flat) {
      glBindTexture(GL_TEXTURE_2D, texture);
      const bool unshrunk = texels.x > 0 && texels.y > 0 && r.width >= static_cast<float>(texels.x) &&
                            r.height >= static_cast<float>(texels.y);
      const bool exact = r.width == static_cast<float>(texels.x) && r.height == static_cast<float>(texels.y);
      const unsigned wanted = exact ? exactSampler_ : unshrunk ? unshrunkSampler_ : clampSampler_;
      if (wanted != sampler) {
        glBindSampler(0, wanted);
        sampler = wanted;
      }
    }
    auto drawPart = [&](glm::vec4 part) {
      glUniform4f(program->uniform("uRect"), part.x - kEdgeBias, part.y - kEdgeBias, part.z - part.x, part.w - part.y);
      if (!flat)
        glUniform4f(program->uniform("uUvRect"), (part.x - r.x) / r.width, (part.y - r.y) / r.height,
                    (part.z - part.x) / r.width, (part.w - part.y) / r.height);
      glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    };
    for (int i = 0; i < n; ++i) drawPart(parts[static_cast<std::size_t>(i)]);
    if (solidMiddle) {
      glDisable(GL_BLEND);
      drawPart(largestOccluder_);
      glEnable(GL_BLEND);
    }
    ++stats_.screenItems;
  }
  glBindVertexArray(0);
  glBindSampler(0, 0);
  glDisable(GL_BLEND);
}

void Renderer::drawCornerText(int width, int height) {
  // Glyph by glyph from single-character labels, which the text cache keeps while they
  // are drawn: a line that changes every second then makes no new texture or string.
  const int size = std::max(14, height / 45);
  const float pad = static_cast<float>(size) * 0.4f;
  struct Glyph {
    unsigned id;
    float width, height;
  };
  std::array<Glyph, 64> glyphs{};
  std::size_t count = 0;
  float lineWidth = 0.0f, lineHeight = 0.0f;
  for (char c : cornerText_) {
    if (count == glyphs.size()) break;
    const char one[2] = {c, '\0'};
    const gl::TextTexture t = texts_->get(one, size, 0);
    const float w = static_cast<float>(t.width);
    glyphs[count++] = {t.id, w, static_cast<float>(t.height)};
    lineWidth += w;
    lineHeight = std::max(lineHeight, static_cast<float>(t.height));
  }
  gl::Program& p = beginScreenPass(width, height);
  const float top = static_cast<float>(height) - pad;
  // A dark plate keeps the digits readable over the sky and over the HUD.
  glUniform4f(p.uniform("uRect"), 0.0f, top - lineHeight - pad, lineWidth + 2.0f * pad, lineHeight + 2.0f * pad);
  glUniform4f(p.uniform("uTint"), 0.0f, 0.0f, 0.0f, 0.55f);
  glBindTexture(GL_TEXTURE_2D, textures_->white());
  glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
  glUniform4f(p.uniform("uTint"), 1.0f, 1.0f, 1.0f, 1.0f);
  float x = pad;
  for (std::size_t i = 0; i < count; ++i) {
    if (glyphs[i].id) {
      glUniform4f(p.uniform("uRect"), x, top - glyphs[i].height, glyphs[i].width, glyphs[i].height);
      glBindTexture(GL_TEXTURE_2D, glyphs[i].id);
      glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    }
    x += glyphs[i].width;
  }
  glBindVertexArray(0);
  glBindSampler(0, 0);
  glDisable(GL_BLEND);
}

std::vector<std::uint8_t> Renderer::readPixels(int width, int height) const {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  return rgba;
}

bool Renderer::saveScreenshot(const std::filesystem::path& file, int width, int height) const {
  const auto rgba = readPixels(width, height);
  return writePng(file, width, height, rgba);
}

}  // namespace engine
