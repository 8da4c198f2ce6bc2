// The physics layer as game code sees it: body semantics, callbacks, layers, switching.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/core.hpp"
#include "engine/physics/joints.hpp"
#include "engine/physics/physics.hpp"

using namespace engine;

namespace {

constexpr double kStep = 0.02;  // one frame of 0.02 s runs exactly one physics step

struct Fixture : ::testing::Test {
  Engine e;
  PhysicsWorld* world = nullptr;
  Scene& scene() { return e.scenes().activeScene(); }

  Fixture() {
    PhysicsSettings s;
    world = &e.install(std::make_unique<PhysicsWorld>(s));
  }
  void steps(int n) {
    for (int i = 0; i < n; ++i) e.frame(kStep);
  }
  Rigidbody& sphereBody(const std::string& name, glm::vec3 at, float radius = 0.5f, float mass = 1.0f) {
    GameObject& o = scene().createObject(name);
    o.transform().localPosition = at;
    o.addComponent<SphereCollider>().radius = radius;
    Rigidbody& rb = o.addComponent<Rigidbody>();
    rb.mass = mass;
    rb.angularDrag = 0.0f;
    return rb;
  }
  GameObject& ground(float topY = 0.0f, int layer = 0) {
    GameObject& g = scene().createObject("Ground");
    g.setLayer(layer);
    g.transform().localPosition = {0, topY - 0.5f, 0};
    g.addComponent<BoxCollider>().size = {40, 1, 40};
    return g;
  }
};

// Writes what the physics callbacks tell it.
class Listener : public Component {
 public:
  std::vector<std::string> calls;
  std::vector<Collision> collisions;
  int stays = 0;
  void onTriggerEnter(Collider& c) override { calls.push_back("enter " + c.gameObject().name()); }
  void onTriggerStay(Collider&) override { ++stays; }
  void onTriggerExit(Collider& c) override { calls.push_back("exit " + c.gameObject().name()); }
  void onCollisionEnter(const Collision& c) override {
    calls.push_back("collision " + c.gameObject->name());
    collisions.push_back(c);
  }
};

}  // namespace

using PhysicsBodies = Fixture;

TEST_F(PhysicsBodies, LinearDragScalesVelocityOncePerStep) {
  struct Case {
    float drag;
    float expected;  // speed after one step from 10 m/s
  };
  const Case cases[] = {{0.0f, 10.0f}, {2.0f, 9.6f}, {10.0f, 8.0f}, {50.0f, 0.0f}, {500.0f, 0.0f}};
  float x = 0.0f;
  std::vector<Rigidbody*> bodies;
  for (const Case& c : cases) {
    Rigidbody& rb = sphereBody("b" + std::to_string(c.drag), {x, 0, 0});
    x += 5.0f;
    rb.useGravity = false;
    rb.drag = c.drag;
    rb.setVelocity({0, 0, 10});
    bodies.push_back(&rb);
  }
  steps(1);
  for (std::size_t i = 0; i < bodies.size(); ++i)
    EXPECT_NEAR(glm::length(bodies[i]->velocity()), cases[i].expected, 1e-3f) << "drag " << cases[i].drag;
  // The body moved under the damped velocity, and the transform follows the body.
  EXPECT_GT(bodies[0]->transform().position().z, 0.19f);
}

TEST_F(PhysicsBodies, AngularSpeedIsClampedEvenUnderTorque) {
  Rigidbody& spun = sphereBody("spun", {0, 0, 0});
  spun.useGravity = false;
  spun.maxAngularVelocity = 7.0f;
  spun.setAngularVelocity({0, 100, 0});
  Rigidbody& pushed = sphereBody("pushed", {5, 0, 0});
  pushed.useGravity = false;
  pushed.maxAngularVelocity = 50.0f;
  for (int i = 0; i < 10; ++i) {
    pushed.addTorque({1000, 0, 0});
    steps(1);
  }
  EXPECT_NEAR(glm::length(spun.angularVelocity()), 7.0f, 1e-3f);
  EXPECT_NEAR(glm::length(pushed.angularVelocity()), 50.0f, 1e-3f);
}

