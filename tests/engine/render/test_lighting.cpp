// The head light (a spot) is worked out only for meshes it can reach: whatever is left
// out must be what it does not light.
#include <gtest/gtest.h>

#include <memory>

#include "engine/platform/platform.hpp"
#include "engine/render/render.hpp"
#include "offscreen_window.hpp"

using namespace engine;

namespace {

constexpr int kSize = 64;

using LightingTest = OffscreenWindowTest<kSize, kSize>;

// A grey square facing the camera at `z`, seen from both sides; its bounds reach back to
// `boundsFrom` by a vertex that no triangle uses.
MeshRef square(float z, float boundsFrom) {
  auto mesh = std::make_shared<Mesh>();
  for (glm::vec3 p : {glm::vec3(-4, -4, z), glm::vec3(4, -4, z), glm::vec3(4, 4, z), glm::vec3(-4, 4, z),
                      glm::vec3(0, 0, boundsFrom)})
    mesh->positions.push_back(p);
  mesh->normals.assign(mesh->positions.size(), glm::vec3(0, 0, -1));
  mesh->colors.assign(mesh->positions.size(), glm::vec4(0.5f, 0.5f, 0.5f, 1.0f));
  for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u, 0u, 2u, 1u, 0u, 3u, 2u}) mesh->indices.push_back(i);
  return mesh;
}

// The centre pixel's red with the spot on or off: the camera at the origin looking along
// +z, the spot at z = 4 shining the same way, wide and far reaching.
int centreRed(float z, float boundsFrom, bool spotOn) {
  Engine e({kSize, kSize, 1});
  Renderer& renderer = e.install(std::make_unique<Renderer>(LightingTest::window->isGles()));
  EXPECT_TRUE(renderer.ok());
  Scene& scene = e.scenes().activeScene();
  scene.createObject("Main Camera").addComponent<Camera>().clearColor = {0, 0, 0, 1};
  GameObject& head = scene.createObject("HeadLight");
  head.transform().localPosition = {0, 0, 4};
  auto& spot = head.addComponent<Light>();
  spot.type = LightType::Spot;
  spot.intensity = 3.0f;
  spot.range = 40.0f;
  spot.spotAngle = 170.0f;
  spot.setEnabled(spotOn);
  scene.createObject("Square").addComponent<MeshRenderer>().mesh = square(z, boundsFrom);
  e.frame(1.0 / 60.0);
  return renderer.readPixels(kSize, kSize)[(static_cast<std::size_t>(kSize / 2) * kSize + kSize / 2) * 4u];
}

TEST_F(LightingTest, TheHeadLightLightsWhatLiesAheadOfItAndNothingBehind) {
  const struct {
    const char* what;
    float z, boundsFrom;
    bool lit;
  } cases[] = {
      {"ahead of the lamp", 10.0f, 10.0f, true},
      // Its box reaches behind the lamp, its middle lies level with it: only its far corners are ahead.
      {"ahead, its bounds round the lamp", 10.0f, -2.0f, true},
      {"behind the lamp, inside its reach", 3.0f, 3.0f, false},
  };
  for (const auto& c : cases) {
    const int dark = centreRed(c.z, c.boundsFrom, false), lamp = centreRed(c.z, c.boundsFrom, true);
    if (c.lit)
      EXPECT_GT(lamp, dark + 10) << c.what;
    else
      EXPECT_EQ(lamp, dark) << c.what;
  }
}

}  // namespace
