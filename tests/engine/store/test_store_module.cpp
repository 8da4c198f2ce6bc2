// The store inside the frame: what a frame wrote is on disk when the frame ends, and a
// scene change commits before the old scene goes.
#include "engine/store/store_module.hpp"
#include "store_test_support.hpp"

namespace {

using engine::Engine;
using engine::PrefsStore;

// Reads the file as the next run of the game would.
int onDisk(const std::filesystem::path& file, const char* key) { return PrefsStore::open(file)->getInt(key, -1); }

class Writer : public engine::Component {
 public:
  void update() override { engine::prefs().setInt("frames", ++frames_); }
  void onDestroy() override { engine::prefs().setInt("leftScene", 1); }

 private:
  int frames_ = 0;
};

}  // namespace

TEST(StoreModule, CommitsAtTheEndOfEachFrameAndAroundSceneChanges) {
  store_test::TempDir dir;
  const auto file = dir / "prefs.db";
  Engine e;
  engine::installStore(e, PrefsStore::open(file));
  e.scenes().add("A", [](engine::SceneBuild& b) { b.scene().createObject("w").addComponent<Writer>(); });
  e.scenes().add("B", [](engine::SceneBuild&) {});
  e.scenes().loadScene("A");
  e.frame(0.01);
  e.frame(0.01);
  EXPECT_EQ(onDisk(file, "frames"), 1);
  e.frame(0.01);
  EXPECT_EQ(onDisk(file, "frames"), 2);

  e.scenes().loadScene("B");
  e.frame(0.01);
  EXPECT_EQ(onDisk(file, "frames"), 3);
  EXPECT_EQ(onDisk(file, "leftScene"), 1);
  EXPECT_FALSE(e.service<PrefsStore>()->hasPendingChanges());
}
