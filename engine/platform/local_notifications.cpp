/*
 * Keeps scheduled notifications in memory, mirrors them to a JSON file and reports those whose
 * time has come. The constructor reads the file into records_; sendCustom and cancelAll change
 * that list and write the whole of it back through save. endOfFrame calls showDue at intervals,
 * which compares due times with the wall clock, marks what it shows and saves. toJson and fromJson
 * must agree on the keys, since the file is how the schedule outlasts a run.
 */
#include "engine/platform/local_notifications.hpp"

#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/core/files.hpp"
#include "engine/core/log.hpp"

namespace engine {
namespace {

using nlohmann::json;

// The cast drops the part of a second: a time 100.9 s after the epoch is stored as 100, so a
// reloaded due time can lie slightly earlier than the one scheduled.
std::int64_t unixSeconds(WallTime t) {
  return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

WallTime fromUnix(std::int64_t s) { return WallTime(std::chrono::seconds(s)); }

// Times go out twice: the formatted text is for people, the Unix seconds are what fromJson takes
// back, so editing just the text changes nothing.
json toJson(const LocalNotification& n) {
  return json{{"id", n.id},
              {"scheduledAt", formatLocalTime(n.scheduledAt)},
              {"scheduledAtUnix", unixSeconds(n.scheduledAt)},
              {"delayHours", n.delayHours},
              {"due", formatLocalTime(n.due)},
              {"dueUnix", unixSeconds(n.due)},
              {"title", n.title},
              {"message", n.message},
              {"sound", n.sound},
              {"vibrate", n.vibrate},
              {"vibrationPatternMs", n.vibrationPatternMs},
              {"ticker", n.ticker},
              {"light", {{"on", n.light}, {"color", n.lightColor}, {"onMs", n.lightOnMs}, {"offMs", n.lightOffMs}}},
              {"smallIcon", n.smallIcon},
              {"smallIconColor", n.smallIconColor},
              {"largeIcon", n.largeIcon},
              {"callbackData", n.callbackData},
              {"timing", n.exactTiming ? "exact" : "inexact"},
              {"importance", n.importance},
              {"shown", n.shown}};
}

// The keys read with at() are required and throw when absent; those read with value() fall back to
// the default given, but still throw on a wrong type. load() catches both.
LocalNotification fromJson(const json& j) {
  LocalNotification n;
  n.id = j.at("id").get<int>();
  n.scheduledAt = fromUnix(j.at("scheduledAtUnix").get<std::int64_t>());
  n.delayHours = j.at("delayHours").get<int>();
  n.due = fromUnix(j.at("dueUnix").get<std::int64_t>());
  n.title = j.at("title").get<std::string>();
  n.message = j.at("message").get<std::string>();
  n.sound = j.value("sound", true);
  n.vibrate = j.value("vibrate", true);
  n.vibrationPatternMs = j.value("vibrationPatternMs", std::vector<int>{});
  n.ticker = j.value("ticker", std::string());
  if (const auto light = j.find("light"); light != j.end() && light->is_object()) {
    n.light = light->value("on", true);
    n.lightColor = light->value("color", std::string("#FF0000"));
    n.lightOnMs = light->value("onMs", 1000);
    n.lightOffMs = light->value("offMs", 1000);
  }
  n.smallIcon = j.value("smallIcon", std::string());
  n.smallIconColor = j.value("smallIconColor", std::array<float, 3>{0.0f, 0.0f, 0.0f});
  n.largeIcon = j.value("largeIcon", std::string());
  n.callbackData = j.value("callbackData", std::string());
  n.exactTiming = j.value("timing", std::string("inexact")) == "exact";
  n.importance = j.value("importance", std::string("highest"));
  n.shown = j.value("shown", false);
  return n;
}

}  // namespace

NotificationScheduler::NotificationScheduler(std::filesystem::path folder, std::optional<std::string> openedFrom,
                                             Presenter presenter)
    : file_(folder.empty() ? std::filesystem::path() : folder / "notifications.json"),
      openedFrom_(std::move(openedFrom)),
      presenter_(std::move(presenter)) {
  load();
  if (openedFrom_) log::info("notifications: opened from a notification with data \"", log::printable(*openedFrom_), "\"");
}

void NotificationScheduler::load() {
  if (file_.empty()) return;
  std::error_code ec;
  if (!std::filesystem::exists(file_, ec)) return;
  const std::optional<std::string> text = readFile(file_);
  try {
    if (!text) throw std::runtime_error("cannot be read");
    const json doc = json::parse(*text);
    for (const json& r : doc.at("notifications")) records_.push_back(fromJson(r));
  } catch (const std::exception& e) {
    // Drops the records read before the failure too: if the third of five is bad, none is kept.
    // The file stays as it is until the next save.
    records_.clear();
    log::warn("notifications: ", file_.string(), " does not read (", log::printable(e.what()),
              "); starting with no scheduled notifications");
  }
}

void NotificationScheduler::save() {
  if (file_.empty()) return;
  json list = json::array();
  for (const LocalNotification& n : records_) list.push_back(toJson(n));
  const std::string text = json{{"notifications", list}}.dump(2) + "\n";
  std::error_code ec;
  std::filesystem::create_directories(file_.parent_path(), ec);
  // Written beside it and renamed over it, so a cut-off write never leaves half a file.
  const std::filesystem::path temp = file_.string() + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << text;
    // Without the flush a full disk could go unnoticed, as the text may still sit in the stream's
    // buffer when the state is tested.
    out.flush();
    if (!out) {
      log::warn("notifications: cannot write ", temp.string(), "; the schedule is kept for this run only");
      std::filesystem::remove(temp, ec);
      return;
    }
  }
  std::filesystem::rename(temp, file_, ec);
  if (ec) {
    log::warn("notifications: cannot replace ", file_.string(), " (", ec.message(),
              "); the schedule is kept for this run only");
    std::filesystem::remove(temp, ec);
  }
}

// Removes shown records as well as waiting ones; showing a notification marks its record but
// leaves it in the list.
void NotificationScheduler::cancelAll() {
  log::info("notifications: cancelled all (", records_.size(), ")");
  records_.clear();
  save();
}

// Overwrites the caller's scheduledAt, due and shown. With delayHours 24 the due time is now plus
// 24 h; with 0 it is due already and waits for the next check.
void NotificationScheduler::sendCustom(LocalNotification notification) {
  notification.scheduledAt = wallNow();
  notification.due = notification.scheduledAt + std::chrono::hours(notification.delayHours);
  notification.shown = false;
  log::info("notifications: scheduled ", notification.id, " due ", formatLocalTime(notification.due), " (",
            notification.delayHours, " h) data \"", log::printable(notification.callbackData), "\"");
  records_.push_back(std::move(notification));
  save();
}

// presenter_ runs inside the loop, so it must not call sendCustom or cancelAll, which would change
// the vector being walked.
void NotificationScheduler::showDue() {
  const WallTime now = wallNow();
  bool changed = false;
  for (LocalNotification& n : records_) {
    if (n.shown || n.due > now) continue;
    // Set whatever presenter_ answers, so a notification the desktop refuses is not tried again at
    // the next check.
    n.shown = true;
    changed = true;
    log::info("notifications: showing ", n.id, ": ", log::printable(n.title), " -", log::printable(n.message));
    if (presenter_ && !presenter_(n) && !warnedPresenter_) {
      warnedPresenter_ = true;
      log::info("notifications: the desktop shows no notifications; they go to the log only");
    }
  }
  if (changed) save();
}

void NotificationScheduler::endOfFrame(Engine& engine) {
  const double t = engine.time().unscaledTime();
  // lastCheck_ starts at -1, so the first frame checks at once and picks up what fell due between
  // runs. After a check at 10.0 s, a frame at 69.9 s returns here and one at 70.0 s checks again.
  if (lastCheck_ >= 0.0 && t - lastCheck_ < kCheckSeconds) return;
  lastCheck_ = t;
  showDue();
}

NotificationScheduler& installNotificationScheduler(Engine& engine, std::unique_ptr<NotificationScheduler> s) {
  return engine.install(std::move(s));
}

NotificationScheduler* notificationScheduler() {
  Engine* e = Engine::currentOrNull();
  return e ? e->service<NotificationScheduler>() : nullptr;
}

}  // namespace engine
