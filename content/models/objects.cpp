/*
 * Turns lists of model parts into scene objects: a root object is created first, then one object
 * per part beneath it. Trains and signals go through the same path and then get their lights,
 * which hang on the root or on lamp objects looked up by name. Lights therefore have to come after
 * the parts.
 */
#include "content/models/objects.hpp"

#include "content/models/mesh_builder.hpp"
#include "engine/render/components.hpp"

namespace content::models {

namespace {

// The text before the last slash is looked up under `parent`, so "A/B" becomes "B" under "A",
// provided "A" came earlier in the list. If the lookup fails, the part falls back to `parent`,
// still under its short name, and keeps its own position and yaw.
engine::GameObject& addPart(engine::Scene& scene, const ModelPart& part, engine::Transform* parent) {
  const auto slash = part.name.rfind('/');
  engine::Transform* holder = parent;
  std::string name = part.name;
  if (slash != std::string::npos) {
    if (engine::Transform* t = parent ? parent->find(part.name.substr(0, slash)) : nullptr) holder = t;
    name = part.name.substr(slash + 1);
  }
  engine::GameObject& o = scene.createObject(name, holder);
  // A part under another part (a vehicle's lamps) shares its pose, so it sits at its origin.
  if (holder == parent) {
    o.transform().localPosition = part.position;
    o.transform().localRotation = engine::quatFromEulerDegrees({0.0f, part.yawDegrees, 0.0f});
  }
  // A part without a mesh still becomes an object, which can serve as a holder for others.
  if (part.mesh) {
    auto& r = o.addComponent<engine::MeshRenderer>();
    r.mesh = part.mesh;
    r.farMesh = part.farMesh;
    r.farFrom = part.farFrom;
    r.material = part.material;
  }
  return o;
}

}  // namespace

ModelPart makePart(std::string name, engine::Mesh mesh, glm::vec3 position, float yawDegrees) {
  ModelPart p;
  p.name = std::move(name);
  p.mesh = drawOnly(std::move(mesh));
  p.position = position;
  p.yawDegrees = yawDegrees;
  return p;
}

engine::GameObject& addParts(engine::Scene& scene, std::span<const ModelPart> parts, const std::string& name,
                             engine::Transform* parent) {
  engine::GameObject& root = scene.createObject(name, parent);
  for (const ModelPart& p : parts) addPart(scene, p, &root.transform());
  return root;
}

engine::GameObject& addTrain(engine::Scene& scene, const TrainModel& model, const std::string& name,
                             engine::Transform* parent, bool headLightOn) {
  engine::GameObject& root = addParts(scene, model.parts, name, parent);
  engine::GameObject& head = scene.createObject("HeadLight", &root.transform());
  head.transform().localPosition = model.headLight;
  auto& light = head.addComponent<engine::Light>();
  light.type = engine::LightType::Spot;
  light.color = {1.0f, 0.95f, 0.85f};
  // A lamp, not a floodlight: in daylight it should light the rails ahead, not bleach them.
  light.intensity = 0.8f;
  light.range = 80.0f;
  light.spotAngle = 28.0f;
  light.setEnabled(headLightOn);
  return root;
}

engine::GameObject& addSignal(engine::Scene& scene, const SignalModel& signal, const std::string& name,
                              engine::Transform* parent) {
  engine::GameObject& root = addParts(scene, signal.parts, name, parent);
  for (const char* lamp : {"RedLamp", "GreenLamp"}) {
    engine::Transform* t = root.transform().find(lamp);
    // A signal without this lamp simply gets no light for it.
    if (!t) continue;
    engine::GameObject& glow = scene.createObject("Light", t);
    // buildSignal puts its lamps at z = 0.32 and ends the hoods at 0.55, so the light lands at
    // 0.62, just clear of the hood.
    glow.transform().localPosition = {0.0f, 0.0f, 0.3f};
    auto& light = glow.addComponent<engine::Light>();
    light.type = engine::LightType::Point;
    // Wrapping `lamp` in a string compares the text; two bare char pointers would compare
    // addresses.
    light.color = std::string(lamp) == "RedLamp" ? glm::vec3(1.0f, 0.15f, 0.1f) : glm::vec3(0.2f, 1.0f, 0.4f);
    light.intensity = 0.6f;
    light.range = 6.0f;
  }
  return root;
}

}  // namespace content::models
