// The driving controls as the level HUD lays them out, driven by a script as the runner
// drives them.
#include <gtest/gtest.h>

#include "content/drive_hud.hpp"
#include "engine/gui/gui.hpp"
#include "engine/input/input.hpp"
#include "engine/platform/desktop_input.hpp"
#include "engine/store/store_module.hpp"
#include "game/screens/train_selection.hpp"
#include "game/shell/prefs_keys.hpp"
#include "tests/support/recorder.hpp"

using namespace game::driving;

namespace {

std::unique_ptr<engine::InputSource> scripted(const char* script) {
  engine::InputScript parsed = engine::parseInputScript(script);
  // The message after << is evaluated only when the check fails, so the error is not dereferenced
  // for a script that parsed well.
  EXPECT_TRUE(parsed.ok()) << parsed.error->message;
  return std::make_unique<engine::ScriptedInputSource>(std::move(parsed.events));
}

// One engine with the HUD loaded and started. The order matters: statics are cleared first because
// the lever's speed and braking are static and outlive a test, then the GUI, input and store go
// in, and only then is the scene loaded. The scene builder captures this, so a HudRun must stay
// where it was constructed.
struct HudRun {
  explicit HudRun(engine::EngineConfig config, const char* script = "") : HudRun(config, scripted(script)) {}
  HudRun(engine::EngineConfig config, std::unique_ptr<engine::InputSource> source) : e(config) {
    game::driving::resetStatics();
    e.install(std::make_unique<engine::ScreenGui>());
    e.install(std::make_unique<engine::Input>(std::move(source)));
    // Has to be stored before the scene starts, since the lever takes its limit from the selected
    // train. Train 8 gives the limit of 100 that the tests expect.
    engine::installStore(e, engine::PrefsStore::inMemory()).setInt(game::keys::SelectedTrainNumber, 8);
    e.scenes().add("HudTest", [this](engine::SceneBuild& b) { hud = content::buildDriveHud(b.scene()); });
    e.scenes().loadScene("HudTest");
    testing_support::runFrames(e, 2);  // loaded, then started
  }
  // Leaves clean statics behind even when a test returns early.
  ~HudRun() { game::driving::resetStatics(); }
  const engine::ScreenImage& imageOf(const char* name) const {
    return *e.find(name)->getComponent<engine::ScreenImage>();
  }
  // Declared before hud, so it is destroyed after it: the pointers in hud lead to objects that the
  // engine owns.
  engine::Engine e;
  content::DriveHud hud;
};

}  // namespace

