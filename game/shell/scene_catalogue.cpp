/*
 * Builds the scene names by position: six fixed scenes at 0 to 5, Level1 to Level20 at 6 to 25,
 * and the three closing scenes at 26 to 28.
 */
#include "game/shell/scene_catalogue.hpp"

namespace game::scenes {

std::string level(int number) { return "Level" + std::to_string(number); }

std::vector<std::string> buildOrder() {
  std::vector<std::string> names = {std::string(Startup), std::string(Title), std::string(Menu),
                                    std::string(TrainSelection), std::string(LevelSelection),
                                    std::string(Loading)};
  for (int n = 1; n <= LevelCount; ++n) names.push_back(level(n));
  // A string_view converts to std::string only explicitly, which emplace_back does and push_back
  // would not.
  for (auto name : {LevelComplete, LevelFailed, PushController}) names.emplace_back(name);
  return names;
}

}  // namespace game::scenes
