// The follow camera's views and button, the intro timers, the chase; the orbit camera's
// drag, fling, HUD areas and pitch limits.
#include <algorithm>
#include <cmath>

#include "tests/game/driving/driving_fixture.hpp"

using namespace game::driving;
using engine::InputEvent;

namespace {

// A level's two cameras round a train standing at the origin, facing +z, with the posts
// and HUD pieces the cameras look up by name.
class CameraTest : public driving_test::DrivingFixture {
 protected:
  // Builds the whole scene before a frame runs. The single frame() at the end runs the cameras'
  // start, so the fields set on them have to be assigned above it, and each test then begins in
  // view 0 with the intro timers already running.
  CameraTest() {
    // The fixture's own camera is switched off, which leaves the two cameras made below as the
    // candidates for Camera::drawing().
    scene().find("Main Camera")->setActive(false);
    train = &scene().createObject("Train");
    // CamFollow finds the train by this tag, not by its object name: when a later test changes the
    // tag, Player1 stays null.
    train->setTag("Playerbody");
    post("StartPos", {30.0f, 8.0f, -40.0f});
    post("Driverposition", {0.0f, 3.0f, 4.0f});
    post("CrashCamera", {25.0f, 6.0f, 10.0f});

    buttons = &scene().createObject("Buttons");
    image("PauseBtn", {0.05f, 0.9f, 1.0f}, &buttons->transform()).pixelInset = {0, 0, 88, 88};
    // The anchor differs on purpose from the one CamFollow gives the button at start, (0.893,
    // 0.7025), so the first test can tell that the button was moved.
    camButton = &image("cam", {0.5f, 0.5f, 5.0f});
    black = &image("BlackImage", {0.0f, 0.0f, 20.0f});
    driverView = &image("DriverView", {0.0f, 0.0f, 10.0f});

    orbitObject = &scene().createObject("Camera1");
    orbitObject->transform().setPosition({0.0f, 5.0f, -20.0f});
    orbitLens = &orbitObject->addComponent<engine::Camera>();
    orbit = &orbitObject->addComponent<MouseorbitImproved>();
    orbit->target = train;
    orbit->distance = 20.0f;

    followObject = &scene().createObject("Camera2");
    followLens = &followObject->addComponent<engine::Camera>();
    follow = &followObject->addComponent<CamFollow>();
    follow->Camera1 = orbitObject;
    follow->BlackImage = black;
    follow->DriverView = driverView;
    follow->Buttons = buttons;
    frame();  // start
  }

  // Every post is pitched by 10 degrees and turned by 30. With an unturned post, a camera that
  // copied the position but forgot the rotation would still pass the check on its forward
  // direction.
  engine::GameObject& post(const char* name, glm::vec3 at) {
    engine::GameObject& o = scene().createObject(name);
    o.transform().setPosition(at);
    o.transform().setEulerAngles({10.0f, 30.0f, 0.0f});
    return o;
  }

  // Press and release go into separate frames, so each call is one complete tap and the next call
  // starts from a lifted finger. The button's rectangle is read at the time of the call because
  // start moves the button. A tap costs two frames, which count towards the intro timers.
  void tapCamera() {
    live->push(InputEvent::pointerDown(camButton->screenRect().center()));
    frame();
    live->push(InputEvent::pointerUp());
    frame();
  }

  glm::vec3 followAt() const { return followObject->transform().position(); }

  engine::GameObject* train = nullptr;
  engine::GameObject* buttons = nullptr;
  engine::ScreenImage* camButton = nullptr;
  engine::ScreenImage* black = nullptr;
  engine::ScreenImage* driverView = nullptr;
  engine::GameObject* orbitObject = nullptr;
  engine::Camera* orbitLens = nullptr;
  MouseorbitImproved* orbit = nullptr;
  engine::GameObject* followObject = nullptr;
  engine::Camera* followLens = nullptr;
  CamFollow* follow = nullptr;
};

}  // namespace