TEST(DriveHud, ControlsSitUnderThePlayersThumbsOnEveryScreen) {
  for (engine::EngineConfig size : {engine::EngineConfig{1280, 800}, engine::EngineConfig{1920, 1080},
                                    engine::EngineConfig{2400, 1080}}) {
    SCOPED_TRACE(testing::Message() << size.screenWidth << "x" << size.screenHeight);
    HudRun run(size);
    const auto w = static_cast<float>(size.screenWidth);
    const auto h = static_cast<float>(size.screenHeight);
    for (const char* name : {"SliderBG", "SliderThumb", "BrakeBtn", "ZoomSliderTempBg", "ZoomSlider", "ZoomBg",
                             "AccelBg", "Accel"}) {
      const engine::PixelRect r = run.imageOf(name).screenRect();
      EXPECT_GT(r.width, 0.0f) << name;
      // Touching the edge of the screen counts as being on it, but no part of a control may go
      // beyond.
      EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.right() <= w && r.top() <= h) << name;
    }
    for (const char* name : {"OutPutValueText", "min", "max", "output", "SliderValue"})
      EXPECT_NE(run.e.find(name), nullptr) << name;
    EXPECT_EQ(run.e.find("SliderValue")->getComponent<engine::ScreenText>()->text, "");

    const vSliderRam& lever = *run.hud.lever;
    // The lever belongs to the right quarter of the screen and the zoom to the left one. At 1280
    // pixels wide that means right of 960 and left of 320.
    EXPECT_GT(run.imageOf("SliderBG").screenRect().x, w * 0.75f);
    EXPECT_LT(run.imageOf("ZoomBg").screenRect().right(), w * 0.25f);
    EXPECT_LT(run.imageOf("BrakeBtn").screenRect().right(), run.imageOf("SliderThumb").screenRect().x);
    // The knob rests at the bottom of its travel, which is speed zero.
    EXPECT_NEAR(lever.SliderThumb->transform().position().y, lever.minY, 1e-6f);
    EXPECT_GT(lever.maxY - lever.minY, 0.3f);
    EXPECT_EQ(lever.maxLimit, 100.0f);
    // The zoom knob's travel lies on its background.
    const engine::PixelRect bg = run.imageOf("ZoomBg").screenRect();
    // The knob's centre travels between 0.37 and 0.61 of the height, so the background has to
    // reach half a knob further at both ends, give or take a pixel. At 800 pixels high the centre
    // moves between 296 and 488.
    EXPECT_LE(bg.y, 0.37f * h - run.imageOf("ZoomSlider").screenRect().height * 0.5f + 1.0f);
    EXPECT_GE(bg.top(), 0.61f * h + run.imageOf("ZoomSlider").screenRect().height * 0.5f - 1.0f);
  }
}

// From a small phone to a large monitor every label is at least the HUD's smallest size,
// on the screen, and carries a dark shadow so that it reads over sky and fields alike; the
// speed and its unit sit on their dark backing.
TEST(DriveHud, EveryLabelReadsFromAPhoneToALargeMonitor) {
  for (engine::EngineConfig size : {engine::EngineConfig{800, 480}, engine::EngineConfig{2560, 1440}}) {
    SCOPED_TRACE(testing::Message() << size.screenWidth << "x" << size.screenHeight);
    engine::Engine e(size);
    game::driving::resetStatics();
    e.install(std::make_unique<engine::ScreenGui>());
    e.install(std::make_unique<engine::Input>(scripted("")));
    engine::installStore(e, engine::PrefsStore::inMemory());
    content::DriveHud hud;
    e.scenes().add("HudTest", [&](engine::SceneBuild& b) { hud = content::buildDriveHud(b.scene(), {true}); });
    e.scenes().loadScene("HudTest");
    testing_support::runFrames(e, 3);
    ASSERT_NE(hud.speed, nullptr);
    const auto w = float(size.screenWidth), h = float(size.screenHeight);
    int labels = 0;
    for (const auto& o : e.scenes().activeScene().objects()) {
      const auto* text = o->getComponent<engine::ScreenText>();
      // Shadows are texts themselves and would need shadows of their own if they were counted.
      // Empty labels show nothing, so they are left out too.
      if (!text || text->text.empty() || o->getComponent<content::TextShadow>()) continue;
      ++labels;
      EXPECT_GE(text->fontSize, content::kMinHudFontSize) << o->name();
      const engine::PixelRect r = text->screenRect();
      EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.right() <= w && r.top() <= h) << o->name();
      bool shadowed = false;
      // A label's shadow is a child object carrying TextShadow; one such child is enough.
      for (const engine::Transform* child : o->transform().children())
        shadowed = shadowed || child->gameObject().getComponent<content::TextShadow>() != nullptr;
      EXPECT_TRUE(shadowed) << o->name();
    }
    // Without a minimum the loop above would also pass on a HUD that had no labels.
    EXPECT_GE(labels, 6);
    const engine::PixelRect back = e.find("SpeedReadoutBg")->getComponent<engine::ScreenImage>()->screenRect();
    const engine::PixelRect speed = hud.speed->screenRect();
    EXPECT_TRUE(speed.x >= back.x && speed.right() <= back.right() && speed.y >= back.y && speed.top() <= back.top());
    EXPECT_GE(back.height, 100.0f);
    game::driving::resetStatics();
  }
}

