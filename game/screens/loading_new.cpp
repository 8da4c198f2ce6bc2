/*
 * Shows the loading screen and brings in the level named by LevelSelection1::level. awake lays out
 * the screen and schedules NextScene, which starts the background load; from then on update copies
 * its progress to the bar and the text.
 */
#include "game/screens/loading_new.hpp"

#include <algorithm>
#include <string>

#include "game/screens/level_selection.hpp"
#include "game/screens/screen_support.hpp"
#include "game/shell/shell.hpp"

namespace game::screens {

LoadingNew* LoadingNew::instance = nullptr;

void LoadingNew::declareOperations(engine::OperationTable& ops) { ops.add("NextScene", &LoadingNew::NextScene); }

// A progress of 0.5 shows 75, and from about 0.67 on the read-out stays at 100.
int LoadingNew::shownPercent(float progress) { return std::min(100, static_cast<int>(progress * 100.0f * 1.5f)); }

void LoadingNew::awake() {
  instance = this;
  allTextures = game::shell::SetUIResolution(gameObject(), ScreenWidth, ScreenHeight);
  const int w = engine().screenWidth();
  const int h = engine().screenHeight();
  if (bg) bg->pixelInset = {static_cast<float>(-(w / 2)), static_cast<float>(-(h / 2)), static_cast<float>(w),
                            static_cast<float>(h)};
  // The full width must be measured before the bar is emptied at the end of awake. A width of 400
  // gives 4 per percent, so 75 % draws 300.
  if (fillbg) {
    filllength = fillbg->pixelInset.width;
    perlength = filllength / 100.0f;
  }
  if (ProgressStatus) ProgressStatus->fontSize = fontFromWidth(engine(), 0.025f);
  if (LoadingText) LoadingText->fontSize = fontFromWidth(engine(), 0.05f);
  invoke("NextScene", 0.3f);
  if (fillbg) fillbg->pixelInset.width = 0.0f;
}

void LoadingNew::onDestroy() {
  // Clears the pointer only if it is still ours, so a screen that has since registered itself is
  // kept.
  if (instance == this) instance = nullptr;
}

void LoadingNew::NextScene() {
  const std::string name = "level" + std::to_string(LevelSelection1::level);
  AsyncOperationObj = engine().scenes().loadSceneAsync(name);
  if (!AsyncOperationObj) {
    // A level the catalogue does not have: back to the menu rather than a bar that never moves.
    engine::log::error("loading: no scene \"", name, "\"; back to the menu");
    engine().scenes().loadScene(game::scenes::Menu);
  }
}

void LoadingNew::update() {
  // Null until NextScene has run, 0.3 s after awake, and also when the scene was not found.
  if (!AsyncOperationObj) return;
  const int v = shownPercent(AsyncOperationObj->progress());
  progressScaleValue = v;
  engine::log::info(v * 100);
  if (fillbg) fillbg->pixelInset.width = perlength * static_cast<float>(v);
  if (ProgressStatus) ProgressStatus->text = std::to_string(v) + "%";
}

}  // namespace game::screens
