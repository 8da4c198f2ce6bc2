// The head light (a spot) and the lamps are worked out only for meshes they can reach:
// whatever is left out must be what they do not light.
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
MeshRef squareAt(float z, float boundsFrom) {
  auto mesh = std::make_shared<Mesh>();
  for (glm::vec3 p : {glm::vec3(-4, -4, z), glm::vec3(4, -4, z), glm::vec3(4, 4, z), glm::vec3(-4, 4, z),
                      glm::vec3(0, 0, boundsFrom)})
    mesh->positions.push_back(p);
  mesh->normals.assign(mesh->positions.size(), glm::vec3(0, 0, -1));
  mesh->colors.assign(mesh->positions.size(), glm::vec4(0.5f, 0.5f, 0.5f, 1.0f));
  for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u, 0u, 2u, 1u, 0u, 3u, 2u}) mesh->indices.push_back(i);
  return mesh;
}

struct Case {
  const char* what;
  LightType type;
  float range;
  float objectZ, z, boundsFrom;  // the square's object, and the square in it
  bool lit;
};

// The centre pixel's red with the light on or off: the camera at the origin looking along
// +z, the light at z = 4 (a spot shining the same way, wide).
int centreRed(const Case& c, bool on) {
  Engine e({kSize, kSize, 1});
  Renderer& renderer = e.install(std::make_unique<Renderer>(LightingTest::window->isGles()));
  EXPECT_TRUE(renderer.ok());
  Scene& scene = e.scenes().activeScene();
  scene.createObject("Main Camera").addComponent<Camera>().clearColor = {0, 0, 0, 1};
  GameObject& lamp = scene.createObject("Lamp");
  lamp.transform().localPosition = {0, 0, 4};
  auto& light = lamp.addComponent<Light>();
  light.type = c.type;
  light.intensity = 3.0f;
  light.range = c.range;
  light.spotAngle = 170.0f;
  light.setEnabled(on);
  GameObject& square = scene.createObject("Square");
  square.transform().localPosition = {0, 0, c.objectZ};
  square.addComponent<MeshRenderer>().mesh = squareAt(c.z, c.boundsFrom);
  e.frame(1.0 / 60.0);
  return renderer.readPixels(kSize, kSize)[(static_cast<std::size_t>(kSize / 2) * kSize + kSize / 2) * 4u];
}

TEST_F(LightingTest, LightsReachWhatTheyLightAndOnlyThat) {
  const Case cases[] = {
      {"ahead of the head light", LightType::Spot, 40.0f, 0.0f, 10.0f, 10.0f, true},
      // Its box reaches behind the lamp, its middle lies level with it: only its far corners are ahead.
      {"ahead of the head light, its bounds round it", LightType::Spot, 40.0f, 0.0f, 10.0f, -2.0f, true},
      {"behind the head light, inside its reach", LightType::Spot, 40.0f, 0.0f, 3.0f, 3.0f, false},
      // Its own bounds lie 6 m off; its object puts it 1 m from the lamp.
      {"a lamp a metre from a square its object moved there", LightType::Point, 3.0f, -5.0f, 10.0f, 10.0f, true},
      {"a lamp half a metre short of it", LightType::Point, 0.5f, -5.0f, 10.0f, 10.0f, false},
  };
  for (const Case& c : cases) {
    const int dark = centreRed(c, false), lit = centreRed(c, true);
    if (c.lit)
      EXPECT_GT(lit, dark + 10) << c.what;
    else
      EXPECT_EQ(lit, dark) << c.what;
  }
}

}  // namespace
