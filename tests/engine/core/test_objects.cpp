// Objects, components and their hooks.
#include <gtest/gtest.h>

#include "engine/core/core.hpp"
#include "tests/support/recorder.hpp"

using namespace engine;
using testing_support::Calls;
using testing_support::Recorder;
using testing_support::runFrames;

namespace {

// Members are built in the order written and destroyed in reverse: the list outlives the engine
// whose components write to it, and the scene reference needs the engine first. That reference is
// good only while the starting scene stays active, so tests using it must not load another.
struct ObjectsTest : ::testing::Test {
  Calls calls;
  Engine e;
  Scene& scene = e.scenes().activeScene();
};

}  // namespace

TEST_F(ObjectsTest, StartRunsOnceBeforeTheFirstUpdateOfTheFirstFrameItIsActiveAndEnabled) {
  // Hides the imported helper of the same name. With longer frames, fixedUpdate entries would turn
  // up in the lists below.
  auto runFrames = [this](int n) { testing_support::runFrames(e, n, 0.001); };  // no physics step
  GameObject& o = scene.createObject("o");
  // Has to come before addComponent, which would otherwise wake the component at once.
  o.setActive(false);
  Recorder& r = o.addComponent<Recorder>(calls, "");
  r.setEnabled(false);
  runFrames(2);
  EXPECT_TRUE(calls.empty());  // an inactive object does not even wake

  o.setActive(true);
  EXPECT_EQ(calls, (Calls{"awake"}));
  runFrames(1);
  EXPECT_EQ(calls, (Calls{"awake"}));  // still disabled: no start

  r.setEnabled(true);
  runFrames(2);
  // "start" stands once, although two frames ran.
  Calls expected = {"awake", "onEnable", "start", "update", "lateUpdate", "onGui", "update", "lateUpdate", "onGui"};
  EXPECT_EQ(calls, expected);

  calls.clear();
  o.setActive(false);
  o.setActive(true);
  runFrames(1);
  // Switching off and on reaches the hooks at once, without a frame between, and repeats neither
  // "awake" nor "start".
  EXPECT_EQ(calls, (Calls{"onDisable", "onEnable", "update", "lateUpdate", "onGui"}));
}

TEST_F(ObjectsTest, DeactivatingAParentDisablesItsSubtree) {
  GameObject& parent = scene.createObject("parent");
  GameObject& child = scene.createObject("child", &parent.transform());
  child.addComponent<Recorder>(calls, "child");
  calls.clear();
  parent.setActive(false);
  // The child's own flag is untouched; only the state worked out through its parents changes.
  EXPECT_TRUE(child.activeSelf());
  EXPECT_FALSE(child.activeInHierarchy());
  EXPECT_EQ(calls, (Calls{"child.onDisable"}));
  runFrames(e, 1);
  EXPECT_EQ(calls.size(), 1u);
  // A child switched off stays off when its parent comes back.
  child.setActive(false);
  parent.setActive(true);
  EXPECT_FALSE(child.activeInHierarchy());
  // Still the single onDisable: switching off a child that is already inactive through its parent
  // calls nothing, and the parent's return does not enable it.
  EXPECT_EQ(calls.size(), 1u);
}

namespace {

// Hides its own object when it wakes, as a pop-up does.
struct HidesItself : Component {
  // Set only after addComponent returns, by which time awake has already run. So awake must not
  // use it, and an onEnable called during creation would go through a null pointer.
  Calls* calls = nullptr;
  void awake() override { gameObject().setActive(false); }
  void onEnable() override { calls->push_back("onEnable"); }
  void start() override { calls->push_back("start"); }
  void update() override { calls->push_back("update"); }
};

}  // namespace

TEST_F(ObjectsTest, AComponentThatHidesItsObjectInAwakeIsEnabledOnlyWhenShown) {
  GameObject& o = scene.createObject("popup");
  auto& c = o.addComponent<HidesItself>();
  c.calls = &calls;
  runFrames(e, 1);
  EXPECT_TRUE(calls.empty());
  // If showing the object ran awake a second time, it would hide itself again and the list would
  // stay empty.
  o.setActive(true);
  runFrames(e, 1);
  EXPECT_EQ(calls, (Calls{"onEnable", "start", "update"}));
}

