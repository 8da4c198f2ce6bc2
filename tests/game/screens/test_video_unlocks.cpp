/*
 * Tests the lock overlay that opens after enough watched videos. The fixture builds an engine with
 * screen, input, in-memory store and ads object; a test then taps the overlay and reports the
 * outcome of the video through AdManager itself. What counts is the views left, the overlay's
 * state and the keys written to the store.
 */
#include <gtest/gtest.h>

#include "engine/core/core.hpp"
#include "engine/gui/gui.hpp"
#include "engine/input/input.hpp"
#include "engine/store/store_module.hpp"
#include "game/ads/ads.hpp"
#include "game/screens/video_unlocks.hpp"

namespace {

// The ads object (no network offers a video, so the test plays each outcome itself) and a
// lock overlay on the screen.
struct Unlocks : ::testing::Test {
  void SetUp() override {
    game::ads::resetAdsStatics();
    e.install(std::make_unique<engine::ScreenGui>());
    auto live = std::make_unique<engine::LiveInputSource>();
    // The raw pointer is taken before ownership moves to Input, and is valid only as long as the
    // engine keeps that module.
    source = live.get();
    e.install(std::make_unique<engine::Input>(std::move(live)));
    engine::installStore(e, engine::PrefsStore::inMemory());
    game::ads::createAdsObject(e);
    game::ads::AdManager::instance->RotationVideoAdsList.clear();
    engine::GameObject& o = e.scenes().activeScene().createObject("LockOverlay");
    o.transform().localPosition = {0.5f, 0.5f, 10.0f};
    o.addComponent<engine::ScreenImage>().pixelInset = {-60.0f, -40.0f, 120.0f, 80.0f};
    lock = &o.addComponent<game::screens::WatchToUnlockWeapon>();
    lock->WatchText = &e.scenes().activeScene().createObject("WatchText", &o.transform()).addComponent<engine::ScreenText>();
    lock->GunNum = 6;
    e.frame(1.0 / 60.0);
  }
  void TearDown() override {
    e.shutdown();
    // The ads statics outlive the engine, so they are cleared here too, or the next test could
    // meet an old instance.
    game::ads::resetAdsStatics();
  }
  void tapLockAndWatch(bool toTheEnd) {
    const glm::vec2 at = lock->gameObject().getComponent<engine::ScreenImage>()->screenRect().center();
    input().push(engine::InputEvent::pointerDown(at));
    // Press and release go into separate frames, so the overlay sees a press begin and then end.
    e.frame(1.0 / 60.0);
    input().push(engine::InputEvent::pointerUp(at));
    e.frame(1.0 / 60.0);
    game::ads::AdManager::instance->VideoWatchedSuccessfully(toTheEnd);
  }
  engine::LiveInputSource& input() { return *source; }

  engine::Engine e;
  engine::LiveInputSource* source = nullptr;
  game::screens::WatchToUnlockWeapon* lock = nullptr;
};

TEST_F(Unlocks, OneViewLeftOpensTheLockOnlyForAWatchedVideo) {
  lock->TotalViews = 1;
  // TotalViews was changed after the frame in SetUp, so start() is called again to write the text
  // for one view.
  lock->start();
  EXPECT_EQ(lock->WatchText->text, "Watch 1 videos\nto unlock");
  tapLockAndWatch(false);
  EXPECT_EQ(lock->TotalViews, 1) << "a skipped video changes nothing";
  EXPECT_TRUE(lock->gameObject().activeSelf());
  tapLockAndWatch(true);
  EXPECT_EQ(lock->TotalViews, 0);
  EXPECT_FALSE(lock->gameObject().activeSelf());
  EXPECT_EQ(engine::prefs().getString("unlockTest"), "true");
  EXPECT_EQ(engine::prefs().getInt("train6"), 1) << "the overlay unlocks its train";
}

TEST_F(Unlocks, AnOutcomeAfterTheScreenIsGoneIsDropped) {
  tapLockAndWatch(false);  // nothing pending
  const glm::vec2 at = lock->gameObject().getComponent<engine::ScreenImage>()->screenRect().center();
  input().push(engine::InputEvent::pointerDown(at));
  e.frame(1.0 / 60.0);
  // From the next frame on `lock` points at a destroyed component and must not be used, so the
  // check goes to the store alone.
  e.destroy(lock->gameObject());
  e.frame(1.0 / 60.0);
  game::ads::AdManager::instance->VideoWatchedSuccessfully(true);
  EXPECT_FALSE(engine::prefs().hasKey("unlockTest"));
}

}  // namespace
