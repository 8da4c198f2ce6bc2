/*
 * Helpers shared by the menu screens, for sound, layout, scaling and the paid video. They keep no
 * state of their own: the coin balance lives in the preferences, and the ads layer is reached
 * through its static instance, which may be null.
 */
#include "game/screens/screen_support.hpp"

#include "engine/store/store_module.hpp"
#include "game/ads/ad_manager.hpp"
#include "game/ads/remote_config.hpp"
#include "game/shell/prefs_keys.hpp"

namespace game::screens {

std::string storePageOfThisGame() { return "market://details?id=" + game::ads::RemoteConfig::current().applicationId; }

void playOn(engine::AudioSource* source, const std::string& clip) {
  if (!source || clip.empty()) return;
  source->setClip(clip);
  source->play();
}

void backgroundInset(engine::ScreenImage& image, float scale) {
  const int w = image.engine().screenWidth();
  const int h = image.engine().screenHeight();
  // Only the size is scaled, not the offset: a 1280 x 800 screen with scale 1.1 gives (-640, -400,
  // 1408, 880).
  image.pixelInset = {static_cast<float>(-(w / 2)), static_cast<float>(-(h / 2)), scale * static_cast<float>(w),
                      scale * static_cast<float>(h)};
}

engine::TweenId imageScaleFrom(engine::ScreenImage& image, glm::vec2 from, engine::TweenOptions options) {
  // The present scale is the goal, so it must be saved before the next line overwrites it. From
  // 0.5 to 1.0, t = 0.5 gives 0.75.
  const glm::vec2 to = image.scale;
  image.scale = from;
  engine::ScreenImage* target = &image;
  return engine::tween::value(
      image.gameObject(), 0.0f, 1.0f, [target, from, to](float t) { target->scale = from + (to - from) * t; },
      options);
}

void offerVideoForCoins(int coins, std::function<void()> paid) {
  engine::log::info("---- MenuWatchVideo Click");
  game::ads::AdManager* ads = game::ads::AdManager::instance;
  if (!ads) return;
  ads->ShowRewardVideoWithCallback([coins, paid = std::move(paid)](bool isRewarded) {
    if (!isRewarded) return;
    // The balance is read when the video ends, not when it is asked for, so coins spent or earned
    // in between are kept.
    engine::PrefsStore& store = engine::prefs();
    store.setInt(game::keys::TotalMoney, store.getInt(game::keys::TotalMoney) + coins);
    if (game::ads::AdManager* a = game::ads::AdManager::instance)
      a->ShowToast("Congratulations! " + std::to_string(coins) + " Cash added succesfully.");
    if (paid) paid();
  });
}

// A width of 1280 and a factor of 0.03 give 38.4, cut to 38.
int fontFromWidth(const engine::Engine& engine, float factor) {
  return static_cast<int>(factor * static_cast<float>(engine.screenWidth()));
}

}  // namespace game::screens
