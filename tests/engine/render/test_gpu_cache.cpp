// The GPU copies: meshes keep their colours and triangles through the packed vertex and
// both index sizes, and pictures beyond the budget make room without losing what is on
// screen or what comes back.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/platform.hpp"
#include "engine/render/gpu_cache.hpp"
#include "engine/render/render.hpp"
#include "offscreen_window.hpp"

using namespace engine;

namespace {

constexpr int kSize = 64;

using GpuCacheTest = OffscreenWindowTest<kSize, kSize>;

// A square in front of the camera, seen from both sides, with `extra` unused vertices
// ahead of its own (so that its indices need 32 bits past 65536).
MeshRef square(glm::vec4 colour, std::uint32_t extra) {
  auto mesh = std::make_shared<Mesh>();
  mesh->positions.assign(extra, glm::vec3(0.0f, 0.0f, 5.0f));
  for (glm::vec3 p : {glm::vec3(-4, -4, 5), glm::vec3(4, -4, 5), glm::vec3(4, 4, 5), glm::vec3(-4, 4, 5)})
    mesh->positions.push_back(p);
  mesh->normals.assign(mesh->positions.size(), glm::vec3(0, 0, -1));
  mesh->colors.assign(mesh->positions.size(), colour);
  for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u, 0u, 2u, 1u, 0u, 3u, 2u}) mesh->indices.push_back(extra + i);
  return mesh;
}

TEST_F(GpuCacheTest, AMeshDrawsInItsVertexColoursWithSmallAndLargeIndices) {
  const struct {
    const char* what;
    std::uint32_t extra;
    glm::vec4 colour;
  } cases[] = {{"16-bit indices", 0, {0.2f, 0.6f, 1.0f, 1.0f}},
               {"32-bit indices", 70000, {0.9f, 0.35f, 0.05f, 1.0f}},
               {"a colour between two 8-bit steps", 0, {0.502f, 0.0f, 0.998f, 1.0f}}};
  for (const auto& c : cases) {
    Engine e({kSize, kSize, 1});
    Renderer& renderer = e.install(std::make_unique<Renderer>(window->isGles()));
    ASSERT_TRUE(renderer.ok());
    GameObject& cam = e.scenes().activeScene().createObject("Main Camera");
    cam.addComponent<Camera>().clearColor = {0, 0, 0, 1};
    auto& look = e.scenes().activeScene().createObject("Square").addComponent<MeshRenderer>();
    look.mesh = square(c.colour, c.extra);
    look.material.unlit = true;
    e.frame(1.0 / 60.0);
    const auto rgba = renderer.readPixels(kSize, kSize);
    const std::size_t centre = (static_cast<std::size_t>(kSize / 2) * kSize + kSize / 2) * 4u;
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(rgba[centre + static_cast<std::size_t>(k)], std::lround(c.colour[k] * 255.0f), 1)
          << c.what << ", channel " << k;
  }
}

TEST_F(GpuCacheTest, ADrawOnlyMeshGivesUpItsArraysWhileDrawnAndHasThemBackForTheNextRenderer) {
  for (const bool drawOnly : {false, true}) {
    const glm::vec4 colour{0.2f, 0.6f, 1.0f, 1.0f};
    const MeshRef built = square(colour, 0);
    const Mesh original = *built;
    const_cast<Mesh&>(*built).drawOnly = drawOnly;
    auto centre = [&](int frames) {
      Engine e({kSize, kSize, 1});
      Renderer& renderer = e.install(std::make_unique<Renderer>(window->isGles()));
      e.scenes().activeScene().createObject("Main Camera").addComponent<Camera>().clearColor = {0, 0, 0, 1};
      auto& look = e.scenes().activeScene().createObject("Square").addComponent<MeshRenderer>();
      look.mesh = built;
      look.material.unlit = true;
      for (int i = 0; i < frames; ++i) e.frame(1.0 / 60.0);
      EXPECT_EQ(built->indices.empty(), drawOnly) << (drawOnly ? "draw-only" : "kept") << ", while drawn";
      return renderer.readPixels(kSize, kSize)[(static_cast<std::size_t>(kSize / 2) * kSize + kSize / 2) * 4u + 2u];
    };
    EXPECT_EQ(centre(3), 255) << "drawn from the GPU copy after the arrays went";
    ASSERT_EQ(built->positions, original.positions) << "back once the renderer has gone";
    EXPECT_EQ(built->indices, original.indices);
    EXPECT_EQ(built->colors, original.colors);
    EXPECT_EQ(centre(1), 255) << "a second renderer draws it too";
  }
}

