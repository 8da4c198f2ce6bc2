#pragma once
// The GL renderer: the 3D view of the drawing camera (sky, meshes lit by the sun, the
// ambient light, the head light and the nearest signal lamps, fog), then every screen
// element of the draw list over it. It needs a current GL 3.3 core or GLES 3.0 context
// (the platform window makes one) and draws at the moment of the frame the engine gives
// modules for drawing.
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/render/components.hpp"
#include "engine/render/gl_program.hpp"

namespace engine {

class ScreenGui;
struct PixelRect;

namespace gl {
struct GpuMesh;
class Program;
class ProgramLibrary;
class MeshCache;
class TextureCache;
class TextCache;
}  // namespace gl

struct RenderStats {
  int meshesDrawn = 0;
  int meshesCulled = 0;
  std::size_t trianglesDrawn = 0;
  int screenItems = 0;
};

class Renderer : public EngineModule {
 public:
  // Signal lamps and the like: only the nearest few point lights light a frame.
  static constexpr int kMaxPointLights = 4;

  // gles: the context is OpenGL ES 3.0. scratch: a context to compile the shaders in (see
  // gl::ProgramLibrary); without one they are compiled in this one. Check ok() before use.
  explicit Renderer(bool gles, const gl::ScratchContext& scratch = {});
  ~Renderer() override;
  bool ok() const { return ok_; }

  void draw(Engine& engine) override;
  void beforeSceneChange(Engine& engine) override;
  void shutdown(Engine& engine) override;

  // The pixels of the frame just drawn, rows bottom-up, RGBA with opaque alpha.
  std::vector<std::uint8_t> readPixels(int width, int height) const;
  bool saveScreenshot(const std::filesystem::path& file, int width, int height) const;

  const RenderStats& stats() const { return stats_; }
  // Draws made so far to have the driver build its code for a mesh variant ahead of use.
  int warmUpDraws() const { return warmDraws_; }
  // Waits until the GPU has finished the frame (benchmarks time whole frames).
  static void finish();
  // "llvmpipe (LLVM 15.0.6, 256 bits)" and the like.
  static std::string glRendererName();

  // The 3D view is drawn offscreen at this fraction of the screen size and stretched
  // (linear) over it; the screen elements are always drawn at full size. Kept within [kMinRenderScale, 1].
  static constexpr float kMinRenderScale = 0.25f;
  // What a renderer starts with: full size on graphics hardware, less on a software
  // rasteriser, whose cost grows with the pixels it shades.
  static float defaultRenderScale(const std::string& rendererName);
  void setRenderScale(float scale);
  // No renderer follows this one in the run (the game has one for its whole run): the
  // meshes it drew need not have their arrays back from the GPU when it goes.
  void setLastOfRun();
  float renderScale() const { return renderScale_; }

  // A line drawn in the top-left corner over everything (the frame counter); empty for
  // none. Copied into a kept buffer, so a line of the same length or less allocates nothing.
  void setCornerText(std::string_view text) { cornerText_.assign(text); }

 private:
  // offscreen: into the scene target, which is stretched or copied over the screen later.
  void drawScene(Engine& engine, int width, int height, bool offscreen);
  // Marks the part of the scene target that the largest opaque screen element will hide
  // as already covered, so that nothing is shaded there.
  void hideUnderOccluder(const Engine& engine, int width, int height);
  // Makes the offscreen target of the 3D view this size; false if the driver will not
  // have it.
  bool prepareSceneTarget(int width, int height);
  void releaseSceneTarget();
  // Stretches the scaled 3D view (linear) over the bound framebuffer, but for what the
  // largest opaque screen element will cover.
  void drawUpscale(int width, int height);
  // Finds the screen elements that hide what lies under them: what is drawn before one
  // of them, wholly inside, is skipped, and large elements are drawn round it.
  void findOccluders(const ScreenGui* gui);
  // Quads in pixels over the whole screen, blended, with the tinted screen program in use.
  gl::Program& beginScreenPass(int width, int height);
  void drawScreen(Engine& engine, int width, int height);
  void drawCornerText(int width, int height);
  // Where an element of the draw list covers the screen with opaque pixels (x0, y0, x1,
  // y1 in whole pixels), by its index in the list; kept between frames.
  struct Occluder {
    std::size_t index;
    glm::vec4 rect;
  };
  std::vector<Occluder> occluders_;
  // Whether the element at `index` lies wholly under a later opaque one; if not, the
  // largest later one over part of it, or null.
  bool hiddenByLater(std::size_t index, const PixelRect& rect, const Occluder*& cover) const;
  // The plain layers of one colour over the whole screen that the draw list starts with
  // (dimming layers) are put into the stretch of the 3D view instead of drawn over it:
  // underlays_ is how many of the list are then done, underlayDim_ what they make of the
  // view's colour (rgb added, a: the share of the view kept).
  void foldUnderlays(const ScreenGui* gui, int width, int height);
  std::size_t underlays_ = 0;
  glm::vec4 underlayDim_{0.0f, 0.0f, 0.0f, 1.0f};
  // The largest of them; zero area when there is none.
  glm::vec4 largestOccluder_{0.0f};
  std::size_t largestOccluderIndex_ = ~std::size_t{0};
  void buildSky();
  void drawSky(const glm::mat4& rotationOnly, const Environment& env, glm::vec3 sunDir, glm::vec3 sunColor);

