// level_check: checks level files and prints one table row per level, then what is wrong.
//   level_check                 every assets/levels/level*.json
//   level_check FILE...         these files
// Exits 1 when any level has a problem, 2 on bad arguments.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "content/level_check.hpp"
#include "engine/core/assets.hpp"

namespace {

// level2 before level10.
int numberIn(const std::filesystem::path& p) {
  const std::string stem = p.stem().string();
  const auto digits = stem.find_first_of("0123456789");
  // The first run of digits decides: level2 gives 2 and level10b gives 10, since atoi stops at the
  // first non-digit. A stem without digits gets 1048576, which puts it after lower numbers.
  return digits == std::string::npos ? 1 << 20 : std::atoi(stem.c_str() + digits);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::filesystem::path> files;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Found at any position, this ends the run before a file is checked; any other argument is
    // taken as a path.
    if (arg == "--help") {
      std::puts("usage: level_check [FILE...]   (default: every assets/levels/level*.json)");
      return 0;
    }
    files.emplace_back(arg);
  }
  if (files.empty()) {
    // With the error code, a directory that can't be opened gives an empty loop instead of an
    // exception, and so ends in the message and exit 2 below.
    std::error_code ec;
    const auto dir = engine::assetsDir() / "levels";
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with("level") && entry.path().extension() == ".json") files.push_back(entry.path());
    }
    if (files.empty()) {
      std::fprintf(stderr, "level_check: no level files in %s\n", dir.string().c_str());
      return 2;
    }
    // Directory order is unspecified, hence the sort; files named as arguments keep their given
    // order.
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return numberIn(a) < numberIn(b); });
  }
  std::vector<content::LevelCheck> checks;
  for (const auto& f : files) checks.push_back(content::checkLevelFile(f.string()));
  std::puts(content::levelCheckHeader().c_str());
  for (const auto& c : checks) std::puts(content::levelCheckRow(c).c_str());
  int failed = 0;
  for (const auto& c : checks) {
    if (c.ok()) continue;
    ++failed;
    for (const auto& p : c.problems) std::printf("%s: %s\n", c.file.c_str(), p.c_str());
  }
  std::printf("%zu levels, %d with problems\n", checks.size(), failed);
  // Not the count itself: POSIX keeps only the low 8 bits, so 256 failures would read as success.
  return failed ? 1 : 0;
}
