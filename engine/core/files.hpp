#pragma once
// Whole-file reads: scripts, clips, pictures, packed documents.
#include <filesystem>
#include <optional>
#include <string>

namespace engine {

// The file's bytes, or nothing when it cannot be opened or read.
std::optional<std::string> readFile(const std::filesystem::path& file);

}  // namespace engine