  // What the scene holds this frame, gathered in one walk over its components; kept
  // between frames, as are the draw queues, so that a steady frame allocates nothing.
  struct SceneView {
    std::vector<const MeshRenderer*> meshes;
    const Light* sun = nullptr;
    const Light* spot = nullptr;
    std::vector<const Light*> points;
    const Environment* environment = nullptr;
  };
  struct Queued {
    const MeshRenderer* renderer;
    const gl::GpuMesh* gpu;
    glm::mat4 model;
    float distance;
    int variant;
    glm::vec4 sphere;  // world centre, radius
    bool spot;
    unsigned lampMask;  // the lamps that reach it
    int first, count;   // the indices drawn: the near model's, or the far one's
  };
  static void gather(const Scene& scene, SceneView& view);
  // The software rasteriser builds its code for a program the first time the program is
  // drawn with a new state (blending, the texture's storage): tens of milliseconds on the
  // drawing thread. So at the first frame of a scene every mesh variant it can use is
  // drawn once, with nothing filled, with the states it will be drawn with; the scene's
  // load then takes that time instead of a frame in the middle of a drive.
  void warmUp(const SceneView& view);
  // The depth, culling and sampler state every mesh is drawn with.
  void beginMeshPass();
  struct WarmKey {
    int variant;
    bool blended;
    std::uint32_t textureShape;
    bool operator==(const WarmKey&) const = default;
  };
  std::vector<WarmKey> warmedKeys_;  // the rasteriser keeps what it built for the context's life
  bool warmed_ = false;
  int warmDraws_ = 0;
  SceneView view_;
  std::vector<Queued> opaque_, transparent_;

  bool gles_;
  bool ok_ = false;
  // Mesh shader variants by what a draw needs (see meshVariant in the source), each built
  // when a scene that can use it starts (see warmUp): a daylight level uses a few of them,
  // and every one built costs the driver's memory.
  static constexpr int kMeshVariants = 18;
  std::array<std::unique_ptr<gl::Program>, kMeshVariants> meshPrograms_;
  // The variant's program, built now if it is not yet; null if it does not build.
  gl::Program* meshProgram(int variant);
  // Every program above and below, by its place in the library (see the source).
  std::unique_ptr<gl::ProgramLibrary> programs_;
  // The program in `slot`, made from the library now if it is not yet; null (logged
  // once) if it does not build. The sky's and the stretch's wait for a 3D view.
  gl::Program* program(std::unique_ptr<gl::Program>& slot, std::size_t index);
  std::uint32_t programsFailed_ = 0;  // by place in the library: logged once, not tried again
  std::unique_ptr<gl::Program> skyProgram_;
  std::unique_ptr<gl::Program> upscaleProgram_;
  // Screen elements: a picture times its tint, a picture alone, a plain rectangle.
  enum ScreenShade { kTinted, kPlain, kFlat };
  std::array<std::unique_ptr<gl::Program>, 3> screenPrograms_;
  std::unique_ptr<gl::MeshCache> meshes_;
  std::unique_ptr<gl::TextureCache> textures_;
  std::unique_ptr<gl::TextCache> texts_;
  static constexpr int kSunFan = 18;
  unsigned quadVao_ = 0, quadVbo_ = 0;
  unsigned skyVao_ = 0, skyVbo_ = 0, skyIbo_ = 0, sunVao_ = 0, sunVbo_ = 0;
  int skyIndexCount_ = 0;
  glm::vec3 sunFanFor_{0.0f};
  unsigned repeatSampler_ = 0, clampSampler_ = 0, unshrunkSampler_ = 0, exactSampler_ = 0;
  float renderScale_ = 1.0f;
  bool scaleLogged_ = false;
  bool targetWarned_ = false;
  unsigned sceneFbo_ = 0, sceneColor_ = 0, sceneDepth_ = 0;  // colour: a texture, depth: a renderbuffer
  int sceneFboWidth_ = 0, sceneFboHeight_ = 0;
  RenderStats stats_;
  std::uint64_t frames_ = 0;
  bool sceneLeft_ = false;
  std::string cornerText_;
};

}  // namespace engine
