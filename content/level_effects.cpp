/*
 * Builds explosions and passenger figures out of small generated meshes, and animates the
 * explosions. makeExplosion creates fireballs and smoke at almost no size plus a point light, and
 * hands pointers to them to an ExplosionEffect, whose update grows, moves and fades them by age
 * and finally destroys the object it sits on. makePassenger assembles a figure and gives its limb
 * pivots to a WalkCycle. registerLevelAssets makes the explosion available by name.
 */
#include "content/level_effects.hpp"

#include <cmath>

#include "content/level_hud.hpp"
#include "content/models/models.hpp"

namespace content {
namespace {

namespace m = content::models;

// Built on the first call and shared by all puffs. Its radius is 1, so a puff's localScale is its
// radius, and the colour comes from each renderer's own material.
const engine::MeshRef& ballMesh() {
  static const engine::MeshRef mesh = [] {
    m::MeshBuilder b("puff");
    b.ellipsoid({0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, 14, 9);
    return b.build();
  }();
  return mesh;
}

// Little figures in a few clothes colours.
const glm::vec4 kShirts[] = {m::rgb(200, 60, 50), m::rgb(60, 110, 190), m::rgb(240, 190, 60), m::rgb(70, 150, 90),
                             m::rgb(150, 80, 160), m::rgb(230, 230, 225)};
const glm::vec4 kTrousers[] = {m::rgb(40, 45, 70), m::rgb(90, 70, 50), m::rgb(30, 30, 34), m::rgb(110, 110, 120)};
const glm::vec4 kSkin[] = {m::rgb(225, 185, 150), m::rgb(170, 120, 85), m::rgb(120, 80, 55)};

engine::MeshRef boxMesh(glm::vec3 min, glm::vec3 max, glm::vec4 colour) {
  m::MeshBuilder b("part");
  b.color = colour;
  b.bevelBox(min, max, 0.02f);
  return b.build();
}

engine::GameObject& part(engine::Scene& scene, const char* name, engine::Transform& parent, glm::vec3 at,
                         engine::MeshRef mesh) {
  engine::GameObject& o = scene.createObject(name, &parent);
  o.transform().localPosition = at;
  o.addComponent<engine::MeshRenderer>().mesh = std::move(mesh);
  return o;
}

}  // namespace

void ExplosionEffect::update() {
  age_ += engine().time().deltaTime();
  for (Puff& p : puffs) {
    if (!p.transform || !p.look) continue;
    // Each puff has its own clock, negative until its delay has passed; until then it stays tiny
    // and does not drift.
    const float t = age_ - p.delay;
    if (t < 0.0f) {
      p.transform->localScale = glm::vec3(0.001f);
      continue;
    }
    // Fast growth that slows, like a burst; smoke keeps swelling as it rises.
    const float growth = p.size * (1.0f - std::exp(-p.grow * t)) + (p.smoke ? 0.5f * t : 0.0f);
    // Without the smoke term the size nears p.size but does not pass it: size 2 and grow 5 give 2
    // * (1 - exp(-1)), about 1.26, after 0.2 s. The floor keeps the scale above zero at t = 0.
    p.transform->localScale = glm::vec3(std::max(growth, 0.001f));
    p.transform->localPosition += p.drift * engine().time().deltaTime();
    glm::vec4& c = p.look->material.color;
    if (p.smoke) {
      c.a = std::clamp(0.85f - 0.22f * t, 0.0f, 0.85f);
    } else {
      // White-yellow at first, then orange, red and gone.
      const float cool = std::clamp(t / 1.4f, 0.0f, 1.0f);
      // At 0.7 s cool is 0.5, so the colours are half way and alpha is 0.8.
      p.look->material.emission = glm::mix(glm::vec3(1.0f, 0.9f, 0.5f), glm::vec3(0.7f, 0.15f, 0.02f), cool);
      c = glm::vec4(glm::mix(glm::vec3(1.0f, 0.85f, 0.4f), glm::vec3(0.6f, 0.12f, 0.04f), cool), std::clamp(1.3f - cool, 0.0f, 1.0f));
    }
  }
  // Starts from the 6 set in makeExplosion, is down to 3 after 0.6 s and out at 1.2 s.
  if (flash) flash->intensity = std::max(0.0f, 6.0f * (1.0f - age_ / 1.2f));
  if (age_ >= lifetime) engine().destroy(gameObject());
}

engine::GameObject* makeExplosion(engine::Scene& scene, glm::vec3 position) {
  engine::GameObject& root = scene.createObject("Explosion");
  root.transform().localPosition = position;
  auto& effect = root.addComponent<ExplosionEffect>();
  // The fixed seed starts each explosion on the same sequence of numbers. The product wraps at 32
  // bits and dropping the low 8 leaves 24, so next() gives 0 up to but not including 1. Adding or
  // removing a draw shifts the values of those after it.
  std::uint32_t seed = 977u;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return float(seed >> 8) / float(1u << 24);
  };
  for (int i = 0; i < 22; ++i) {
    const bool smoke = i >= 12;
    engine::GameObject& ball = scene.createObject(smoke ? "Smoke" : "Fireball", &root.transform());
    const float a = next() * 6.2831853f, r = next() * (smoke ? 2.0f : 1.6f);
    ball.transform().localPosition = {std::cos(a) * r, 1.0f + next() * 2.0f, std::sin(a) * r};
    ball.transform().localScale = glm::vec3(0.001f);
    auto& look = ball.addComponent<engine::MeshRenderer>();
    look.mesh = ballMesh();
    look.castShadows = false;
    look.material.transparent = true;
    look.material.unlit = !smoke;
    look.material.color = smoke ? glm::vec4(0.18f, 0.17f, 0.16f, 0.85f) : glm::vec4(1.0f, 0.85f, 0.4f, 1.0f);
    ExplosionEffect::Puff p;
    p.transform = &ball.transform();
    p.look = &look;
    p.smoke = smoke;
    // Fireballs start within the first 0.25 s, smoke between 0.15 and 0.65 s, so the smoke mostly
    // follows the fire.
    p.delay = smoke ? 0.15f + 0.5f * next() : 0.25f * next();
    p.grow = smoke ? 1.5f : 4.0f + 3.0f * next();
    p.size = smoke ? 2.2f + 1.5f * next() : 1.6f + 1.8f * next();
    p.drift = smoke ? glm::vec3((next() - 0.5f) * 1.5f, 2.0f + 2.0f * next(), (next() - 0.5f) * 1.5f)
                    : glm::vec3(std::cos(a) * 2.5f, 1.5f + 2.0f * next(), std::sin(a) * 2.5f);
    effect.puffs.push_back(p);
  }
  engine::GameObject& flash = scene.createObject("Flash", &root.transform());
  flash.transform().localPosition = {0.0f, 3.0f, 0.0f};
  auto& light = flash.addComponent<engine::Light>();
  light.type = engine::LightType::Point;
  light.color = {1.0f, 0.6f, 0.25f};
  light.intensity = 6.0f;
  light.range = 40.0f;
  effect.flash = &light;
  return &root;
}

engine::GameObject& makePassenger(engine::Scene& scene, const std::string& name, glm::vec3 at, float yawDegrees,
                                  std::uint32_t look, engine::Transform* parent) {
  // One number fixes the whole figure. For look 14 the shirt is 14 % 6 = 2, the trousers 2 % 4 =
  // 2, the skin 4 % 3 = 1, and the scale below 0.92 + 0.12 * 4 / 4 = 1.04. The moduli must match
  // the array sizes.
  const glm::vec4 shirt = kShirts[look % 6], trousers = kTrousers[(look / 6) % 4], skin = kSkin[(look / 3) % 3];
  // The meshes are small and few; each figure gets its own so the colours can differ.
  engine::GameObject& person = scene.createObject(name, parent);
  person.transform().localPosition = at;
  person.transform().localRotation = engine::quatFromEulerDegrees({0.0f, yawDegrees, 0.0f});
  const float scale = 0.92f + 0.12f * float(look % 5) / 4.0f;
  person.transform().localScale = glm::vec3(scale);
  part(scene, "Body", person.transform(), {0.0f, 0.0f, 0.0f}, boxMesh({-0.21f, 0.9f, -0.12f}, {0.21f, 1.45f, 0.12f}, shirt));
  {
    m::MeshBuilder head("head");
    head.color = skin;
    head.ellipsoid({0.0f, 1.62f, 0.0f}, {0.13f, 0.15f, 0.13f}, 10, 7);
    head.color = m::rgb(40, 30, 25);
    // This dark cap tops out at 1.78, just above the head's 1.77, and is set back so that the face
    // stays uncovered.
    head.ellipsoid({0.0f, 1.69f, -0.02f}, {0.135f, 0.09f, 0.135f}, 10, 5);
    part(scene, "Head", person.transform(), {0.0f, 0.0f, 0.0f}, head.build());
  }
  auto& walk = person.addComponent<game::driving::WalkCycle>();
  // Limbs hang from their hip and shoulder pivots so that they swing there.
  auto limb = [&](const char* limbName, glm::vec3 pivot, glm::vec3 min, glm::vec3 max, glm::vec4 colour) {
    engine::GameObject& pivotObject = scene.createObject(limbName, &person.transform());
    pivotObject.transform().localPosition = pivot;
    part(scene, "Mesh", pivotObject.transform(), {0.0f, 0.0f, 0.0f}, boxMesh(min, max, colour));
    return &pivotObject.transform();
  };
  // The leg box reaches 0.92 down from a pivot at height 0.92, so the foot ends at the figure's
  // origin. Change both numbers together.
  walk.leftLeg = limb("LeftLeg", {-0.1f, 0.92f, 0.0f}, {-0.08f, -0.92f, -0.08f}, {0.08f, 0.0f, 0.08f}, trousers);
  walk.rightLeg = limb("RightLeg", {0.1f, 0.92f, 0.0f}, {-0.08f, -0.92f, -0.08f}, {0.08f, 0.0f, 0.08f}, trousers);
  walk.leftArm = limb("LeftArm", {-0.28f, 1.42f, 0.0f}, {-0.06f, -0.55f, -0.06f}, {0.06f, 0.0f, 0.06f}, shirt);
  walk.rightArm = limb("RightArm", {0.28f, 1.42f, 0.0f}, {-0.06f, -0.55f, -0.06f}, {0.06f, 0.0f, 0.06f}, shirt);
  person.addComponent<game::driving::MoveChar>();
  return person;
}

void registerLevelAssets() {
  game::driving::registerLoadableAsset("Explosion", makeExplosion);
  game::driving::registerLoadableAsset("XPPop", makeXpPop);
}

}  // namespace content
