#pragma once
// Small text helpers shared by the engine: scene names and key names are matched
// without regard to (ASCII) letter case.
#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

namespace engine {

inline char toLowerAscii(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

inline std::string toLowerAscii(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](char c) { return toLowerAscii(c); });
  return out;
}

inline bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return toLowerAscii(x) == toLowerAscii(y); });
}

}  // namespace engine
