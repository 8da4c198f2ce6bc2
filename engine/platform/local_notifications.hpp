#pragma once
// The device's local-notification scheduler. Ours is a stand-in that keeps the scheduled
// notifications as records in a file of the data folder ("notifications.json"), so that a
// test or a tester can read what was scheduled and when it falls due. While the game runs
// it "shows" the notifications that have fallen due: it logs them, hands them to the
// desktop's notification service when one was given, and marks them shown in the file.
// The notification the program was opened from is told by the runner
// (--opened-from-notification), as a phone would tell it from the tapped notification.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/wall_clock.hpp"

namespace engine {

struct LocalNotification {
  int id = 0;
  int delayHours = 0;
  std::string title;
  std::string message;
  bool sound = true;
  bool vibrate = true;
  std::vector<int> vibrationPatternMs;
  std::string ticker;
  bool light = true;
  std::string lightColor = "#FF0000";
  int lightOnMs = 1000;
  int lightOffMs = 1000;
  std::string smallIcon;
  std::array<float, 3> smallIconColor{0.0f, 0.0f, 0.0f};
  std::string largeIcon;
  std::string callbackData;
  bool exactTiming = false;
  std::string importance = "highest";
  // Filled by the scheduler.
  WallTime scheduledAt{};
  WallTime due{};
  bool shown = false;
};

class NotificationScheduler : public EngineModule {
 public:
  // Shows one notification on the desktop; false when it could not.
  using Presenter = std::function<bool(const LocalNotification&)>;
  // How often a running game looks for notifications that fell due.
  static constexpr double kCheckSeconds = 60.0;

  // Records live in `folder`/notifications.json (an empty folder: in memory only). A file that does not read is logged and
  // the scheduler starts empty (it is written afresh at the next change).
  NotificationScheduler(std::filesystem::path folder, std::optional<std::string> openedFrom,
                        Presenter presenter = {});

  // The callback data of the notification the program was opened from.
  const std::optional<std::string>& openingCallbackData() const { return openedFrom_; }
  void cancelAll();
  // Schedules it `delayHours` after now. Never throws: a record that cannot be written is
  // logged and kept for this run.
  void sendCustom(LocalNotification notification);
  const std::vector<LocalNotification>& scheduled() const { return records_; }
  const std::filesystem::path& file() const { return file_; }

  // Shows what fell due by now (the check also runs at start and every kCheckSeconds).
  void showDue();
  void endOfFrame(Engine& engine) override;

 private:
  void load();
  void save();

  std::filesystem::path file_;
  std::optional<std::string> openedFrom_;
  Presenter presenter_;
  std::vector<LocalNotification> records_;
  double lastCheck_ = -1.0;
  bool warnedPresenter_ = false;
};

// Installs the scheduler as the engine's service and module.
NotificationScheduler& installNotificationScheduler(Engine& engine, std::unique_ptr<NotificationScheduler> s);
// The running engine's scheduler, or null.
NotificationScheduler* notificationScheduler();

}  // namespace engine