TEST_F(PhysicsBodies, TorqueInForceModeActsOverTheWholeStep) {
  // Solid sphere: I = 2/5 m r^2 = 0.4 for m = 1, r = 1.
  Rigidbody& rb = sphereBody("wheel", {0, 0, 0}, 1.0f, 1.0f);
  rb.useGravity = false;
  rb.maxAngularVelocity = 1000.0f;
  rb.transform().localRotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
  steps(1);  // the body joins the world with this pose
  rb.addRelativeTorque({2, 0, 0});  // the local x axis now points along world -z
  steps(1);
  const glm::vec3 w = rb.angularVelocity();
  EXPECT_NEAR(w.z, -2.0f / 0.4f * float(kStep), 1e-3f);
  EXPECT_NEAR(w.x, 0.0f, 1e-4f);
  // Nothing is left over for the next step.
  steps(1);
  EXPECT_NEAR(rb.angularVelocity().z, w.z, 1e-4f);

  rb.addTorque({0, 0.4f, 0}, ForceMode::Impulse);  // an instant 1 rad/s about y
  steps(1);
  EXPECT_NEAR(rb.angularVelocity().y, 1.0f, 1e-3f);
}

// Holds a torque every frame update, as the wheels do.
class HoldTorque : public Component {
 public:
  Rigidbody* rb = nullptr;
  void update() override { rb->addTorque({0, 0.4f, 0}); }  // 1 rad/s^2 on the sphere below
};

TEST_F(PhysicsBodies, TorqueHeldEveryFrameSpinsTheSameAtAnyFrameRate) {
  for (const double fps : {30.0, 50.0, 60.0, 144.0}) {
    Engine local;
    local.install(std::make_unique<PhysicsWorld>());
    GameObject& o = local.scenes().activeScene().createObject("wheel");
    o.addComponent<SphereCollider>().radius = 1.0f;
    Rigidbody& rb = o.addComponent<Rigidbody>();
    rb.useGravity = false;
    rb.angularDrag = 0.0f;
    rb.maxAngularVelocity = 1000.0f;
    o.addComponent<HoldTorque>().rb = &rb;
    for (int i = 0; i < int(fps); ++i) local.frame(1.0 / fps);
    // One second of 1 rad/s^2, less the last frame's share, which waits for the next step.
    EXPECT_NEAR(rb.angularVelocity().y, 1.0f, 1.0 / fps + 1e-3) << fps << " frames per second";
  }
}

TEST_F(PhysicsBodies, KinematicBodyStaysWhereItIsUntilMoved) {
  Rigidbody& rb = sphereBody("frozen", {0, 3, 0});
  rb.isKinematic = true;
  rb.addForce({100, 0, 0});
  steps(20);
  EXPECT_NEAR(rb.transform().position().y, 3.0f, 1e-5f);
  EXPECT_NEAR(rb.transform().position().x, 0.0f, 1e-5f);
  // Moved by game code, it is there for the others: a ray finds it at its new place.
  rb.transform().localPosition = {4, 3, 0};
  steps(1);
  auto hit = world->raycast({4, 10, 0}, {0, -1, 0}, 20.0f);
  ASSERT_TRUE(hit);
  EXPECT_EQ(&hit->collider->gameObject(), &rb.gameObject());
  EXPECT_NEAR(hit->point.y, 3.5f, 1e-3f);
  // Released, it falls.
  rb.isKinematic = false;
  steps(10);
  EXPECT_LT(rb.transform().position().y, 2.9f);
}

using PhysicsCallbacks = Fixture;

