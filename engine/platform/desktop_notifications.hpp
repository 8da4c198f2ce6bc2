#pragma once
// The desktop's notification service (the session bus's notification daemon), through
// which a windowed run shows reminders that fell due. Optional: without a session bus
// there is no presenter and the reminders go to the log only.
#include "engine/platform/local_notifications.hpp"

namespace engine {

// Empty when the desktop has no session bus. The presenter connects on first use and
// answers false (never throws, never waits for the daemon) when it cannot show one.
NotificationScheduler::Presenter desktopNotificationPresenter();

}  // namespace engine
