/*
 * Tells the date and time and converts it to and from text. Parsing runs in two stages: readFields
 * checks the layout and ranges, then toTime turns the fields into a moment. wallNow takes the
 * clock installed in the current engine and falls back to the system clock.
 */
#include "engine/core/wall_clock.hpp"

#include <charconv>
#include <cstdio>
#include <ctime>
#include <memory>

#include "engine/core/engine.hpp"

namespace engine {
namespace {

// The clock lives in the engine as a module so that it goes with its run.
class WallClockModule : public EngineModule {
 public:
  explicit WallClockModule(WallClock c) : clock(c) {}
  WallClock clock;
};

// Reads exactly `digits` decimal digits starting at `at`. Signs and spaces are refused, which
// from_chars alone would not do for a minus. On false, `out` is left as it was.
bool number(std::string_view text, std::size_t at, std::size_t digits, int& out) {
  if (at + digits > text.size()) return false;
  for (std::size_t i = at; i < at + digits; ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  std::from_chars(text.data() + at, text.data() + at + digits, out);
  return true;
}

struct Fields {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  std::optional<int> offsetSeconds;
};

// "YYYY-MM-DD?HH:MM:SS[ +HHMM]" with ? one of the allowed separators.
std::optional<Fields> readFields(std::string_view text, bool allowT, bool offsetRequired) {
  Fields f;
  // The 19 characters of date and time must be there before the separators are read by fixed
  // index.
  if (text.size() < 19) return std::nullopt;
  if (!number(text, 0, 4, f.year) || text[4] != '-' || !number(text, 5, 2, f.month) || text[7] != '-' ||
      !number(text, 8, 2, f.day) || !(text[10] == ' ' || (allowT && text[10] == 'T')) ||
      !number(text, 11, 2, f.hour) || text[13] != ':' || !number(text, 14, 2, f.minute) || text[16] != ':' ||
      !number(text, 17, 2, f.second))
    return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year{f.year}, std::chrono::month(f.month),
                                         std::chrono::day(f.day)};
  // ok() knows month lengths and leap years, so 30 February fails here. The lower limit on the
  // year also keeps later results clear of -1, which mktime returns for failure.
  if (!date.ok() || f.year < 1971 || f.hour > 23 || f.minute > 59 || f.second > 59) return std::nullopt;
  if (text.size() == 19) {
    if (offsetRequired) return std::nullopt;
    return f;
  }
  int oh = 0, om = 0;
  // Hours and minutes are limited together as well: 1400 gives 840 minutes and passes, 1401 gives
  // 841 and fails.
  if (text.size() != 25 || text[19] != ' ' || (text[20] != '+' && text[20] != '-') || !number(text, 21, 2, oh) ||
      !number(text, 23, 2, om) || oh > 14 || om > 59 || oh * 60 + om > 14 * 60)
    return std::nullopt;
  // The sign covers hours and minutes alike: -0530 becomes -(18000 + 1800) = -19800 seconds.
  f.offsetSeconds = (text[20] == '-' ? -1 : 1) * (oh * 3600 + om * 60);
  return f;
}

// With an offset the moment is computed without the device's zone: 09:30 at +0100 is 09:30 minus
// 3600 s, so 08:30 UTC. Without one, mktime reads the fields in the local zone.
std::optional<WallTime> toTime(const Fields& f) {
  if (f.offsetSeconds) {
    const std::chrono::sys_days days{std::chrono::year{f.year} / std::chrono::month(f.month) /
                                     std::chrono::day(f.day)};
    return WallTime(days) + std::chrono::hours(f.hour) + std::chrono::minutes(f.minute) +
           std::chrono::seconds(f.second) - std::chrono::seconds(*f.offsetSeconds);
  }
  std::tm tm{};
  tm.tm_year = f.year - 1900;
  tm.tm_mon = f.month - 1;
  tm.tm_mday = f.day;
  tm.tm_hour = f.hour;
  tm.tm_min = f.minute;
  tm.tm_sec = f.second;
  // A negative value makes mktime work out whether summer time applies on that date; 0 would claim
  // standard time and shift summer moments.
  tm.tm_isdst = -1;
  const std::time_t t = std::mktime(&tm);
  if (t == static_cast<std::time_t>(-1)) return std::nullopt;
  return std::chrono::system_clock::from_time_t(t);
}

}  // namespace

WallClock::WallClock(const Engine& engine, WallTime start)
    : engine_(&engine), start_(start), startUnscaled_(engine.time().unscaledTime()) {}

WallTime WallClock::now() const {
  if (!engine_) return std::chrono::system_clock::now();
  // Only the unscaled time passed since construction counts, so a clock made late in a run still
  // begins at start_.
  const double elapsed = std::max(0.0, engine_->time().unscaledTime() - startUnscaled_);
  return start_ + std::chrono::duration_cast<WallTime::duration>(std::chrono::duration<double>(elapsed));
}

WallClock& installWallClock(Engine& engine, WallClock clock) {
  // The reference points into the installed module, not at the argument, which is copied.
  return engine.install(std::make_unique<WallClockModule>(clock)).clock;
}

WallTime wallNow() {
  if (Engine* e = Engine::currentOrNull())
    if (auto* module = e->service<WallClockModule>()) return module->clock.now();
  return std::chrono::system_clock::now();
}

std::string formatLocalTime(WallTime t) {
  const std::time_t tt = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
  localtime_r(&tt, &tm);
  const int offset = static_cast<int>(tm.tm_gmtoff);
  // The sign is printed separately, so the divisions work on a positive number: -19800 gives '-',
  // 19800 / 3600 = 5 and 1800 / 60 = 30, hence -0530.
  const int absOffset = (offset < 0 ? -offset : offset) % (24 * 3600);
  char out[64];
  std::snprintf(out, sizeof out, "%04d-%02d-%02d %02d:%02d:%02d %c%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, offset < 0 ? '-' : '+', absOffset / 3600,
                (absOffset % 3600) / 60);
  return out;
}

std::optional<WallTime> parseLocalTime(std::string_view text) {
  auto f = readFields(text, false, true);
  return f ? toTime(*f) : std::nullopt;
}

std::optional<WallTime> parseGivenTime(std::string_view text) {
  auto f = readFields(text, true, false);
  return f ? toTime(*f) : std::nullopt;
}

}  // namespace engine
