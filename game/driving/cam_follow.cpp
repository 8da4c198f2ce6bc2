#include "game/driving/cam_follow.hpp"

#include <algorithm>
#include <cmath>

#include "engine/input/input.hpp"
#include "game/shell/buttons.hpp"

namespace game::driving {
namespace {

glm::quat lookRotation(glm::vec3 from, glm::vec3 to) {
  glm::vec3 view = to - from;
  if (glm::length(view) < 1e-3f) view = {0.0f, 0.0f, 1.0f};
  return glm::quatLookAtLH(glm::normalize(view), glm::vec3(0.0f, 1.0f, 0.0f));
}

// The train's heading on the level plane, as a yaw in degrees.
float headingOf(const engine::Transform& t) {
  const glm::vec3 f = t.forward();
  return glm::degrees(std::atan2(f.x, f.z));
}

glm::vec3 levelForward(const engine::Transform& t) {
  glm::vec3 f = t.forward();
  f.y = 0.0f;
  return glm::length(f) > 1e-4f ? glm::normalize(f) : glm::vec3(0.0f, 0.0f, 1.0f);
}

void enableCamera(engine::GameObject* o, bool on) {
  if (!o) return;
  if (auto* c = o->getComponent<engine::Camera>()) c->setEnabled(on);
}

}  // namespace

std::int32_t CamFollow::camview = 0;
float CamFollow::angle = 0.0f;
float CamFollow::height = 6.0f;

void CamFollow::resetStatics() {
  camview = 0;
  angle = 0.0f;
  height = 6.0f;
}

void CamFollow::declareOperations(engine::OperationTable& ops) { ops.add("EndIntro", &CamFollow::EndIntro); }

void CamFollow::start() {
  camview = 0;
  angle = 0.0f;
  applied_ = -1;
  if (StartPos) {
    position_ = StartPos->position();
    look_ = Player1 ? Player1->position() : position_ + StartPos->forward();
  }
}

void CamFollow::EndIntro() {
  if (camview == 0) camview = 1;
}

void CamFollow::update() {
  // The intro starts once the HUD is up; then the camera glides down behind the train.
  if (StartCamera && (!Buttons || Buttons->activeInHierarchy())) {
    StartCamera = false;
    invoke("EndIntro", 2.5f);
  }
  // The camera button steps through the driving views.
  if (cam1 && shell::isShown(*cam1) && shell::pressedOn(*cam1) && camview >= 1 && camview <= 4) {
    camview = camview % 4 + 1;
    angle = 0.0f;
  }
}

void CamFollow::place(glm::vec3 position, glm::vec3 lookAt, float blend) {
  position_ = glm::mix(position_, position, blend);
  look_ = glm::mix(look_, lookAt, blend);
  transform().setPosition(position_);
  transform().setRotation(lookRotation(position_, look_));
}

void CamFollow::lateUpdate() {
  const bool orbit = camview == 1;
  enableCamera(Camera2 ? Camera2 : &gameObject(), !orbit);
  if (Camera1) {
    enableCamera(Camera1, orbit);
    if (auto* o = Camera1->getComponent<MouseorbitImproved>()) o->setEnabled(orbit);
  }
  if (DriverView) DriverView->setEnabled(camview == 3);
  if (!Player1) return;
  const float dt = engine().time().deltaTime();
  const glm::vec3 at = Player1->position();
  const glm::vec3 forward = levelForward(*Player1);
  const glm::vec3 right{forward.z, 0.0f, -forward.x};
  const bool changed = applied_ != camview;
  applied_ = camview;
  switch (camview) {
    case 0: {
      // The intro: from the start post down to the chase spot behind the train.
      const glm::vec3 chase = at - forward * 14.0f + glm::vec3(0.0f, 5.0f, 0.0f) - right * 2.0f;
      if (changed) {
        position_ = StartPos ? StartPos->position() : chase + glm::vec3(0.0f, 20.0f, 0.0f);
        look_ = at;
      }
      place(chase, at + forward * 20.0f, 1.0f - std::exp(-1.2f * dt));
      break;
    }
    case 2:
    case 4: {
      const float wantDistance = camview == 2 ? 13.0f : 40.0f;
      const float wantHeight = camview == 2 ? 4.0f : 5.0f;
      const float wantAngle = camview == 2 ? 0.0f : 2.0f;
      const float k = 1.0f - std::exp(-heightDamping * dt);
      followDistance_ += (wantDistance - followDistance_) * k;
      height += (wantHeight - height) * k;
      angle += (wantAngle - angle) * k;
      const float yaw = glm::radians(headingOf(*Player1) + angle * 10.0f);
      const glm::vec3 back{std::sin(yaw), 0.0f, std::cos(yaw)};
      place(at - back * followDistance_ + glm::vec3(0.0f, height, 0.0f), at + forward * 15.0f + glm::vec3(0.0f, 1.5f, 0.0f),
            changed ? 1.0f : 1.0f - std::exp(-rotationDamping * dt));
      break;
    }
    case 3:
      if (Driver) {
        position_ = Driver->position();
        look_ = position_ + Driver->forward() * 30.0f;
        transform().setPosition(position_);
        transform().setRotation(Driver->rotation());
      }
      break;
    case 5:
    case 6: {
      // Station and crash views hold a spot chosen as they begin and keep the train in sight.
      if (changed) {
        const engine::Transform* post = camview == 6 ? Crashcamera : nullptr;
        fixedSpot_ = post ? post->position()
                          : at + forward * (camview == 5 ? 16.0f : -12.0f) - right * (camview == 5 ? 9.0f : 7.0f) +
                                glm::vec3(0.0f, camview == 5 ? 2.5f : 4.0f, 0.0f);
      }
      place(fixedSpot_, at + glm::vec3(0.0f, 1.5f, 0.0f), changed ? 1.0f : 1.0f - std::exp(-4.0f * dt));
      break;
    }
    default:
      // The orbit view: the orbit camera draws; this one keeps its place to start from later.
      position_ = Camera1 ? Camera1->transform().position() : position_;
      look_ = at;
      break;
  }
}

void MouseorbitImproved::lateUpdate() {
  if (!target) return;
  const float dt = engine().time().deltaTime();
  const engine::Input& in = engine::input();
  const glm::vec2 screen(float(engine().screenWidth()), float(engine().screenHeight()));
  // A drag that starts in the open middle of the screen, away from the HUD, turns the view.
  if (in.pointerPressed()) {
    const glm::vec2 p = in.pointerPosition() / screen;
    dragging_ = p.x > 0.22f && p.x < 0.78f && p.y > 0.25f && p.y < 0.8f;
    last_ = in.pointerPosition();
  }
  if (!in.pointerHeld()) dragging_ = false;
  if (dragging_) {
    const glm::vec2 d = (in.pointerPosition() - last_) / screen;
    last_ = in.pointerPosition();
    spin_ = dt > 0.0f ? d.x * xSpeed / dt : 0.0f;
    x += d.x * xSpeed;
    y = std::clamp(y - d.y * ySpeed, yMinLimit, yMaxLimit);
  } else {
    x += spin_ * dt;
    spin_ *= std::exp(-4.0f * dt);
  }
  const glm::vec3 at = target->position() + glm::vec3(0.0f, 1.5f, 0.0f);
  const float yaw = glm::radians(headingOf(*target) + 180.0f + x);
  const float pitch = glm::radians(y);
  const glm::vec3 offset{std::sin(yaw) * std::cos(pitch), std::sin(pitch), std::cos(yaw) * std::cos(pitch)};
  const glm::vec3 want = at + offset * distance;
  const float blend = started_ ? 1.0f - std::exp(-6.0f * dt) : 1.0f;
  started_ = true;
  const glm::vec3 pos = glm::mix(transform().position(), want, blend);
  look_ = glm::mix(look_, at, blend);
  transform().setPosition(pos);
  transform().setRotation(lookRotation(pos, look_));
}

}  // namespace game::driving
