#pragma once
// How our stand-in ad networks behave: what share of loads they fill, how long a load
// takes, how often a show fails. Read from assets/config/ad_networks.json; the runner's
// --ad-networks changes single values for a run ("primary.fill=0,video.latency=0.5").
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace game::ads {

struct NetworkBehaviour {
  float fill = 1.0f;         // chance that a load fills (0 to 1)
  float latency = 1.5f;      // seconds from a load request to its answer
  float showFailure = 0.0f;  // chance that a show fails (0 to 1)
};

struct AdNetworkSettings {
  NetworkBehaviour primary;
  NetworkBehaviour video;
  bool videoSupported = true;       // whether the platform supports the video network
  float retrySeconds = 30.0f;       // the video network's wait before it loads an empty placement again
  float closeButtonDelay = 3.0f;    // seconds before an interstitial's close button appears
  float skipButtonDelay = 1.0f;     // seconds before a rewarded video's skip button appears
  std::string clip = "video/SplashVideo.mp4";  // the clip a rewarded video plays
  std::string houseGameLink = "market://details?id=net.example.mountainfreight";

  // Applies "name=value" pairs separated by commas; returns an error naming the pair,
  // or an empty text. Names: primary.fill, primary.latency, primary.showFailure, the same
  // for video, videoSupported (0/1), retrySeconds, closeButtonDelay, skipButtonDelay, clip.
  std::string apply(std::string_view list);
  // The settings file over the defaults; nullopt with a log line when it cannot be read.
  static std::optional<AdNetworkSettings> fromFile(const std::filesystem::path& file);

  static AdNetworkSettings& current();
  static void resetStatics();
};

}  // namespace game::ads
