#pragma once
// The local date and time the game reads (the daily reward, the reminder series). A run
// may pin it (--now): it then starts at the given moment and moves on with the run's
// unscaled clock, so a headless run reads the same dates every time and a tester can step
// days by starting again with a later moment.
//
// Dates are kept as text in one format of ours, local time with its offset from UTC:
//   "2026-12-24 09:30:00 +0100"
// The offset makes the text name one moment however the device's zone or summer time
// changes later; without it an hour could be counted twice in autumn.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Engine;

using WallTime = std::chrono::system_clock::time_point;

class WallClock {
 public:
  // The system's clock.
  WallClock() = default;
  // Starts at `start` when made, then follows the engine's unscaled clock.
  WallClock(const Engine& engine, WallTime start);

  WallTime now() const;
  bool pinned() const { return engine_ != nullptr; }

 private:
  const Engine* engine_ = nullptr;
  WallTime start_{};
  double startUnscaled_ = 0.0;
};

// Installs the run's clock as the engine's service; the engine keeps it for the run.
WallClock& installWallClock(Engine& engine, WallClock clock);
// The running engine's clock, or the system clock when none is installed.
WallTime wallNow();

// "YYYY-MM-DD HH:MM:SS +HHMM" in the local zone of the device.
std::string formatLocalTime(WallTime t);
// Exactly that format (a valid calendar date, times below 24:00:00, an offset of at most
// 14 hours); anything else is nullopt.
std::optional<WallTime> parseLocalTime(std::string_view text);
// What --now takes: the format above, also with 'T' between date and time and with the
// offset left out (then the moment is read in the local zone).
std::optional<WallTime> parseGivenTime(std::string_view text);

}  // namespace engine
