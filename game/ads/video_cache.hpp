#pragma once
// The cached promotion videos: one file per slot in the persistent data folder, its name
// kept in the player store. Names come from the network, so each one is checked before it
// becomes a path.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/routine.hpp"
#include "game/ads/document_readers.hpp"

namespace game::ads {

std::string videoKey(VideoKind kind, int k);

// The document names slot k (from 1): store the name, drop a stale file. False when the
// name is refused (logged), so the slot is skipped.
bool applyVideoFileName(VideoKind kind, int k, std::string_view baseName);

// The file of slot k when its stored name is a usable one.
std::optional<std::filesystem::path> cachedVideoPath(VideoKind kind, int k);

// Fetches url into slot k unless its file is there; *present says whether it is there at
// the end. The download goes to a temporary file renamed into place when complete.
engine::Routine fetchVideo(VideoKind kind, int k, std::string url, bool* present);

}  // namespace game::ads
