#pragma once
// Where the ads layer fetches from and keeps its media: the hosts of the remote documents
// and of the location service, the application identifier the documents are keyed by, and
// the folder of cached videos. Read from assets/config/remote.json; the runner's
// --config-base points every host at one server (tests run a local one).
#include <filesystem>
#include <optional>
#include <string>

namespace game::ads {

struct RemoteConfig {
  std::string commonHost;    // serves /ads2018/allcomman.xml
  std::string overrideHost;  // serves /<applicationId>.xml
  std::string menuAdHost;    // serves /ads2018/<Category>.xml
  std::string locationHost;  // serves locationPath
  std::string locationPath = "/location.json";
  std::string applicationId;
  std::filesystem::path dataDir;  // the persistent data folder (cached videos)
  // Our own hosts are stand-ins until the real ones are known: nothing is fetched from them.
  // --config-base clears it.
  bool placeholderHosts = true;

  // Every host on one base address ("http://127.0.0.1:8080"); a trailing '/' is dropped.
  // Such hosts are real, so fetching is on.
  void useBaseForAll(std::string base);
  std::string locationUrl() const { return locationHost + locationPath; }

  // The settings file; nullopt (and a log line naming the problem) when it is unreadable
  // or lacks a field.
  static std::optional<RemoteConfig> fromFile(const std::filesystem::path& file);
  // Our own placeholders, used when the file is missing.
  static RemoteConfig builtIn();

  // The configuration of this run.
  static RemoteConfig& current();
  static void resetStatics();
};

}  // namespace game::ads
