#pragma once
// What a scene says about how it looks: meshes with materials, cameras and lights. These
// are plain components; the renderer reads them every frame it draws, and headless runs
// without a renderer keep them as state (a test can ask which camera would draw).
#include <limits>

#include <glm/glm.hpp>

#include "engine/core/component.hpp"
#include "engine/core/mesh.hpp"
#include "engine/core/texture.hpp"

namespace engine {

struct Material {
  glm::vec4 color{1.0f};            // multiplied with the texture and the vertex colours
  TextureRef texture;               // null: plain colour
  glm::vec2 textureOffset{0.0f};    // the main texture's offset, in texture units (scrolls water)
  glm::vec2 textureScale{1.0f};
  glm::vec3 emission{0.0f};         // added after lighting (lamps, lit windows)
  bool unlit = false;               // sky, lamps and the like ignore the sun
  bool transparent = false;         // drawn after the opaque pass, sorted back to front
};

class MeshRenderer : public Component {
 public:
  MeshRef mesh;
  // Drawn instead of `mesh` where all of mesh's bounds lie farther than `farFrom` metres
  // from the camera: a cheaper model of the same thing for distant scenery. Null: none.
  // A mesh that holds its own far model (Mesh::farCount) needs none. Unset, never far.
  MeshRef farMesh;
  float farFrom = std::numeric_limits<float>::infinity();
  Material material;
  bool castShadows = true;
};

class Camera : public Component {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClip = 0.3f;
  float farClip = 2000.0f;
  float depth = 0.0f;         // among enabled cameras the greatest depth draws
  glm::vec4 clearColor{0.53f, 0.72f, 0.92f, 1.0f};

  // The first enabled camera on an active object tagged "MainCamera", or null.
  static Camera* main();
  // The camera that draws this frame: the enabled one of greatest depth (the first found
  // on a tie), or null when none is enabled.
  static Camera* drawing();
};

enum class LightType { Directional, Spot, Point };

class Light : public Component {
 public:
  LightType type = LightType::Directional;
  glm::vec3 color{1.0f};
  float intensity = 1.0f;
  float range = 30.0f;        // spot and point lights fade to nothing at this distance
  float spotAngle = 40.0f;    // full cone angle, degrees
  // Directional and spot lights shine along the object's forward (+z) axis.
};

// The scene-wide look, one per scene (on any object); defaults when there is none.
class Environment : public Component {
 public:
  glm::vec3 ambient{0.35f, 0.38f, 0.42f};
  glm::vec3 fogColor{0.70f, 0.78f, 0.86f};
  float fogStart = 150.0f;
  float fogEnd = 900.0f;
  glm::vec3 skyTop{0.30f, 0.52f, 0.85f};
  glm::vec3 skyHorizon{0.78f, 0.85f, 0.92f};
};

}  // namespace engine
