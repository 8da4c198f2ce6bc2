#pragma once
// Builds a level scene from its level file: the route with its junction branches and the
// ground beside them, the scenery, the player's train, the cameras, the HUD, the objective
// page, the passengers and every rule volume placed along the lines.
#include <optional>
#include <string>
#include <string_view>

#include "content/level_file.hpp"
#include "engine/core/core.hpp"

namespace content {

// Layers of a level scene: the train (8) and the track (9) are the drive scene's.
inline constexpr int kVolumeLayer = 2;
inline constexpr int kGroundLayer = 10;
inline constexpr int kDerailedLayer = 11;  // a derailed train no longer meets the rails

struct LevelBuildOptions {
  int train = 0;  // 0: the one chosen in train selection
};

// "Level<number>" from assets/levels/level<number>.json. A file that cannot be read or is
// not sound builds a scene that only returns to the menu, and the message is kept for
// takeLevelLoadError (the headless runner exits on it).
void buildLevel(engine::SceneBuild& build, int number, const LevelBuildOptions& options = {});
// The same from a level already read (tests bring their own small files).
void buildLevelFrom(engine::SceneBuild& build, const LevelFile& level, const LevelBuildOptions& options = {});

// The last level load failure since the previous call, if any.
std::optional<std::string> takeLevelLoadError();

// Measures how hard the train leans on its flanges and, past what they can hold, lifts it
// off the rails: lateral acceleration (speed times turning rate) above kFlangeLimit, or a
// blow (a sudden change of speed) above kImpactLimit.
class FlangeWatch : public engine::Component {
 public:
  static constexpr float kFlangeLimit = 3.5f;  // m/s^2
  static constexpr float kImpactLimit = 60.0f; // m/s^2
  std::vector<engine::GameObject*> parts;       // body, bogies and wheels
  float lateral = 0.0f;                         // smoothed, m/s^2
  float worstLateral = 0.0f;
  bool derailed = false;

  void fixedUpdate() override;
  void derail(float side);

 private:
  glm::vec3 lastVelocity_{0.0f};
  bool started_ = false;
};

}  // namespace content
