// The pause page, the help pages, the camera pan, the text box and the level intro.
#include "tests/game/driving/driving_fixture.hpp"

using namespace game::driving;
using engine::InputEvent;

namespace {

class OverlayTest : public driving_test::DrivingFixture {
 protected:
  // Press and release each get a frame of their own, so the components see the press in one update
  // and the release in a later one. The pointer is up again on return, so taps can be chained.
  void tap(glm::vec2 at) {
    live->push(InputEvent::pointerDown(at));
    frame();
    live->push(InputEvent::pointerUp());
    frame();
  }
  void tap(const engine::ScreenImage& image) { tap(image.screenRect().center()); }
};

}  // namespace

TEST_F(OverlayTest, ThePausePageHidesAtStartAndItsButtonsLeaveTheLevel) {
  const struct {
    const char* button;
    const char* scene;  // null: stays in the level
  } cases[] = {{"home", "Menu"}, {"retry", "Loading"}, {"resume", nullptr}};
  for (const char* name : {"Menu", "Loading"}) e.scenes().add(name, [](engine::SceneBuild&) {});
  for (const auto& c : cases) {
    // The level is whichever scene is active now: the retry case builds its page in the empty Menu
    // scene that the home case loaded, and the resume case in Loading. Comparing this address with
    // scene() later tells whether the tap left it.
    engine::Scene& level = scene();
    engine::GameObject& page = level.createObject("Pausepage");
    auto& pause = page.addComponent<Pausepage>();
    pause.home = &image("home", {0.3f, 0.5f, 5.0f}, &page.transform());
    pause.retry = &image("retry", {0.5f, 0.5f, 5.0f}, &page.transform());
    pause.resume = &image("resume", {0.7f, 0.5f, 5.0f}, &page.transform());
    // Each button is an 80 by 80 square centred on its anchor, so a tap at the centre of one
    // misses the other two.
    for (auto* b : {pause.home, pause.retry, pause.resume}) b->pixelInset = {-40, -40, 80, 80};
    frame();
    EXPECT_FALSE(page.activeSelf());
    EXPECT_EQ(pause.allTextures.size(), 3u);
    // The lookup goes through the page's transform because the page is inactive by now.
    engine::ScreenImage* button = page.transform().find(c.button)->gameObject().getComponent<engine::ScreenImage>();
    tap(*button);  // hidden: nothing happens
    EXPECT_EQ(&scene(), &level) << c.button;
    pause.Show();
    // Time is frozen as it would be during a pause. The buttons must still react, and the scale of
    // 1 checked after leaving can then only come from the button.
    e.time().setTimeScale(0.0f);
    tap(*button);
    if (c.scene) {
      EXPECT_EQ(e.scenes().activeSceneName(), c.scene);
      EXPECT_EQ(e.time().timeScale(), 1.0f);
    } else {
      EXPECT_EQ(&scene(), &level);
      EXPECT_FALSE(page.activeSelf());  // back to what was under it
      // Only the resume case stays in its scene, so its page would still be there for a case added
      // after it. The new name keeps the two apart.
      page.setName("used");
    }
  }
}

namespace {

class HelpTest : public OverlayTest {
 protected:
  // The fields are filled in before the frame that starts the component. The order of helptex is
  // the page order: index 0 is what Show puts up, and each tap moves on by one.
  HelpTest() {
    engine::GameObject& o = scene().createObject("HelpImage");
    helpImage = &o.addComponent<HelpImage>();
    help = &image("help", {0.5f, 0.5f, 50.0f}, &o.transform());
    help->pixelInset = {-600, -380, 1200, 760};
    helpImage->help = help;
    for (const char* page : {"help_1", "help_2", "help_3"}) helpImage->helptex.push_back(engine::Texture::named(page));
    frame();
  }
  HelpImage* helpImage = nullptr;
  engine::ScreenImage* help = nullptr;
};

}  // namespace

