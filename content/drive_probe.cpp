/*
 * Runs the drive scene without display or sound and turns what the train does into figures. A
 * measurement builds its own probe, sets the lever, brake or speed, steps frames until a condition
 * or a time limit ends the run, then reads speed from the body and distance from the watch.
 * Results gather in one DriveFeel passed from part to part, or in a BufferRun. The driving statics
 * are shared by the whole process and reset as a probe is made and destroyed, so only one probe
 * should live at a time.
 */
#include "content/drive_probe.hpp"

#include <algorithm>
#include <cmath>

#include "content/buffer_stop.hpp"
#include "content/drive_scenery.hpp"
#include "engine/audio/audio.hpp"
#include "engine/gui/gui.hpp"
#include "engine/store/store_module.hpp"
#include "game/screens/train_selection.hpp"

namespace content {

DriveProbe::DriveProbe(int train, float startDistance) {
  game::driving::resetStatics();
  game::screens::TrainSelection::resetStatics();
  // Set after the resets, so that they cannot undo it, and before the scene is loaded.
  game::screens::TrainSelection::trainno = train;
  e.setDraws(false);  // nothing looks: the scenery is left out
  e.install(std::make_unique<engine::ScreenGui>());
  auto queue = std::make_unique<engine::LiveInputSource>();
  // Taken before the queue is moved into the Input; this pointer owns nothing.
  live = queue.get();
  e.install(std::make_unique<engine::Input>(std::move(queue))).setMultiTouchEnabled(true);
  engine::installStore(e, engine::PrefsStore::inMemory());
  e.install(std::make_unique<engine::Audio>(std::make_unique<engine::HeadlessAudioBackend>(), engine::ClipLibrary{}));
  e.install(std::make_unique<engine::PhysicsWorld>());
  e.scenes().add(kDriveTestScene, [startDistance](engine::SceneBuild& b) { buildDriveTest(b, {startDistance, 0}); });
  e.scenes().loadScene(kDriveTestScene);
  e.frame(kFrame);  // the scene replaces the empty one at the end of this frame
  e.frame(kFrame);  // and starts in this one
  watch = e.scenes().activeScene().findComponent<RailWatch>();
  lever = e.scenes().activeScene().findComponent<game::driving::vSliderRam>();
}

// The body runs before the members go, so the statics are reset while the engine still exists.
DriveProbe::~DriveProbe() { game::driving::resetStatics(); }

// A magnitude, so a train rolling backwards reads positive too.
float DriveProbe::speed() const { return glm::length(body().velocity()); }

float DriveProbe::speedAlongTrack() const { return glm::dot(body().velocity(), body().transform().forward()); }

// Body, bogies and wheels are separate rigid bodies; one left at rest would drag on the others. At
// 3 m/s a wheel of radius 0.5 m turns at 3 / 0.354, about 8.5 rad/s.
void DriveProbe::launch(float speed) {
  const glm::vec3 velocity = body().transform().forward() * speed;
  body().setVelocity(velocity);
  for (engine::GameObject* bogie : watch->rig.bogies)
    if (auto* rb = bogie->getComponent<engine::Rigidbody>()) rb->setVelocity(velocity);
  for (engine::GameObject* wheel : watch->rig.wheels)
    if (auto* rb = wheel->getComponent<engine::Rigidbody>()) {
      rb->setVelocity(velocity);
      // A sphere in the groove rolls on 0.707 of its radius.
      rb->setAngularVelocity(wheel->transform().right() * (speed / (0.70710678f * watch->wheelRadius)));
    }
}

void DriveProbe::leverTo(float fraction) {
  if (lever) lever->moveThumb(0.0f, lever->minY + (lever->maxY - lever->minY) * fraction);
}

// Only queues the press, so frames must run before it acts. The finger stays down until
// releaseBrake.
void DriveProbe::holdBrake() {
  if (!lever || !lever->BrakeBtn) return;
  live->push(engine::InputEvent::pointerDown(lever->BrakeBtn->screenRect().center()));
}

void DriveProbe::releaseBrake() { live->push(engine::InputEvent::pointerUp()); }

}  // namespace content