TEST_F(PhysicsCallbacks, TriggerReportsEnterEveryStepStayAndExitToBothSides) {
  // Whatever shape passes through, the zone hears of it while the two overlap.
  struct Car {
    const char* shape;
    float reach;  // from the car's middle to its front, along its way
    void (*build)(GameObject&);
  };
  const Car cars[] = {
      {"sphere", 0.5f, [](GameObject& o) { o.addComponent<SphereCollider>().radius = 0.5f; }},
      {"box", 0.5f, [](GameObject& o) { o.addComponent<BoxCollider>().size = {1, 1, 1}; }},
      {"box above its middle", 0.5f,
       [](GameObject& o) {
         auto& box = o.addComponent<BoxCollider>();
         box.size = {1, 1, 1};
         box.center = {0, 0.3f, 0};
       }},
      {"box turned 45 degrees", 0.7071f,
       [](GameObject& o) {
         o.transform().localRotation = glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 1, 0));
         o.addComponent<BoxCollider>().size = {1, 1, 1};
       }},
  };
  for (const Car& car : cars) {
    SCOPED_TRACE(car.shape);
    GameObject& zone = scene().createObject("Zone");
    zone.transform().localPosition = {0, 0, 10};
    auto& box = zone.addComponent<BoxCollider>();
    box.isTrigger = true;
    box.size = {4, 4, 2};
    auto& zoneEars = zone.addComponent<Listener>();

    GameObject& o = scene().createObject("Car");
    car.build(o);
    Rigidbody& rb = o.addComponent<Rigidbody>();
    rb.useGravity = false;
    rb.drag = 0.0f;
    auto& carEars = o.addComponent<Listener>();
    rb.setVelocity({0, 0, 10});  // 0.2 m per step: overlaps for z in (9 - reach, 11 + reach)

    int overlapping = 0;
    for (int i = 0; i < 100; ++i) {
      steps(1);
      // The step's sub-steps overlap the zone somewhere on the way from z - 0.2 to z.
      const float z = rb.transform().position().z;
      if (z > 9.0f - car.reach && z - 0.2f < 11.0f + car.reach) ++overlapping;
    }
    EXPECT_EQ(zoneEars.calls, (std::vector<std::string>{"enter Car", "exit Car"}));
    EXPECT_EQ(carEars.calls, (std::vector<std::string>{"enter Zone", "exit Zone"}));
    EXPECT_NEAR(zoneEars.stays, overlapping, 1);
    EXPECT_EQ(zoneEars.stays, carEars.stays);
    EXPECT_GE(overlapping, 13);
    e.destroy(zone);
    e.destroy(o);
    steps(1);
  }
}

TEST_F(PhysicsCallbacks, CollisionBeginComesOnceWithContactPointsFacingEachSide) {
  GameObject& g = ground();
  auto& groundEars = g.addComponent<Listener>();
  Rigidbody& rb = sphereBody("Ball", {0, 2, 0});
  auto& ballEars = rb.gameObject().addComponent<Listener>();
  steps(150);  // falls, settles and rests
  ASSERT_EQ(ballEars.calls, (std::vector<std::string>{"collision Ground"}));
  ASSERT_EQ(groundEars.calls, (std::vector<std::string>{"collision Ball"}));
  const Collision& c = ballEars.collisions.front();
  EXPECT_EQ(c.rigidbody, nullptr);  // the ground is static
  ASSERT_FALSE(c.contacts.empty());
  EXPECT_NEAR(c.contacts.front().point.y, 0.0f, 0.05f);
  EXPECT_GT(c.contacts.front().normal.y, 0.99f);  // from the ground towards the ball
  EXPECT_LT(c.relativeVelocity.y, -3.0f);         // it was falling at ~6 m/s
  EXPECT_LT(groundEars.collisions.front().contacts.front().normal.y, -0.99f);
  EXPECT_EQ(groundEars.collisions.front().rigidbody, &rb);
  EXPECT_NEAR(rb.transform().position().y, 0.5f, 0.02f);
}

