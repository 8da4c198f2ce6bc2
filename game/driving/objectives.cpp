/*
 * Holds the objective page, the walking passengers and the ground-contact failure. The page shows
 * itself and hides the other object until its button is held, then swaps the two. PickUpChars
 * switches its passengers on; each MoveChar then starts its WalkCycle and walks to its goal.
 * GroundLevelFail works apart from these and ends the level by loading the failure scene.
 */
#include "game/driving/objectives.hpp"

#include <cmath>

#include "engine/store/store_module.hpp"
#include "game/driving/level_tables.hpp"
#include "game/shell/shell.hpp"

namespace game::driving {

void ObjectiveScript::start() {
  const int w = engine().screenWidth();
  // Integer division: a screen 1280 pixels wide gives sizes 42, 36 and 25 for the divisors 30, 35
  // and 50.
  for (auto* t : {Dest, TimeText, Stations, XpReq})
    if (t) t->fontSize = w / 30;
  if (Levelno) Levelno->fontSize = w / 35;
  for (auto* t : {Objective, Objective1})
    if (t) t->fontSize = w / 50;
  if (Objective) Objective->text = " : Reach the destination within time!";
  auto size = [this](engine::ScreenImage* image, float iw, float ih) {
    if (image) shell::GuiTextureSizer(*image, iw, ih, buildTexPageWidth, buildTexPageHeight);
  };
  size(BlackBg, 1280.0f, 800.0f);
  size(ObjBg, 794.0f, 479.0f);
  size(ContinueBtn, 204.8f, 70.4f);
  if (ThisGameObj) ThisGameObj->setActive(true);
  if (OtherObj) OtherObj->setActive(false);
  auto place = [](engine::ScreenText* t, float x, float y) {
    if (t) t->transform().setPosition({x, y, 28.0f});
  };
  place(Dest, 0.47f, 0.56f);
  place(TimeText, 0.34f, 0.36f);
  place(Stations, 0.5f, 0.36f);
  place(XpReq, 0.65f, 0.36f);
  place(Levelno, 0.58f, 0.8f);
  place(Objective1, 0.55f, 0.54f);
  // With level left at 0, destinationOf returns nothing and the text set in the scene stays.
  if (Dest)
    if (auto name = destinationOf(level)) Dest->text = *name;
}

void ObjectiveScript::update() {
  // A held pointer counts, so a finger that slides onto the button closes the page too.
  if (!ContinueBtn || !shell::isShown(*ContinueBtn) || !shell::heldOn(*ContinueBtn)) return;
  if (ThisGameObj) ThisGameObj->setActive(false);
  if (OtherObj) OtherObj->setActive(true);
}

void WalkCycle::update() {
  // After a stop, one more pass runs with a swing of zero to straighten the limbs; atRest_ then
  // skips the work until CanMove is set again.
  if (!CanMove) {
    if (atRest_) return;
    phase_ = 0.0f;
  } else {
    // The phase is in radians, one full turn per stride. A quarter stride gives a sine of 1, so
    // the left leg stands at 28 degrees.
    phase_ += engine().time().deltaTime() * stridesPerSecond * 6.2831853f;
  }
  const float swing = CanMove ? swingDegrees * std::sin(phase_) : 0.0f;
  auto pose = [](engine::Transform* limb, float degrees) {
    if (limb) limb->localRotation = engine::quatFromEulerDegrees({degrees, 0.0f, 0.0f});
  };
  pose(leftLeg, swing);
  pose(rightLeg, -swing);
  // Each arm swings against the leg on its own side, at 0.8 of the angle: 22.4 degrees for 28.
  pose(leftArm, -swing * 0.8f);
  pose(rightArm, swing * 0.8f);
  atRest_ = !CanMove;
}

void MoveChar::start() {
  animator_ = gameObject().getComponentInChildren<WalkCycle>(true);
  if (!animator_) engine::log::error("scene error: passenger ", gameObject().name(), " has no walk animation");
  if (!MoveToObj) engine::log::error("scene error: passenger ", gameObject().name(), " has nowhere to walk to");
}

void MoveChar::update() {
  if (!CanMove) return;
  // Comes before the goal check, so a passenger without a goal still swings its limbs on the spot.
  if (animator_ && !animator_->CanMove) animator_->CanMove = true;
  if (!MoveToObj) return;
  const glm::vec3 here = transform().position();
  const glm::vec3 goal = MoveToObj->transform().position();
  // Height is left out, so the passenger keeps its own y even if the goal lies higher or lower.
  glm::vec3 to{goal.x - here.x, 0.0f, goal.z - here.z};
  const float left = glm::length(to);
  const float step = engine().time().deltaTime() * 1.5f;
  // Already there: dividing by this length would give no usable direction.
  if (left < 1e-4f) return;
  const glm::vec3 dir = to / left;
  // Capped at the distance left: with 0.01 to go, a step of 0.025 moves only 0.01 and does not
  // overshoot.
  transform().setPosition(here + dir * std::min(step, left));
  // Face the way it walks.
  transform().setRotation(engine::quatFromEulerDegrees({0.0f, glm::degrees(std::atan2(dir.x, dir.z)), 0.0f}));
}

void PickUpChars::StartMove() {
  for (MoveChar* c : Chars) {
    if (!c) continue;
    // Inactive passengers are switched on first, as they need to be active to walk.
    c->gameObject().setActive(true);
    c->CanMove = true;
  }
}

void PickUpChars::HideThem() {
  for (MoveChar* c : Chars)
    if (c) c->gameObject().setActive(false);
}

void GroundLevelFail::onCollisionEnter(const engine::Collision& collision) {
  if (!collision.gameObject || collision.gameObject->tag() != "Ground" || collision.contacts.empty()) return;
  // A train can touch the ground at several points; once a load is pending, further contacts must
  // not request another.
  if (engine().scenes().loadPending()) return;  // the level is already ending
  engine::log::info("LevelFail");
  fail();
}

void GroundLevelFail::onTriggerEnter(engine::Collider& other) {
  if (other.gameObject().tag() != "Ground" || engine().scenes().loadPending()) return;
  fail();
}

void GroundLevelFail::fail() {
  // Stored before the load is requested, so the value is in place when the next scene starts.
  engine::prefs().setInt(keys::LevelFailCondition, 2);
  engine().scenes().loadScene(scenes::LevelFailed);
}

}  // namespace game::driving
