#pragma once
// Where the game's own files (pictures, clips, fonts, levels) are read from: the folder
// named by TRAINSIM_ASSETS when set, else the assets/ folder of the source tree.
#include <filesystem>
#include <string_view>

namespace engine {

std::filesystem::path assetsDir();
// The same folder's name, without making a path of it (pictures loaded inside a frame).
std::string_view assetsDirName();

}  // namespace engine
