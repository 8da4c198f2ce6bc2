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

void addScenes(engine::Engine& e) {
  e.scenes().add("Menu", [](engine::SceneBuild&) {});
  e.scenes().add("level3", [](engine::SceneBuild&) {});
}

TEST(SaveProblemNotice, ShowsOutsideTheLevelsWhileTheStoreCannotSave) {
  engine::Engine e;
  e.install(std::make_unique<engine::ScreenGui>());
  engine::installStore(e, engine::PrefsStore::open("/dev/null/prefs.db"));
  trainsim::installSaveProblemNotice(e);
  addScenes(e);

  e.scenes().loadScene("Menu");
  e.frame(0.02);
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
  engine::Engine e;
  e.install(std::make_unique<engine::ScreenGui>());
  engine::installStore(e, engine::PrefsStore::inMemory());
  trainsim::installSaveProblemNotice(e);
  addScenes(e);
  e.scenes().loadScene("Menu");
  e.frame(0.02);
  const engine::ScreenText* text = noticeText(e);
  ASSERT_NE(text, nullptr);
  EXPECT_FALSE(text->isDrawn());
}

}  // namespace
