// At a scene's first frame the renderer draws every mesh variant the scene can use once,
// filling nothing, so that the driver builds its code for them then and not in the middle
// of a drive. None of it may show, and a kind of draw readied once is not readied again.
#include <gtest/gtest.h>

#include <memory>

#include "engine/platform/platform.hpp"
#include "engine/render/render.hpp"
#include "offscreen_window.hpp"

using namespace engine;

namespace {

constexpr int kSize = 64;

using WarmUpTest = OffscreenWindowTest<kSize, kSize>;

// A square seen from both sides, 2 m wide, facing the camera 10 m ahead at `x`.
MeshRef squareAt(float x) {
  auto mesh = std::make_shared<Mesh>();
  for (glm::vec2 c : {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(1, 1), glm::vec2(-1, 1)}) {
    mesh->positions.emplace_back(x + c.x, c.y, 10.0f);
    mesh->uvs.push_back((c + 1.0f) * 0.5f);
  }
  mesh->normals.assign(mesh->positions.size(), glm::vec3(0, 0, -1));
  for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u, 0u, 2u, 1u, 0u, 3u, 2u}) mesh->indices.push_back(i);
  return mesh;
}

TextureRef checker(int width, int height) {
  auto t = std::make_shared<Texture>();
  t->width = width;
  t->height = height;
  for (int i = 0; i < width * height; ++i)
    t->rgba.insert(t->rgba.end(), {static_cast<std::uint8_t>(i % 2 ? 230 : 40), 120, 60, 255});
  return t;
}

void addSquare(Scene& scene, float x, const Material& material) {
  auto& mr = scene.createObject("Square").addComponent<MeshRenderer>();
  mr.mesh = squareAt(x);
  mr.material = material;
}

// A camera, the head light, two lamps by the squares and one far behind; a plain lit square, a lit one with a picture whose
// sides are powers of two, and a see-through unlit one with a picture whose sides are not.
void buildLitScene(Scene& scene) {
  scene.createObject("Main Camera").addComponent<Camera>().clearColor = {0, 0, 0, 1};
  auto light = [&scene](LightType type, glm::vec3 at) {
    GameObject& o = scene.createObject("Light");
    o.transform().localPosition = at;
    auto& l = o.addComponent<Light>();
    l.type = type;
    l.range = 30.0f;
    l.spotAngle = 90.0f;
  };
  light(LightType::Spot, {0, 0, 0});
  light(LightType::Point, {-3, 0, 8});
  light(LightType::Point, {3, 0, 8});
  light(LightType::Point, {0, 0, -60});  // reaches none of them
  addSquare(scene, -3.0f, Material{});
  Material textured;
  textured.texture = checker(4, 4);
  addSquare(scene, 0.0f, textured);
  Material glass;
  glass.texture = checker(3, 2);
  glass.unlit = true;
  glass.color.a = 0.5f;
  addSquare(scene, 3.0f, glass);
}

TEST_F(WarmUpTest, AScenesFirstFrameReadiesEveryVariantItCanUseUnseen) {
  Engine e({kSize, kSize, 1});
  Renderer& renderer = e.install(std::make_unique<Renderer>(window->isGles()));
  ASSERT_TRUE(renderer.ok());
  e.scenes().add("Lit", [](SceneBuild& b) { buildLitScene(b.scene()); });
  e.scenes().add("LitAgain", [](SceneBuild& b) {
    buildLitScene(b.scene());
    Material wide;  // a picture of a kind not seen yet
    wide.texture = checker(6, 4);
    addSquare(b.scene(), 0.0f, wide);
  });
  // Loads the scene and gives the readying draws its first frame made, checking that
  // the frame looks like the next one (the programs have this scene's view by then).
  auto load = [&](const char* name) {
    EXPECT_TRUE(e.scenes().loadScene(name));
    e.frame(1.0 / 60.0);  // the load happens at the end of this one
    e.frame(1.0 / 60.0);
    const auto first = renderer.readPixels(kSize, kSize);
    const int draws = renderer.warmUpDraws();
    e.frame(1.0 / 60.0);
    EXPECT_GT(renderer.stats().meshesDrawn, 2) << name;
    EXPECT_EQ(renderer.readPixels(kSize, kSize), first) << name << ": the first frame, readying, looks like the next";
    EXPECT_EQ(renderer.warmUpDraws(), draws) << name << ": readied once a scene";
    return draws;
  };
  // Both lit squares with and without the head light, by no lamp, one and two: twelve;
  // the unlit one has one variant, blended.
  EXPECT_EQ(load("Lit"), 13);
  // What the driver has built it keeps: the next scene readies only the new kind of picture.
  EXPECT_EQ(load("LitAgain"), 13 + 6);
}

}  // namespace
