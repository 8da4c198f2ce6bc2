/*
 * Turns text into numbers or number lists, and checks that a name can serve as a bare file name.
 * The number readers trim blanks, let dropPlus take off one '+', then require std::from_chars to
 * consume everything left, so a failed or partial read gives nullopt. parseList applies parseInt
 * to each piece between underscores.
 */
#include "game/ads/value_parsing.hpp"

#include <charconv>
#include <cctype>
#include <cmath>

namespace game::ads {
namespace {

std::string_view trimBlanks(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// One leading '+' is allowed; the digits must follow it ("+-1" is no number).
bool dropPlus(std::string_view& text) {
  if (text.empty() || text.front() != '+') return true;
  // std::from_chars reads a '-' but refuses a '+', so the plus has to go before the call.
  text.remove_prefix(1);
  return !text.empty() && (std::isdigit(static_cast<unsigned char>(text.front())) || text.front() == '.');
}

}  // namespace

std::optional<int> parseInt(std::string_view text) {
  text = trimBlanks(text);
  if (!dropPlus(text) || text.empty()) return std::nullopt;
  int value = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<float> parseDecimal(std::string_view text) {
  text = trimBlanks(text);
  if (!dropPlus(text) || text.empty()) return std::nullopt;
  float value = 0.0f;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  // The fixed format stops at an exponent, so "1e5" leaves "e5" unread and fails; from_chars does
  // accept "inf" and "nan", which isfinite turns away.
  if (ec != std::errc() || ptr != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<std::vector<int>> parseList(std::string_view text) {
  std::vector<int> out;
  while (true) {
    // For "1__2" the second piece is empty, so the whole list is refused; so are "1_" and an empty
    // text.
    const std::size_t cut = text.find('_');
    auto piece = parseInt(text.substr(0, cut));
    if (!piece) return std::nullopt;
    out.push_back(*piece);
    if (cut == std::string_view::npos) break;
    text.remove_prefix(cut + 1);
  }
  return out;
}

bool isPlainBaseName(std::string_view name) {
  if (name.empty() || name.size() > maxVideoBaseNameLength) return false;
  if (name.find("..") != std::string_view::npos) return false;
  if (name == ".") return false;
  for (char c : name) {
    // Where char is signed, bytes above 0x7f are negative and would count as control characters
    // without this cast.
    const auto u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || c == ':' || u < 0x20 || u == 0x7f) return false;
  }
  return true;
}

}  // namespace game::ads
