/*
 * Turns the stored count of unlocked levels into a row of button looks and a start page, then
 * turns presses into a page change or a chosen level. The choice goes into the static level, which
 * the loading screen reads to build a scene name, so it has to be written before the Loading scene
 * is asked for. CurWorld is the shown page; the page objects follow it only when CheckWorlds runs,
 * so a change to it needs that call after it.
 */
#include "game/screens/level_selection.hpp"

#include <algorithm>

#include "engine/store/store_module.hpp"
#include "game/screens/screen_support.hpp"
#include "game/shell/shell.hpp"

namespace game::screens {

std::int32_t LevelSelection1::level = 1;

// invoke is given a method's name as a string, so the names here and the strings passed to invoke
// must stay the same.
void LevelSelection1::declareOperations(engine::OperationTable& ops) {
  ops.add("PreviousLevel", &LevelSelection1::PreviousLevel);
  ops.add("HomePage", &LevelSelection1::HomePage);
  ops.add("LoadingPage", &LevelSelection1::LoadingPage);
}

void LevelSelection1::start() {
  engine::PrefsStore& store = engine::prefs();
  // A first visit finds 0; level 1 is open then, and must look it.
  const int u = std::max(1, store.getInt(game::keys::unlockLevels));
  if (LevelSet1) LevelSet1->setActive(u <= 10);
  if (LevelSet2) LevelSet2->setActive(u > 10);
  allTextures = game::shell::SetUIResolution(gameObject(), ScreenWidth, ScreenHeight);
  if (bg) backgroundInset(*bg, 1.1f);
  // update compares with the stored number and does not raise it to 1, so without this write level
  // 1 would look open on a first visit but ignore the press.
  if (store.getInt(game::keys::unlockLevels) == 0) store.setInt(game::keys::unlockLevels, 1);
  for (std::size_t i = 0; i < LevelsNew.size(); ++i) {
    engine::ScreenImage* button = LevelsNew[i];
    if (!button) continue;
    const int index = static_cast<int>(i);
    // Indexes count from 0 and levels from 1: with u = 3, buttons 0, 1 and 2 get the unlocked
    // picture and button 2 also gets the tint.
    if (index < u) {
      if (Button.size() > 1) button->texture = Button[1];
      engine::log::info("i", index);
    }
    if (u == index + 1) button->color = kNewest;
  }
  // The tests build on one another and the last that holds wins: u = 12 sets page 2, then page 3.
  // With u up to 5 CurWorld keeps the value it had.
  if (u > 5) CurWorld = 2;
  if (u > 10) CurWorld = 3;
  if (u > 15) CurWorld = 4;
  CheckWorlds();
}

void LevelSelection1::update() {
  const engine::Input* in = engine().service<engine::Input>();
  if (in && in->pointerPressed()) {
    using game::shell::pressedOn;
    const int unlocked = engine::prefs().getInt(game::keys::unlockLevels);
    for (std::size_t i = 0; i < LevelsNew.size(); ++i) {
      engine::ScreenImage* button = LevelsNew[i];
      if (!button || !pressedOn(*button)) continue;
      // LevelsNew holds the buttons of hidden pages too, so the parent must be active for a press
      // to count. A button without a parent counts as shown.
      const engine::Transform* page = button->transform().parent();
      const bool pageShown = !page || page->gameObject().activeInHierarchy();
      if (pageShown && static_cast<int>(i) < unlocked) {
        level = static_cast<std::int32_t>(i) + 1;
        LoadingPage();
      }
    }
    if (Next && pressedOn(*Next)) {
      CurWorld = std::min(CurWorld + 1, 4);
      CheckWorlds();
    }
    if (Prev && pressedOn(*Prev)) {
      CurWorld = std::max(CurWorld - 1, 1);
      CheckWorlds();
    }
    if (home && pressedOn(*home)) {
      PlayButtonSound();
      game::shell::pressFeedback(*home);
      invoke("HomePage", 0.2f);
    }
  }
  // Done on every frame, not just after a press, so the arrows are also right for the page that
  // start picked.
  if (Next) Next->setEnabled(CurWorld < 4);
  if (Prev) Prev->setEnabled(CurWorld > 1);
}

void LevelSelection1::PlayButtonSound() { playOn(btnSnd, buttonsound); }

void LevelSelection1::CheckWorlds() {
  // Worlds counts from 0 and CurWorld from 1: CurWorld = 2 shows Worlds[1] and hides the others.
  for (std::size_t k = 0; k < Worlds.size(); ++k)
    if (Worlds[k]) Worlds[k]->setActive(static_cast<int>(k) + 1 == CurWorld);
}

void LevelSelection1::LoadingPage() { engine().scenes().loadScene(game::scenes::Loading); }
void LevelSelection1::HomePage() { engine().scenes().loadScene(game::scenes::Menu); }
void LevelSelection1::PreviousLevel() { engine().scenes().loadScene(game::scenes::TrainSelection); }
void LevelSelection1::backBtn() { invoke("PreviousLevel", 0.2f); }

void LevelSelection1::PrevSet() {
  if (LevelSet1) LevelSet1->setActive(true);
  if (LevelSet2) LevelSet2->setActive(false);
}

void LevelSelection1::NextSet() {
  if (LevelSet1) LevelSet1->setActive(false);
  if (LevelSet2) LevelSet2->setActive(true);
}

void LevelSelectionButton::start() {
  if (lockImg) lockImg->setEnabled(engine::prefs().getInt(game::keys::unlockLevels) < currentLevel);
}

void LevelSelectionButton::LoadNextLevel() {
  const int unlocked = engine::prefs().getInt(game::keys::unlockLevels);
  engine::log::info(unlocked, " unlocked Levles");
  // The lock picture is set once in start; the press itself is decided here, by the count as
  // stored now.
  if (unlocked >= currentLevel) {
    LevelSelection1::level = currentLevel;
    engine().scenes().loadScene(game::scenes::Loading);
  }
}

}  // namespace game::screens
