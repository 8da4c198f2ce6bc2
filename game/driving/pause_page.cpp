/*
 * Holds the overlays that react to pointer presses, the first-play help, a drag-to-pan camera and
 * a small demo label. The pause page and the help picture both note the frame in which they were
 * shown, so one press cannot open and answer them at once. The help stops the engine's clock while
 * it is open and restarts it after the last picture. HelpOnFirstPlay reaches it through the static
 * instance and stores a flag per level once it has closed.
 */
#include "game/driving/pause_page.hpp"

#include "engine/input/input.hpp"
#include "engine/store/store_module.hpp"
#include "game/shell/buttons.hpp"
#include "game/shell/gui_sizing.hpp"
#include "game/shell/prefs_keys.hpp"

namespace game::driving {

void Pausepage::start() {
  // Sized before it is hidden; Show makes it visible later.
  allTextures = shell::SetUIResolution(gameObject(), ScreenWidth, ScreenHeight);
  gameObject().setActive(false);
}

void Pausepage::Show() {
  gameObject().setActive(true);
  shownFrame_ = engine().time().frameCount();
}

void Pausepage::update() {
  const engine::Input& in = engine::input();
  if (!in.pointerPressed() || !gameObject().activeInHierarchy()) return;
  if (engine().time().frameCount() == shownFrame_) return;  // the press that opened the page
  engine::Engine& e = engine();
  if (home && home->hit(in.pointerPosition())) {
    // The page may be open over a stopped clock, so normal speed is set before leaving for another
    // scene.
    e.time().setTimeScale(1.0f);
    e.scenes().loadScene("Menu");
  } else if (retry && retry->hit(in.pointerPosition())) {
    e.time().setTimeScale(1.0f);
    e.scenes().loadScene("Loading");
  } else if (resume && resume->hit(in.pointerPosition())) {
    // A resume button that did nothing would strand the player on this page: it closes
    // the page and leaves whatever is under it (the pause panel) as it was.
    gameObject().setActive(false);
  }
}

HelpImage* HelpImage::instance = nullptr;

void HelpImage::awake() {
  helpenabled = false;
  instance = this;
}

void HelpImage::onDestroy() {
  // Cleared only if it still points here, since a newer HelpImage may already have taken the
  // place.
  if (instance == this) instance = nullptr;
}

void HelpImage::start() { allTextures = shell::SetUIResolution(gameObject(), ScreenWidth, ScreenHeight); }

void HelpImage::Show() {
  // Without an image or pictures the clock keeps running and helpenabled stays unset, which
  // HelpOnFirstPlay checks.
  if (!help || helptex.empty()) return;
  i = 0;
  help->texture = helptex[0];
  help->setEnabled(true);
  helpenabled = true;
  shownFrame_ = engine().time().frameCount();
  engine().time().setTimeScale(0.0f);
}

void HelpImage::update() {
  const engine::Input& in = engine::input();
  if (!help || !in.pointerPressed() || !help->texture || !help->hit(in.pointerPosition())) return;
  if (engine().time().frameCount() == shownFrame_) return;
  // With three pictures, the first two presses show indexes 1 and 2; the third makes i equal 3 and
  // closes the help.
  ++i;
  if (i < static_cast<int>(helptex.size())) {
    help->texture = helptex[static_cast<std::size_t>(i)];
    helpenabled = true;
  } else {
    // Without a picture the overlay would still draw its plain rectangle.
    help->texture = nullptr;
    help->setEnabled(false);
    engine().time().setTimeScale(1.0f);
    helpenabled = false;
  }
}

void HelpOnFirstPlay::start() {
  // With no HelpImage nothing is stored, so the help is tried again the next time the level
  // starts.
  if (engine::prefs().hasKey(keys::levelHelpSeen(level)) || !HelpImage::instance) return;
  HelpImage::instance->Show();
  showing_ = HelpImage::instance->helpenabled;
}

void HelpOnFirstPlay::update() {
  // A HelpImage that has gone counts as closed. Storing only now means help that is still open is
  // not yet marked as seen.
  if (!showing_ || (HelpImage::instance && HelpImage::instance->helpenabled)) return;
  showing_ = false;
  engine::prefs().setInt(keys::levelHelpSeen(level), 1);
}

leveltest* leveltest::instance = nullptr;
bool leveltest::isEnabled = true;

void leveltest::resetStatics() {
  instance = nullptr;
  isEnabled = true;
}

void leveltest::awake() { instance = this; }

void leveltest::onDestroy() {
  if (instance == this) instance = nullptr;
}

void leveltest::update() {
  if (!moving || !isEnabled) return;
  const engine::Input& in = engine::input();
  const float px = in.pointerPosition().x;
  if (in.pointerPressed()) {
    onpress = true;
    // Starting from the press position makes the first frame's difference zero, so the camera does
    // not jump.
    inity = px;
  }
  float step = 0.0f;
  if (in.pointerReleased()) {
    onpress = false;
  } else if (onpress) {
    ydiff = px - inity;
    // Moves the reference along, so each frame pans only by the new movement: from 400 to 430
    // pixels is 30, or 0.3 units.
    inity = px;
    step = ydiff * 0.01f;
  }
  offset = step;
  if (cam) cam->transform().translate({offset, 0.0f, 0.0f});
}

void DemoScript::awake() {
  engine::Scene& scene = gameObject().scene();
  engine::GameObject& box = scene.createObject("DemoBox", &transform());
  // Both objects are made here because onGui uses the two pointers without checking them.
  box_ = &box.addComponent<engine::ScreenImage>();
  engine::GameObject& label = scene.createObject("DemoText", &box.transform());
  label_ = &label.addComponent<engine::ScreenText>();
  label_->text = "Click Here";
  label_->alignment = engine::TextAnchor::MiddleCenter;
}

void DemoScript::onGui() {
  const engine::Engine& e = engine();
  const int w = e.screenWidth(), h = e.screenHeight();
  // On a 1280 by 800 screen the box spans 540 to 740 across and 720 to 750 up from the bottom.
  const float left = static_cast<float>(w / 2 - 100);
  const float top = static_cast<float>(h - 50);  // 50 pixels below the top edge
  // Anchored at the bottom-left of the screen, so the inset is the box in pixels.
  box_->setAnchor({0.0f, 0.0f});
  box_->pixelInset = {left, top - 30.0f, 200.0f, 30.0f};
  box_->texture = guiSkin.textArea;
  box_->color = guiSkin.background;
  // The anchor is a fraction of the screen: the box centre at 640, 735 becomes 0.5 and about 0.92.
  // The max keeps a zero-sized screen from dividing by zero.
  label_->setAnchor({(left + 100.0f) / float(std::max(1, w)), (top - 15.0f) / float(std::max(1, h))});
  label_->fontSize = guiSkin.fontSize;
  label_->color = guiSkin.textColor;
}

}  // namespace game::driving
