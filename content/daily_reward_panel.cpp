#include "content/daily_reward_panel.hpp"

#include <string>

#include "content/ui_kit.hpp"
#include "game/screens/daily_reward.hpp"

namespace content {

engine::GameObject& buildDailyRewardPanel(engine::Scene& scene) {
  const int w = scene.engine().screenWidth();
  // Above the menu's elements, below the ads layer's pop-ups.
  engine::GameObject& root = ui::group(scene, "daily", nullptr, {0.0f, 0.0f, 100.0f});
  root.setActive(false);
  auto& daily = root.addComponent<game::screens::DailyReward>();
  daily.blackbg = &ui::image(scene, "blackbg", &root, {0.5f, 0.5f, 0.0f}, "black", {1280, 800});
  daily.blackbg->color.a = 0.72f;
  ui::image(scene, "DailyPanel", &root, {0.5f, 0.5f, 1.0f}, "panel_daily_reward", {1000, 600});
  ui::text(scene, "DailyHint", &root, {0.5f, 0.715f, 2.0f}, "Come back every day: the streak pays more each day!",
           w / 52, ui::kSoft);
  for (int d = 1; d <= 7; ++d) {
    const auto i = static_cast<std::size_t>(d - 1);
    const float x = 0.5f + static_cast<float>(d - 4) * 0.1f;
    const std::string n = std::to_string(d);
    engine::ScreenImage& tile = ui::image(scene, "day" + n, &root, {x, 0.5f, 2.0f}, "day_tile", {120, 144});
    tile.color.a = 0.45f;
    // The day to claim lights up with its words; the others wait dimmed.
    ui::shadowedText(scene, "day" + n + "Label", &tile.gameObject(), {0.0f, 0.062f, 1.0f}, "DAY " + n, w / 64)
        .color.a = 0.6f;
    ui::shadowedText(scene, "day" + n + "Coins", &tile.gameObject(), {0.0f, -0.058f, 1.0f},
                     std::to_string(daily.totalcoinsadded[i]), w / 58, ui::kGold)
        .color.a = 0.6f;
    daily.daytex[i] = &tile;
    daily.pos[i] = x;
  }
  // Waits off the screen until the claim puts it on the day.
  daily.today = &ui::image(scene, "today", &root, {-1.0f, 0.5f, 6.0f}, "stamp_claimed", {104, 104});
  daily.claim = &ui::image(scene, "claim", &root, {0.5f, 0.235f, 3.0f}, "btn_claim", {248, 84});
  daily.pastDayTile = ui::picture("day_tile_claimed");
  root.setActive(true);
  return root;
}

}  // namespace content
