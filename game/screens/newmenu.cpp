/*
 * Drives the main menu and its camera flight. Newmenu first slides its elements off the screen,
 * then brings them in with coroutines; the flags menupage and settingspage tell update which page
 * may take presses, and they are raised only after a wait that lets the slides play. MenuCamera
 * runs beside it and calls ShowMenu through the static instance, which awake sets and onDestroy
 * clears. The sound switch is static, so it outlives the scene, and CheckSound has to be called
 * after a change to apply it.
 */
#include "game/screens/newmenu.hpp"

#include "engine/platform/system_bridge.hpp"
#include "engine/store/store_module.hpp"
#include "engine/tween/tween.hpp"
#include "game/ads/ad_manager.hpp"
#include "game/screens/level_selection.hpp"
#include "game/screens/screen_support.hpp"
#include "game/shell/shell.hpp"

namespace game::screens {

Newmenu* Newmenu::instance = nullptr;
bool Newmenu::sound = true;

namespace {

engine::TweenOptions timed(float duration, engine::Ease ease) {
  engine::TweenOptions o;
  o.duration = duration;
  o.ease = ease;
  return o;
}

// The two overloads let move take a plain object or a screen element alike; a null element becomes
// a null object, which move then skips.
engine::GameObject* objectOf(engine::GameObject* o) { return o; }
engine::GameObject* objectOf(engine::ScreenElement* e) { return e ? &e->gameObject() : nullptr; }

// One coordinate of an element's (or a group's) position; a missing one is skipped.
template <typename Element>
void move(engine::Axis axis, Element* e, float to, float duration, engine::Ease ease) {
  if (engine::GameObject* o = objectOf(e))
    (axis == engine::Axis::X ? engine::tween::moveX : engine::tween::moveY)(*o, to, timed(duration, ease));
}

template <typename Element>
void moveY(Element* e, float to, float duration, engine::Ease ease) { move(engine::Axis::Y, e, to, duration, ease); }
template <typename Element>
void moveX(Element* e, float to, float duration, engine::Ease ease) { move(engine::Axis::X, e, to, duration, ease); }

}  // namespace

// The three names are the ones handed to invoke, by start and by the press on play.
void Newmenu::declareOperations(engine::OperationTable& ops) {
  ops.add("ShowMenu", &Newmenu::ShowMenu);
  ops.add("ShowAd", &Newmenu::ShowAd);
  ops.add("NextPage", &Newmenu::NextPage);
}

void Newmenu::awake() {
  instance = this;
  CheckSound();
  menupage = false;
  settingspage = false;
}

void Newmenu::onDestroy() {
  if (instance == this) instance = nullptr;
}

void Newmenu::start() {
  SetUIResolution();
  if (bg) backgroundInset(*bg, 1.1f);
  if (skilltext) skilltext->fontSize = fontFromWidth(engine(), 0.03f);
  if (totalcoins) totalcoins->fontSize = fontFromWidth(engine(), 0.02f);
  engine::PrefsStore& store = engine::prefs();
  if (totalcoins) totalcoins->text = std::to_string(store.getInt(game::keys::TotalMoney));
  if (skilltext) skilltext->text = std::to_string(store.getInt(game::keys::TotalXP));
  if (dummy) {
    engine::TweenOptions fade;
    fade.delay = 0.2f;
    engine::tween::alphaTo(dummy->gameObject(), 0.0f, fade);
  }
  // The slides out take 0.1 s or less and the waits end by 0.6 s, so both routines are over before
  // ShowMenu runs at 1.0 s. Started later, they would pull against the slides in and clear
  // menupage afterwards.
  startRoutine(HideMenuElements());
  startRoutine(HideSettingspage());
  invoke("ShowMenu", 1.0f);
  invoke("ShowAd", 1.0f);
}

void Newmenu::SetUIResolution() { allTextures = game::shell::SetUIResolution(gameObject(), ScreenWidth, ScreenHeight); }

// A plain method in front of the coroutine, so that both the delayed call by name and MenuCamera
// can start it. A second start sends the elements to the same targets again.
void Newmenu::ShowMenu() { startRoutine(ShowMenuElements()); }

engine::Routine Newmenu::ShowMenuElements() {
  constexpr auto out = engine::Ease::EaseOutExpo;
  if (Title) Title->setEnabled(true);
  moveY(topbar, 0.94f, 0.5f, out);
  moveY(skilltext, 0.93f, 0.5f, out);
  moveY(totalcoins, 0.95f, 0.5f, out);
  moveY(settingsbutton, 0.12f, 1.5f, out);
  moveX(fb, 0.185f, 0.7f, out);
  moveX(gplus, 0.01f, 0.9f, out);
  moveX(leaderboard, 0.05f, 1.1f, out);
  moveX(achievements, 0.05f, 1.3f, out);
  moveY(moregames, 0.12f, 1.0f, out);
  moveY(play, 0.28f, 1.0f, out);
  // The menu takes presses from 1.0 s on, while the slides of 1.1, 1.3 and 1.5 s are still coming
  // to rest.
  co_await engine::WaitForSeconds{1.0f};
  menupage = true;
}

engine::Routine Newmenu::HideMenuElements() {
  constexpr auto lin = engine::Ease::Linear;
  moveY(topbar, 1.5f, 0.1f, lin);
  moveY(skilltext, 1.5f, 0.1f, lin);
  moveY(totalcoins, 1.5f, 0.1f, lin);
  moveY(settingsbutton, -1.5f, 0.1f, lin);
  moveY(moregames, -1.5f, 0.1f, lin);
  moveY(play, -1.5f, 0.1f, lin);
  moveX(fb, -1.5f, 0.1f, lin);
  moveX(gplus, -1.5f, 0.1f, lin);
  moveX(leaderboard, -1.5f, 0.1f, lin);
  moveX(achievements, -1.5f, 0.1f, lin);
  if (Title) Title->setEnabled(false);
  co_await engine::WaitForSeconds{0.5f};
  menupage = false;
}

engine::Routine Newmenu::ShowSettingspage() {
  constexpr auto lin = engine::Ease::Linear;
  moveY(sbg, 0.0f, 0.3f, lin);
  moveY(settings_home, 0.1f, 0.4f, lin);
  moveY(settings_moregames, 0.1f, 0.6f, lin);
  // As long as the slowest slide, so the settings buttons react only once they are due in place.
  co_await engine::WaitForSeconds{0.6f};
  settingspage = true;
}

engine::Routine Newmenu::HideSettingspage() {
  constexpr auto lin = engine::Ease::Linear;
  moveY(sbg, 1.0f, 0.01f, lin);
  moveY(settings_home, -1.5f, 0.01f, lin);
  moveY(settings_moregames, -1.5f, 0.001f, lin);
  // This wait is shorter than the 1.0 s after which ShowMenuElements opens the menu to presses.
  // The late false therefore comes before the settings page can be opened again from there.
  co_await engine::WaitForSeconds{0.6f};
  settingspage = false;
}

void Newmenu::CheckSound() {
  if (engine::Audio* audio = engine::audioOrNull()) audio->setListenerVolume(sound ? 1.0f : 0.0f);
  if (sounddummy) sounddummy->transform().localPosition = {sound ? 0.6f : 0.558f, 0.25f, 4.0f};
  engine::prefs().setString(game::keys::sound, sound ? "True" : "False");
}

void Newmenu::ShowAd() {
  if (game::ads::AdManager* ads = game::ads::AdManager::instance)
    ads->RunActions(game::ads::PageType::Menu, LevelSelection1::level, 0);
}

void Newmenu::NextPage() { engine().scenes().loadScene(game::scenes::TrainSelection); }

void Newmenu::PlayButtonSound() {
  playOn(btnSnd, buttonsound);
  engine::log::info("snd");
}

void Newmenu::feedback(engine::ScreenImage& button) {
  PlayButtonSound();
  game::shell::pressFeedback(button);
}

void Newmenu::update() {
  const engine::Input* in = engine().service<engine::Input>();
  if (!in || !in->pointerPressed()) return;
  using game::shell::pressedOn;
  // The null test comes first, so pressedOn never gets a missing button and the branches below may
  // dereference a button that was hit.
  auto hit = [](engine::ScreenImage* b) { return b && pressedOn(*b); };
  if (menupage) {
    if (hit(settingsbutton)) {
      feedback(*settingsbutton);
      // Cleared at once, not just at the end of HideMenuElements half a second later; otherwise a
      // second press in that time would start both routines again.
      menupage = false;
      startRoutine(HideMenuElements());
      startRoutine(ShowSettingspage());
      engine::log::info("settings");
    }
    if (signin && signin->gameObject().activeInHierarchy() && hit(signin)) {
      feedback(*signin);
      engine::log::info("signin");
    }
    if (signout && signout->gameObject().activeInHierarchy() && hit(signout)) feedback(*signout);
    if (hit(leaderboard)) feedback(*leaderboard);
    if (hit(achievements)) feedback(*achievements);
    if (hit(moregames)) {
      feedback(*moregames);
      engine::openLink(kPublisherSearch);
    }
    if (hit(play)) {
      feedback(*play);
      // The scene changes 0.3 s after the press, which leaves the click and the press feedback
      // time to play.
      invoke("NextPage", 0.3f);
      engine::log::info("play");
    }
  }
  if (settingspage) {
    if (hit(soundbutton)) {
      PlayButtonSound();
      sound = !sound;
      CheckSound();
    }
    if (hit(settings_home)) {
      feedback(*settings_home);
      // Closes the settings page to presses at once; the routine below would do so only after 0.6
      // s.
      settingspage = false;
      startRoutine(HideSettingspage());
      startRoutine(ShowMenuElements());
    }
    if (hit(settings_moregames)) {
      feedback(*settings_moregames);
      engine::openLink(kPublisherSearch);
    }
  }
}

void MenuCamera::update() {
  // test1 marks that the flight has begun. It stays false while the daily panel is open, so the
  // test is repeated every frame until the panel closes, and intro is then started a single time.
  if (test1) return;
  if (daily && daily->activeInHierarchy()) return;
  test1 = true;
  startRoutine(intro());
}

void MenuCamera::setTestSound(bool on) {
  if (!test) return;
  if (auto* source = test->getComponent<engine::AudioSource>()) {
    source->setEnabled(on);
    if (on) source->play();
  }
}

engine::Routine MenuCamera::intro() {
  if (dummy) {
    engine::TweenOptions fade;
    fade.delay = 0.2f;
    engine::tween::alphaTo(dummy->gameObject(), 0.0f, fade);
  }
  setTestSound(true);
  const glm::vec3 fromPosition = transform().position();
  const glm::quat fromRotation = transform().rotation();
  // Without t3 the target is the start pose: the camera stays where it is, but the timed steps
  // still run.
  const glm::vec3 toPosition = t3 ? t3->transform().position() : fromPosition;
  glm::quat toRotation = t3 ? t3->transform().rotation() : fromRotation;
  // A quaternion and its negative are the same turn. Flipping the sign when the dot product is
  // negative, say -0.2, makes the mix below go the shorter way round.
  if (glm::dot(fromRotation, toRotation) < 0.0f) toRotation = -toRotation;
  float t = 0.0f;
  float clock = 0.0f;
  bool menuShown = false, swapped = false;
  double clipEnds = -1.0;
  // One loop runs the flight and the three timed steps, so they keep their order.
  while (true) {
    const float dt = engine().time().deltaTime();
    clock += dt;
    if (t < 1.0f) {
      // Half the frame time is added, so the flight takes 2 s: after 0.5 s t is 0.25. The cap at 1
      // keeps a long last frame from carrying the camera past its target.
      t = std::min(1.0f, t + dt / 2.0f);
      transform().setPosition(glm::mix(fromPosition, toPosition, t));
      transform().setRotation(glm::normalize(glm::mix(fromRotation, toRotation, t)));
    }
    // A frame seldom falls exactly on 1.5 s, so the step fires on the first one at or past it, and
    // the flag keeps it from firing again.
    if (!menuShown && clock >= 1.5f) {
      menuShown = true;
      if (Newmenu::instance) Newmenu::instance->ShowMenu();
    }
    if (!swapped && clock >= 2.0f) {
      swapped = true;
      setTestSound(false);
      if (auto* own = gameObject().getComponent<engine::AudioSource>()) {
        own->setClip(introClip);
        own->play();
      }
      engine::Audio* audio = engine::audioOrNull();
      const engine::ClipInfo* clip = audio ? audio->clips().find(introClip) : nullptr;
      // A swap at 2.0 s with a clip of 4 s gives 6.0. An unknown clip, or no audio, counts as 0 s,
      // so the test below succeeds in this same pass and the loop ends.
      clipEnds = clock + (clip ? clip->seconds : 0.0);
    }
    // clipEnds is -1 before the swap and any clock would pass it, hence the test of swapped.
    if (swapped && clock >= clipEnds) {
      setTestSound(true);
      break;
    }
    co_await engine::NextFrame{};
  }
}

}  // namespace game::screens
