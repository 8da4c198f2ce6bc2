/*
 * Keeps the one set of ad network settings in use and fills such sets from text, either a
 * comma-separated list or a JSON file. Both ways end in set(), which checks one name and value and
 * writes it, so a value meets the same rules whichever way it comes. apply() and fromFile() work
 * on a separate object and hand it over only when every pair was taken. fromFile() returns its
 * result without touching the shared settings; storing it through current() is left to the caller.
 */
#include "game/ads/ad_network_settings.hpp"

#include <charconv>
#include <nlohmann/json.hpp>

#include "engine/core/files.hpp"
#include "engine/core/log.hpp"

namespace game::ads {
namespace {

// Built on the first call and kept for the whole run, so a reference from current() stays valid
// after resetStatics(), which assigns over the same object.
AdNetworkSettings& slot() {
  static AdNetworkSettings settings;
  return settings;
}

std::optional<float> number(std::string_view text) {
  float v = 0.0f;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, v);
  // The whole text has to be consumed: "0.5" passes, "0.5s" and an empty text do not. NaN is the
  // one value unequal to itself; it is refused because it would slip past the "less than zero"
  // checks in set().
  if (ec != std::errc() || ptr != end || !(v == v)) return std::nullopt;
  return v;
}

bool isChance(float v) { return v >= 0.0f && v <= 1.0f; }

// One setting by name; an error text, or empty when it was taken.
std::string set(AdNetworkSettings& s, std::string_view name, std::string_view value) {
  if (name == "clip" || name == "houseGameLink") {
    if (value.empty()) return std::string(name) + " must not be empty";
    (name == "clip" ? s.clip : s.houseGameLink) = std::string(value);
    return {};
  }
  // All names from here on are numeric, so an unknown name with a non-numeric value is reported as
  // not a number.
  const std::optional<float> v = number(value);
  if (!v) return std::string(name) + ": \"" + std::string(value) + "\" is not a number";
  NetworkBehaviour* n = name.starts_with("primary.") ? &s.primary : name.starts_with("video.") ? &s.video : nullptr;
  if (n) {
    const std::string_view field = name.substr(name.find('.') + 1);
    float* target = field == "fill" ? &n->fill : field == "latency" ? &n->latency
                  : field == "showFailure" ? &n->showFailure : nullptr;
    if (!target) return "unknown setting " + std::string(name);
    if (field != "latency" && !isChance(*v)) return std::string(name) + " must be between 0 and 1";
    if (field == "latency" && *v < 0.0f) return std::string(name) + " must not be negative";
    *target = *v;
    return {};
  }
  if (name == "videoSupported") {
    if (*v != 0.0f && *v != 1.0f) return "videoSupported must be 0 or 1";
    s.videoSupported = *v == 1.0f;
    return {};
  }
  float* target = name == "retrySeconds" ? &s.retrySeconds : name == "closeButtonDelay" ? &s.closeButtonDelay
                : name == "skipButtonDelay" ? &s.skipButtonDelay : nullptr;
  if (!target) return "unknown setting " + std::string(name);
  if (*v < 0.0f) return std::string(name) + " must not be negative";
  *target = *v;
  return {};
}

}  // namespace

std::string AdNetworkSettings::apply(std::string_view list) {
  AdNetworkSettings next = *this;
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    const std::string_view pair = list.substr(0, comma);
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    const std::size_t eq = pair.find('=');
    // "retrySeconds=5," passes, since the list is empty after the comma and the loop ends;
    // "retrySeconds=5,,clip=x" stops here on the empty pair.
    if (eq == std::string_view::npos) return "\"" + std::string(pair) + "\" is not name=value";
    // The first '=' splits the pair, so a link may hold further ones. A comma always ends the
    // value.
    if (std::string error = set(next, pair.substr(0, eq), pair.substr(eq + 1)); !error.empty()) return error;
  }
  *this = next;
  return {};
}

std::optional<AdNetworkSettings> AdNetworkSettings::fromFile(const std::filesystem::path& file) {
  const std::optional<std::string> bytes = engine::readFile(file);
  if (!bytes) {
    engine::log::warn("ad networks: cannot read ", file.string());
    return std::nullopt;
  }
  // With exceptions off, malformed JSON comes back as a discarded value.
  const nlohmann::json j = nlohmann::json::parse(*bytes, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    engine::log::warn("ad networks: ", file.string(), " is not a JSON object");
    return std::nullopt;
  }
  AdNetworkSettings s;
  // Flattened to the same names the flag takes, so both read alike.
  for (const auto& [key, value] : j.items()) {
    std::vector<std::pair<std::string, nlohmann::json>> leaves;
    if (value.is_object()) {
      for (const auto& [field, v] : value.items()) leaves.emplace_back(key + "." + field, v);
    } else {
      leaves.emplace_back(key, value);
    }
    for (const auto& [name, v] : leaves) {
      // Stays empty for null, arrays and deeper objects, which set() then refuses, and one refused
      // leaf rejects the whole file. A number such as 0.25 arrives as "0.250000".
      std::string text;
      if (v.is_string()) text = v.get<std::string>();
      else if (v.is_boolean()) text = v.get<bool>() ? "1" : "0";
      else if (v.is_number()) text = std::to_string(v.get<double>());
      if (std::string error = set(s, name, text); !error.empty()) {
        engine::log::warn("ad networks: ", file.string(), ": ", error);
        return std::nullopt;
      }
    }
  }
  return s;
}

AdNetworkSettings& AdNetworkSettings::current() { return slot(); }

void AdNetworkSettings::resetStatics() { slot() = AdNetworkSettings(); }

}  // namespace game::ads
