/*
 * Runs a level's HUD: pause panel, bell and horn buttons, pop-ups, read-outs and countdown.
 * start() sizes the pictures, takes the level number from the scene name and starts the clock;
 * then update() handles buttons and pop-ups, while onGui() works out the time left and fails the
 * level at zero. Pop-up requests come through store keys that CheckTrigger sets to 1. Pausing and
 * pop-ups both stop the game through the engine's single time scale, so closing either one sets
 * time running.
 */
#include "game/driving/game_manager_script.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/audio/audio.hpp"
#include "engine/input/input.hpp"
#include "engine/render/components.hpp"
#include "engine/store/store_module.hpp"
#include "game/ads/ad_manager.hpp"
#include "game/driving/cam_follow.hpp"
#include "game/driving/mouseorbit_improved.hpp"
#include "game/driving/checking.hpp"
#include "game/driving/level_tables.hpp"
#include "game/shell/shell.hpp"

namespace game::driving {
namespace {

using engine::prefs;

constexpr engine::Color kYellow{1.0f, 0.86f, 0.2f, 1.0f};
constexpr engine::Color kRed{1.0f, 0.22f, 0.18f, 1.0f};

// Without the named camera the clip plays at the listener's own position.
void playAt(engine::Engine& e, std::string_view clip) {
  engine::Audio* audio = engine::audioOrNull();
  if (!audio) return;
  engine::GameObject* cam = e.find("Main Camera (1)");
  audio->playClipAtPoint(clip, cam ? cam->transform().position() : audio->listenerPosition());
}

void setListenerVolume(float v) {
  if (engine::Audio* audio = engine::audioOrNull()) audio->setListenerVolume(v);
}

bool shownAndPressed(const engine::ScreenImage* image) {
  return image && shell::isShown(*image) && shell::pressedOn(*image);
}

// Held rather than pressed, so a touch that is already down on the picture counts too.
bool shownAndHeld(const engine::ScreenImage* image) {
  return image && shell::isShown(*image) && shell::heldOn(*image);
}

}  // namespace

// Being static, it outlives the component; start() sets it anew through ResetTimer().
float GameManagerScript::startTime = 0.0f;

void GameManagerScript::resetStatics() { startTime = 0.0f; }

// The names must match the strings that start(), update() and levelOnePopUps() pass to invoke.
void GameManagerScript::declareOperations(engine::OperationTable& ops) {
  ops.add("ShowAd", &GameManagerScript::ShowAd);
  ops.add("MakeTimeScale0", &GameManagerScript::MakeTimeScale0);
  ops.add("MakeBellSoundTrue", &GameManagerScript::MakeBellSoundTrue);
  ops.add("MakeHornSoundTrue", &GameManagerScript::MakeHornSoundTrue);
}

// Position matters, because restoreDepths() pairs these entries with its table by index. Entries
// may be null, and both users skip those.
std::array<engine::ScreenElement*, 12> GameManagerScript::depthElements() const {
  return {PauseBtn, CamBtn,  LightsBtn,  SpeedLimitHud, HornBtn,   BellBtn,
          StopBtn,  LeftRightBg, SpeedLimit, CurrentSpeed, CurrentXp, TimeLimit};
}

void GameManagerScript::sizeHud() {
  auto size = [this](engine::ScreenImage* image, float w, float h) {
    if (image) shell::GuiTextureSizer(*image, w, h, buildTexPageWidth, buildTexPageHeight);
  };
  for (auto* b : {PauseBtn, LightsBtn, HornBtn, BellBtn}) size(b, 88.0f, 88.0f);
  size(SpeedLimitHud, 509.0f, 92.0f);
  size(PauseBg, 888.0f, 480.0f);
  size(PauseBlack, 1280.0f, 800.0f);
  size(Retry, 248.0f, 84.0f);
  size(Resume, 248.0f, 84.0f);
  size(Home, 84.0f, 84.0f);
  size(OverSpeedTex, 233.0f, 166.0f);
  // Resume has to begin disabled, because paused() takes its enabled state as the sign of a pause.
  for (auto* image : {PauseBg, PauseBlack, Retry, Home, Resume})
    if (image) image->setEnabled(false);
  const std::string& scene = gameObject().scene().name();
  // 0 stands for a scene without a level number, and no level's pop-ups are prepared or run for
  // it.
  levelNumber_ = levelNumberOf(scene).value_or(0);
  isLevelOne_ = levelNumber_ == 1;
  if (isLevelOne_) {
    size(SliderPopUp, 741.0f, 344.0f);
    size(CameraPopup, 523.0f, 415.0f);
    size(SpeedPopup, 523.0f, 376.0f);
    size(TimePopUp, 523.0f, 376.0f);
    size(StopPopUp, 601.0f, 420.0f);
    size(HornPopUp, 787.0f, 376.0f);
    size(AlphaImg, 1280.0f, 800.0f);
    for (auto* image : {SliderPopUp, CameraPopup, SpeedPopup, TimePopUp, StopPopUp, HornPopUp, AlphaImg})
      if (image) image->setEnabled(false);
    // Kept for levelOnePopUps(), which waits until this camera's orbit component is active.
    MainCam2 = engine().find("Main Camera (2)");
  } else if (levelNumber_ == 2) {
    size(RightTurn, 616.0f, 440.0f);
    size(LeftTurn, 760.0f, 424.0f);
    for (auto* image : {RightTurn, LeftTurn})
      if (image) image->setEnabled(false);
  } else if (levelNumber_ == 3) {
    size(SignalPopUp, 836.0f, 436.0f);
    if (SignalPopUp) SignalPopUp->setEnabled(false);
  }
}

void GameManagerScript::start() {
  sizeHud();
  TimeForLevels();
  ResetTimer();
  // True means ready, so the first press of either button sounds at once.
  HornSoundBool = BellSoundBool = true;
  TempBoolForSliderPopUp = true;
  failedForTime_ = false;
  invoke("ShowAd", 1.1f);

  engine::Trace& t = engine().trace();
  traces_[0] = engine::TracedValue(t, "speed", [] { return engine::TraceValue(static_cast<long long>(Checking::MappedSpeed)); });
  int i = 1;
  // Each lambda holds its own copy of the key, as the loop variable is gone by the time the trace
  // reads it. The loop fills slots 1 to 4, between the speed in slot 0 and the two values below.
  for (std::string_view key : {keys::BrakeValue, keys::LevelXp, keys::NormalSpeed, keys::LevelFailCondition})
    traces_[std::size_t(i++)] = engine::TracedValue(t, std::string(key), [key] {
      return engine::TraceValue(static_cast<long long>(prefs().getInt(key)));
    });
  // Traced to one decimal: 12.34 seconds left is recorded as 12.3.
  traces_[5] = engine::TracedValue(t, "secondsLeft", [this] { return engine::TraceValue(std::round(double(restSeconds) * 10.0) / 10.0); });
  traces_[6] = engine::TracedValue(t, "camview", [] { return engine::TraceValue(static_cast<long long>(CamFollow::camview)); });
}

// A scene without a countdown entry keeps the countDownSeconds the component already has.
void GameManagerScript::TimeForLevels() {
  if (auto seconds = countdownFor(gameObject().scene().name())) countDownSeconds = *seconds;
}

// The countdown is measured from this reading of the engine clock, not from zero. Started at 40
// with 120 seconds allowed, it has 120 - (100 - 40) = 60 left when the clock reads 100.
void GameManagerScript::ResetTimer() { startTime = static_cast<float>(engine().time().time()); }

void GameManagerScript::ShowAd() {
  if (!ads::AdManager::instance) return;
  // The level's number is the one the scene carries (level selection chooses it by loading it).
  ads::AdManager::instance->RunActions(ads::PageType::InGame, levelNumber_, 0);
}

void GameManagerScript::MakeTimeScale0() {
  // A lever pop-up already dismissed within its half second must not freeze the game with
  // nothing on screen to unfreeze it.
  if (SliderPopUp && SliderPopUp->isDrawn()) engine().time().setTimeScale(0.0f);
}

void GameManagerScript::MakeBellSoundTrue() { BellSoundBool = true; }
void GameManagerScript::MakeHornSoundTrue() { HornSoundBool = true; }

bool GameManagerScript::paused() const { return Resume && Resume->enabled(); }

// Hiding the panel also sets the time scale back to 1, which is why Retry and Home call this
// before they load a scene. The listener volume is left to the callers.
void GameManagerScript::showPausePanel(bool show) {
  for (auto* image : {PauseBg, PauseBlack, Retry, Home, Resume})
    if (image) image->setEnabled(show);
  engine().time().setTimeScale(show ? 0.0f : 1.0f);
}

void GameManagerScript::update() {
  const engine::Input& in = engine::input();
  // Back only opens the panel. Pressed again during a pause it repeats the same settings, and
  // Resume is what closes it.
  if (in.backPressed()) {
    setListenerVolume(0.0f);
    showPausePanel(true);
  }
  if (shownAndPressed(PauseBtn)) {
    setListenerVolume(0.0f);
    showPausePanel(true);
  }
  if (shownAndPressed(Resume)) {
    setListenerVolume(1.0f);
    showPausePanel(false);
  }
  if (shownAndPressed(Retry)) {
    setListenerVolume(1.0f);
    showPausePanel(false);
    engine().scenes().loadScene(gameObject().scene().name());
  }
  if (shownAndPressed(Home)) {
    showPausePanel(false);
    // The menu would otherwise stay silent: the pause muted the listener.
    setListenerVolume(1.0f);
    engine().scenes().loadScene(scenes::Menu);
  }
  if (shownAndPressed(BellBtn)) {
    if (BellSoundBool) playAt(engine(), "trainBell");
    // Cleared by the press and raised again by the timer 4 seconds later, so a press one second
    // after the bell has sounded stays silent.
    BellSoundBool = false;
    invoke("MakeBellSoundTrue", 4.0f);
  }
  if (shownAndPressed(HornBtn)) {
    if (HornSoundBool) playAt(engine(), "train_horn_02");
    // Limits the sound only. CheckTrigger tests its own HornTex for the horn points, so a silent
    // press can still earn them.
    HornSoundBool = false;
    invoke("MakeHornSoundTrue", 4.0f);
  }
  if (isLevelOne_) levelOnePopUps();
  if (levelNumber_ == 2) {
    simplePopUp(RightTurn, keys::RightTurnTrigger);
    simplePopUp(LeftTurn, keys::LeftTurnTrigger);
  }
  if (levelNumber_ == 3) simplePopUp(SignalPopUp, keys::SignalPopUp);
  readOuts();
}

// Gives each HUD element the common depth unless inFront lists it with its own. For the camera
// pop-up CamBtn gets 27, one above AlphaImg at 26, and the rest go to -10. An element listed in
// inFront but absent from depthElements() is not touched.
void GameManagerScript::setDepths(float others, std::initializer_list<std::pair<engine::ScreenElement*, float>> inFront) {
  for (engine::ScreenElement* e : depthElements()) {
    if (!e) continue;
    float depth = others;
    for (auto& [element, d] : inFront)
      if (element == e) depth = d;
    e->setDepth(depth);
  }
}

void GameManagerScript::restoreDepths() {
  // Same order as depthElements(): CamBtn gets 22, SpeedLimitHud 29, StopBtn 32 and the last four
  // 31. A change to one list needs the same change in the other, or the depths land on the wrong
  // elements.
  const float depths[12] = {0, 22, 0, 29, 0, 0, 32, 0, 31, 31, 31, 31};
  const auto elements = depthElements();
  for (std::size_t i = 0; i < elements.size(); ++i)
    if (elements[i]) elements[i]->setDepth(depths[i]);
}

void GameManagerScript::showFlagPopUp(engine::ScreenImage* popUp, std::string_view flag, float alphaDepth,
                                      std::initializer_list<std::pair<engine::ScreenElement*, float>> inFront) {
  if (!popUp || prefs().getInt(flag) != 1) return;
  popUp->setEnabled(true);
  if (AlphaImg) {
    AlphaImg->setEnabled(true);
    AlphaImg->setDepth(alphaDepth);
  }
  setDepths(-10.0f, inFront);
  engine().time().setTimeScale(0.0f);
  // Left at 1, the key would open the pop-up and freeze the game again in the update after it was
  // dismissed.
  prefs().setInt(flag, 2);
}

// withDepths is true for the level one pop-ups, which bring up AlphaImg and rearrange the HUD. The
// others touch neither and have nothing to restore.
void GameManagerScript::dismissIfHeld(engine::ScreenImage* popUp, bool withDepths) {
  if (!shownAndHeld(popUp)) return;
  popUp->setEnabled(false);
  engine().time().setTimeScale(1.0f);
  if (withDepths) {
    if (AlphaImg) AlphaImg->setEnabled(false);
    restoreDepths();
  }
}

void GameManagerScript::levelOnePopUps() {
  // The lever pop-up comes with the first orbit view.
  if (TempBoolForSliderPopUp && SliderPopUp && MainCam2) {
    auto* orbit = MainCam2->getComponent<MouseorbitImproved>();
    if (orbit && orbit->isActiveAndEnabled()) {
      SliderPopUp->setEnabled(true);
      if (AlphaImg) AlphaImg->setEnabled(true);
      setDepths(-10.0f, {});
      // Cleared as soon as the pop-up is shown, otherwise it would return in each update while the
      // orbit view stays active.
      TempBoolForSliderPopUp = false;
      invoke("MakeTimeScale0", 0.5f);
    }
  }
  dismissIfHeld(SliderPopUp, true);
  showFlagPopUp(CameraPopup, keys::ShowCamPopup, 26.0f, {{CamBtn, 27.0f}});
  dismissIfHeld(CameraPopup, true);
  showFlagPopUp(SpeedPopup, keys::ShowBrakePopup, 26.0f,
                {{SpeedLimitHud, 27.0f}, {SpeedLimit, 28.0f}, {CurrentSpeed, 28.0f}, {CurrentXp, 28.0f}, {TimeLimit, 28.0f}});
  dismissIfHeld(SpeedPopup, true);
  showFlagPopUp(TimePopUp, keys::ShowTimePopup, 26.0f,
                {{SpeedLimitHud, 27.0f}, {SpeedLimit, 28.0f}, {CurrentSpeed, 28.0f}, {CurrentXp, 28.0f}, {TimeLimit, 28.0f}});
  dismissIfHeld(TimePopUp, true);
  // The overlay and the button move up one step together: AlphaImg at 27, StopBtn at 28.
  showFlagPopUp(StopPopUp, keys::ShowStopPopup, 27.0f, {{StopBtn, 28.0f}});
  dismissIfHeld(StopPopUp, true);
  showFlagPopUp(HornPopUp, keys::HornPopUp, 27.0f, {{HornBtn, 28.0f}});
  dismissIfHeld(HornPopUp, true);
}

// Follows the same 1 to 2 rule for the key as showFlagPopUp(), but without the overlay or any
// change of depths.
void GameManagerScript::simplePopUp(engine::ScreenImage* popUp, std::string_view flag) {
  if (popUp && prefs().getInt(flag) == 1) {
    popUp->setEnabled(true);
    engine().time().setTimeScale(0.0f);
    prefs().setInt(flag, 2);
  }
  dismissIfHeld(popUp, false);
}

void GameManagerScript::readOuts() {
  // The font sizes follow the width by integer division: at 1280 the limit gets 1280 / 42 = 30 and
  // the other read-outs 32.
  const int w = engine().screenWidth();
  if (SpeedLimit) {
    SpeedLimit->text = std::to_string(prefs().getInt(keys::BrakeValue));
    SpeedLimit->fontSize = w / 42;
  }
  if (CurrentXp) {
    CurrentXp->text = std::to_string(prefs().getInt(keys::LevelXp));
    CurrentXp->fontSize = w / 40;
  }
  if (CurrentSpeed) {
    CurrentSpeed->text = std::to_string(Checking::MappedSpeed);
    CurrentSpeed->fontSize = w / 40;
  }
  // CheckTrigger::speedWatch() writes 1 above the limit and 0 at or below it, and only inside
  // watch volumes. Between them the colour and the warning keep the last verdict.
  const int over = prefs().getInt(keys::NormalSpeed);
  if (over == 0) {
    if (CurrentSpeed) CurrentSpeed->color = kYellow;
    if (OverSpeedTex) OverSpeedTex->setEnabled(false);
  } else if (over == 1) {
    if (CurrentSpeed) CurrentSpeed->color = kRed;
    if (OverSpeedTex) OverSpeedTex->setEnabled(true);
  }
}

void GameManagerScript::onGui() {
  restSeconds = countDownSeconds - static_cast<float>(engine().time().time() - double(startTime));
  if (restSeconds <= 0.0f && !failedForTime_) {
    // Once: the failed screen is asked for a single time, not in every pass after time-up.
    failedForTime_ = true;
    // A scene load already under way, such as the one for the level-complete page, takes
    // precedence over time-up, and the fail condition then stays as it was.
    if (!engine().scenes().loadPending()) {
      // 3 marks time-up, beside the 2 for a crash and the 4 for too little XP that CheckTrigger
      // writes.
      prefs().setInt(keys::LevelFailCondition, 3);
      engine::log::info("time is up");
      engine().scenes().loadScene(scenes::LevelFailed);
    }
  }
  // Rounded up, so 00:00 first appears when the time is really over: 60.5 seconds left becomes 61
  // and shows as 01:01. Past zero the value turns negative, and abs keeps the minus sign out of
  // the text.
  roundedRestSeconds = static_cast<std::int32_t>(std::ceil(restSeconds));
  displaySeconds = std::abs(roundedRestSeconds % 60);
  displayMinutes = std::abs(roundedRestSeconds / 60);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d", int(displayMinutes), int(displaySeconds));
  text = buf;
  if (TimeLimit) {
    TimeLimit->text = text;
    TimeLimit->fontSize = engine().screenWidth() / 40;
  }
}

}  // namespace game::driving
