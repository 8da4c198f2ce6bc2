/*
 * Looks up the fixed data of the twenty levels. Scene names go through levelNumberOf, which turns
 * a valid name into 1 to 20, and the lookups use that number less one as index. Any other name
 * gives an empty optional, so callers can keep their own value.
 */
#include "game/driving/level_tables.hpp"

#include <array>
#include <charconv>

namespace game::driving {
namespace {

// The three tables are parallel: index 2 is level 3, with 450 seconds, 500 XP and "Bandung". Keep
// their order and length together.
constexpr std::array<float, 20> kCountdown = {170, 200, 450, 420, 440, 400, 420, 650, 500, 550,
                                              450, 420, 420, 200, 360, 650, 480, 360, 360, 500};
constexpr std::array<int, 20> kXpTarget = {25,  50,  500, 50,  600, 520, 500, 700, 710, 500,
                                           500, 50,  500, 50,  200, 700, 620, 520, 600, 710};
constexpr std::array<const char*, 20> kDestination = {
    "Jakarta",  "Surabaya",   "Bandung", "Cirebon ", "Yogyakarta",  "Medan",     "Palembang",
    "Batam",    "Padang",     "Makassar", "Makassar", "Balikpapan", "Tomohon",   "Merauke",
    "Jayapura", "Merauke",    "Kota Sorong", "Manokwari", "Gorontalo", "Manado"};

// Folds ASCII letters only, so the result does not depend on the locale.
bool equalsNoCase(char a, char b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
  return lower(a) == lower(b);
}

}  // namespace

std::optional<int> levelNumberOf(std::string_view name) {
  constexpr std::string_view prefix = "level";
  // Allows one or two characters after the prefix, so "Level" and "Level100" stop here and
  // digits.front() below has a character to read.
  if (name.size() <= prefix.size() || name.size() > prefix.size() + 2) return std::nullopt;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (!equalsNoCase(name[i], prefix[i])) return std::nullopt;
  const std::string_view digits = name.substr(prefix.size());
  if (digits.front() == '0') return std::nullopt;  // "Level01" is not a level scene
  int n = 0;
  auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  // The end pointer must reach the end of the text, which rejects "Level1a"; the range rejects
  // "Level21", which would index past the tables.
  if (ec != std::errc() || ptr != digits.data() + digits.size() || n < 1 || n > 20) return std::nullopt;
  return n;
}

std::optional<float> countdownFor(std::string_view sceneName) {
  if (auto n = levelNumberOf(sceneName)) return kCountdown[std::size_t(*n - 1)];
  return std::nullopt;
}

std::optional<int> xpTargetFor(std::string_view sceneName) {
  if (auto n = levelNumberOf(sceneName)) return kXpTarget[std::size_t(*n - 1)];
  return std::nullopt;
}

std::optional<std::string> destinationOf(int level) {
  if (level < 1 || level > 20) return std::nullopt;
  return std::string(kDestination[std::size_t(level - 1)]);
}

bool startsWithHeadLight(std::string_view sceneName) {
  const auto n = levelNumberOf(sceneName);
  return n && (*n == 2 || *n == 10);
}

}  // namespace game::driving
