/*
 * Supplies the ads layer's hosts and identifiers from built-in defaults, a JSON settings file or a
 * single base address. One shared configuration lives for the whole run, is handed out by
 * reference and can be reset in place. Host addresses from the file or a base address lose their
 * trailing slashes, because paths are appended with a leading one.
 */
#include "game/ads/remote_config.hpp"

#include <nlohmann/json.hpp>

#include "engine/core/files.hpp"
#include "engine/core/log.hpp"

namespace game::ads {
namespace {

std::string withoutTrailingSlash(std::string s) {
  while (!s.empty() && s.back() == '/') s.pop_back();
  return s;
}

// Built on first use, which avoids any dependence on static initialisation order. A reset assigns
// into the same object, so references already handed out stay valid and see the defaults.
RemoteConfig& slot() {
  static RemoteConfig config = RemoteConfig::builtIn();
  return config;
}

}  // namespace

// Leaves the application identifier, location path and data folder as they were.
void RemoteConfig::useBaseForAll(std::string base) {
  base = withoutTrailingSlash(std::move(base));
  commonHost = overrideHost = menuAdHost = locationHost = base;
  placeholderHosts = false;
}

RemoteConfig RemoteConfig::builtIn() {
  RemoteConfig c;
  c.commonHost = "https://config.example.net";
  c.overrideHost = "https://apps.example.net";
  c.menuAdHost = "https://config.example.net";
  c.locationHost = "https://geo.example.net";
  c.applicationId = "net.example.trainsim";
  return c;
}

// Requires six text fields, while placeholderHosts is optional and stays true when absent. An
// error yields no configuration at all, never a half-filled one.
std::optional<RemoteConfig> RemoteConfig::fromFile(const std::filesystem::path& file) {
  const std::optional<std::string> bytes = engine::readFile(file);
  if (!bytes) {
    engine::log::warn("remote config: cannot read ", file.string());
    return std::nullopt;
  }
  // The last argument turns exceptions off, so malformed text comes back as a discarded value.
  const nlohmann::json j = nlohmann::json::parse(*bytes, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    engine::log::warn("remote config: ", file.string(), " is not a JSON object");
    return std::nullopt;
  }
  RemoteConfig c = builtIn();
  // Evaluation stops at the first field that fails, so only that one is logged.
  auto text = [&](const char* key, std::string& out) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_string()) {
      engine::log::warn("remote config: ", file.string(), ": \"", key, "\" must be a text");
      return false;
    }
    out = it->get<std::string>();
    return true;
  };
  if (!text("commonHost", c.commonHost) || !text("overrideHost", c.overrideHost) ||
      !text("menuAdHost", c.menuAdHost) || !text("locationHost", c.locationHost) ||
      !text("locationPath", c.locationPath) || !text("applicationId", c.applicationId))
    return std::nullopt;
  if (auto it = j.find("placeholderHosts"); it != j.end()) {
    if (!it->is_boolean()) {
      engine::log::warn("remote config: ", file.string(), ": \"placeholderHosts\" must be true or false");
      return std::nullopt;
    }
    c.placeholderHosts = it->get<bool>();
  }
  for (std::string* host : {&c.commonHost, &c.overrideHost, &c.menuAdHost, &c.locationHost})
    *host = withoutTrailingSlash(*host);
  return c;
}

RemoteConfig& RemoteConfig::current() { return slot(); }

void RemoteConfig::resetStatics() { slot() = builtIn(); }

}  // namespace game::ads
