// The "Progress cannot be saved" line: on the screens outside the levels while the store
// cannot write, drawn but never in the way of a tap, and absent while saving works.
#include <gtest/gtest.h>

#include "apps/trainsim/save_notice.hpp"
#include "engine/gui/gui.hpp"
#include "engine/store/store_module.hpp"

namespace {

const engine::ScreenText* noticeText(const engine::Engine& e) {
  const engine::ScreenElement* element = engine::ScreenGui::findElement(e, "SaveProblemText");
  return dynamic_cast<const engine::ScreenText*>(element);
}

// An engine with the notice, the given store and two empty scenes, standing on "Menu".
struct MenuWithNotice {
  engine::Engine e;
  explicit MenuWithNotice(std::unique_ptr<engine::PrefsStore> store) {
    e.install(std::make_unique<engine::ScreenGui>());
    engine::installStore(e, std::move(store));
    trainsim::installSaveProblemNotice(e);
    e.scenes().add("Menu", [](engine::SceneBuild&) {});
    e.scenes().add("level3", [](engine::SceneBuild&) {});
    e.scenes().loadScene("Menu");
    e.frame(0.02);
  }
};

TEST(SaveProblemNotice, ShowsOutsideTheLevelsWhileTheStoreCannotSave) {
  MenuWithNotice run(engine::PrefsStore::open("/dev/null/prefs.db"));
  engine::Engine& e = run.e;
  const engine::ScreenText* text = noticeText(e);
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(text->isDrawn());
  EXPECT_EQ(text->text, "Progress cannot be saved: /dev/null is not a folder");
  // Above everything, yet nothing a screen hit-tests: only its own images take taps.
  EXPECT_GT(text->depth(), 1000.0f);

  e.scenes().loadScene("level3");
  e.frame(0.02);
  EXPECT_EQ(noticeText(e), nullptr);
}

TEST(SaveProblemNotice, AbsentWhileSavingWorks) {
  MenuWithNotice run(engine::PrefsStore::inMemory());
  const engine::ScreenText* text = noticeText(run.e);
  ASSERT_NE(text, nullptr);
  EXPECT_FALSE(text->isDrawn());
}

}  // namespace
