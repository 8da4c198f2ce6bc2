/*
 * Steers a long run of levels through a choice shared with the autopilot and keeps the tally.
 * After start, afterFrame acts on changes of the active scene's name, so a result screen counts
 * once however long it stays up. A won or a lost level both move on to the next; the run ends when
 * the rounds are done or a menu holds it too long.
 */
#include "apps/trainsim/soak.hpp"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "game/driving/level_tables.hpp"
#include "game/shell/scene_catalogue.hpp"

namespace trainsim {
namespace {

constexpr int kLevels = 20;
constexpr int kTrains = 8;
// A menu screen still up after this long (unscaled seconds) is one the autopilot cannot
// get past. Levels end by their countdown.
constexpr double kStuckSeconds = 90.0;

}  // namespace

long residentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) {
      // Skips the six characters of the label; the extraction then passes the blanks and stops
      // before the unit.
      std::istringstream in(line.substr(6));
      long kib = 0;
      in >> kib;
      return kib;
    }
  return 0;
}

void Soak::start(engine::Engine& engine) {
  level_ = 1;
  choose();
  engine.scenes().loadScene(0);
}

// Changes the shared object in place, so whoever holds the pointer from choice() sees the new
// pick. In the first round level 9 gets train 1 again; the second round starts level 1 with train
// 2.
void Soak::choose() {
  choice_->level = level_;
  // Round the eight trains, one further on each round.
  choice_->train = (level_ - 1 + round_) % kTrains + 1;
}

void Soak::afterFrame(engine::Engine& engine) {
  if (finished()) return;
  const std::string& scene = engine.scenes().activeSceneName();
  const double now = engine.time().unscaledTime();
  if (scene == scene_) {
    if (!game::driving::levelNumberOf(scene) && now - sceneSince_ > kStuckSeconds) {
      stuck_ = "soak: round " + std::to_string(round_ + 1) + ": stuck on " + scene + " on the way to Level" +
               std::to_string(level_);
      engine::log::warn(stuck_);
    }
    return;
  }
  scene_ = scene;
  sceneSince_ = now;
  const bool complete = scene == game::scenes::LevelComplete, failed = scene == game::scenes::LevelFailed;
  if (!complete && !failed) return;
  (complete ? won_ : lost_) += 1;
  if (failed) {
    ++lostTotal_;
    engine::log::warn("soak: round ", round_ + 1, ": Level", level_, " was lost");
  }
  if (++level_ > kLevels) {
    char text[160];
    std::snprintf(text, sizeof text, "soak: round %d: %d won, %d lost, resident memory %.1f MiB", round_ + 1, won_,
                  lost_, static_cast<double>(residentKiB()) / 1024.0);
    lines_.push_back(text);
    engine::log::info(text);
    ++round_;
    won_ = lost_ = 0;
    level_ = 1;
  }
  choose();
}

}  // namespace trainsim
