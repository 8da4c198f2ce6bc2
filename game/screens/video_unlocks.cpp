/*
 * Pays coins for a visit to the channel and for rewarded videos, and counts videos down until a
 * lock overlay opens. Both components poll their images in update and pass AdManager a callback
 * for the outcome. Balances and unlocks are kept in the player store, and the text on screen is
 * rewritten after a change.
 */
#include "game/screens/video_unlocks.hpp"

#include "engine/store/store_module.hpp"
#include "game/ads/ad_manager.hpp"
#include "game/ads/links.hpp"
#include "game/shell/shell.hpp"

namespace game::screens {
namespace {

engine::ScreenImage* imageOf(engine::GameObject* o) { return o ? o->getComponent<engine::ScreenImage>() : nullptr; }

bool tappedObject(engine::GameObject* o) {
  const engine::ScreenImage* img = imageOf(o);
  return img && img->isDrawn() && shell::pressedOn(*img);
}

}  // namespace

void subscribeandEarn::declareOperations(engine::OperationTable& ops) {
  // The string ties the delayed invoke in subscribe and the isInvoking test in update to this
  // method, so the three spellings must agree.
  ops.add("addCoins", &subscribeandEarn::addCoins);
}

void subscribeandEarn::start() {
  engine::PrefsStore& store = engine::prefs();
  if (!store.hasKey(keys::subscribed)) store.setInt(keys::subscribed, 0);
  showButtons(store.getInt(keys::subscribed) == 1);
  showBalance();
}

void subscribeandEarn::showButtons(bool subscribed) {
  if (watchVideoBtn) watchVideoBtn->setActive(subscribed);
  if (YouTubeBtn) YouTubeBtn->setActive(!subscribed);
}

void subscribeandEarn::showBalance() {
  if (TotalCoins) TotalCoins->text = std::to_string(engine::prefs().getInt(keys::TotalMoney));
}

void subscribeandEarn::subscribe() {
  ads::openLink(channelPage);
  invoke("addCoins", 0.2f);
}

void subscribeandEarn::addCoins() {
  engine::PrefsStore& store = engine::prefs();
  store.setInt(keys::subscribed, 1);
  engine::log::info("working");
  store.setInt(keys::TotalMoney, store.getInt(keys::TotalMoney) + 500);
  showButtons(true);
  showBalance();
}

void subscribeandEarn::update() {
  // The follow button stays up during the 0.2 seconds before addCoins runs; without the isInvoking
  // test a second tap in that time would ask for the bonus again.
  if (tappedObject(YouTubeBtn) && !isInvoking("addCoins")) {
    subscribe();
  } else if (tappedObject(watchVideoBtn)) {
    ads::AdManager* ads = ads::AdManager::instance;
    if (!ads) return;
    ads->ShowRewardVideoWithCallback([this, alive = alive_, coins = videoCoins](bool isRewarded) {
      // The captured copy of the flag outlives the component, so it has to be tested before
      // anything reached through this, such as showBalance.
      if (!isRewarded || !*alive) return;
      engine::PrefsStore& store = engine::prefs();
      store.setInt(keys::TotalMoney, store.getInt(keys::TotalMoney) + coins);
      showBalance();
      if (ads::AdManager* a = ads::AdManager::instance) a->ShowToast(std::to_string(coins) + " coins added successfully");
    });
  }
}

void WatchToUnlockWeapon::writeText() {
  if (WatchText) WatchText->text = "Watch " + std::to_string(TotalViews) + " videos\nto unlock";
}

void WatchToUnlockWeapon::start() { writeText(); }

void WatchToUnlockWeapon::update() {
  const engine::ScreenImage* img = gameObject().getComponent<engine::ScreenImage>();
  if (!img || !img->isDrawn() || !shell::pressedOn(*img)) return;
  engine::log::info("---- MenuWatchVideo Click");
  ads::AdManager* ads = ads::AdManager::instance;
  if (!ads) return;
  ads->ShowRewardVideoWithCallback([this, alive = alive_](bool isRewarded) {
    if (isRewarded && *alive) CheckCount();
  });
}

// With TotalViews at 3, the first two rewarded videos only rewrite the text to 2 and 1; the third
// reaches 0, hides the overlay and stores the unlock.
void WatchToUnlockWeapon::CheckCount() {
  --TotalViews;
  writeText();
  if (TotalViews > 0) return;
  gameObject().setActive(false);
  engine::PrefsStore& store = engine::prefs();
  store.setString(keys::unlockTest, "true");
  // A GunNum of 0 means no train is set; without the test the key "train0" would be written.
  if (GunNum >= 1) store.setInt(keys::train(GunNum), 1);
  // Called after the store is written, so a screen that reads ownership again finds the train
  // unlocked.
  if (unlocked) unlocked();
}

}  // namespace game::screens