TEST_F(ObjectsTest, LookUpsSkipInactiveSubtrees) {
  GameObject& hud = scene.createObject("HUD");
  GameObject& pause = scene.createObject("PauseBtn", &hud.transform());
  pause.setTag("Button");
  scene.createObject("Other").setTag("Button");
  EXPECT_EQ(e.find("PauseBtn"), &pause);
  EXPECT_EQ(e.find("HUD/PauseBtn"), &pause);
  EXPECT_EQ(e.findAllWithTag("Button").size(), 2u);
  hud.setActive(false);
  EXPECT_EQ(e.find("PauseBtn"), nullptr);
  EXPECT_EQ(e.find("HUD/PauseBtn"), nullptr);
  // "Other" is outside the HUD and is still found.
  EXPECT_EQ(e.findAllWithTag("Button").size(), 1u);
  // The transform still reaches inactive children.
  EXPECT_EQ(hud.transform().find("PauseBtn"), &pause.transform());
}

TEST_F(ObjectsTest, DestructionWaitsForTheEndOfTheFrameAndTakesTheSubtree) {
  class SelfDestruct : public Component {
   public:
    // The result goes out through a reference because the component itself is gone once the frame
    // ends.
    explicit SelfDestruct(bool& stillThere) : stillThere_(stillThere) {}
    void update() override {
      engine().destroy(gameObject());
      // Looked up right after destroy, within the same update, to show that the call only marks
      // the subtree.
      stillThere_ = engine().find("child") != nullptr;
    }

   private:
    bool& stillThere_;
  };
  bool stillThere = false;
  GameObject& root = scene.createObject("root");
  GameObject& child = scene.createObject("child", &root.transform());
  child.addComponent<Recorder>(calls, "child");
  root.addComponent<SelfDestruct>(stillThere);
  runFrames(e, 1);
  EXPECT_TRUE(stillThere);
  EXPECT_EQ(e.find("root"), nullptr);
  EXPECT_EQ(e.find("child"), nullptr);
  EXPECT_EQ(calls.back(), "child.onDestroy");
  EXPECT_TRUE(scene.objects().empty());
  EXPECT_TRUE(scene.components().empty());
}

TEST_F(ObjectsTest, AComponentAddedToADyingObjectGoesWithIt) {
  GameObject& o = scene.createObject("o");
  e.destroy(o);
  // The object is marked but not yet removed, so the reference to it still works here. After the
  // frame below, both it and the new component are gone and must not be touched.
  Recorder& late = o.addComponent<Recorder>(calls, "late");
  EXPECT_TRUE(late.destroyPending());
  runFrames(e, 1);
  EXPECT_TRUE(scene.components().empty());
  // No hook ran at all, not even awake or onDestroy.
  EXPECT_TRUE(calls.empty());
}

TEST_F(ObjectsTest, ExceptionInAHookIsLoggedAndTheFrameGoesOn) {
  class Faulty : public Component {
   public:
    void update() override { throw std::runtime_error("broken"); }
  };
  LogCapture log;
  // The faulty component is created before the good one, whose update must run all the same.
  scene.createObject("bad").addComponent<Faulty>();
  scene.createObject("good").addComponent<Recorder>(calls, "good");
  runFrames(e, 1);
  EXPECT_TRUE(log.contains("broken"));
  EXPECT_NE(std::find(calls.begin(), calls.end(), "good.update"), calls.end());
}

TEST(Transform, WorldPoseFollowsTheParentAndReparentingKeepsIt) {
  Engine e;
  Scene& s = e.scenes().activeScene();
  GameObject& a = s.createObject("a");
  GameObject& b = s.createObject("b");
  a.transform().localPosition = {10, 0, 0};
  a.transform().setLocalEulerAngles({0, 90, 0});
  b.transform().localPosition = {0, 0, 5};
  // Keeps the world position by rewriting the local one: b lies at (-10, 0, 5) from a, which in
  // a's frame, turned by 90 degrees, is (-5, 0, -10).
  b.transform().setParent(&a.transform());
  EXPECT_NEAR(glm::distance(b.transform().position(), glm::vec3(0, 0, 5)), 0.0f, 1e-4f);
  a.transform().localPosition = {20, 0, 0};
  // The parent moved by 10 along x, and the child moves with it by the same amount.
  EXPECT_NEAR(glm::distance(b.transform().position(), glm::vec3(10, 0, 5)), 0.0f, 1e-4f);
  // Forward is +z before rotation; 90 degrees about y turns it to +x.
  EXPECT_NEAR(glm::distance(a.transform().forward(), glm::vec3(1, 0, 0)), 0.0f, 1e-5f);
  // Euler angles come back as written.
  b.transform().setLocalEulerAngles({10, 20, 30});
  glm::vec3 back = b.transform().localEulerAngles();
  EXPECT_NEAR(back.x, 10, 1e-3);
  EXPECT_NEAR(back.y, 20, 1e-3);
  EXPECT_NEAR(back.z, 30, 1e-3);
}