TEST_F(PhysicsCallbacks, DestroyingEitherSideMidContactEndsItQuietly) {
  GameObject& zone = scene().createObject("Zone");
  auto& box = zone.addComponent<BoxCollider>();
  box.isTrigger = true;
  box.size = {10, 10, 10};
  auto& zoneEars = zone.addComponent<Listener>();
  Rigidbody& a = sphereBody("A", {0, 0, 0});
  Rigidbody& b = sphereBody("B", {2, 0, 0});
  a.useGravity = b.useGravity = false;
  auto& bEars = b.gameObject().addComponent<Listener>();
  steps(2);
  ASSERT_EQ(zoneEars.calls.size(), 2u);
  e.destroy(a.gameObject());
  steps(2);
  const int staysBefore = bEars.stays;
  e.destroy(zone);
  steps(3);
  EXPECT_EQ(bEars.calls, (std::vector<std::string>{"enter Zone"}));
  // The zone goes at the end of the frame: the physics step of that frame still sees it.
  EXPECT_EQ(bEars.stays, staysBefore + 1);
  EXPECT_EQ(scene().find("A"), nullptr);
}

using PhysicsLayers = Fixture;

TEST(PhysicsLayerMatrix, IgnoredLayerPairsPassThroughEachOther) {
  struct Case {
    int groundLayer, ballLayer;
    int ignoreA, ignoreB;  // the one pair switched off, -1 for none
    bool restsOnGround;
  };
  const Case cases[] = {
      {0, 8, 0, 8, false},    // the wheels' rule: default layer and train parts miss each other
      {8, 0, 0, 8, false},    // the matrix is symmetric
      {0, 8, -1, -1, true},   // everything collides by default
      {8, 8, 0, 8, true},     // train parts still meet each other
      {3, 8, 0, 8, true},     // other layers are unaffected
      {31, 31, 31, 31, false},
  };
  for (const Case& c : cases) {
    Engine local;
    auto& w = local.install(std::make_unique<PhysicsWorld>());
    if (c.ignoreA >= 0) w.ignoreLayerCollision(c.ignoreA, c.ignoreB);
    Scene& s = local.scenes().activeScene();
    GameObject& g = s.createObject("Ground");
    g.setLayer(c.groundLayer);
    g.transform().localPosition = {0, -0.5f, 0};
    g.addComponent<BoxCollider>().size = {10, 1, 10};
    GameObject& ball = s.createObject("Ball");
    ball.setLayer(c.ballLayer);
    ball.transform().localPosition = {0, 1, 0};
    ball.addComponent<SphereCollider>();
    ball.addComponent<Rigidbody>();
    for (int i = 0; i < 100; ++i) local.frame(kStep);
    const bool rests = ball.transform().position().y > 0.4f;
    EXPECT_EQ(rests, c.restsOnGround) << c.groundLayer << " x " << c.ballLayer;
  }
}

TEST_F(PhysicsLayers, IgnoringAPairLetsBodiesAlreadyTouchingPart) {
  ground(0.0f, 0);
  Rigidbody& rb = sphereBody("Ball", {0, 0.5f, 0});
  rb.gameObject().setLayer(8);
  steps(20);
  ASSERT_NEAR(rb.transform().position().y, 0.5f, 0.02f);
  world->ignoreLayerCollision(0, 8);
  steps(20);
  EXPECT_LT(rb.transform().position().y, 0.0f);
}

TEST_F(PhysicsLayers, RaycastSkipsTriggersAndMaskedLayers) {
  ground(0.0f, 0);
  GameObject& shelf = scene().createObject("Shelf");
  shelf.setLayer(5);
  shelf.transform().localPosition = {0, 2, 0};
  shelf.addComponent<BoxCollider>().size = {2, 0.2f, 2};
  GameObject& fog = scene().createObject("Fog");
  fog.transform().localPosition = {0, 4, 0};
  auto& t = fog.addComponent<BoxCollider>();
  t.isTrigger = true;
  t.size = {2, 1, 2};
  steps(1);
  auto hit = world->raycast({0, 10, 0}, {0, -2, 0}, 50.0f);
  ASSERT_TRUE(hit);
  EXPECT_EQ(&hit->collider->gameObject(), &shelf);
  EXPECT_NEAR(hit->distance, 7.9f, 1e-3f);
  auto below = world->raycast({0, 10, 0}, {0, -1, 0}, 50.0f, ~(1u << 5));
  ASSERT_TRUE(below);
  EXPECT_EQ(below->collider->gameObject().name(), "Ground");
  EXPECT_GT(below->normal.y, 0.99f);
  EXPECT_FALSE(world->raycast({0, 10, 0}, {0, -1, 0}, 5.0f));
  EXPECT_FALSE(world->raycast({0, 10, 0}, {0, 0, 0}, 50.0f));
  // A static collider moved by game code is found where it now stands.
  shelf.transform().localPosition = {0, 6, 0};
  steps(1);
  auto moved = world->raycast({0, 10, 0}, {0, -1, 0}, 50.0f);
  ASSERT_TRUE(moved);
  EXPECT_NEAR(moved->distance, 3.9f, 1e-3f);
}