TEST_F(CameraTest, StartsInTheIntroAtTheStartPostWithTheHudHidden) {
  EXPECT_EQ(CamFollow::camview, 0);
  EXPECT_EQ(follow->cam1, camButton);
  EXPECT_EQ(camButton->anchor(), glm::vec2(0.893f, 0.7025f));
  EXPECT_FLOAT_EQ(camButton->pixelInset.width, 88.0f);
  // Fully transparent, yet it already takes taps: the test that presses it 0.3 s into the intro
  // depends on that.
  EXPECT_EQ(camButton->color.a, 0.0f);
  EXPECT_FALSE(buttons->activeSelf());
  EXPECT_FALSE(black->enabled());
  // This is the width of the fixture's screen, so the black picture reaches from side to side.
  EXPECT_FLOAT_EQ(black->pixelInset.width, 1280.0f);
  EXPECT_LT(glm::distance(followAt(), glm::vec3(30.0f, 8.0f, -40.0f)), 1e-4f);
  EXPECT_TRUE(followLens->enabled());
  EXPECT_FALSE(orbitLens->enabled());
  EXPECT_FALSE(orbit->enabled());
  EXPECT_EQ(engine::Camera::drawing(), followLens);
}

TEST_F(CameraTest, TheIntroHandsOverToTheOrbitCameraAndFades) {
  // The waits straddle the switch at two seconds: 1.1 + 0.8 = 1.9 s must still be view 0, and 0.2
  // s more must be view 1. The black picture is already darkening before the switch.
  seconds(1.1);
  EXPECT_TRUE(black->enabled());
  const float early = black->color.a;
  seconds(0.8);
  EXPECT_GT(black->color.a, early);
  EXPECT_EQ(CamFollow::camview, 0);
  seconds(0.2);  // 2.1 s
  EXPECT_EQ(CamFollow::camview, 1);
  EXPECT_TRUE(buttons->activeSelf());
  EXPECT_FLOAT_EQ(camButton->color.a, 0.5f);
  EXPECT_EQ(engine::Camera::drawing(), orbitLens);
  float darkest = 0.0f;
  for (int i = 0; i < 60; ++i) {  // to 3.1 s: the darkest, then the way back
    frame();
    darkest = std::max(darkest, black->color.a);
  }
  // The fade turns round at an alpha of about 0.7, so the scene is never fully hidden. The peak is
  // collected frame by frame because its exact frame is not fixed here.
  EXPECT_NEAR(darkest, 0.7f, 0.02f);
  EXPECT_LT(black->color.a, darkest);
  seconds(2.1);
  EXPECT_NEAR(black->color.a, 0.0f, 1e-3f);
}

// A tap changes the view but does not cancel the intro's timers. Two taps reach view 2, then the
// timer puts view 1 back: 0.3 s, four frames of tapping and 1.7 s come to about 2.07 s, just past
// the switch.
TEST_F(CameraTest, TheButtonDuringTheIntroJumpsToOrbitAndTheTimersStillFire) {
  seconds(0.3);
  tapCamera();
  EXPECT_EQ(CamFollow::camview, 1);
  tapCamera();
  EXPECT_EQ(CamFollow::camview, 2);
  seconds(1.7);  // past 2 s: the intro's timer sets orbit once more
  EXPECT_EQ(CamFollow::camview, 1);
  EXPECT_TRUE(buttons->activeSelf());
  EXPECT_TRUE(black->enabled());
}