namespace content {
namespace {

constexpr float kStandstill = 0.05f;  // m/s

// A read-out of 50 gives 15 m/s.
float readOutSpeed(float percent) { return percent * 0.01f * 30.0f; }

// Full lever until the speed stops growing (or the time runs out).
void runToTop(DriveProbe& p, DriveFeel& feel, double limit) {
  float best = 0.0f;
  double bestAt = p.time();
  p.run(limit, [&] {
    const float v = p.speed();
    // Compared with the last recorded best, not the last frame, so tiny gains add up until they
    // count. Less than 0.02 m/s gained in 8 s is taken as the top.
    if (v > best + 0.02f) {
      best = v;
      bestAt = p.time();
    }
    feel.derailed = feel.derailed || p.watch->everDerailed;
    return p.time() - bestAt > 8.0;
  });
  // Several runs share one feel, so the larger figure stays.
  feel.topSpeed = std::max(feel.topSpeed, best);
  feel.topReadOut = std::max(feel.topReadOut, int(game::driving::Checking::MappedSpeed));
}

void brakeToStand(DriveProbe& p, DriveFeel& feel, float& distance, float& seconds) {
  const float from = p.watch->distance;
  const double at = p.time();
  p.holdBrake();
  float last = p.speed();
  double lastAt = p.time();
  p.run(120.0, [&] {
    // The small tolerance keeps rounding in the summed frame times from stretching a window by a
    // frame. Losing 0.6 m/s over 0.5 s gives 1.2 m/s^2.
    if (p.time() - lastAt >= 0.5 - 1e-6) {
      feel.brakePeak = std::max(feel.brakePeak, (last - p.speed()) / float(p.time() - lastAt));
      last = p.speed();
      lastAt = p.time();
    }
    return p.speed() < kStandstill;
  });
  distance = p.watch->distance - from;
  seconds = float(p.time() - at);
  feel.derailed = feel.derailed || p.watch->everDerailed;
}

}  // namespace

float driveFeelStart() { return driveTestLayout().gradeTo + 60.0f; }

void measureAcceleration(DriveFeel& feel) {
  DriveProbe p(feel.train, driveFeelStart());
  feel.leverLimit = p.lever ? p.lever->maxLimit : 0.0f;
  p.leverTo(1.0f);
  p.run(5.0);
  feel.startAcceleration = p.speed() / 5.0f;
  p.run(200.0, [&] { return game::driving::Checking::MappedSpeed >= 50; });
  // The clock already held the constructor's two frames when the lever moved, so they are taken
  // off.
  if (game::driving::Checking::MappedSpeed >= 50) feel.timeTo50 = float(p.time() - 2.0 * DriveProbe::kFrame);
  runToTop(p, feel, 200.0);
  // Steady coasting: the wheels take a moment to let go of the torque.
  p.leverTo(0.0f);
  p.run(2.0);
  const float v0 = p.speed();
  const double t0 = p.time();
  p.run(10.0);
  feel.coastingLoss = (v0 - p.speed()) / float(p.time() - t0);
  feel.derailed = feel.derailed || p.watch->everDerailed;
}

// The lever is not lowered before the brake is pressed, so distance and time count from the press
// itself.
void measureBraking(DriveFeel& feel, bool fromTop) {
  DriveProbe p(feel.train, driveFeelStart());
  p.leverTo(1.0f);
  if (fromTop) {
    runToTop(p, feel, 200.0);
    brakeToStand(p, feel, feel.brakeFromTop, feel.brakeFromTopTime);
  } else {
    p.run(200.0, [&] { return p.speed() >= readOutSpeed(50.0f); });
    brakeToStand(p, feel, feel.brakeFrom50, feel.brakeFrom50Time);
  }
}

void measureHalfLever(DriveFeel& feel) {
  DriveProbe p(feel.train, driveFeelStart());
  p.leverTo(0.5f);
  p.run(150.0);
  feel.halfLeverSpeed = p.speed();
  feel.derailed = feel.derailed || p.watch->everDerailed;
}

void measureGradeHold(DriveFeel& feel) {
  const DriveTestLayout& layout = driveTestLayout();
  DriveProbe p(feel.train, (layout.gradeFrom + layout.gradeTo) * 0.5f);
  // Held from standstill, the brake is fully on after the knob's glide and the drag's ramp.
  p.holdBrake();
  p.run(7.0);
  // Taken after the brake has built up, so any earlier roll is left out.
  const float from = p.watch->distance;
  p.run(20.0);
  feel.gradeCreep = std::abs(p.watch->distance - from);
  feel.derailed = feel.derailed || p.watch->everDerailed;
}

DriveFeel measureDriveFeel(int train) {
  DriveFeel feel;
  feel.train = train;
  measureAcceleration(feel);
  measureBraking(feel, true);
  measureBraking(feel, false);
  measureHalfLever(feel);
  measureGradeHold(feel);
  return feel;
}

BufferRun runIntoBuffers(int train, float speed) {
  BufferRun result;
  const float lineEnd = Route::build(driveTestLayout().main).length();
  const float nose = 0.5f * leadVehicleLength(train);
  // On a 1000 m line with a nose of 10 m the train starts at 956, its front at 966, 30 m before
  // 996.
  DriveProbe p(train, lineEnd - 4.0f - nose - 30.0f);
  engine::GameObject* end = p.e.scenes().activeScene().find("BufferStop End");
  auto* buffers = end ? end->getComponent<BufferStop>() : nullptr;
  if (!buffers) return result;
  p.launch(speed);
  // Slowness counts as standing only after contact, so a slow launch does not end the run early.
  p.run(40.0, [&] { return buffers->crashed || (buffers->impactSpeed > 0.0f && p.speed() < 0.02f); });
  // The flags are read after this wait, so a late crash or a rebound still shows in the result.
  if (!buffers->crashed) p.run(5.0);
  result.crashed = buffers->crashed;
  result.impactSpeed = buffers->impactSpeed;
  result.heldStill = !buffers->crashed && p.speed() < 0.05f;
  result.derailed = p.watch->everDerailed;
  return result;
}

}  // namespace content
