#pragma once
// Readers for the value encodings of the remote documents. Each returns nullopt for a
// value that does not parse, so the caller can stop reading there.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game::ads {

// Decimal integer that fits in 32 bits; surrounding blanks and one leading sign allowed.
std::optional<int> parseInt(std::string_view text);
// Decimal with a point; only finite values (a NaN delay would never elapse).
std::optional<float> parseDecimal(std::string_view text);
// Integers joined by underscores ("1_0_0_4_0_6"); an empty piece does not parse.
std::optional<std::vector<int>> parseList(std::string_view text);

// Cached video names come from the network and become paths: accept only a plain base
// name that cannot leave the cache folder or confuse a file system.
inline constexpr std::size_t maxVideoBaseNameLength = 100;
bool isPlainBaseName(std::string_view name);

}  // namespace game::ads
