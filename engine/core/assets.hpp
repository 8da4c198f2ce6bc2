#pragma once
// Where the game's own files (pictures, clips, fonts, levels) are read from: the folder
// named by TRAINSIM_ASSETS when set, else the assets/ folder of the source tree.
#include <filesystem>

namespace engine {

std::filesystem::path assetsDir();

}  // namespace engine
