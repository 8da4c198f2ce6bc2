#include "content/level_cameras.hpp"

#include <algorithm>
#include <cmath>

#include "content/drive_scenery.hpp"
#include "engine/audio/audio.hpp"
#include "engine/render/components.hpp"
#include "engine/store/store_module.hpp"
#include "game/shell/prefs_keys.hpp"

namespace content {
namespace {

namespace d = game::driving;

constexpr float kIntroSeconds = 4.0f;  // the glide, until the follow camera takes over
constexpr float kGlideSpeed = 3.5f;

glm::quat looking(glm::vec3 from, glm::vec3 to) {
  glm::vec3 v = to - from;
  if (glm::length(v) < 1e-4f) v = {0.0f, 0.0f, 1.0f};
  return glm::quatLookAtLH(glm::normalize(v), glm::vec3(0.0f, 1.0f, 0.0f));
}

engine::ScreenImage& overlay(engine::Scene& scene, engine::Transform* hud, const char* name, const char* texture,
                             float depth) {
  engine::GameObject& o = scene.createObject(name, hud);
  o.transform().localPosition = {0.0f, 0.0f, depth};
  auto& image = o.addComponent<engine::ScreenImage>();
  image.texture = engine::Texture::named(texture);
  image.setEnabled(false);
  return image;
}

engine::Camera& lens(engine::GameObject& o, float depth) {
  o.setTag("MainCamera");
  auto& c = o.addComponent<engine::Camera>();
  c.fieldOfView = 55.0f;
  c.nearClip = 0.3f;
  c.farClip = 430.0f;
  c.depth = depth;
  return c;
}

}  // namespace

glm::vec3 driverSeat(int n) {
  // Just ahead of the windscreen at the driver's eye height: the model's own (opaque) glass
  // stays behind the lens, and the cab overlay frames the view with its windows and desk.
  const float front = 0.5f * leadVehicleLength(n) + 0.4f;
  switch (n) {
    case 1: return {0.5f, 3.3f, front};   // over the steam engine's smokebox
    case 2: return {0.5f, 2.9f, front};   // shunter: over its short hood
    case 3: return {0.5f, 3.4f, front};   // road diesel, over its nose
    case 4: return {0.5f, 3.1f, front};   // box-cab electric, windscreen height
    case 5: return {0.45f, 2.8f, front};  // high-speed power car, over its nose tip
    case 6: return {0.5f, 2.95f, front};  // commuter car, flat cab
    case 7: return {0.5f, 3.4f, front};   // heavy freight, over its sloping nose
    case 8: return {0.45f, 2.6f, front};  // wedge-nosed express
    default: return {0.5f, 3.2f, front};
  }
}

LevelCameras buildLevelCameras(engine::Scene& scene, const LevelCameraSetup& setup) {
  LevelCameras out;
  engine::GameObject* body = setup.body;
  const glm::vec3 trainAt = body ? body->transform().position() : glm::vec3(0.0f);
  const glm::vec3 forward = body ? body->transform().forward() : glm::vec3(0.0f, 0.0f, 1.0f);
  const glm::vec3 right = body ? body->transform().right() : glm::vec3(1.0f, 0.0f, 0.0f);

  // The intro glides along the world z axis toward the train's front, from ahead and to one side.
  const bool zMinus = forward.z >= 0.0f;
  const glm::vec3 glide(0.0f, 0.0f, (zMinus ? -1.0f : 1.0f) * kGlideSpeed * kIntroSeconds);
  const glm::vec3 introEnd = trainAt + forward * 22.0f - right * 9.0f + glm::vec3(0.0f, 4.5f, 0.0f);
  const glm::vec3 introStart = introEnd - glide;
  const glm::vec3 lookAt = trainAt + glm::vec3(0.0f, 2.0f, 0.0f);

  out.startPos = &scene.createObject("StartPos");
  out.startPos->transform().setPosition(introEnd);
  out.startPos->transform().setRotation(looking(introEnd, lookAt));

  if (body) {
    out.driver = &scene.createObject("Driverposition", &body->transform());
    // The crash post: off to the side and behind, high enough to see the train and the wreck ahead.
    out.crash = &scene.createObject("CrashCamera", &body->transform());
    const glm::vec3 post(-16.0f, 8.0f, -14.0f);
    out.crash->transform().localPosition = post;
    out.crash->transform().localRotation = looking(post, glm::vec3(0.0f, 1.0f, 6.0f));
  }

  out.black = &overlay(scene, nullptr, "BlackImage", "ui/black", 40.0f);
  out.driverView = &overlay(scene, nullptr, "DriverView", "ui/driver_view", -5.0f);

  out.orbit = &scene.createObject("Main Camera (2)");
  lens(*out.orbit, 1.0f).setEnabled(false);
  // Behind and well above the engine, over the coaches, with the line ahead in view.
  out.orbit->transform().setPosition(trainAt - forward * 26.0f + glm::vec3(0.0f, 15.0f, 0.0f));
  out.orbit->transform().setRotation(engine::quatFromEulerDegrees(
      {30.0f, glm::degrees(std::atan2(forward.x, forward.z)) + 20.0f, 0.0f}));
  // Heard from while the orbit camera is the view; the follow camera's ears serve the intro.
  out.orbit->addComponent<engine::AudioListener>().setEnabled(false);
  out.orbitCamera = &out.orbit->addComponent<d::MouseorbitImproved>();
  out.orbitCamera->target = body;
  out.orbitCamera->distance = 30.0f;
  out.orbitCamera->setEnabled(false);

  out.follow = &scene.createObject("Main Camera (1)");
  lens(*out.follow, 2.0f);
  out.follow->addComponent<engine::AudioListener>();
  out.follow->transform().setPosition(introStart);
  out.follow->transform().setRotation(looking(introStart, lookAt));
  auto& posts = out.follow->addComponent<CameraPosts>();
  posts.startPos = out.startPos;
  posts.driver = out.driver;
  posts.body = body;
  posts.stations = setup.stations;
  if (body) {
    const glm::vec3 model = body->transform().find("Train1") ? body->transform().find("Train1")->localPosition : glm::vec3(0.0f);
    posts.axleHeight = -model.y;
  }
  out.camFollow = &out.follow->addComponent<d::CamFollow>();
  out.camFollow->Player1 = body;
  out.camFollow->Driver = out.driver;
  out.camFollow->Crashcamera = out.crash;
  out.camFollow->StartPos = out.startPos;
  out.camFollow->Camera1 = out.orbit;
  out.camFollow->Camera2 = out.follow;
  out.camFollow->cam1 = setup.camButton;
  out.camFollow->BlackImage = out.black;
  out.camFollow->DriverView = out.driverView;
  out.camFollow->Buttons = setup.buttons;

  out.intro = &scene.createObject("Intro");
  lens(*out.intro, 3.0f);
  out.intro->transform().setPosition(introStart);
  out.intro->transform().setRotation(looking(introStart, lookAt));
  out.introScript = &out.intro->addComponent<d::IntroScript>();
  out.introScript->MovingZMinus = zMinus;
  out.introScript->MovingZPlus = !zMinus;
  out.introScript->BlackImage = out.black;
  out.introScript->CamBtn = setup.camButton;
  out.introScript->Camera1 = out.follow;
  out.introScript->Buttons = setup.buttons;
  // The follow camera waits for the intro to hand over.
  out.camFollow->setEnabled(false);
  return out;
}

void CameraPosts::start() {
  if (!body) engine::log::error("CameraPosts: no train body, the driver's and station posts stay where they are");
}

void CameraPosts::update() {
  if (!body) return;
  // The seat follows the model shown (the train selection picks it as the level starts).
  const int shown = engine::prefs().getInt(game::keys::SelectedTrainNumber, 1);
  if (shown != seatFor_) {
    seatFor_ = shown;
    if (driver) {
      driver->transform().localPosition = driverSeat(shown) - glm::vec3(0.0f, axleHeight, 0.0f);
      driver->transform().localRotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    }
    // The chase views trail the whole train, not the engine alone: as far behind its last
    // vehicle as the chase would sit behind a lone engine, and higher the longer the train,
    // so that the view looks along the roofs to the engine.
    if (auto* chase = gameObject().getComponent<game::driving::CamFollow>()) {
      const float rear = std::max(0.0f, trainModelLength(shown) - 0.5f * leadVehicleLength(shown));
      chase->chaseDistance = 13.0f + rear;
      chase->chaseHeight = 4.0f + 0.08f * rear;
      chase->farDistance = 40.0f + rear;
      chase->farHeight = 5.0f + 0.35f * rear;
    }
  }
  // During the intro the post is the intro's end; after it, the view of the nearest station.
  if (!startPos || stations.empty() || game::driving::CamFollow::camview == 0) return;
  const glm::vec3 at = body->transform().position();
  const StationView* nearest = nullptr;
  float best = INFINITY;
  for (const StationView& s : stations) {
    const float dd = glm::distance(s.stop, at);
    if (dd < best) best = dd, nearest = &s;
  }
  const glm::vec3 along = nearest->along;
  const glm::vec3 side(along.z * nearest->side, 0.0f, -along.x * nearest->side);  // toward the platform
  // From beyond the platform's far end, out past its name board so the board stands to one
  // side, over the waiting passengers, back at the train coming in.
  const glm::vec3 eye = nearest->stop + along * 14.0f + side * 12.0f + glm::vec3(0.0f, 4.5f, 0.0f);
  const glm::vec3 look = nearest->stop - along * 18.0f + glm::vec3(0.0f, 1.5f, 0.0f);
  startPos->transform().setPosition(eye);
  startPos->transform().setRotation(looking(eye, look));
}

}  // namespace content
