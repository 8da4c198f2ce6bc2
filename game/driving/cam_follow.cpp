/*
 * Switches a level between its camera views and moves the follow camera for them. Each frame,
 * update() first lets a press on the camera button change camview; applyView() then turns the
 * follow and orbit cameras on or off for that view and puts this object at a post or on the chase
 * behind the train. camview, angle and height are static, so code outside can set a view and the
 * next frame shows it. The intro hands over to the orbit view through calls that start with
 * invoke().
 */
#include "game/driving/cam_follow.hpp"

#include <cmath>

#include "engine/input/input.hpp"
#include "engine/render/components.hpp"
#include "engine/tween/tween.hpp"
#include "game/driving/motion.hpp"
#include "game/driving/mouseorbit_improved.hpp"
#include "game/shell/buttons.hpp"
#include "game/shell/gui_sizing.hpp"

namespace game::driving {
namespace {

constexpr float kEaseRate = 5.0f;  // per second, of the chase's distance, height and angle

engine::GameObject* findObject(engine::Engine& e, const char* name) { return e.find(name); }

// Tries the names in order and passes over an object that has no image, so a later name can still
// match.
engine::ScreenImage* findImage(engine::Engine& e, std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (engine::GameObject* o = e.find(name))
      if (auto* image = o->getComponent<engine::ScreenImage>()) return image;
  return nullptr;
}

void setAlpha(engine::ScreenImage* image, float alpha) {
  if (image) image->color.a = alpha;
}

}  // namespace

std::int32_t CamFollow::camview = 0;
float CamFollow::angle = 0.0f;
float CamFollow::height = 6.0f;

// Unlike start(), this also puts height back.
void CamFollow::resetStatics() {
  camview = 0;
  angle = 0.0f;
  height = 6.0f;
}

// These names must stay the same as the strings given to invoke() in this class.
void CamFollow::declareOperations(engine::OperationTable& ops) {
  ops.add("MakeFirstCameraFalse", &CamFollow::MakeFirstCameraFalse);
  ops.add("MakeBlackImageTrue", &CamFollow::MakeBlackImageTrue);
  ops.add("MakeBlackImageFalse", &CamFollow::MakeBlackImageFalse);
}

void CamFollow::start() {
  engine::Engine& e = engine();
  // The level's HUD calls it CamBtn; a scene that follows the older name has "cam".
  if (!cam1) cam1 = findImage(e, {"cam", "CamBtn"});
  if (cam1) {
    shell::GuiTextureSizer(*cam1, 88.0f, 88.0f);
    cam1->setAnchor({0.893f, 0.7025f});
    cam1->color = {0.5f, 0.5f, 0.5f, 0.0f};
  } else {
    engine::log::error("CamFollow: no camera button \"cam\" in the scene");
  }
  angle = 0.0f;
  camview = 0;
  if (!Player1) Player1 = e.findWithTag("Playerbody");
  if (!Driver) Driver = findObject(e, "Driverposition");
  if (!Crashcamera) Crashcamera = findObject(e, "CrashCamera");
  if (!StartPos) StartPos = findObject(e, "StartPos");
  if (!Camera2) Camera2 = &gameObject();
  followLens_ = Camera2->getComponent<engine::Camera>();
  if (Camera1) {
    orbitLens_ = Camera1->getComponent<engine::Camera>();
    orbit_ = Camera1->getComponent<MouseorbitImproved>();
  }
  // Arms the intro's two timers, which applyView() starts once.
  StartCamera = true;
  for (engine::ScreenImage* cover : {BlackImage, DriverView}) {
    if (!cover) continue;
    shell::GuiTextureSizer(*cover, 1280.0f, 800.0f);
    cover->setEnabled(false);
  }
  // The darkening fades in from clear, not from the picture's own black.
  setAlpha(BlackImage, 0.0f);
  if (Buttons) Buttons->setActive(false);
}

void CamFollow::update() {
  const engine::Input& in = engine::input();
  // The press comes before applyView(), so the new view shows in the same frame.
  if (in.pointerPressed()) clickcontrol(in.pointerPosition());
  applyView();
}

void CamFollow::clickcontrol(glm::vec2 pointer) {
  // The button answers while it is still see-through, as it did in the intro.
  if (!cam1 || !cam1->hit(pointer)) return;
  engine::log::info(" The Camera Button");
  // Views 0 to 3 step on by one and every other value goes to 1. From 4 the button returns to the
  // orbit view, and it never leads to 5 or 6.
  camview = camview >= 0 && camview <= 3 ? camview + 1 : 1;
  angle = 0.0f;
}

void CamFollow::applyView() {
  const bool driver = camview == 3;
  if (DriverView) DriverView->setEnabled(driver);
  switch (camview) {
    case 0:
      atPost(StartPos);
      setOrbit(false, false);
      setFollowCamera(true);
      // View 0 is applied on every frame it lasts; without this latch each of them would queue the
      // timers again.
      if (StartCamera) {
        invoke("MakeFirstCameraFalse", 2.0f);
        invoke("MakeBlackImageTrue", 1.0f);
        StartCamera = false;
      }
      break;
    case 1:
      setOrbit(true, true);
      setFollowCamera(false);
      break;
    case 2:
      setOrbit(false, false);
      setFollowCamera(true);
      // Must come before Cam(), which reads the distance, height and angle eased here.
      ease(chaseDistance, chaseHeight, 0.0f);
      Cam();
      break;
    case 3:
      atPost(Driver);
      setOrbit(false, false);
      setFollowCamera(true);
      break;
    case 4:
      // Only the orbit behaviour: the orbit camera keeps whatever state it had.
      if (orbit_) orbit_->setEnabled(false);
      setFollowCamera(true);
      ease(farDistance, farHeight, 2.0f);
      Cam();
      break;
    case 5:
      atPost(StartPos);
      setOrbit(false, false);
      setFollowCamera(true);
      break;
    case 6:
      atPost(Crashcamera);
      setOrbit(false, false);
      setFollowCamera(true);
      break;
    default:
      break;  // a view no rule knows leaves the cameras as they are
  }
  followTheEars();
}

void CamFollow::followTheEars() {
  // Looked up here rather than at the start, so ears added later count as well.
  if (!followEar_ && Camera2) followEar_ = Camera2->getComponent<engine::AudioListener>();
  if (!orbitEar_ && Camera1) orbitEar_ = Camera1->getComponent<engine::AudioListener>();
  // The follow camera draws over the orbit camera when both are on (the far chase).
  const bool follow = followLens_ && followLens_->enabled();
  const bool orbit = orbitLens_ && orbitLens_->enabled() && !follow;
  // With only one listener in the scene it is left alone, so that the sound does not go off with
  // its camera.
  if (followEar_ && orbitEar_) {
    // Exactly one of the two is on: the follow ear also hears when neither camera is enabled.
    followEar_->setEnabled(follow || !orbit);
    orbitEar_->setEnabled(orbit);
  }
}

void CamFollow::atPost(engine::GameObject* post) {
  angle = 0.0f;
  if (post) {
    placeAt(transform(), post->transform());
    return;
  }
  // Views 0 and 5 share the StartPos slot. Each slot is reported once, not on every frame; the
  // fourth flag belongs to Cam().
  const int slot = camview == 3 ? 1 : camview == 6 ? 2 : 0;
  if (!warnedMissing_[slot]) {
    warnedMissing_[slot] = true;
    static const char* names[] = {"StartPos", "Driverposition", "CrashCamera"};
    engine::log::error("CamFollow: no camera post \"", names[slot], "\", view ", camview, " cannot be shown");
  }
}

void CamFollow::setOrbit(bool behaviour, bool camera) {
  if (orbit_) orbit_->setEnabled(behaviour);
  if (orbitLens_) orbitLens_->setEnabled(camera);
}

void CamFollow::setFollowCamera(bool on) {
  if (followLens_) followLens_->setEnabled(on);
}

// Each frame closes a share of the gap that is left: at 0.02 s the share is 0.1, so a distance of
// 10 going to 13 becomes 10.3, then 10.57.
void CamFollow::ease(float toDistance, float toHeight, float toAngle) {
  const float t = engine().time().deltaTime() * kEaseRate;
  distance = lerpClamped(distance, toDistance, t);
  height = lerpClamped(height, toHeight, t);
  angle = lerpClamped(angle, toAngle, t);
}

void CamFollow::Cam() {
  if (!Player1) {
    if (!warnedMissing_[3]) {
      warnedMissing_[3] = true;
      engine::log::error("CamFollow: no train body tagged \"Playerbody\", the chase views cannot be shown");
    }
    return;
  }
  const engine::Transform& train = Player1->transform();
  const float dt = engine().time().deltaTime();
  const glm::vec3 target = train.position();
  const float wantedYaw = train.eulerAngles().y - angle;
  const float wantedHeight = target.y + height;
  // Yaw and height lag behind the train by their damping, while the distance is applied in full at
  // once.
  const float yaw = lerpAngle(transform().eulerAngles().y, wantedYaw, rotationDamping * dt);
  const float y = lerpClamped(transform().position().y, wantedHeight, heightDamping * dt);
  const float r = glm::radians(yaw);
  // Steps back against the heading: at yaw 0 and distance 13 the camera stands 13 behind the train
  // on z, at yaw 90 on x.
  glm::vec3 at = target - glm::vec3(std::sin(r), 0.0f, std::cos(r)) * distance;
  at.y = y;
  transform().setPosition(at);
  // Aims after the move, from the new place; the next frame's yaw starts from this rotation.
  lookAt(transform(), target);
}

void CamFollow::MakeFirstCameraFalse() {
  camview = 1;
  if (Buttons) Buttons->setActive(true);
  setAlpha(cam1, 0.5f);
}

// Called a second into the intro, so the change to view 1 at two seconds falls midway through this
// two-second fade, and the fade back starts as it ends.
void CamFollow::MakeBlackImageTrue() {
  if (!BlackImage) return;
  BlackImage->setEnabled(true);
  engine::tween::alphaTo(BlackImage->gameObject(), 0.7f,
                         {.duration = 2.0f, .ease = engine::Ease::EaseInQuart, .includeChildren = false});
  invoke("MakeBlackImageFalse", 2.0f);
}

void CamFollow::MakeBlackImageFalse() {
  if (!BlackImage) return;
  engine::tween::alphaTo(BlackImage->gameObject(), 0.0f,
                         {.duration = 2.0f, .ease = engine::Ease::EaseOutQuart, .includeChildren = false});
}

engine::Routine CamFollow::SlowMotion() {
  engine::Time& time = engine().time();
  time.setTimeScale(0.3f);
  co_await engine::WaitForSeconds{1.0f};
  time.setTimeScale(1.0f);
  co_await engine::WaitForSeconds{1.0f};
  co_await engine::WaitForSeconds{0.5f};
  co_await engine::WaitForSeconds{1.0f};
  co_await engine::WaitForSeconds{1.0f};
}

}  // namespace game::driving