using PhysicsSync = Fixture;

namespace {
MeshRef floorMesh(float half) {
  auto m = std::make_shared<Mesh>();
  m->positions = {{-half, 0, -half}, {half, 0, -half}, {half, 0, half}, {-half, 0, half}};
  m->indices = {0, 2, 1, 0, 3, 2};
  return m;
}
}  // namespace

TEST_F(PhysicsSync, MeshColliderSwitchedOffAndOnAtAnyMoment) {
  GameObject& upper = scene().createObject("Upper");
  auto& upperMesh = upper.addComponent<MeshCollider>();
  upperMesh.mesh = floorMesh(5);
  GameObject& lower = scene().createObject("Lower");
  lower.transform().localPosition = {0, -5, 0};
  lower.addComponent<MeshCollider>().mesh = floorMesh(5);
  Rigidbody& rb = sphereBody("Ball", {0, 1, 0});
  steps(60);
  ASSERT_NEAR(rb.transform().position().y, 0.5f, 0.05f);
  upperMesh.setEnabled(false);
  steps(80);
  EXPECT_NEAR(rb.transform().position().y, -4.5f, 0.05f);
  upperMesh.setEnabled(true);  // back in the world, above the ball: the ball stays below
  rb.transform().localPosition = {0, 1, 0};
  steps(60);
  EXPECT_NEAR(rb.transform().position().y, 0.5f, 0.05f);
}

TEST_F(PhysicsSync, BallsRestOnTheFacesAndEdgesOfAMesh) {
  // Two 45-degree faces along z, meeting at the origin: a groove (v) or a ridge (^),
  // wound either way. In the groove the ball rests on both faces, its centre r * sqrt(2)
  // above the bottom; on the ridge it balances on the edge, r above it.
  struct Case {
    const char* name;
    float slope;  // height gained per metre out from the middle
    bool flipWinding;
    glm::vec3 dropAt;
    float restHeight;
  };
  const float r = 0.5f;
  const Case cases[] = {
      {"groove", 1.0f, false, {0.3f, 1.5f, 0.0f}, r * std::sqrt(2.0f)},
      {"groove wound the other way", 1.0f, true, {-0.3f, 1.5f, 0.5f}, r * std::sqrt(2.0f)},
      {"ridge", -1.0f, false, {0.0f, 1.0f, 0.0f}, r},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto m = std::make_shared<Mesh>();
    const float h = c.slope * 2.0f;
    m->positions = {{-2, h, -5}, {0, 0, -5}, {2, h, -5}, {-2, h, 5}, {0, 0, 5}, {2, h, 5}};
    m->indices = {0, 3, 4, 0, 4, 1, 1, 4, 5, 1, 5, 2};
    if (c.flipWinding)
      for (std::size_t i = 0; i < m->indices.size(); i += 3) std::swap(m->indices[i + 1], m->indices[i + 2]);
    GameObject& track = scene().createObject("Track");
    track.addComponent<MeshCollider>().mesh = m;
    Rigidbody& rb = sphereBody("Ball", c.dropAt, r);
    steps(c.slope > 0 ? 200 : 30);
    EXPECT_NEAR(rb.transform().position().x, 0.0f, 0.02f);
    EXPECT_NEAR(rb.transform().position().y, c.restHeight, 0.02f);
    e.destroy(track);
    e.destroy(rb.gameObject());
    steps(1);
  }
}

