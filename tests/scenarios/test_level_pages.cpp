// The pages over a level's HUD: the pause panel's CONTROLS button opens the controls page
// (the second pause page) in the panel's place, its resume goes back to the panel, and its
// HELP button ends the pause and shows the help pages, which run the game again when the
// third is tapped away.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/scenarios/level_run.hpp"

namespace {

using level_run::LevelRun;

struct Pages {
  LevelRun run{nlohmann::json::parse(R"({
    "scene": "Level1", "stops": 1, "trainStart": 40,
    "route": {"segments": [{"straight": 600}]},
    "stations": [{"stop": 560}],
    "scenery": {"trees": 0, "houses": 0}
  })"),
               1};
  engine::LiveInputSource* input = dynamic_cast<engine::LiveInputSource*>(run.e.service<engine::Input>()->source());

  const engine::ScreenImage* image(const char* name) const {
    engine::GameObject* o = run.e.find(name);
    return o ? o->getComponent<engine::ScreenImage>() : nullptr;
  }
  bool shown(const char* name) const {
    const auto* i = image(name);
    return i && i->isDrawn();
  }
  void tap(const char* name) {
    const auto* i = image(name);
    ASSERT_NE(i, nullptr) << name;
    input->push(engine::InputEvent::pointerDown(i->screenRect().center()));
    run.e.frame(level_run::kFrame);
    input->push(engine::InputEvent::pointerUp());
    run.e.frame(level_run::kFrame);
  }
  float timeScale() const { return run.e.time().timeScale(); }
};

}  // namespace

TEST(LevelPages, TheControlsPageTakesThePausePanelsPlaceAndLeadsToTheHelp) {
  Pages p;
  EXPECT_FALSE(p.run.e.find("Pausepage"));  // hidden from the first frame
  EXPECT_FALSE(p.shown("ControlsBtn"));
  p.input->push(engine::InputEvent::back());
  p.run.e.frame(level_run::kFrame);
  ASSERT_TRUE(p.shown("Resume"));
  EXPECT_TRUE(p.shown("ControlsBtn"));

  p.tap("ControlsBtn");
  EXPECT_TRUE(p.run.e.find("Pausepage"));
  EXPECT_FALSE(p.shown("Resume"));  // the panel gives way to the page
  EXPECT_EQ(p.timeScale(), 0.0f);
  p.tap("resume");
  EXPECT_FALSE(p.run.e.find("Pausepage"));
  EXPECT_TRUE(p.shown("Resume"));  // back to the panel, still paused
  EXPECT_EQ(p.timeScale(), 0.0f);

  p.tap("ControlsBtn");
  p.tap("HelpBtn");
  EXPECT_FALSE(p.run.e.find("Pausepage"));
  EXPECT_FALSE(p.shown("Resume"));
  ASSERT_TRUE(p.shown("help"));
  EXPECT_EQ(p.timeScale(), 0.0f);
  for (int page = 0; page < 3; ++page) {
    EXPECT_TRUE(p.shown("help")) << "page " << page + 1;
    p.tap("help");
  }
  EXPECT_FALSE(p.shown("help"));
  EXPECT_EQ(p.timeScale(), 1.0f);
  EXPECT_EQ(p.run.scene, "Level1");
}

TEST(LevelPages, TheBackKeyOnTheControlsPageBringsThePanelBack) {
  Pages p;
  p.input->push(engine::InputEvent::back());
  p.run.e.frame(level_run::kFrame);
  p.tap("ControlsBtn");
  ASSERT_TRUE(p.run.e.find("Pausepage"));
  p.input->push(engine::InputEvent::back());
  p.run.e.frame(level_run::kFrame);
  p.run.e.frame(level_run::kFrame);
  EXPECT_FALSE(p.run.e.find("Pausepage"));
  EXPECT_TRUE(p.shown("Resume"));
  EXPECT_EQ(p.timeScale(), 0.0f);
}
