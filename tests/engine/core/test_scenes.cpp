// The scene catalogue and loading.
#include <gtest/gtest.h>

#include "engine/core/core.hpp"
#include "tests/support/recorder.hpp"

using namespace engine;
using testing_support::Calls;
using testing_support::Recorder;
using testing_support::runFrames;

namespace {

// Sees, in its awake, whether the object created after it already exists.
class Peer : public Component {
 public:
  // The lookup works only if the builder has finished before awake runs, as "later" is created
  // after this component.
  void awake() override { sawLater = engine().find("later") != nullptr; }
  bool sawLater = false;
};

// The order of the add calls gives the build indices that the tests use: Start 0, Level3 1, Staged
// 2.
struct ScenesTest : ::testing::Test {
  Calls calls;
  Engine e;
  void SetUp() override {
    e.scenes().add("Start", [](SceneBuild&) {});
    e.scenes().add("Level3", [this](SceneBuild& b) {
      b.scene().createObject("first").addComponent<Peer>();
      b.scene().createObject("later").addComponent<Recorder>(calls, "later");
    });
    e.scenes().add("Staged", [](SceneBuild& b) {
      b.scene().createObject("root");
      // i is captured by value because the stages run in later frames, when the loop is long over.
      for (int i = 0; i < 3; ++i) b.stage([i](Scene& s) { s.createObject("part" + std::to_string(i)); });
    });
  }
};

}  // namespace

TEST_F(ScenesTest, NamesMatchWithoutCaseAndTheSceneReportsItsOwnName) {
  LogCapture log;
  EXPECT_EQ(e.scenes().indexOf("level3"), 1);
  ASSERT_TRUE(e.scenes().loadScene("level" + std::to_string(3)));
  EXPECT_EQ(e.scenes().activeSceneName(), "");  // replaced at the end of the frame
  runFrames(e, 1);
  EXPECT_EQ(e.scenes().activeSceneName(), "Level3");
  EXPECT_TRUE(log.contains("scene loaded: Level3"));
  // Every object exists before the first awake of a loaded scene.
  EXPECT_TRUE(e.find("first")->getComponent<Peer>()->sawLater);

  EXPECT_TRUE(e.scenes().loadScene(0));
  runFrames(e, 1);
  EXPECT_EQ(e.scenes().activeScene().buildIndex(), 0);
  // The recorder went with the old scene, and "Start" creates nothing that could write after it.
  EXPECT_EQ(calls.back(), "later.onDestroy");
}

TEST_F(ScenesTest, UnknownScenesAreLoggedAndNothingChanges) {
  LogCapture log;
  EXPECT_FALSE(e.scenes().loadScene("Level99"));
  // Only indices 0 to 2 exist.
  EXPECT_FALSE(e.scenes().loadScene(17));
  EXPECT_EQ(e.scenes().loadSceneAsync("nowhere"), nullptr);
  EXPECT_TRUE(log.contains("Level99"));
  // A frame has to pass, since a scene change wrongly queued above would take effect only at its
  // end.
  runFrames(e, 1);
  EXPECT_EQ(e.scenes().activeSceneName(), "");
}

TEST_F(ScenesTest, BackgroundLoadReportsProgressStageByStage) {
  int notified = 0;
  e.scenes().addSceneLoadedListener([&](Scene& s) {
    EXPECT_EQ(s.name(), "Staged");
    ++notified;
  });
  auto load = e.scenes().loadSceneAsync("staged");
  ASSERT_TRUE(load);
  // Set before the first frame, so the scene is built but held back.
  load->allowSceneActivation = false;
  std::vector<float> progress{load->progress()};
  for (int i = 0; i < 6; ++i) {
    runFrames(e, 1);
    progress.push_back(load->progress());
  }
  // The builder and its three stages make four parts, one for each frame, so each adds 0.25. The
  // value then stays at 1.0, as the finished scene waits for permission.
  EXPECT_EQ(progress, (std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.0f, 1.0f}));
  EXPECT_FALSE(load->isDone());
  EXPECT_EQ(notified, 0);

  load->allowSceneActivation = true;
  // One frame is enough to activate, because nothing is left to build.
  runFrames(e, 1);
  EXPECT_TRUE(load->isDone());
  EXPECT_EQ(notified, 1);
  EXPECT_NE(e.find("part2"), nullptr);
}

TEST_F(ScenesTest, PersistentObjectsSurviveLoads) {
  GameObject& keeper = e.createObject("AdManager");
  keeper.addComponent<Recorder>(calls, "keeper");
  // Without this the first load would destroy the object together with its scene.
  e.dontDestroyOnLoad(keeper);
  e.scenes().loadScene("Level3");
  runFrames(e, 1);
  e.scenes().loadScene("Start");
  runFrames(e, 1);
  // Comparing addresses shows that it is the same object, not a new one under the same name.
  EXPECT_EQ(e.find("AdManager"), &keeper);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "keeper.onDestroy"), 0);
  EXPECT_GT(std::count(calls.begin(), calls.end(), "keeper.update"), 0);
}