TEST_F(CameraTest, TheButtonStepsThroughTheViewsAndLeavesFourToSixForOrbit) {
  const struct {
    int from, to;
  } steps[] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 1}, {5, 1}, {6, 1}};
  // Each step takes three frames, so all seven last about 0.35 s at 60 frames a second. That stays
  // well short of the two-second timer, which would otherwise set view 1 by itself and spoil the
  // results.
  for (const auto& s : steps) {
    CamFollow::camview = s.from;
    CamFollow::angle = 1.5f;
    frame();
    tapCamera();
    EXPECT_EQ(CamFollow::camview, s.to) << "from view " << s.from;
  }
  // A press anywhere else changes nothing.
  CamFollow::camview = 2;
  // Ten pixels from the corner is far from the button, whose anchor lies at about nine tenths of
  // the width.
  live->push(InputEvent::pointerDown({10.0f, 10.0f}));
  frame();
  live->push(InputEvent::pointerUp());
  frame();
  EXPECT_EQ(CamFollow::camview, 2);
}

TEST_F(CameraTest, EachViewPicksItsCameraPostAndOverlay) {
  const struct {
    int view;
    const char* post;  // null: the follow camera is not placed at a post
    bool follow, orbitBehaviour, orbitLens, overlay;
  } views[] = {
      {0, "StartPos", true, false, false, false},    {1, nullptr, false, true, true, false},
      {2, nullptr, true, false, false, false},       {3, "Driverposition", true, false, false, true},
      {5, "StartPos", true, false, false, false},    {6, "CrashCamera", true, false, false, false},
  };
  for (const auto& v : views) {
    CamFollow::camview = v.view;
    // One frame is enough for a change of view to reach both lenses, the orbit behaviour and the
    // overlay; there is no easing at the posts.
    frame();
    EXPECT_EQ(followLens->enabled(), v.follow) << "view " << v.view;
    EXPECT_EQ(orbit->enabled(), v.orbitBehaviour) << "view " << v.view;
    EXPECT_EQ(orbitLens->enabled(), v.orbitLens) << "view " << v.view;
    EXPECT_EQ(driverView->enabled(), v.overlay) << "view " << v.view;
    if (v.post) {
      const engine::Transform& p = scene().find(v.post)->transform();
      EXPECT_LT(glm::distance(followAt(), p.position()), 1e-4f) << "view " << v.view;
      EXPECT_GT(glm::dot(followObject->transform().forward(), p.forward()), 0.9999f) << "view " << v.view;
    }
  }
  // The far chase switches off the orbit behaviour only; the orbit camera stays as it was.
  CamFollow::camview = 1;
  // View 6 left the orbit lens off. View 1 has to turn it on first, or the check below could not
  // show that view 4 leaves it alone.
  frame();
  CamFollow::camview = 4;
  frame();
  EXPECT_FALSE(orbit->enabled());
  EXPECT_TRUE(orbitLens->enabled());
  EXPECT_TRUE(followLens->enabled());
}

TEST_F(CameraTest, ThePlayerHearsFromTheCameraTheySee) {
  // As a level sets them up: the orbit camera's ears wait while the intro plays.
  orbitObject->addComponent<engine::AudioListener>().setEnabled(false);
  followObject->addComponent<engine::AudioListener>();
  CamFollow::camview = 0;
  frame();
  EXPECT_EQ(audio->listenerPosition(), followAt());
  // The far chase (4) draws the follow camera over the orbit camera left on from view 1.
  for (int view : {1, 2, 3, 1, 4, 5, 6}) {
    CamFollow::camview = view;
    frame();
    frame();  // the ears are looked up once a frame, so they trail a switch by one
    const glm::vec3 seen = view == 1 ? orbitObject->transform().position() : followAt();
    EXPECT_LT(glm::distance(audio->listenerPosition(), seen), 1e-4f) << "view " << view;
  }
}

TEST_F(CameraTest, AMovingPostCarriesTheCameraWithIt) {
  CamFollow::camview = 3;
  engine::Transform& seat = scene().find("Driverposition")->transform();
  for (int i = 0; i < 10; ++i) {
    // The seat moves before the frame runs, and the camera must be on it when that same frame
    // ends. On the first pass the seat goes from z = 4 to 4.5; a camera one frame behind would be
    // 0.5 off and fail.
    seat.setPosition(seat.position() + glm::vec3(0.0f, 0.0f, 0.5f));
    frame();
    EXPECT_LT(glm::distance(followAt(), seat.position()), 1e-4f);
  }
}