TEST(DriveHud, ScriptDragsTheLeverToTheTopAndTheBrakeBringsItBack) {
  // Touch positions are fractions of the screen, and @name stands for the place of that control.
  // The first finger ends at 0.95 of the height, well above the knob's travel, so the lever must
  // stop at its top.
  HudRun run({1920, 1080},
             "0.1 touch 0 began @SliderThumb\n"
             "0.3 touch 0 moved 0.95 0.95\n"
             "0.5 touch 0 ended 0.95 0.95\n"
             // The zoom knob, with the other thumb, in steps a finger makes.
             "0.6 touch 1 began 0.06 0.49\n"
             "0.65 touch 1 moved 0.06 0.475\n"
             "0.7 touch 1 moved 0.06 0.46\n"
             "0.75 touch 1 moved 0.06 0.445\n"
             "0.8 touch 1 moved 0.06 0.43\n"
             "0.85 touch 1 moved 0.06 0.415\n"
             "0.9 touch 1 moved 0.06 0.41\n"
             "0.95 touch 1 ended\n"
             "1.0 press @BrakeBtn\n"
             "3.0 release\n");
  // Just after the first finger lifts at 0.5 s: the speed must hold without it. The next wait ends
  // between the second finger's last move and the brake.
  testing_support::runSeconds(run.e, 0.55);
  EXPECT_EQ(vSliderRam::TrainSpeedValue, 100);
  testing_support::runSeconds(run.e, 0.4);
  EXPECT_EQ(run.hud.zoom->ZoomValue, 20);  // 0.41 x -98 + 60 = 19.82
  // Brings the time to about 2.45 s, with the brake held since 1.0 s. Under a second and a half
  // has to be enough to go from 100 to 0.
  testing_support::runSeconds(run.e, 1.5);
  EXPECT_TRUE(vSliderRam::isBraking);
  EXPECT_EQ(vSliderRam::TrainSpeedValue, 0);
  // Past the release at 3.0 s, so the braking flag must have cleared.
  testing_support::runSeconds(run.e, 1.0);
  EXPECT_FALSE(vSliderRam::isBraking);
}

// On the desktop the mouse is a finger: pressed on the knob and dragged, it moves the lever.
TEST(DriveHud, TheMouseDragsTheLeverKnobAsAFingerDoes) {
  auto source = std::make_unique<engine::DesktopInputSource>(std::vector<engine::ControlBinding>{});
  // Taken before the source is moved into the engine, which owns it from then on. The pointer is
  // good for as long as run lives.
  engine::DesktopInputSource* mouse = source.get();
  HudRun run({1280, 800}, std::move(source));
  const engine::PixelRect knob = run.imageOf("SliderThumb").screenRect();
  mouse->push(engine::InputEvent::pointerDown(knob.center()));
  testing_support::runFrames(run.e, 1);
  for (int i = 1; i <= 10; ++i) {
    // Each move is measured from the knob's first centre, not from where it is now. The 3 pixels
    // sideways stand for a hand that does not move quite straight.
    mouse->push(engine::InputEvent::pointerMove(knob.center() + glm::vec2(3.0f, 40.0f * float(i))));
    testing_support::runFrames(run.e, 1);
  }
  testing_support::runFrames(run.e, 1);
  // canMove is true while the knob is held and goes false on release.
  EXPECT_TRUE(run.hud.lever->canMove);
  EXPECT_EQ(vSliderRam::TrainSpeedValue, 100);  // train 8's limit: 400 px is past the top
  mouse->push(engine::InputEvent::pointerUp());
  testing_support::runFrames(run.e, 2);
  EXPECT_FALSE(run.hud.lever->canMove);
  EXPECT_EQ(vSliderRam::TrainSpeedValue, 100);  // the knob stays where it was let go
}
