/*
 * Turns the train's contacts with track volumes into level state. Entering a volume records
 * junctions, limits and pop-up flags, staying in one runs speed scoring, stops and horn points,
 * and update() carries out the junction switches and light toggles those flags allow. Much of the
 * state travels as integers in the store, which start() resets and the HUD reads without a pointer
 * to this component. Endings are delayed calls: a handler names a method to the timer, and that
 * method later loads the next scene or gives the drive back.
 */
#include "game/driving/check_trigger.hpp"

#include <string_view>

#include "engine/audio/audio.hpp"
#include "engine/render/components.hpp"
#include "engine/store/store_module.hpp"
#include "engine/tween/tween.hpp"
#include "game/driving/ai_trains.hpp"
#include "game/driving/cam_follow.hpp"
#include "game/driving/checking.hpp"
#include "game/driving/level_tables.hpp"
#include "game/driving/loadable_assets.hpp"
#include "game/driving/train_sound.hpp"
#include "game/shell/shell.hpp"

namespace game::driving {
namespace {

using engine::prefs;

constexpr std::string_view kTrainRoot = "Train (1)";

// Uses the named camera's position, else the engine's main camera, else the world origin. Without
// an audio module the call does nothing.
void playAtMainCamera(engine::Engine& e, std::string_view clip) {
  engine::Audio* audio = engine::audioOrNull();
  if (!audio) return;
  glm::vec3 at(0.0f);
  if (engine::GameObject* cam = e.find("Main Camera (1)"))
    at = cam->transform().position();
  else if (engine::Camera* main = engine::Camera::main())
    at = main->transform().position();
  audio->playClipAtPoint(clip, at);
}

// Only the collider changes, the object itself stays active. A null track or one without a
// MeshCollider is passed over.
void setCollider(engine::GameObject* track, bool on) {
  if (!track) return;
  if (auto* c = track->getComponent<engine::MeshCollider>()) c->setEnabled(on);
}

// The tutorial volumes: each raises its key once and is gone.
struct Tutorial {
  std::string_view volume;
  std::string_view key;
};
// Matched by object name on entry, which sets the key to 1. GameManagerScript opens a pop-up on 1
// and then writes 2, so 1 means asked for and 2 means shown.
constexpr Tutorial kTutorials[] = {
    {"CameraPopUp", keys::ShowCamPopup},          {"BrakePopUp", keys::ShowBrakePopup},
    {"TimePopUp", keys::ShowTimePopup},           {"StopPopUp", keys::ShowStopPopup},
    {"RightTurnTrigger", keys::RightTurnTrigger}, {"LeftTurnTrigger", keys::LeftTurnTrigger},
    {"HornPopUp", keys::HornPopUp},
};

}  // namespace

// The old piece goes first, so the two colliders are not both on midway. If both pointers name one
// piece, it ends enabled.
void switchTrack(engine::GameObject* oldTrack, engine::GameObject* newTrack) {
  setCollider(oldTrack, false);
  setCollider(newTrack, true);
}

// Sets the pair to the state switchTrack() later reverses, whatever the scene had saved for the
// colliders.
void MakeTrackTrue::start() {
  setCollider(OldTrackLeft, true);
  setCollider(NewTrackLeft, false);
}

// These strings must match the ones passed to invoke, invokeRepeating and cancelInvoke letter for
// letter. CallLevelfail and CallLevelFail differ only in the case of one letter and are two
// separate endings.
void CheckTrigger::declareOperations(engine::OperationTable& ops) {
  ops.add("CallLevelfail", &CheckTrigger::CallLevelfail);
  ops.add("CheckForLevelComplete", &CheckTrigger::CheckForLevelComplete);
  ops.add("CallPreviousCam", &CheckTrigger::CallPreviousCam);
  ops.add("MakeMorePassengersTexFalse", &CheckTrigger::MakeMorePassengersTexFalse);
  ops.add("CallLevelComplete", &CheckTrigger::CallLevelComplete);
  ops.add("CallLevelFail", &CheckTrigger::CallLevelFail);
  ops.add("AddTheXp", &CheckTrigger::AddTheXp);
  ops.add("MinusTheXp", &CheckTrigger::MinusTheXp);
}

void CheckTrigger::GuiTextureSizer(engine::ScreenImage& image, float width, float height) {
  shell::GuiTextureSizer(image, width, height, buildTexPageWidth, buildTexPageHeight);
}

void CheckTrigger::start() {
  ClickingHorn = false;
  LevelCompleteTarget = 0;
  LevelCompleteBool = false;
  // Both true means that neither XP timer is running. speedWatch() clears one of them when it
  // starts the matching timer.
  SpeedMaintainBoolPlus = true;
  SpeedMaintainBoolMinus = true;
  auto& store = prefs();
  // Clears what an earlier run may have left in the store, so old XP, junction requests or a fail
  // condition do not count in this level.
  for (std::string_view key :
       {keys::CanMoveLeft, keys::CanMoveRight, keys::CanLeft, keys::CanRight, keys::SignalSet, keys::SignalSetNew,
        keys::LevelXp, keys::NormalSpeed, keys::ShowCamPopup, keys::ShowBrakePopup, keys::ShowTimePopup,
        keys::ShowStopPopup, keys::RightTurnTrigger, keys::LeftTurnTrigger, keys::HornPopUp, keys::SignalPopUp,
        keys::LightOn, keys::LevelFailCondition})
    store.setInt(key, 0);
  // 100 is the reading at MaxSpeed, so until the first speed-limit volume only a reading of 101 or
  // more is over the limit.
  store.setInt(keys::BrakeValue, 100);
  BrakeValue = 100;
  if (MorePassengersTex) {
    GuiTextureSizer(*MorePassengersTex, 523.0f, 251.0f);
    MorePassengersTex->setEnabled(false);
  }
  if (LightObj) LightObj->setActive(false);
  // Has to come after the reset loop, which sets LightOn to 0 and would put the head light out
  // again at the next update.
  if (startsWithHeadLight(gameObject().scene().name())) {
    store.setInt(keys::LightOn, 1);
    if (LightObj) LightObj->setActive(true);
  }
  stopsTrace_ = engine::TracedValue(engine().trace(), "stops",
                                    [this] { return engine::TraceValue(static_cast<long long>(LevelCompleteTarget)); });
}

void CheckTrigger::update() {
  auto& store = prefs();
  const int light = store.getInt(keys::LightOn);
  // Acts only when the stored flag and the lamp disagree. A value other than 0 or 1 leaves the
  // lamp as it is.
  if (LightObj && (light == 1) != LightObj->activeSelf() && (light == 0 || light == 1)) {
    if (light == 1) engine::log::info("ONTheLights");
    LightObj->setActive(light == 1);
  }
  // The player's choice decides: a junction switches once its side has been asked for.
  if (store.getInt(keys::CanLeft) == 1 && store.getInt(keys::CanMoveLeft) == 1) LeftTrigger();
  // Both flags must be 1, in whichever order they were set: CanRight says that the train is in a
  // junction volume, CanMoveRight that this side was asked for.
  if (store.getInt(keys::CanRight) == 1 && store.getInt(keys::CanMoveRight) == 1) RightTrigger();

  // Worked out afresh in each update and read by onTriggerStay(), so a press counts for a horn
  // point only until the next update.
  ClickingHorn = HornTex && shell::isShown(*HornTex) && shell::pressedOn(*HornTex);
  if (ClickingHorn) engine::log::info("HornClicked");
  if (LightTex && shell::isShown(*LightTex) && shell::pressedOn(*LightTex)) {
    engine::log::info("LightClicked");
    // Both tests use the value read at the top of update(), so a 1 written here is not flipped
    // straight back to 0. The lamp itself follows in the next update.
    if (light == 0) store.setInt(keys::LightOn, 1);
    if (light == 1) store.setInt(keys::LightOn, 0);
  }
}

// Both flags drop after the switch, so update() does not repeat it and the next junction needs a
// new request.
void CheckTrigger::LeftTrigger() {
  switchTrack(OldTrackLeft, NewTrackLeft);
  prefs().setInt(keys::CanLeft, 0);
  prefs().setInt(keys::CanMoveLeft, 0);
  engine::log::info("junction switched to the left");
}

void CheckTrigger::RightTrigger() {
  switchTrack(OldTrackRight, NewTrackRight);
  prefs().setInt(keys::CanRight, 0);
  prefs().setInt(keys::CanMoveRight, 0);
  engine::log::info("junction switched to the right");
}

// The rules are not exclusive: a volume is tested by tag and by name, and one contact can set off
// several of them.
void CheckTrigger::onTriggerEnter(engine::Collider& other) {
  engine::GameObject& v = other.gameObject();
  // Destruction is deferred, so a volume that has done its work can still report a contact. This
  // keeps it from acting twice.
  if (v.destroyPending()) return;
  auto& store = prefs();
  const std::string& tag = v.tag();
  const std::string& name = v.name();
  if (tag == "Lefttrigger" || tag == "Righttrigger") {
    const bool left = tag == "Lefttrigger";
    // The volume's pair is copied to the side it belongs to: for a Righttrigger, its OldTrackLeft
    // goes into OldTrackRight. A later switch therefore acts on the junction last entered on that
    // side.
    if (auto* pair = v.getComponent<MakeTrackTrue>()) {
      store.setInt(left ? keys::CanLeft : keys::CanRight, 1);
      (left ? OldTrackLeft : OldTrackRight) = pair->OldTrackLeft;
      (left ? NewTrackLeft : NewTrackRight) = pair->NewTrackLeft;
    } else {
      engine::log::error("scene error: junction volume ", name, " has no MakeTrackTrue; rule skipped");
    }
  }
  if (tag == "BrakeTrigger") {
    if (auto* limit = v.getComponent<BrakeScript>()) {
      // The field and the store get the same limit. speedWatch() and the HUD read the one in the
      // store.
      BrakeValue = limit->BrakeLimitValue;
      store.setInt(keys::BrakeValue, BrakeValue);
    } else {
      engine::log::error("scene error: speed-limit volume ", name, " has no BrakeScript; rule skipped");
    }
  }
  if (name == "SignalTrigger1") {
    engine::log::info("SignalTrigger");
    store.setInt(keys::SignalSet, 1);
  }
  if (name == "SignalTrigger2") {
    engine::log::info("SignalTrigger");
    store.setInt(keys::SignalSetNew, 1);
  }
  for (const Tutorial& t : kTutorials)
    if (name == t.volume) {
      // Removing the volume keeps a second pass from putting the key back to 1 after the pop-up
      // has moved it to 2.
      store.setInt(t.key, 1);
      v.setActive(false);
      engine().destroy(v);
    }
  // Wake-up volumes of the AI trains.
  auto wake = [&](auto* waker, const char* what) {
    if (waker)
      waker->Wake();
    else
      engine::log::error("scene error: wake-up volume ", name, " has no ", what, "; rule skipped");
  };
  if (name == "MoveAITrain") wake(v.getComponent<ActivateAiTrain>(), "ActivateAiTrain");
  if (name == "MoveAITrain1") wake(v.getComponent<MoAiTrain2>(), "MoAiTrain2");
  if (tag == "LevelFail") crash(v, false);
  if (name == "SignalPopUp") {
    store.setInt(keys::SignalPopUp, 1);
    v.setActive(false);
    engine().destroy(v);
  }
  if (name == "SignalCrossingLevelfail") crash(v, true);
  if (name == "MoveDummyAiTrainZPlus" || name == "MoveDummyAiTrainZMinus")
    wake(v.getComponent<ActivateDummyAi>(), "ActivateDummyAi");
  if (name == "CameraChangeEnter") CamFollow::camview = 2;
  if (name == "CameraChangeExit") CamFollow::camview = 1;
}

// Both kinds of crash spawn the explosion, freeze the train, clear MakeSound and ask for the
// failed page 2.2 seconds later. A plain crash also changes to camera view 6, while a crossing
// keeps the view and sets CanMoveAiTrain.
void CheckTrigger::crash(engine::GameObject& volume, bool crossing) {
  engine::log::info(crossing ? "LevelFailedDuEtoCrossing" : "LevelFailed");
  const glm::vec3 at = volume.transform().position();
  if (!crossing) {
    playAtMainCamera(engine(), "trainCrash01");
    CamFollow::camview = 6;
  }
  instantiateAsset(gameObject().scene(), "Explosion", at);
  // The train freezes where it is.
  engine::GameObject* root = engine().find(kTrainRoot);
  // Kinematic bodies no longer answer to forces, so the bodies under the train root are covered
  // together; freezing a single one would leave the others moving. Without the root only this
  // object's own body can be frozen.
  if (root) {
    for (engine::Rigidbody* rb : root->getComponentsInChildren<engine::Rigidbody>(true)) rb->isKinematic = true;
  } else if (auto* rb = gameObject().getComponent<engine::Rigidbody>()) {
    rb->isKinematic = true;
  }
  if (crossing) prefs().setInt(keys::CanMoveAiTrain, 1);
  TrainSound::MakeSound = false;
  if (crossing) playAtMainCamera(engine(), "trainCrash01");
  invoke("CallLevelfail", 2.2f);
}

void CheckTrigger::onTriggerExit(engine::Collider& other) {
  engine::GameObject& v = other.gameObject();
  // Leaving within 2 seconds of the first contact undoes the stop, because CheckForLevelComplete()
  // then finds the flag false. After a counted stop this reset is what lets the next zone start,
  // since stopZone() returns while the flag is true.
  if (v.tag() == "LevelComplete") LevelCompleteBool = false;
  // Leaving a junction unasked keeps the old track.
  if (v.tag() == "Lefttrigger" && prefs().getInt(keys::CanLeft) == 1) prefs().setInt(keys::CanLeft, 0);
  if (v.tag() == "Righttrigger" && prefs().getInt(keys::CanRight) == 1) prefs().setInt(keys::CanRight, 0);
}

void CheckTrigger::onTriggerStay(engine::Collider& other) {
  engine::GameObject& v = other.gameObject();
  if (v.destroyPending() || !v.activeInHierarchy()) return;
  if (v.tag() == "SpeedMaintainObj") speedWatch();
  if (v.tag() == "LevelComplete") stopZone(v);
  if (v.name() == "HornTrigger" && ClickingHorn) hornZone(v);
}

// Called for each contact with a watch volume, but it starts a timer only when the speed crosses
// the limit. With a limit of 60, a reading of 61 ends the +2 timer and starts the -2 one; a
// reading of 60 is still within the limit and does the reverse.
void CheckTrigger::speedWatch() {
  auto& store = prefs();
  const int limit = store.getInt(keys::BrakeValue);
  if (limit < Checking::MappedSpeed) {
    store.setInt(keys::NormalSpeed, 1);
    cancelInvoke("AddTheXp");
    SpeedMaintainBoolPlus = true;
    // Lets only the first contact over the limit start the timer. The flag is raised again once
    // the speed is back within the limit.
    if (SpeedMaintainBoolMinus) {
      invokeRepeating("MinusTheXp", 1.0f, 1.0f);
      SpeedMaintainBoolMinus = false;
    }
  } else {
    store.setInt(keys::NormalSpeed, 0);
    cancelInvoke("MinusTheXp");
    SpeedMaintainBoolMinus = true;
    if (SpeedMaintainBoolPlus) {
      // Leaving the volume does not cancel the timer. It goes on until a contact with a watch
      // volume finds the speed over the limit.
      invokeRepeating("AddTheXp", 1.0f, 1.0f);
      SpeedMaintainBoolPlus = false;
    }
  }
}

// Nothing here looks at the speed. A stop is judged by the train still being in the zone 2 seconds
// after the first contact.
void CheckTrigger::stopZone(engine::GameObject& zone) {
  if (LevelCompleteBool) return;
  auto* status = zone.getComponent<Status>();
  if (!status) {
    engine::log::error("scene error: stop zone ", zone.name(), " has no Status; rule skipped");
    return;
  }
  // Cleared at the first use, so waiting in the zone or coming back to it does not count as
  // another stop.
  if (!status->Active) return;
  invoke("CheckForLevelComplete", 2.0f);
  LevelCompleteBool = true;
  startRoutine(TurnOffFail(&zone));
  status->Active = false;
}

void CheckTrigger::hornZone(engine::GameObject& zone) {
  engine::log::info("HornTrigger");
  // Gone at once, so a second physics step in this frame cannot award it again.
  zone.setActive(false);
  engine().destroy(zone);
  if (engine::GameObject* pop = instantiateAsset(gameObject().scene(), "XPPop", {0.5f, 0.5f, 0.0f})) {
    pop->transform().localPosition = {0.5f, 0.5f, pop->transform().localPosition.z};
    // Integer division: a screen 1280 wide gives a font size of 42.
    if (auto* text = pop->getComponent<engine::ScreenText>()) text->fontSize = engine().screenWidth() / 30;
    engine::TweenOptions rise;
    rise.duration = 1.0f;
    rise.ease = engine::Ease::EaseOutExpo;
    engine::tween::moveY(*pop, 0.8f, rise);
    // This tween changes nothing on screen. It serves as a one-second clock, as long as the rise,
    // and its completion destroys the pop-up.
    engine::TweenOptions gone;
    gone.duration = 1.0f;
    gone.onComplete = [pop] { pop->scene().destroy(*pop); };
    engine::tween::value(*pop, 0.0f, 1.0f, [](float) {}, gone);
  }
  engine::log::info("AddtheXpForTheHorn");
  // Stands outside the block above, so the 50 points are paid even when the pop-up could not be
  // created.
  prefs().setInt(keys::LevelXp, prefs().getInt(keys::LevelXp) + 50);
}

engine::Routine CheckTrigger::TurnOffFail(engine::GameObject* zone) {
  // Five seconds is half a second before CallPreviousCam() gives the drive back, which is due 2 +
  // 3.5 = 5.5 seconds after the first contact. The way ahead is open by then.
  co_await engine::WaitForSeconds{5.0f};
  // A train that has left the zone by now keeps the fail volume and the barricade in its way.
  if (!LevelCompleteBool || !zone) co_return;
  engine::Transform* parent = zone->transform().parent();
  if (!parent) co_return;
  // The blocking objects are siblings of the zone and are found by name, so the scene must use
  // exactly these names, including the spelling "baricade".
  for (engine::Transform* sibling : parent->children()) {
    const std::string& n = sibling->gameObject().name();
    if (n == "LevelFail" || n == "baricade") sibling->gameObject().setActive(false);
  }
  if (auto* look = parent->gameObject().getComponent<engine::MeshRenderer>()) look->setEnabled(false);
}

// With TotalNoOfStops at 2, the first stop raises the count to 1 and schedules the return to the
// drive; the second makes it 2, and the XP decides the level.
void CheckTrigger::CheckForLevelComplete() {
  if (!LevelCompleteBool) return;
  engine::log::info("CheckForTheLevelComplete");
  CamFollow::camview = 5;
  const std::string& scene = gameObject().scene().name();
  const auto target = xpTargetFor(scene);
  if (!target) return;  // not a level: the station view and nothing else
  ++LevelCompleteTarget;
  playAtMainCamera(engine(), "train station announcement");
  TrainSound::MakeSound = false;
  if (LevelCompleteTarget == TotalNoOfStops) {
    // A score equal to the target has not exceeded it: that fails at once too.
    if (prefs().getInt(keys::LevelXp) > *target) {
      engine::log::info("LevelCompleted");
      invoke("CallLevelComplete", 3.5f);
    } else {
      invoke("CallLevelFail", 3.5f);
      // The reason is stored here because CallLevelFail() only loads the page, unlike
      // CallLevelfail(), which writes its own.
      prefs().setInt(keys::LevelFailCondition, 4);
    }
  } else {
    invoke("CallPreviousCam", 3.5f);
    if (levelNumberOf(scene).value_or(1) >= 2) playAtMainCamera(engine(), "train station announcement");
  }
}

// Undoes what the stop changed, setting MakeSound and camera view 1 again, and shows the
// passengers picture for 3.5 seconds.
void CheckTrigger::CallPreviousCam() {
  engine::log::info("Passengers Are Dropped");
  TrainSound::MakeSound = true;
  CamFollow::camview = 1;
  if (MorePassengersTex) MorePassengersTex->setEnabled(true);
  invoke("MakeMorePassengersTexFalse", 3.5f);
}

void CheckTrigger::MakeMorePassengersTexFalse() {
  if (MorePassengersTex) MorePassengersTex->setEnabled(false);
}

// The crash ending. Condition 2 is written before the load, so it is in place when the failed page
// opens.
void CheckTrigger::CallLevelfail() {
  prefs().setInt(keys::LevelFailCondition, 2);
  engine::log::info("CallTheLevelFailPage");
  engine().scenes().loadScene(scenes::LevelFailed);
}

void CheckTrigger::CallLevelComplete() {
  engine::log::info("CallTheLevelCompletePage");
  engine().scenes().loadScene(scenes::LevelComplete);
}

void CheckTrigger::CallLevelFail() {
  engine::log::info("CallTheLevelFailPage");
  engine().scenes().loadScene(scenes::LevelFailed);
}

void CheckTrigger::AddTheXp() { prefs().setInt(keys::LevelXp, prefs().getInt(keys::LevelXp) + 2); }
// There is no floor: from 0 XP the first tick gives -2.
void CheckTrigger::MinusTheXp() { prefs().setInt(keys::LevelXp, prefs().getInt(keys::LevelXp) - 2); }

}  // namespace game::driving