TEST_F(CameraTest, TheChaseEasesInBehindTheTrainAndFollowsIt) {
  // Waiting out the intro comes first, since its timer would otherwise replace the chase with view
  // 1 partway through the measurement.
  seconds(2.1);  // past the intro
  CamFollow::camview = 2;
  seconds(3.0);
  EXPECT_NEAR(follow->distance, 13.0f, 0.01f);
  EXPECT_NEAR(CamFollow::height, 4.0f, 0.01f);
  // Behind the train (it faces +z), level with it on the sides, looking at it.
  glm::vec3 at = followAt();
  EXPECT_LT(at.z, -8.0f);
  EXPECT_NEAR(at.x, 0.0f, 0.5f);
  EXPECT_GT(at.y, 2.0f);
  // The train stands at the origin, so -at points from the camera to the train. A dot product
  // above 0.999 allows an error of about 2.5 degrees.
  EXPECT_GT(glm::dot(glm::normalize(-at), followObject->transform().forward()), 0.999f);

  // The train turns to face +x: the camera swings round behind it, smoothly.
  train->transform().setEulerAngles({0.0f, 90.0f, 0.0f});
  frame();
  const glm::vec3 next = followAt();
  // Going from 13 units behind along z to 13 behind along x is a straight distance of about 18
  // units. Less than 2 in the first frame shows that the turn is spread over time.
  EXPECT_LT(glm::distance(next, at), 2.0f);  // no jump
  seconds(4.0);
  at = followAt();
  EXPECT_LT(at.x, -10.0f);
  EXPECT_NEAR(at.z, 0.0f, 1.0f);

  // The far chase sits further back and a little to one side.
  CamFollow::camview = 4;
  seconds(3.0);
  EXPECT_NEAR(follow->distance, 40.0f, 0.05f);
  EXPECT_NEAR(CamFollow::angle, 2.0f, 0.01f);
}

TEST_F(CameraTest, TheChaseHeightIsKeptForTheNextLevel) {
  seconds(2.1);
  CamFollow::camview = 2;
  seconds(3.0);
  EXPECT_NEAR(CamFollow::height, 4.0f, 0.01f);
  // A second CamFollow in the same scene is enough to show what a new level does: its start sets
  // the static view back to 0 but leaves the static height alone. Only resetStatics returns the
  // height to 6.
  engine::GameObject& another = scene().createObject("Camera3");
  another.addComponent<engine::Camera>();
  another.addComponent<CamFollow>();
  frame();
  EXPECT_EQ(CamFollow::camview, 0);
  EXPECT_NEAR(CamFollow::height, 4.0f, 0.01f);
  CamFollow::resetStatics();
  EXPECT_EQ(CamFollow::height, 6.0f);
}

TEST_F(CameraTest, MissingPostsAndTrainAreLoggedOnceAndShowNothing) {
  engine::LogCapture log;
  // The names and the tag are changed before the new camera is created, so its lookups find
  // nothing from the start.
  for (const char* name : {"StartPos", "Driverposition", "CrashCamera"}) scene().find(name)->setName("gone");
  train->setTag("Untagged");
  engine::GameObject& other = scene().createObject("Camera3");
  other.addComponent<engine::Camera>();
  auto& lost = other.addComponent<CamFollow>();
  frame();
  for (int view : {0, 2, 3, 5, 6}) {
    CamFollow::camview = view;
    // Several frames per view would expose a message that repeats. The count below covers the
    // whole log, so the follow camera started by the fixture must add no such line either.
    frame(3);
  }
  EXPECT_EQ(lost.Player1, nullptr);
  int errors = 0;
  for (const std::string& line : log.lines()) errors += line.find("CamFollow: no") != std::string::npos ? 1 : 0;
  EXPECT_EQ(errors, 4);  // three posts and the train, each once
  EXPECT_EQ(other.transform().position(), glm::vec3(0.0f));
}