TEST_F(HelpTest, ThreePagesCloseOnTheThirdTapAndTheGameRunsAgain) {
  EXPECT_EQ(HelpImage::instance, helpImage);
  helpImage->Show();
  EXPECT_EQ(e.time().timeScale(), 0.0f);
  EXPECT_TRUE(helpImage->helpenabled);
  // The first page is already up after Show, so the first tap leads to help_2. The third tap runs
  // past the last index, which clears the texture and leaves i at 3, the number of pages.
  const char* expected[] = {"help_2", "help_3"};
  for (int t = 0; t < 2; ++t) {
    tap(*help);
    ASSERT_TRUE(help->texture);
    EXPECT_EQ(help->texture->name, expected[t]);
    EXPECT_EQ(e.time().timeScale(), 0.0f);
  }
  tap(*help);
  EXPECT_FALSE(help->texture);
  EXPECT_FALSE(help->enabled());
  EXPECT_FALSE(helpImage->helpenabled);
  EXPECT_EQ(e.time().timeScale(), 1.0f);
  EXPECT_EQ(helpImage->i, 3);

  // Tapping the empty overlay does nothing more.
  e.time().setTimeScale(0.5f);
  tap(*help);
  EXPECT_EQ(helpImage->i, 3);
  // 0.5 is neither the 0 that opening sets nor the 1 that closing sets, so finding it unchanged
  // shows that the tap did not close the pages a second time.
  EXPECT_EQ(e.time().timeScale(), 0.5f);
}

TEST_F(HelpTest, TheTapThatOpensThePagesDoesNotTurnTheFirst) {
  // The pointer goes down while the pages are closed and is still held when Show opens them.
  // Neither that held press nor its release may count as a page turn, so i has to stay 0.
  live->push(InputEvent::pointerDown(help->screenRect().center()));
  e.frame(1.0 / 60.0);
  helpImage->Show();  // as a button pressed in this frame would
  frame();
  live->push(InputEvent::pointerUp());
  frame();
  EXPECT_EQ(helpImage->i, 0);
  EXPECT_EQ(help->texture->name, "help_1");
}

TEST_F(HelpTest, TheFirstPlayOfALevelShowsThePagesBeforeDriving) {
  scene().createObject("FirstPlay").addComponent<HelpOnFirstPlay>();
  frame();
  EXPECT_TRUE(helpImage->helpenabled);
  EXPECT_EQ(e.time().timeScale(), 0.0f);

  EXPECT_FALSE(store->hasKey(game::keys::levelHelpSeen(1)));  // not until they are read
  for (int t = 0; t < 3; ++t) tap(*help);
  EXPECT_EQ(store->getInt(game::keys::levelHelpSeen(1)), 1);
  // A second component stands for a later play of the level. It finds the key already set to 1, so
  // it must leave the pages closed and the time running.
  scene().createObject("NextPlay").addComponent<HelpOnFirstPlay>();
  frame();
  EXPECT_FALSE(helpImage->helpenabled);
  EXPECT_EQ(e.time().timeScale(), 1.0f);
}

TEST_F(OverlayTest, ThePanFollowsASidewaysDragAndAPressAloneMovesNothing) {
  engine::GameObject& cam = scene().createObject("PanCam");
  cam.transform().setEulerAngles({0.0f, 90.0f, 0.0f});  // its own x axis is world -z
  auto& pan = scene().createObject("Pan").addComponent<leveltest>();
  pan.cam = &cam;
  frame();
  EXPECT_EQ(leveltest::instance, &pan);
  tap({400.0f, 300.0f});
  EXPECT_LT(glm::length(cam.transform().position()), 1e-5f);

  // Four moves of 25 pixels make a drag of 100 pixels to the right, and the camera ends one unit
  // along its own x axis, so a pixel is worth 0.01 units. The 20 pixels of vertical movement must
  // add nothing.
  live->push(InputEvent::pointerDown({400.0f, 300.0f}));
  frame();
  for (int i = 1; i <= 4; ++i) {
    live->push(InputEvent::pointerMove({400.0f + 25.0f * float(i), 320.0f}));
    frame();
  }
  live->push(InputEvent::pointerUp());
  frame();
  EXPECT_LT(glm::distance(cam.transform().position(), glm::vec3(0.0f, 0.0f, -1.0f)), 1e-4f);

  // The switch is static, so it is not tied to one instance. At the same rate this 200 pixel drag
  // would add two units, but the camera has to stay where the first drag left it.
  leveltest::isEnabled = false;
  live->push(InputEvent::pointerDown({400.0f, 300.0f}));
  frame();
  live->push(InputEvent::pointerMove({600.0f, 300.0f}));
  frame();
  EXPECT_LT(glm::distance(cam.transform().position(), glm::vec3(0.0f, 0.0f, -1.0f)), 1e-4f);
}

