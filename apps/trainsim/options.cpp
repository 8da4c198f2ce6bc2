/*
 * Turns the command line into an Options value or the first error met. A table holds one entry per
 * flag, with a function that checks the text and writes the fields; parseOptions() looks each
 * argument up there, finds its value, applies it in command-line order and then checks which flags
 * may stand together. helpText() prints from the same table, so a new entry is parsed and listed
 * at once. The table is built on first use and only read afterwards, so calls share no other
 * state.
 */
#include "apps/trainsim/options.hpp"

#include <charconv>
#include <cstdlib>
#include <functional>
#include <map>

#include "engine/core/wall_clock.hpp"
#include "game/ads/ad_network_settings.hpp"

namespace trainsim {
namespace {

// A row of the flag table. The value text serves twice: it is the placeholder shown to the user,
// and its being set is what makes parseOptions() look for a value. apply() returns nothing when it
// accepted the value and the message to show when it did not; a flag without a value gets an empty
// string.
struct Flag {
  const char* name;
  const char* value;  // nullptr: takes no value
  const char* help;
  std::function<std::optional<std::string>(Options&, const std::string&)> apply;
};

// The whole text must be the number: from_chars() skips no spaces and takes no plus sign, and the
// test on ptr refuses a tail. "12" passes, while "12x", " 12" and an empty text fail; a number too
// large for T fails through ec. For "12x" out already holds 12 when false comes back, so a caller
// must not use it then.
template <typename T>
bool parseNumber(const std::string& text, T& out) {
  const char* first = text.data();
  const char* last = first + text.size();
  auto [ptr, ec] = std::from_chars(first, last, out);
  return ec == std::errc() && ptr == last;
}

// Both limits are included: with max 8, "8" is stored and "0" or "9" gives the message. The number
// goes into n first, so out keeps its old value on an error.
std::optional<std::string> positiveInt(const std::string& flag, const std::string& v, int& out, int max) {
  int n = 0;
  if (!parseNumber(v, n) || n <= 0 || n > max)
    return flag + " needs a whole number from 1 to " + std::to_string(max) + ", not \"" + v + "\"";
  out = n;
  return std::nullopt;
}

// The time of the --screenshot frame, on the game's clock or the run's.
std::optional<std::string> screenshotTime(Options& o, const char* flag, const char* clock, const std::string& v,
                                          bool runTime) {
  char* end = nullptr;
  const double t = std::strtod(v.c_str(), &end);
  // strtod() leaves end at the first character it cannot use, so anything but the terminator there
  // means trailing text; an empty text needs its own test because end is at the terminator then
  // too. The form !(t >= 0.0) also refuses NaN, for which t < 0.0 would be false. Infinity fails
  // the upper limit, and zero is a valid time.
  if (v.empty() || *end != '\0' || !(t >= 0.0) || t > 1e7)
    return std::string(flag) + " needs a " + clock + " time in seconds, not \"" + v + "\"";
  // --at and --at-run write the same two fields, so when both are given the later one decides the
  // time and its clock together.
  o.screenshotAt = t;
  o.screenshotAtRunTime = runTime;
  return std::nullopt;
}

// The entries stay where they are once built, so parseOptions() can hold a pointer to one. Their
// order here is their order in the help text.
const std::vector<Flag>& flags() {
  static const std::vector<Flag> all = {
      {"--headless", nullptr, "run without a window or sound device, frames at a fixed clock",
       [](Options& o, const std::string&) { o.headless = true; return std::optional<std::string>(); }},
      {"--data-dir", "DIR", "where the store and the media cache live (default: the user's data folder)",
       [](Options& o, const std::string& v) -> std::optional<std::string> {
         // An empty dataDir stands for the default folder, so an empty value would otherwise pass
         // as if the flag had not been given.
         if (v.empty()) return "--data-dir needs a folder, not an empty name";
         o.dataDir = v;
         return std::nullopt;
       }},
      {"--size", "WxH", "screen size in pixels (default 1280x800; at most 8192 a side, 8192x4608 in all)",
       [](Options& o, const std::string& v) -> std::optional<std::string> {
         // Splits at the first x: "1280x800" gives 1280 and 800, while "800x600x2" leaves "600x2",
         // which parseNumber() refuses.
         auto x = v.find('x');
         int w = 0, h = 0;
         if (x == std::string::npos || !parseNumber(v.substr(0, x), w) || !parseNumber(v.substr(x + 1), h) ||
             w < 16 || h < 16 || w > 8192 || h > 8192)
           return "--size needs WIDTHxHEIGHT between 16 and 8192, not \"" + v + "\"";
         // A screenshot holds the whole frame in memory, more than once on its way to the file.
         if (static_cast<long long>(w) * h > 8192LL * 4608LL)
           return "--size \"" + v + "\" is over 8192x4608 pixels in all, more than a screenshot can hold";
         // Reached only when both limits hold: 8192x8192 passes the limit per side but has
         // 67,108,864 pixels against the 37,748,736 allowed, while 8192x4608 is exactly at the
         // limit. fixedSize records that a size was asked for, which a comparison with the default
         // could not show for --size 1280x800.
         o.width = w;
         o.height = h;
         o.fixedSize = true;
         return std::nullopt;
       }},
      {"--fps", "N", "frames per second of the headless clock (default 60)",
       [](Options& o, const std::string& v) { return positiveInt("--fps", v, o.fps, 1000); }},
      {"--seed", "N", "seed of the game's random numbers (default 1)",
       [](Options& o, const std::string& v) -> std::optional<std::string> {
         // The seed is unsigned, so from_chars() itself refuses a minus sign.
         if (!parseNumber(v, o.seed)) return "--seed needs a non-negative whole number, not \"" + v + "\"";
         return std::nullopt;
       }},
      {"--script", "FILE", "scripted input, one event per line (see README)",
       [](Options& o, const std::string& v) {
         o.script = v;
         return std::optional<std::string>();
       }},
      {"--start-scene", "NAME", "scene to start in (default: the first of the catalogue)",
       [](Options& o, const std::string& v) {
         o.startScene = v;
         return std::optional<std::string>();
       }},
      {"--until-scene", "NAME", "stop once this scene has loaded",
       [](Options& o, const std::string& v) {
         o.untilScene = v;
         return std::optional<std::string>();
       }},
      {"--max-seconds", "T", "stop after T seconds of run time",
       [](Options& o, const std::string& v) -> std::optional<std::string> {
         double t = 0;
         char* end = nullptr;
         t = std::strtod(v.c_str(), &end);
         // The same tests as in screenshotTime(), except that zero is refused as well.
         if (v.empty() || *end != '\0' || !(t > 0.0) || t > 1e7)
           return "--max-seconds needs a positive number of seconds, not \"" + v + "\"";
         o.maxSeconds = t;
         return std::nullopt;
       }},
      {"--dump-store", nullptr, "print every stored key, type and value as JSON at exit",
       [](Options& o, const std::string&) { o.dumpStore = true; return std::optional<std::string>(); }},
      {"--config-base", "URL", "fetch every remote document and the location from this base address",
       [](Options& o, const std::string& v) -> std::optional<std::string> {
         // The prefix length, or 0 when neither prefix fits. The host runs from there to the first
         // slash, question mark, hash or colon; when there is none, npos minus the prefix length
         // is still more than the text holds and substr() stops at its end. A port or path
         // straight after the prefix leaves the host empty, which is an error.
         const std::size_t scheme = v.starts_with("http://") ? 7 : v.starts_with("https://") ? 8 : 0;
         const std::string host = scheme ? v.substr(scheme, v.find_first_of("/?#:", scheme) - scheme) : "";
         if (host.empty())
           return "--config-base needs an http:// or https:// address with a host, not \"" + v + "\"";
         o.configBase = v;
         return std::nullopt;
       }},
      {"--ad-networks", "SETTINGS", "change the stand-in ad networks for this run, e.g. primary.fill=0,video.latency=0.5",
       [](Options& o, const std::string& v) -> std::optional<std::string> {
         // Tried on a throwaway object so that a bad setting is reported with the other flag
         // errors, before the run starts; only the text is kept.
         game::ads::AdNetworkSettings probe;
         if (std::string error = probe.apply(v); !error.empty()) return "--ad-networks: " + error;
         o.adNetworks = v;
         return std::nullopt;
       }},
      {"--dump-config", nullptr, "print the ads layer's settings as JSON at exit",
       [](Options& o, const std::string&) { o.dumpConfig = true; return std::optional<std::string>(); }},
      {"--network", "on|off", "force the network reachability answer",
       [](Options& o, const std::string& v) -> std::optional<std::string> {
         if (v == "on") o.network = true;
         else if (v == "off") o.network = false;
         else return "--network needs on or off, not \"" + v + "\"";
         return std::nullopt;
       }},
      {"--log", "FILE", "write log lines to FILE instead of stderr",
       [](Options& o, const std::string& v) {
         o.logFile = v;
         return std::optional<std::string>();
       }},
      {"--trace", "FILE", "write one JSON line per second of run time (scene, time scale, traced values)",
       [](Options& o, const std::string& v) {
         o.traceFile = v;
         return std::optional<std::string>();
       }},
      {"--train", "N", "the chosen train, 1 to 8, as if picked in train selection",
       [](Options& o, const std::string& v) -> std::optional<std::string> {
         int n = 0;
         if (auto err = positiveInt("--train", v, n, 8)) return err;
         o.train = n;
         return std::nullopt;
       }},
      {"--level", "N", "play level N (1 to 20) through the loading screen, as level selection does; with --start-scene, the level that scene takes as the current one",
       [](Options& o, const std::string& v) -> std::optional<std::string> {
         int n = 0;
         if (auto err = positiveInt("--level", v, n, 20)) return err;
         o.level = n;
         return std::nullopt;
       }},
      {"--screenshot", "FILE", "write a PNG of the frame at game time --at T (also with --headless)",
       [](Options& o, const std::string& v) -> std::optional<std::string> {
         // parseOptions() tells from an empty name that no screenshot was asked for, so an empty
         // value must not get that far.
         if (v.empty()) return "--screenshot needs a file name";
         o.screenshot = v;
         return std::nullopt;
       }},
      {"--at", "T", "game time in seconds of the --screenshot frame",
       [](Options& o, const std::string& v) { return screenshotTime(o, "--at", "game", v, false); }},
      {"--at-run", "T", "run (unscaled) time in seconds of the --screenshot frame, instead of --at: for paused screens",
       [](Options& o, const std::string& v) { return screenshotTime(o, "--at-run", "run", v, true); }},
      {"--render-scale", "S", "draw the 3D view at S (0.25 to 1) of the screen size (default: 1, less on a software rasteriser)",
       [](Options& o, const std::string& v) -> std::optional<std::string> {
         char* end = nullptr;
         const double s = std::strtod(v.c_str(), &end);
         // Written as !(s >= 0.25) so that NaN is refused too.
         if (v.empty() || *end != '\0' || !(s >= 0.25) || s > 1.0)
           return "--render-scale needs a number from 0.25 to 1, not \"" + v + "\"";
         o.renderScale = static_cast<float>(s);
         return std::nullopt;
       }},
      {"--autopilot", "MODE", "let the autopilot play: careful (wins), reckless (full lever, no brake) or stopped",
       [](Options& o, const std::string& v) -> std::optional<std::string> {
         if (v != "careful" && v != "reckless" && v != "stopped")
           return "--autopilot needs careful, reckless or stopped, not \"" + v + "\"";
         o.autopilot = v;
         return std::nullopt;
       }},
      {"--show-fps", nullptr, "show frames per second and the slowest frame of the last second in the top-left corner",
       [](Options& o, const std::string&) { o.showFps = true; return std::optional<std::string>(); }},
      {"--soak", "ROUNDS", "with --autopilot: play Level1 to Level20 back to back ROUNDS times through the menus, from the first screen",
       [](Options& o, const std::string& v) -> std::optional<std::string> {
         int n = 0;
         if (auto err = positiveInt("--soak", v, n, 100)) return err;
         o.soakRounds = n;
         return std::nullopt;
       }},
      {"--record", "FILE", "record the run (its start, frame times and input) for --replay",
       [](Options& o, const std::string& v) -> std::optional<std::string> {
         if (v.empty()) return "--record needs a file name";
         o.recordFile = v;
         return std::nullopt;
       }},
      {"--replay", "FILE", "play a --record file back headless; it ends in the state the recorded run ended in",
       [](Options& o, const std::string& v) -> std::optional<std::string> {
         if (v.empty()) return "--replay needs a file name";
         o.replayFile = v;
         return std::nullopt;
       }},
      {"--now", "DATETIME",
       "start the wall clock (daily reward, reminders) at \"YYYY-MM-DD HH:MM:SS\", local, or with \" +HHMM\"",
       [](Options& o, const std::string& v) -> std::optional<std::string> {
         // The parsed time is only a check here; the text itself is stored, and a recording
         // carries it in that form.
         if (!engine::parseGivenTime(v))
           return "--now needs a date and time such as \"2026-12-24 09:30:00\" (optionally with \" +0100\"), not \"" +
                  v + "\"";
         o.now = v;
         return std::nullopt;
       }},
      {"--opened-from-notification", "DATA", "start as if opened from a notification with this callback data",
       [](Options& o, const std::string& v) {
         // The field is an optional, so an empty value still counts as opened from a notification.
         o.openedFromNotification = v;
         return std::optional<std::string>();
       }},
      {"--help", nullptr, "show this list",
       [](Options& o, const std::string&) { o.help = true; return std::optional<std::string>(); }},
  };
  return all;
}

// Flags whose subjects are not in this build yet; named so that the message is clear.
const std::vector<std::string>& notYetAvailable() {
  static const std::vector<std::string> names = {};
  return names;
}

}  // namespace

// Works from left to right and returns at the first error, so a repeated flag ends up with its
// last value.
std::variant<Options, OptionsError> parseOptions(const std::vector<std::string>& args) {
  Options o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    std::string value;
    bool inlineValue = false;
    // Cuts at the first equals sign only, so "--ad-networks=primary.fill=0" keeps "primary.fill=0"
    // as its value. Text that does not begin with two dashes is left whole and ends as an unknown
    // flag.
    if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      inlineValue = true;
    }
    const Flag* flag = nullptr;
    for (const Flag& f : flags())
      if (arg == f.name) flag = &f;
    if (!flag) {
      for (const auto& later : notYetAvailable())
        if (arg == later) return OptionsError{arg + " is not available in this build yet"};
      return OptionsError{"unknown flag \"" + arg + "\" (see --help)"};
    }
    if (flag->value) {
      if (!inlineValue) {
        if (i + 1 >= args.size()) return OptionsError{arg + " needs a value: " + flag->value};
        // The next argument is taken whatever it looks like: "--script --help" names a script
        // "--help". Advancing i keeps the loop from reading the value as a flag.
        value = args[++i];
      }
    } else if (inlineValue) {
      // Without this, "--headless=false" would drop the value and switch headless on.
      return OptionsError{arg + " takes no value"};
    }
    if (auto err = flag->apply(o, value)) return OptionsError{*err};
  }
  // Combinations can only be judged after the loop, because the flags may come in either order.
  // This test is true when exactly one of the two is present.
  if (o.screenshot.empty() != !o.screenshotAt) return OptionsError{"--screenshot and --at (or --at-run) go together"};
  if (!o.autopilot.empty() && !o.script.empty()) return OptionsError{"--autopilot and --script both give the input; choose one"};
  if (o.soakRounds > 0 && o.autopilot.empty()) return OptionsError{"--soak needs --autopilot to play the levels"};
  if (o.soakRounds > 0 && (o.level || !o.startScene.empty()))
    return OptionsError{"--soak starts at the first screen itself; leave out --level and --start-scene"};
  return o;
}

std::string helpText() {
  std::string out = "usage: trainsim [flags]\n\n";
  for (const Flag& f : flags()) {
    std::string left = std::string("  ") + f.name + (f.value ? std::string(" ") + f.value : "");
    // Pads to column 24, or to two spaces past a longer entry: "  --headless" grows from 12
    // characters to 24, and "  --ad-networks SETTINGS", already 24 long, to 26.
    left.resize(std::max<std::size_t>(left.size() + 2, 24), ' ');
    out += left + f.help + "\n";
  }
  if (!notYetAvailable().empty()) {
    out += "\nNot in this build yet:";
    for (const auto& n : notYetAvailable()) out += " " + n;
    out += "\n";
  }
  return out;
}

// An environment variable that is set but empty counts as unset, since it would otherwise put the
// folder at the root of the file system. With neither variable the folder is relative to the
// working directory.
std::string defaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/trainsim";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/trainsim";
  return ".trainsim-data";
}

}  // namespace trainsim