TEST_F(PhysicsSync, ABallRollsAlongAMeshOfLargeOrTinyTrianglesWithoutSinking) {
  // The triangles found near a ball are kept while it moves a little; rolling on, it must
  // find the next ones, also where more lie near it than are kept.
  for (const float cell : {2.0f, 0.05f}) {
    SCOPED_TRACE(cell);
    auto m = std::make_shared<Mesh>();
    const int nx = static_cast<int>(12.0f / cell), nz = static_cast<int>(2.0f / cell);
    for (int j = 0; j <= nz; ++j)
      for (int i = 0; i <= nx; ++i) m->positions.push_back({cell * float(i) - 2.0f, 0.0f, cell * float(j) - 1.0f});
    for (int j = 0; j < nz; ++j)
      for (int i = 0; i < nx; ++i) {
        const auto a = std::uint32_t(j * (nx + 1) + i), b = a + 1, c = a + std::uint32_t(nx + 1), d = c + 1;
        m->indices.insert(m->indices.end(), {a, c, d, a, d, b});
      }
    GameObject& strip = scene().createObject("Strip");
    strip.addComponent<MeshCollider>().mesh = m;
    Rigidbody& rb = sphereBody("Ball", {0.0f, 0.5f, 0.0f});
    rb.setVelocity({4.0f, 0.0f, 0.0f});
    float lowest = 1.0f;
    for (int i = 0; i < 100; ++i) {
      steps(1);
      lowest = std::min(lowest, rb.transform().position().y);
    }
    EXPECT_GT(rb.transform().position().x, 4.0f);  // rolling, a little slower than it slid
    EXPECT_NEAR(lowest, 0.5f, 0.05f);
    e.destroy(strip);
    e.destroy(rb.gameObject());
    steps(1);
  }
}

TEST_F(PhysicsSync, ObjectsJoinAndLeaveAtRunTimeAndASceneChangeEmptiesTheWorld) {
  ground();
  steps(3);
  Rigidbody& late = sphereBody("Late", {0, 3, 0});
  GameObject& parked = scene().createObject("Parked");
  parked.setActive(false);
  parked.transform().localPosition = {3, 3, 0};
  parked.addComponent<SphereCollider>();
  parked.addComponent<Rigidbody>();
  steps(100);
  EXPECT_NEAR(late.transform().position().y, 0.5f, 0.02f);
  EXPECT_NEAR(parked.transform().position().y, 3.0f, 1e-6f);  // inactive: not simulated
  parked.setActive(true);
  steps(100);
  EXPECT_NEAR(parked.transform().position().y, 0.5f, 0.02f);

  e.scenes().add("Empty", [](SceneBuild&) {});
  e.scenes().loadScene("Empty");
  steps(2);
  EXPECT_FALSE(world->raycast({0, 10, 0}, {0, -1, 0}, 50.0f));
}

TEST_F(PhysicsSync, HingeHoldsAWheelOnItsAxle) {
  Rigidbody& frame = sphereBody("Frame", {0, 3, 0}, 0.2f, 5.0f);
  frame.isKinematic = true;
  Rigidbody& wheel = sphereBody("Wheel", {1, 3, 0}, 0.3f, 1.0f);
  wheel.maxAngularVelocity = 100.0f;
  auto& hinge = wheel.gameObject().addComponent<HingeJoint>();
  hinge.connectedBody = &frame;
  hinge.anchor = {-1, 0, 0};
  hinge.axis = {1, 0, 0};
  for (int i = 0; i < 50; ++i) {
    wheel.addTorque({5, 0, 0});
    steps(1);
  }
  // Gravity cannot pull it off its axle, which still turns freely.
  EXPECT_NEAR(glm::length(wheel.transform().position() - frame.transform().position()), 1.0f, 0.02f);
  EXPECT_GT(std::abs(wheel.angularVelocity().x), 10.0f);
}