TEST_F(GpuCacheTest, AFarModelIsUploadedWithItsNearOneAndDrawnOnceTheWholeMeshIsFarEnough) {
  // A square 8 m across, 50 m ahead: the nearest its bounds come is 50 - 4 * sqrt(2) m.
  auto at50 = [](glm::vec4 colour) {
    auto mesh = std::make_shared<Mesh>(*square(colour, 0));
    for (glm::vec3& p : mesh->positions) p.z = 50.0f;
    mesh->drawOnly = true;
    return mesh;
  };
  // The far model as triangles of the near mesh: a blue square over the red one's corners,
  // its triangles after the red ones'; `broken` puts a triangle with a corner past the
  // vertices among the near ones, which is left out without shifting the far range.
  auto withFarRange = [&at50](bool broken) {
    auto mesh = at50({1, 0, 0, 1});
    const auto blue = at50({0, 0, 1, 1});
    const auto red = static_cast<std::uint32_t>(mesh->positions.size());
    if (broken) mesh->indices.insert(mesh->indices.begin(), {0u, 1u, 99u});
    mesh->positions.insert(mesh->positions.end(), blue->positions.begin(), blue->positions.end());
    mesh->normals.insert(mesh->normals.end(), blue->normals.begin(), blue->normals.end());
    mesh->colors.insert(mesh->colors.end(), blue->colors.begin(), blue->colors.end());
    mesh->nearCount = mesh->farFirst = mesh->indices.size();
    mesh->farCount = blue->indices.size();
    for (std::uint32_t i : blue->indices) mesh->indices.push_back(red + i);
    return mesh;
  };
  const struct {
    const char* what;
    int kind;  // 0: a mesh of its own, 1: a range of the near mesh, 2: the same after a broken triangle
  } kinds[] = {{"a far mesh", 0}, {"a far range", 1}, {"a far range after a broken triangle", 2}};
  for (const auto& k : kinds)
    for (const float farFrom : {40.0f, 50.0f, -1.0f}) {  // -1: left unset, never far
      SCOPED_TRACE(std::string(k.what) + ", far from " + std::to_string(farFrom));
      std::shared_ptr<Mesh> near, far;
      {
        Engine e({kSize, kSize, 1});
        Renderer& renderer = e.install(std::make_unique<Renderer>(window->isGles()));
        e.scenes().activeScene().createObject("Main Camera").addComponent<Camera>().clearColor = {0, 0, 0, 1};
        auto& look = e.scenes().activeScene().createObject("Square").addComponent<MeshRenderer>();
        near = k.kind == 0 ? at50({1, 0, 0, 1}) : withFarRange(k.kind == 2);
        if (k.kind == 0) far = at50({0, 0, 1, 1});
        look.mesh = near;
        look.farMesh = far;
        if (farFrom >= 0.0f) look.farFrom = farFrom;
        look.material.unlit = true;
        e.frame(1.0 / 60.0);
        const std::vector<std::uint8_t> pixels = renderer.readPixels(kSize, kSize);
        const std::uint8_t* centre = &pixels[(static_cast<std::size_t>(kSize / 2) * kSize + kSize / 2) * 4u];
        const bool drawnFar = farFrom >= 0.0f && farFrom < 44.0f;
        EXPECT_EQ(centre[0], drawnFar ? 0 : 255);
        EXPECT_EQ(centre[2], drawnFar ? 255 : 0);
        EXPECT_EQ(renderer.stats().trianglesDrawn, 4u);
        // Its arrays are on the GPU from the first frame, whichever was drawn: a switch later
        // never uploads while the train drives.
        EXPECT_TRUE((far ? far : near)->indices.empty());
      }
      // Given back with both models, the ranges counted in what was kept.
      if (k.kind == 0) continue;
      EXPECT_EQ(near->indices.size(), 24u);
      EXPECT_EQ(near->nearCount, 12u);
      EXPECT_EQ(near->farFirst, 12u);
      EXPECT_EQ(near->farCount, 12u);
      EXPECT_EQ(near->triangleCount(), 4u);
    }
}

// The red channel of a texture's first pixel, read back through a framebuffer.
int firstRed(unsigned texture) {
  unsigned fbo = 0;
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  std::uint8_t pixel[4] = {0, 0, 0, 0};
  glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &fbo);
  return pixel[0];
}

TextureRef picture(std::uint8_t red) {
  auto t = std::make_shared<Texture>();
  t->name = "test picture";
  t->width = t->height = kSize;
  t->rgba.assign(static_cast<std::size_t>(kSize * kSize * 4), 255);
  for (std::size_t i = 0; i < t->rgba.size(); i += 4) t->rgba[i] = red;
  return t;
}

