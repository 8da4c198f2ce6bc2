#include "content/scenes.hpp"

#include "content/placeholder.hpp"
#include "game/shell/scene_catalogue.hpp"

namespace content {

void registerScenes(engine::SceneManager& scenes) {
  for (const std::string& name : game::scenes::buildOrder()) scenes.add(name, buildPlaceholder);
}

}  // namespace content
