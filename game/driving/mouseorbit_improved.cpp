#include "game/driving/mouseorbit_improved.hpp"

#include <algorithm>

#include "engine/input/input.hpp"
#include "game/driving/motion.hpp"
#include "game/shell/gui_sizing.hpp"

namespace game::driving {
namespace {

constexpr float kDragSmoothing = 3.5f;  // per second
constexpr float kTurnPerDrag = 0.02f;

engine::ScreenImage* findImage(engine::Engine& e, std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (engine::GameObject* o = e.find(name))
      if (auto* image = o->getComponent<engine::ScreenImage>()) return image;
  return nullptr;
}

}  // namespace

float MouseorbitImproved::ClampAngle(float angle, float min, float max) {
  if (angle < -360.0f) angle += 360.0f;
  if (angle > 360.0f) angle -= 360.0f;
  return std::clamp(angle, min, max);
}

void MouseorbitImproved::start() {
  if (AccelBg) shell::GuiTextureSizer(*AccelBg, 110.0f, 380.0f);
  if (LeftRightBg) shell::GuiTextureSizer(*LeftRightBg, 350.0f, 100.0f);
  const glm::vec3 angles = transform().eulerAngles();
  // The yaw counts from the target's heading (see lateUpdate), so the camera starts where
  // the scene put it.
  x = angles.y - (target ? target->transform().eulerAngles().y : 0.0f);
  // Euler angles come back in 0..360; a camera looking up has a pitch just under 360.
  y = angles.x > 180.0f ? angles.x - 360.0f : angles.x;
  CanMove = true;
  engine::Engine& e = engine();
  if (!LightBtn) LightBtn = findImage(e, {"LightsBtn"});
  if (!PauseBtn) PauseBtn = findImage(e, {"PauseBtn"});
  if (!BellBtn) BellBtn = findImage(e, {"BellBtn"});
  if (!HornBtn) HornBtn = findImage(e, {"HornBtn"});
  // The lever's own background: a finger dragging the lever must not turn the camera.
  if (!AccelBg) AccelBg = findImage(e, {"SliderBG"});
  // Our HUD's brake button is BrakeBtn; "Slider (1)" is the name older scenes gave it.
  if (!breakBtn) breakBtn = findImage(e, {"Slider (1)", "BrakeBtn"});
}

std::array<engine::ScreenImage*, 7> MouseorbitImproved::areas() const {
  return {AccelBg, LeftRightBg, LightBtn, PauseBtn, BellBtn, HornBtn, breakBtn};
}

bool MouseorbitImproved::insideHud(glm::vec2 pointer) const {
  for (engine::ScreenImage* area : areas())
    if (area && area->hit(pointer)) return true;
  return false;
}

void MouseorbitImproved::update() {
  const engine::Input& in = engine::input();
  if (in.pointerReleased() && !insideHud(in.pointerPosition())) {
    Scroller = false;
    temp = DiffValue;
  }
  CanMove = !(in.pointerPressed() && insideHud(in.pointerPosition()));
}

void MouseorbitImproved::lateUpdate() {
  const engine::Input& in = engine::input();
  const engine::Engine& e = engine();
  const glm::vec2 px = in.pointerPosition();
  const glm::vec3 viewport(px.x / float(std::max(1, e.screenWidth())), px.y / float(std::max(1, e.screenHeight())), 0.0f);
  const float dt = e.time().deltaTime();
  if (in.pointerPressed() && CanMove) {
    IniialValue = viewport;
    Scroller = true;
  }
  if (in.pointerReleased()) {
    Scroller = false;
  } else if (Scroller) {
    DiffValue = lerpClamped(DiffValue, viewport - IniialValue, dt * kDragSmoothing);
    IniialValue = viewport;
  }
  if (!target) return;  // nothing to circle: the camera keeps its pose
  const glm::vec3 turn = Scroller ? DiffValue : temp;
  x += turn.x * xSpeed * distance * kTurnPerDrag;
  y -= turn.y * ySpeed * distance * kTurnPerDrag;
  if (!Scroller) temp = lerpClamped(temp, glm::vec3(0.0f), dt * kDragSmoothing);
  y = ClampAngle(y, yMinLimit, yMaxLimit);

  // Pitch and yaw turn the target's backward direction about the target's own upright
  // axes, so the camera swings round with the train in a curve and the pitch works
  // whichever way the line runs.
  const engine::Transform& t = target->transform();
  const float heading = t.eulerAngles().y;
  const glm::quat rotation = engine::quatFromEulerDegrees({y, heading + x, 0.0f});
  const glm::vec3 centre = t.position();
  transform().setPosition(centre + rotation * glm::vec3(0.0f, 0.0f, -distance));
  lookAt(transform(), centre);
}

}  // namespace game::driving
