#pragma once
// The game's scenes in build order. Position 0 is the start-up scene that carries the
// ads layer's persistent object; position 1 is the title screen, which the start-up
// opens by position rather than by name.
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace game::scenes {

inline constexpr std::string_view Startup = "Splash";
inline constexpr std::string_view Title = "Title";
inline constexpr std::string_view Menu = "Menu";
inline constexpr std::string_view TrainSelection = "TrainSelection";
inline constexpr std::string_view LevelSelection = "LevelSelection";
inline constexpr std::string_view Loading = "Loading";
inline constexpr std::string_view LevelComplete = "LevelComplete";
inline constexpr std::string_view LevelFailed = "LevelFailed";
inline constexpr std::string_view PushController = "PushController";

inline constexpr int StartupBuildIndex = 0;
inline constexpr int TitleBuildIndex = 1;
inline constexpr int LevelCount = 20;

// "Level" + n, the name a level scene reports ("level3" finds "Level3" too).
std::string level(int number);

// Every scene name at its build position.
std::vector<std::string> buildOrder();

}  // namespace game::scenes
