/*
 * Builds two framed promotional panels, one for video and one for a picture of another game. Both
 * start from a shared helper that makes an inactive group with a frame, a picture surface and a
 * caption, and hands the surface back through a reference. The caller then adds its controller,
 * fills the fields and activates the group, in that order.
 */
#include "content/promotion_elements.hpp"

#include <algorithm>

#include "engine/gui/gui.hpp"
#include "engine/video/video.hpp"
#include "game/ads/page_layout.hpp"

namespace content {
namespace {

using namespace game::ads::layout;

// The group waits inactive while it is built, so its component decides when it shows.
engine::GameObject& framed(engine::Scene& scene, const char* name, glm::vec3 at, float w, float h, const char* label,
                           engine::ScreenImage*& surface) {
  engine::GameObject& group = scene.createObject(name);
  group.transform().localPosition = at;
  group.setActive(false);
  size(picture(group, (std::string(name) + "Frame").c_str(), {0.0f, 0.0f, 0.0f}, "ui/white",
               {0.95f, 0.84f, 0.35f, 1.0f}),
       w + 8.0f, h + 8.0f);
  surface = &picture(group, (std::string(name) + "Screen").c_str(), {0.0f, 0.0f, 1.0f}, nullptr);
  size(*surface, w, h);
  // The caption sits 16 units above the surface's top edge, as a fraction of 800: h = 180 gives
  // 106 / 800 = 0.1325.
  engine::ScreenText& tag = words(group, (std::string(name) + "Tag").c_str(), {0.0f, (h * 0.5f + 16.0f) / 800.0f, 1.0f});
  tag.text = label;
  // A width of 1280 gives 18; below 840 the minimum of 11 holds.
  tag.fontSize = std::max(11, scene.engine().screenWidth() / 70);
  return group;
}

}  // namespace

engine::GameObject& addMiniVideo(engine::Scene& scene, const char* name, glm::vec3 at, float width,
                                 game::ads::PageType page) {
  engine::ScreenImage* surface = nullptr;
  engine::GameObject& group = framed(scene, name, at, width, width * 9.0f / 16.0f, "OUR GAMES", surface);
  auto& mini = group.addComponent<game::ads::MiniVideoAdController>();
  mini.m_rawImage = surface;
  mini.m_videoPlayer = &group.addComponent<engine::VideoPlayer>();
  mini.currentPageType = page;
  // Comes last, so the controller has its surface, player and page type before the group is
  // active.
  group.setActive(true);
  return group;
}

engine::GameObject& addMoreGamesTile(engine::Scene& scene, const char* name, glm::vec3 at, float width,
                                     game::ads::Internaladvertisement::Game game) {
  engine::ScreenImage* surface = nullptr;
  engine::GameObject& group = framed(scene, name, at, width, width * 0.5f, "MORE GAMES", surface);
  auto& tile = group.addComponent<game::ads::Internaladvertisement>();
  tile.Gameimage = surface;
  tile.Advertisementgames = game;
  group.setActive(true);
  return group;
}

}  // namespace content
