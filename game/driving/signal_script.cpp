/*
 * Runs a level crossing from one stored integer, which is the only link between the two classes
 * here. CrossingReporter writes green into it when its trigger meets the crash volume;
 * CrossingSignal reads it back every frame and sets lamps, tracks and crash volume to match. The
 * first frame of green also schedules MakeSignalsFalse, which stores dark again, so both sides
 * must be built with the same key.
 */
#include "game/driving/signal_script.hpp"

#include "engine/store/store_module.hpp"
#include "game/shell/gui_sizing.hpp"

namespace game::driving {
namespace {

engine::ScreenImage* hudLamp(engine::Engine& e, const char* name) {
  engine::GameObject* o = e.find(name);
  engine::ScreenImage* image = o ? o->getComponent<engine::ScreenImage>() : nullptr;
  if (!image) engine::log::error("signal: no HUD lamp \"", name, "\" in the scene, its lamps are not shown");
  return image;
}

void setActive(engine::GameObject* o, bool active) {
  // update() comes through here every frame, so an object already in the wanted state is left
  // alone.
  if (o && o->activeSelf() != active) o->setActive(active);
}

}  // namespace

void CrossingSignal::declareOperations(engine::OperationTable& ops) {
  ops.add("MakeSignalsFalse", &CrossingSignal::MakeSignalsFalse);
}

void CrossingSignal::start() {
  engine::Engine& e = engine();
  // A scene whose HUD starts hidden hands the lamps over itself: a look-up finds only shown objects.
  if (!RedSignal) RedSignal = hudLamp(e, names_.redLamp);
  if (!GreenSignal) GreenSignal = hudLamp(e, names_.greenLamp);
  for (engine::ScreenImage* lamp : {RedSignal, GreenSignal})
    if (lamp) shell::GuiTextureSizer(*lamp, 72.0f, 172.0f, buildTexPageWidth, buildTexPageHeight);
  TempBoolForGreenSignal = true;
  const std::string_view key = names_.stateKey;
  // The lambda keeps a view, not a copy of the text, so the key must outlive the trace; the
  // subclasses pass string literals.
  trace_ = engine::TracedValue(e.trace(), std::string(key), [key] {
    return engine::TraceValue(static_cast<long long>(engine::prefs().getInt(key)));
  });
  // The crossing starts closed.
  setActive(AiTrack, true);
  setActive(OURTrack, false);
  setActive(LevelFailSignal, true);
}

void CrossingSignal::showLamps(bool red, bool green) {
  if (RedSignal) RedSignal->setEnabled(red);
  if (GreenSignal) GreenSignal->setEnabled(green);
  setActive(RedSignalObj, red);
  setActive(GreenSignalObj, green);
}

void CrossingSignal::update() {
  const std::int32_t state = engine::prefs().getInt(names_.stateKey);
  // The state is applied every frame, but written to the log only when it changes: the
  // same line sixty times a second would bury everything else.
  const bool changed = state != logged_;
  logged_ = state;
  switch (state) {
    case kSignalDark:
      if (changed && names_.darkLog) engine::log::info(names_.darkLog);
      showLamps(false, false);
      break;
    case kSignalRed:
      if (changed) engine::log::info("2");
      showLamps(true, false);
      break;
    case kSignalGreen:
      if (changed) engine::log::info("3");
      showLamps(false, true);
      setActive(AiTrack, false);
      setActive(OURTrack, true);
      setActive(LevelFailSignal, false);
      // Green is applied on every frame of its five seconds, but the flag lets only the first one
      // schedule the switch-off. Without it each frame would queue another call, and late ones
      // could darken a following green.
      if (TempBoolForGreenSignal) {
        invoke("MakeSignalsFalse", 5.0f);
        TempBoolForGreenSignal = false;
      }
      break;
    default:
      break;
  }
}

void CrossingSignal::MakeSignalsFalse() {
  showLamps(false, false);
  // Storing dark matters as much as the lamps: with green still stored, the next update() would
  // light them again.
  engine::prefs().setInt(names_.stateKey, kSignalDark);
  TempBoolForGreenSignal = true;
}

void CrossingReporter::onTriggerEnter(engine::Collider& other) {
  if (other.gameObject().name() != "SignalCrossingLevelfail") return;
  engine::log::info("MakeSiganlfalse");
  engine::prefs().setInt(stateKey_, kSignalGreen);
}

}  // namespace game::driving
