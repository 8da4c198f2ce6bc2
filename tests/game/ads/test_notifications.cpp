/*
 * Checks that waking Notifynow schedules its series of reminders once per install, and that a
 * start from a reward reminder queues the popup. Each simulated program start builds an engine on
 * the store file and reminder folder of one directory, so a later start in that directory finds
 * what an earlier one saved. The timer index and the stop flag in the store carry the progress
 * across starts. Starts must follow one another and not overlap, because the ads statics are
 * shared by the whole process.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/core/core.hpp"
#include "engine/platform/local_notifications.hpp"
#include "engine/store/store_module.hpp"
#include "game/ads/ads.hpp"
#include "game/shell/prefs_keys.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

// One program start: an engine on the shared store file and reminder folder, and the
// ads object with Notifynow woken on it.
class Start {
 public:
  // The order matters: the statics are reset first, then the store, clock and scheduler are
  // installed, and only then does Notifynow wake, since it schedules on waking. `openedFrom` plays
  // the callback data of the notification that opened the program.
  Start(const fs::path& dir, std::optional<std::string> openedFrom = std::nullopt,
        std::function<void(game::ads::Notifynow&)> setUp = {}) {
    game::ads::resetAdsStatics();
    engine::installStore(e, engine::PrefsStore::open(dir / "prefs.db"));
    engine::installWallClock(e, engine::WallClock(e, kStart));
    scheduler = &engine::installNotificationScheduler(
        e, std::make_unique<engine::NotificationScheduler>(dir, std::move(openedFrom)));
    if (setUp) {
      // A scene with other texts or delays: set before it wakes.
      auto& obj = e.scenes().activeScene().createObject("Notify");
      obj.setActive(false);
      setUp(obj.addComponent<game::ads::Notifynow>());
      obj.setActive(true);
    } else {
      game::ads::createAdsObject(e);
    }
  }
  // The engine shuts down before the statics are reset, so components still find them while they
  // are being taken down.
  ~Start() {
    e.shutdown();
    game::ads::resetAdsStatics();
  }
  engine::PrefsStore& store() { return engine::prefs(); }
  bool popupAsked() const { return asked; }

  // A fixed clock, so due times can be compared exactly.
  static constexpr engine::WallTime kStart = engine::WallTime(sys_days{year{2026} / 12 / 24});
  engine::Engine e;
  engine::NotificationScheduler* scheduler = nullptr;
  bool asked = false;
};

class NotifynowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep tests running in parallel out of each other's directories.
    dir = fs::temp_directory_path() / ("notifynow_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(NotifynowTest, AFreshInstallSchedulesTheWholeSeriesAndTheSecondStartNothing) {
  std::vector<int> firstIds;
  {
    // Lives in its own block so that it is destroyed before the second start opens the same store.
    Start run(dir);
    const auto& all = run.scheduler->scheduled();
    ASSERT_EQ(all.size(), 14u);
    // One day, three days and one week, then every 48 hours: 168 + 11 * 48 = 696.
    const std::vector<int> hoursDue{24, 72, 168, 216, 264, 312, 360, 408, 456, 504, 552, 600, 648, 696};
    const std::vector<std::string> texts = game::ads::Notifynow::defaultTexts();
    for (std::size_t i = 0; i < all.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(all[i].due - Start::kStart, hours(hoursDue[i]));
      EXPECT_EQ(all[i].callbackData, i < 2 ? "Reward" : "General");
      EXPECT_EQ(all[i].message, " " + texts[i]);
      EXPECT_EQ(all[i].title, game::ads::kProductName);
      EXPECT_GE(all[i].id, 0);
      firstIds.push_back(all[i].id);
    }
    // Parentheses matter here: six entries of 500, where braces would give the two values 6 and
    // 500.
    EXPECT_EQ(all[0].vibrationPatternMs, (std::vector<int>(6, 500)));
    EXPECT_EQ(all[0].ticker, "Ticker");
    EXPECT_EQ(all[0].smallIcon, "bell");
    EXPECT_EQ(all[0].largeIcon, "app_icon");
    EXPECT_EQ(run.store().getInt(game::keys::Notificationtimerindex), 14);
    EXPECT_EQ(run.store().getInt(game::keys::Stopnotification), 1);
  }
  Start second(dir);
  const auto& kept = second.scheduler->scheduled();
  ASSERT_EQ(kept.size(), 14u);
  // Equal ids show that the reminders were read back from the folder and not scheduled anew.
  for (std::size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(kept[i].id, firstIds[i]);
  EXPECT_EQ(second.store().getInt(game::keys::Notificationtimerindex), 14);
}

TEST_F(NotifynowTest, ARewardNotificationOpensThePopupTwoSecondsIn) {
  struct Case {
    std::optional<std::string> data;
    bool opens;
  };
  for (const Case& c : {Case{"Reward", true}, Case{"General", false}, Case{std::nullopt, false}}) {
    SCOPED_TRACE(c.data.value_or("(none)"));
    Start run(dir, c.data);
    game::ads::Notifynow* n = game::ads::Notifynow::Instance;
    ASSERT_TRUE(n);
    // Looks only for the pending delayed call; no time passes, so the popup itself does not open
    // here.
    EXPECT_EQ(n->isInvoking("OpenRewardPage"), c.opens);
  }
}

TEST_F(NotifynowTest, FewerDelaysThanTextsSchedulesTheStepsThatHaveBothOnce) {
  // Three delays against the fourteen default texts give three reminders. The second start must
  // leave it at 3, not 6, with the index at 3 and the series marked as finished.
  auto threeDelays = [](game::ads::Notifynow& n) { n.AllTimervalueinhrs = {24, 48, 96}; };
  { Start run(dir, std::nullopt, threeDelays); EXPECT_EQ(run.scheduler->scheduled().size(), 3u); }
  Start again(dir, std::nullopt, threeDelays);
  EXPECT_EQ(again.scheduler->scheduled().size(), 3u);
  EXPECT_EQ(again.store().getInt(game::keys::Notificationtimerindex), 3);
  EXPECT_EQ(again.store().getInt(game::keys::Stopnotification), 1);
}

TEST_F(NotifynowTest, NoTextsScheduleNothingAndLeaveTheSeriesOpen) {
  Start run(dir, std::nullopt, [](game::ads::Notifynow& n) { n.Allnotificaiontexts.clear(); });
  EXPECT_TRUE(run.scheduler->scheduled().empty());
  // A finished series leaves 1 here. With 0 the flag does not bar a later start that has texts.
  EXPECT_EQ(run.store().getInt(game::keys::Stopnotification), 0);
}

}  // namespace
