#pragma once
// What the game knows about each level by its scene name or number: the time allowed,
// the XP to beat at the last stop and the destination on the objective page.
#include <optional>
#include <string>
#include <string_view>

namespace game::driving {

// 1 to 20 for "Level1" .. "Level20" (any case), nothing for any other scene.
std::optional<int> levelNumberOf(std::string_view sceneName);

// Seconds allowed; nothing for a scene that is not a level (it keeps its own value).
std::optional<float> countdownFor(std::string_view sceneName);
// The XP the player must exceed at the last stop; nothing for a scene that is not a level.
std::optional<int> xpTargetFor(std::string_view sceneName);
// The destination of level 1 to 20 ("Cirebon " keeps its blank); nothing otherwise.
std::optional<std::string> destinationOf(int level);

// The night levels start with the head light on.
bool startsWithHeadLight(std::string_view sceneName);

}  // namespace game::driving