// ---- orbit camera

namespace {

class OrbitTest : public driving_test::DrivingFixture {
 protected:
  // Target, distance and lever picture are set before frame(), which runs the orbit's start. The
  // camera's pitch of 15 degrees matters too, because start takes its first angles from the
  // camera's pose.
  OrbitTest() {
    train = &scene().createObject("Train");
    lever = &image("Lever", {0.9f, 0.1f, 1.0f});
    image("HornBtn", {0.1f, 0.8f, 1.0f}).pixelInset = {0, 0, 88, 88};
    engine::GameObject& cam = scene().createObject("Camera1");
    cam.transform().setPosition({0.0f, 5.0f, -20.0f});
    cam.transform().setEulerAngles({15.0f, 0.0f, 0.0f});
    cam.addComponent<engine::Camera>();
    orbit = &cam.addComponent<MouseorbitImproved>();
    orbit->target = train;
    orbit->distance = 20.0f;
    orbit->AccelBg = lever;
    frame();
  }

  // A drag from one viewport point to another over some frames, optionally released.
  void drag(glm::vec2 from, glm::vec2 to, int frames, bool release = true) {
    // Callers give points as fractions of the viewport, while input events carry pixels of the
    // 1280 x 800 screen.
    const glm::vec2 px(1280.0f, 800.0f);
    live->push(InputEvent::pointerDown(from * px));
    frame();
    for (int i = 1; i <= frames; ++i) {
      // The last step lands exactly on the end point. For example, 0.3 to 0.6 across in 10 frames
      // moves 0.03 x 1280 = 38.4 pixels a frame.
      live->push(InputEvent::pointerMove(glm::mix(from, to, float(i) / float(frames)) * px));
      frame();
    }
    if (release) {
      live->push(InputEvent::pointerUp());
      frame();
    }
  }

  engine::GameObject* train = nullptr;
  engine::ScreenImage* lever = nullptr;
  MouseorbitImproved* orbit = nullptr;
};

}  // namespace

TEST_F(OrbitTest, StartsFromTheCameraPoseAndCirclesTheTarget) {
  // x holds the turn about the vertical and y the pitch, both in degrees, matching the camera's
  // angles of (15, 0, 0).
  EXPECT_NEAR(orbit->x, 0.0f, 1e-3f);
  EXPECT_NEAR(orbit->y, 15.0f, 1e-3f);
  EXPECT_FLOAT_EQ(lever->pixelInset.width, 110.0f);
  EXPECT_FLOAT_EQ(lever->pixelInset.height, 380.0f);
  EXPECT_NE(orbit->HornBtn, nullptr);
  const glm::vec3 at = orbit->transform().position();
  // The camera was created at (0, 5, -20), about 20.6 units from the train. A distance of exactly
  // 20 therefore shows that the orbit placed it anew.
  EXPECT_NEAR(glm::length(at), 20.0f, 1e-3f);
  EXPECT_LT(at.z, 0.0f);  // behind the train, above it
  EXPECT_GT(at.y, 0.0f);
}

TEST_F(OrbitTest, ADragTurnsTheCameraAndAFlingDecaysAfterRelease) {
  drag({0.3f, 0.5f}, {0.6f, 0.5f}, 10);
  // Taken after the frame that handled the release, so whatever x gains from here on comes from
  // the fling and not from the finger. Two equal spans of 10 frames are then compared to show it
  // slowing down.
  const float afterRelease = orbit->x;
  EXPECT_GT(afterRelease, 1.0f);
  EXPECT_FALSE(orbit->Scroller);
  EXPECT_GT(orbit->temp.x, 0.0f);
  frame(10);
  const float step1 = orbit->x - afterRelease;
  const float mid = orbit->x;
  frame(10);
  const float step2 = orbit->x - mid;
  EXPECT_GT(step1, 0.0f);  // still turning
  EXPECT_GT(step2, 0.0f);
  EXPECT_LT(step2, step1);  // more slowly
  frame(300);
  const float settled = orbit->x;
  frame(10);
  EXPECT_NEAR(orbit->x, settled, 1e-3f);
}

