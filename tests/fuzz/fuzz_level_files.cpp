// libFuzzer target for the level files: whatever the text, the reader either refuses it
// with a message that names the file, or accepts a level whose lines can be laid and whose
// every placed thing lies on a line that exists.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <variant>

#include "content/level_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto read = content::parseLevelFile(text, "levels/fuzz.json");
  if (auto* bad = std::get_if<content::LevelFileError>(&read)) {
    if (bad->message.rfind("levels/fuzz.json", 0) != 0) std::abort();
    return 0;
  }
  const content::LevelFile& level = std::get<content::LevelFile>(read);
  const content::LevelLines lines = content::buildLevelLines(level);
  if (!(lines.main.length() > 0.0f) || !std::isfinite(lines.main.length())) std::abort();
  for (const auto& station : level.stations) {
    const content::Route* line = lines.find(station.line);
    if (!line) std::abort();
    const glm::vec3 p = line->at(station.stop).position;
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) std::abort();
  }
  return 0;
}
