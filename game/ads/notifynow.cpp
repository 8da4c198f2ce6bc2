/*
 * Schedules a series of local reminders at start-up and reacts when the game was opened from one.
 * The position in the series lives in the preferences and not in the object: scheduleSeries reads
 * it, sendCustom sends that step and moves it on, and a stored stop flag marks the end. Once the
 * flag is set, later starts neither cancel nor schedule anything, which leaves the pending
 * reminders alone.
 */
#include "game/ads/notifynow.hpp"

#include <algorithm>

#include "engine/core/core.hpp"
#include "engine/platform/local_notifications.hpp"
#include "engine/store/store_module.hpp"
#include "game/ads/reward_popups.hpp"
#include "game/shell/prefs_keys.hpp"

namespace game::ads {

Notifynow* Notifynow::Instance = nullptr;

std::vector<std::string> Notifynow::defaultTexts() {
  return {
      "Your daily coins are waiting at the depot. Come and claim them!",
      "A reward is waiting for you on the platform. Tap to collect it!",
      "The signals are green: a new week of routes is ready for you.",
      "Your streak is waiting. Claim today's coins before the train leaves!",
      "Passengers are gathering at the station. Drive them home safely.",
      "Every stop earns coins. How many levels can you clear today?",
      "A faster locomotive is waiting in the shop. Save up and take it out!",
      "Sound the horn! The crossing is clear and the line is yours.",
      "Can you beat your best? Drive a perfect run within the speed limits.",
      "Fresh coins in the yard: open the menu and watch your balance grow.",
      "The night shift needs a driver. Switch on the head light and roll out.",
      "Three weeks on the rails! Your trains miss you, driver.",
      "Junctions, signals and stations: one more level is waiting to be won.",
      "The timetable is ready. Come back and drive your next route!",
  };
}

// The name must match the one awake passes to invoke.
void Notifynow::declareOperations(engine::OperationTable& ops) { ops.add("OpenRewardPage", &Notifynow::OpenRewardPage); }

void Notifynow::awake() {
  Instance = this;
  engine::NotificationScheduler* scheduler = engine::notificationScheduler();
  if (!scheduler) {
    engine::log::warn("Notifynow: no notification scheduler in this run; no reminders are scheduled");
    return;
  }
  // Handled before the stop flag is looked at, so a tapped reward reminder still opens its page
  // after the series has been fully scheduled.
  if (const auto& data = scheduler->openingCallbackData()) {
    engine::log::info("Notifynow: opened from a notification, data=", engine::log::printable(*data));
    if (*data == "Reward") invoke("OpenRewardPage", 2.0f);
  }
  engine::PrefsStore& store = engine::prefs();
  if (store.getInt(keys::Stopnotification) == 1) return;
  scheduler->cancelAll();
  scheduleSeries();
}

void Notifynow::onDestroy() {
  // Clears the pointer only if it is still this object's, so a newer instance that has already
  // registered is kept.
  if (Instance == this) Instance = nullptr;
}

// The counter i only bounds the number of rounds; the step comes from the preferences. With 14
// texts, 14 delays and a stored index of 0, the rounds send steps 0 to 13; a stored index outside
// either list ends the loop at once.
void Notifynow::scheduleSeries() {
  engine::PrefsStore& store = engine::prefs();
  for (std::size_t i = 0; i < Allnotificaiontexts.size(); ++i) {
    const int s = store.getInt(keys::Notificationtimerindex);
    Notificationindexvalue = s;
    if (s < 0 || static_cast<std::size_t>(s) >= Allnotificaiontexts.size() ||
        static_cast<std::size_t>(s) >= AllTimervalueinhrs.size())
      break;
    Timervalueinhrs = AllTimervalueinhrs[static_cast<std::size_t>(s)];
    content = Allnotificaiontexts[static_cast<std::size_t>(s)];
    // Steps 0 and 1 carry "Reward", the value awake looks for when the game is opened; later steps
    // only bring the player back.
    sendCustom(s < 2 ? "Reward" : "General");
  }
}

void Notifynow::sendCustom(const std::string& callbackData) {
  engine::NotificationScheduler* scheduler = engine::notificationScheduler();
  // Leaving here keeps the stored index as it was, so a step that could not be sent is not used
  // up.
  if (!scheduler) return;
  engine::LocalNotification n;
  n.id = engine().random().range(0, 2147483647);
  n.delayHours = Timervalueinhrs;
  n.title = kProductName;
  n.message = " " + content;
  n.sound = true;
  n.vibrate = true;
  n.vibrationPatternMs = {500, 500, 500, 500, 500, 500};
  n.ticker = "Ticker";
  n.light = true;
  n.lightColor = "#FF0000";
  n.lightOnMs = 1000;
  n.lightOffMs = 1000;
  n.smallIcon = "bell";
  n.smallIconColor = {0.0f, 0.5f, 0.0f};
  n.largeIcon = "app_icon";
  n.callbackData = callbackData;
  n.exactTiming = false;
  n.importance = "highest";
  scheduler->sendCustom(std::move(n));

  engine::PrefsStore& store = engine::prefs();
  // This write is what moves scheduleSeries on; without it each round would send the same step
  // again.
  const int next = store.getInt(keys::Notificationtimerindex) + 1;
  store.setInt(keys::Notificationtimerindex, next);
  // The series ends with the last step that has both a text and a delay; a scene with
  // fewer delays than texts would otherwise never finish and cancel its reminders at
  // every start.
  const std::size_t steps = std::min(Allnotificaiontexts.size(), AllTimervalueinhrs.size());
  if (static_cast<std::size_t>(next) >= steps) store.setInt(keys::Stopnotification, 1);
}

// The pop-up is looked up when the delayed call runs, because it may not exist yet while awake is
// running.
void Notifynow::OpenRewardPage() {
  if (NotificationRewardHandler* pop = NotificationRewardHandler::instance) pop->Open();
  else engine::log::warn("Notifynow: no reward pop-up to open");
}

}  // namespace game::ads