TEST_F(GpuCacheTest, PicturesPastTheBudgetMakeRoomOldestFirstAndComeBackWhenDrawnAgain) {
  // 64 x 64 with its mipmaps.
  std::size_t one = 0;
  for (int s = kSize; s >= 1; s /= 2) one += static_cast<std::size_t>(s * s * 4);
  gl::TextureCache cache(2 * one);
  const TextureRef a = picture(10), b = picture(20), c = picture(30);

  cache.get(a);
  cache.endFrame();
  cache.get(b);
  cache.endFrame();
  cache.get(c);  // a, drawn longest ago, makes room
  EXPECT_EQ(cache.bytesHeld(), 2 * one);
  cache.endFrame();
  EXPECT_EQ(firstRed(cache.get(a)), 10) << "a picture that made room is uploaded again";
  EXPECT_EQ(cache.bytesHeld(), 2 * one);
  cache.endFrame();
  for (const TextureRef& t : {a, b, c}) cache.get(t);
  EXPECT_EQ(cache.bytesHeld(), 3 * one) << "what one frame draws stays, over the budget if need be";
  EXPECT_EQ(firstRed(cache.get(b)), 20);
  EXPECT_EQ(firstRed(cache.get(c)), 30);
  cache.endFrame();

  TextureRef gone = picture(40);
  cache.get(gone);
  const std::size_t withIt = cache.bytesHeld();
  gone.reset();
  cache.sweep();
  EXPECT_EQ(cache.bytesHeld(), withIt - one) << "a picture whose owner has let go is freed by the sweep";
}

TEST_F(GpuCacheTest, AnAssetThatMadeRoomIsReadFromItsFileAgain) {
  gl::TextureCache cache(1);  // room for what is on screen only
  const TextureRef named = Texture::named("ui/dim");
  const unsigned first = cache.get(named);
  ASSERT_NE(first, cache.white()) << "ui/dim is one of the game's pictures";
  const int red = firstRed(first);
  cache.endFrame();
  cache.get(picture(10));
  cache.endFrame();
  const unsigned again = cache.get(named);
  ASSERT_NE(again, cache.white());
  EXPECT_EQ(firstRed(again), red);
}

TEST_F(GpuCacheTest, AScreenPictureIsHeldAtTheSizeItRestsAtWithMipmapsOnlyWhenSeenSmaller) {
  auto withMipmaps = [](int w, int h) {
    std::size_t bytes = 0;
    for (int level = 0; (w >> level) > 0 || (h >> level) > 0; ++level)
      bytes += static_cast<std::size_t>(std::max(w >> level, 1) * std::max(h >> level, 1) * 4);
    return bytes;
  };
  gl::TextureCache cache;
  const TextureRef page = Texture::named("ui/overspeed");  // 466 x 332 in its file
  const struct {
    const char* what;
    glm::vec2 resting;
    int width, height;
  } steps[] = {
      {"half the file's size", {233.0f, 166.0f}, 233, 166},
      {"the screen grew: read again, whole pixels", {300.5f, 200.0f}, 301, 200},
      {"smaller again: what is held stays", {100.0f, 80.0f}, 301, 200},
      {"never past the file's size", {1000.0f, 1000.0f}, 466, 332},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    ASSERT_NE(cache.get(page, step.resting, step.resting), cache.white());
    EXPECT_EQ(cache.opaqueInset(page).width, step.width);
    EXPECT_EQ(cache.opaqueInset(page).height, step.height);
    EXPECT_EQ(cache.bytesHeld(), static_cast<std::size_t>(step.width * step.height * 4)) << "no mipmaps";
    cache.endFrame();
  }
  const std::size_t held = cache.bytesHeld();
  const TextureRef popUp = Texture::named("ui/overspeed"), material = Texture::named("ui/overspeed");
  cache.get(popUp, {233.0f, 166.0f}, {23.3f, 16.6f});  // first seen scaling in
  EXPECT_EQ(cache.bytesHeld(), held + withMipmaps(233, 166));
  cache.get(material);
  EXPECT_EQ(cache.bytesHeld(), held + withMipmaps(233, 166) + withMipmaps(466, 332));
}

}  // namespace

// What lies under a picture is skipped where the picture is solid, so the inset must never
// reach a texel that lets anything through.
TEST(OpaqueInset, IsTheLeastFrameThatKeepsEverySeeThroughTexelOutside) {
  constexpr int kW = 12, kH = 8;
  const struct {
    const char* what;
    std::vector<std::pair<int, int>> holes;  // texels at `alpha`
    std::uint8_t alpha;
    float inset;
  } cases[] = {
      {"solid all over", {}, 0, 0.0f},
      {"see-through corners", {{0, 0}, {11, 7}, {1, 0}}, 0, 1.0f},
      {"a hole two in from the right", {{9, 4}}, 0, 3.0f},
      {"a hole in the middle", {{6, 4}}, 0, -1.0f},
      {"solid parts stored at 253", {{6, 4}}, 253, 0.0f},
      {"one step more see-through", {{6, 4}}, 252, -1.0f},
  };
  for (const auto& c : cases) {
    std::vector<std::uint8_t> rgba(kW * kH * 4, 255);
    for (auto [x, y] : c.holes) rgba[static_cast<std::size_t>(y * kW + x) * 4 + 3] = c.alpha;
    EXPECT_EQ(gl::TextureCache::opaqueInset(kW, kH, rgba.data()), c.inset) << c.what;
  }
}