TEST_F(OverlayTest, TheTextBoxSitsCentredUnderTheTopEdge) {
  // The odd width shows the rounding: (1001 - 200) / 2 is 400.5 and the box sits at 400. Screen y
  // counts up from the bottom, so a top at 520 + 30 = 550 leaves 50 pixels under the edge of a 600
  // pixel screen.
  engine::EngineConfig odd{1001, 600};
  engine::Engine small(odd);
  small.install(std::make_unique<engine::ScreenGui>());
  auto& demo = small.scenes().activeScene().createObject("Demo").addComponent<DemoScript>();
  small.frame(1.0 / 60.0);
  const engine::ScreenImage* box = small.find("DemoBox")->getComponent<engine::ScreenImage>();
  EXPECT_EQ(box->screenRect(), (engine::PixelRect{400.0f, 520.0f, 200.0f, 30.0f}));
  const engine::ScreenText* text = small.find("DemoText")->getComponent<engine::ScreenText>();
  EXPECT_EQ(text->text, "Click Here");
  EXPECT_EQ(text->fontSize, demo.guiSkin.fontSize);
}

// ---- the level intro

namespace {

class IntroTest : public OverlayTest {
 protected:
  // No frame runs here, so a test can still choose a glide flag before the intro starts.
  IntroTest() {
    buttons = &scene().createObject("Buttons");
    camBtn = &image("CamBtn", {0.9f, 0.7f, 5.0f});
    black = &image("BlackImage", {0.0f, 0.0f, 40.0f});
    followCam = &scene().createObject("Camera2");
    followCam->addComponent<engine::Camera>();
    follow = &followCam->addComponent<CamFollow>();
    introObject = &scene().createObject("Intro");
    introObject->transform().setPosition({0.0f, 10.0f, 100.0f});
    intro = &introObject->addComponent<IntroScript>();
    intro->BlackImage = black;
    intro->CamBtn = camBtn;
    intro->Camera1 = followCam;
    intro->Buttons = buttons;
  }
  engine::GameObject* buttons = nullptr;
  engine::ScreenImage* camBtn = nullptr;
  engine::ScreenImage* black = nullptr;
  engine::GameObject* followCam = nullptr;
  CamFollow* follow = nullptr;
  engine::GameObject* introObject = nullptr;
  IntroScript* intro = nullptr;
};

}  // namespace

TEST_F(IntroTest, GlidesDarkensBrightensAndHandsOverToTheFollowCamera) {
  intro->MovingZMinus = true;
  frame();
  EXPECT_FALSE(follow->enabled());
  EXPECT_FALSE(buttons->activeSelf());
  EXPECT_EQ(camBtn->color, (engine::Color{0.5f, 0.5f, 0.5f, 0.0f}));
  EXPECT_FALSE(black->enabled());
  EXPECT_FLOAT_EQ(black->pixelInset.width, 1280.0f);
  seconds(1.0);
  // The single frame above moves the object too, so 61 steps of 1/60 s at 3.5 units per second
  // have passed and z is about 96.44.
  EXPECT_NEAR(introObject->transform().position().z, 100.0f - 3.5f * (61.0f / 60.0f), 1e-3f);
  seconds(1.1);  // past 2 s
  EXPECT_TRUE(black->enabled());
  // This brings the clock to about 3.8 s, late in the darkening that began at 2 s but still before
  // the handover at 4 s.
  seconds(1.7);
  EXPECT_GT(black->color.a, 0.4f);
  EXPECT_TRUE(introObject->activeSelf());
  seconds(0.3);  // past 4 s
  EXPECT_FALSE(introObject->activeSelf());
  EXPECT_TRUE(follow->enabled());
  seconds(2.1);
  // The follow camera has run its own intro from where it took over.
  EXPECT_LT(black->color.a, 0.7f);
}

TEST_F(IntroTest, WithoutAGlideFlagItNeverDarkensAndTheFollowCameraStaysOff) {
  // Six seconds is well past both the 2 s and the 4 s marks of the gliding intro, so neither step
  // is merely late.
  seconds(6.0);
  EXPECT_FALSE(black->enabled());
  EXPECT_FALSE(follow->enabled());
  EXPECT_TRUE(introObject->activeSelf());
  EXPECT_EQ(introObject->transform().position(), glm::vec3(0.0f, 10.0f, 100.0f));
}
