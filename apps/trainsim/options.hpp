#pragma once
// Command-line options of the runner.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace trainsim {

struct Options {
  bool headless = false;
  std::string dataDir;  // empty: the user's data folder
  int width = 1280;
  int height = 800;
  bool fixedSize = false;  // --size given: the window keeps that size
  int fps = 60;
  std::uint64_t seed = 1;
  std::string script;
  std::string startScene;  // empty: build position 0
  std::string untilScene;
  std::optional<double> maxSeconds;
  bool dumpStore = false;
  std::string configBase;          // empty: the hosts of assets/config/remote.json
  bool dumpConfig = false;
  std::string adNetworks;          // --ad-networks: changes to assets/config/ad_networks.json
  std::optional<bool> network;     // --network on|off; unset: ask the system
  std::string logFile;
  std::string traceFile;
  std::optional<int> train;  // the chosen train (1 to 8) before the first scene
  std::optional<int> level;  // start straight in level N (1 to 20)
  std::string screenshot;             // PNG written at game time screenshotAt
  std::optional<double> screenshotAt;  // --at, or --at-run
  bool screenshotAtRunTime = false;    // screenshotAt counts unscaled run time (--at-run)
  std::optional<float> renderScale;  // unset: the renderer's choice for its GL
  std::string autopilot;   // --autopilot careful|reckless|stopped; empty: a person (or a script) plays
  int soakRounds = 0;      // --soak: rounds of the twenty levels back to back; 0: no soak
  bool showFps = false;  // the frame counter in the top-left corner (windowed runs)
  std::string recordFile;  // --record: the run's start, frame times and input, for --replay
  std::string replayFile;  // --replay: plays a recording back headless
  std::string now;  // --now: the wall clock's start as given (empty: the system clock)
  std::optional<std::string> openedFromNotification;  // the callback data of the tapped notification
  bool help = false;
};

struct OptionsError {
  std::string message;
};

// Never throws; a bad flag or value comes back as an error naming it.
std::variant<Options, OptionsError> parseOptions(const std::vector<std::string>& args);

std::string helpText();

// The folder for the store and the media cache when --data-dir is not given.
std::string defaultDataDir();

}  // namespace trainsim