TEST_F(OrbitTest, DragsStartingOnTheHudNeverTurnTheCamera) {
  for (const char* area : {"Lever", "HornBtn"}) {
    const glm::vec2 from = scene().find(area)->getComponent<engine::ScreenImage>()->screenRect().center() /
                           glm::vec2(1280.0f, 800.0f);
    const float x0 = orbit->x, y0 = orbit->y;
    // What counts is where the finger goes down: the drag leaves the HUD piece and ends over open
    // screen, and still must not turn the camera. The 20 frames after it would reveal a fling.
    drag(from, {0.2f, 0.3f}, 12);
    frame(20);
    EXPECT_FLOAT_EQ(orbit->x, x0) << area;
    EXPECT_FLOAT_EQ(orbit->y, y0) << area;
  }
}

TEST_F(OrbitTest, ReleasingOverTheHudStopsTheCameraAtOnce) {
  const glm::vec2 onLever = lever->screenRect().center() / glm::vec2(1280.0f, 800.0f);
  drag({0.3f, 0.5f}, onLever, 10);
  // The drag itself did turn the camera, so the baseline is read after the release. Unlike a
  // release over open screen, this one must leave no fling behind.
  const float x0 = orbit->x;
  frame(20);
  EXPECT_NEAR(orbit->x, x0, 1e-4f);
}

TEST_F(OrbitTest, ThePitchStaysWithinItsLimits) {
  for (int i = 0; i < 3; ++i) drag({0.5f, 0.1f}, {0.5f, 0.95f}, 6);  // upward drags: the pitch goes down
  frame(60);
  EXPECT_FLOAT_EQ(orbit->y, -20.0f);
  // Back from -20 to 80 is 100 degrees, against 35 from the starting pitch of 15 down to -20, so
  // this way takes more drags.
  for (int i = 0; i < 4; ++i) drag({0.5f, 0.95f}, {0.5f, 0.05f}, 6);
  frame(60);
  EXPECT_FLOAT_EQ(orbit->y, 80.0f);
}

TEST_F(OrbitTest, WithoutATargetTheCameraKeepsItsPose) {
  orbit->target = nullptr;
  const glm::vec3 at = orbit->transform().position();
  drag({0.3f, 0.5f}, {0.6f, 0.5f}, 10);
  EXPECT_EQ(orbit->transform().position(), at);
}

TEST(ClampAngle, WrapsOnceThenClamps) {
  // An angle below -360 gains 360 and one above 360 loses 360, once, before the clamp. So -370
  // becomes -10 and 370 becomes 10, while -360 itself is left alone. 750 becomes 390, not 30,
  // because there is no second turn, and the upper limit of 800 lets it through.
  const struct {
    float angle, min, max, expected;
  } cases[] = {
      {10.0f, -20.0f, 80.0f, 10.0f},  {-30.0f, -20.0f, 80.0f, -20.0f}, {100.0f, -20.0f, 80.0f, 80.0f},
      {-370.0f, -20.0f, 80.0f, -10.0f}, {370.0f, -20.0f, 80.0f, 10.0f},  {-360.0f, -400.0f, 400.0f, -360.0f},
      {750.0f, -400.0f, 800.0f, 390.0f},
  };
  for (const auto& c : cases)
    EXPECT_FLOAT_EQ(MouseorbitImproved::ClampAngle(c.angle, c.min, c.max), c.expected) << c.angle;
}
