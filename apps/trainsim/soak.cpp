#include "apps/trainsim/soak.hpp"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "game/screens/level_selection.hpp"
#include "game/screens/train_selection.hpp"
#include "game/shell/scene_catalogue.hpp"

namespace trainsim {
namespace {

constexpr int kLevels = 20;
constexpr int kTrains = 8;
// A result screen is up this long (unscaled seconds) before the soak presses on.
constexpr double kResultSeconds = 1.0;

}  // namespace

long residentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) {
      std::istringstream in(line.substr(6));
      long kib = 0;
      in >> kib;
      return kib;
    }
  return 0;
}

void Soak::start(engine::Engine& engine) {
  level_ = 1;
  load(engine);
}

void Soak::load(engine::Engine& engine) {
  // The train picked before each level, round the eight of them.
  game::screens::TrainSelection::trainno = (level_ - 1 + round_) % kTrains + 1;
  // The current level, as level selection sets it, so that the result screens pay for this one.
  game::screens::LevelSelection1::level = level_;
  engine.scenes().loadScene(game::scenes::level(level_));
  resultSince_ = -1.0;
}

void Soak::afterFrame(engine::Engine& engine) {
  if (finished()) return;
  const std::string& scene = engine.scenes().activeSceneName();
  const bool complete = scene == game::scenes::LevelComplete, failed = scene == game::scenes::LevelFailed;
  if (!complete && !failed) {
    resultSince_ = -1.0;
    return;
  }
  const double now = engine.time().unscaledTime();
  if (resultSince_ < 0.0) {
    resultSince_ = now;
    (complete ? won_ : lost_) += 1;
    if (failed) {
      ++lostTotal_;
      engine::log::warn("soak: round ", round_ + 1, ": Level", level_, " was lost");
    }
    return;
  }
  if (now - resultSince_ < kResultSeconds) return;
  if (++level_ > kLevels) {
    char text[160];
    std::snprintf(text, sizeof text, "soak: round %d: %d won, %d lost, resident memory %.1f MiB", round_ + 1, won_,
                  lost_, static_cast<double>(residentKiB()) / 1024.0);
    lines_.push_back(text);
    engine::log::info(text);
    ++round_;
    won_ = lost_ = 0;
    level_ = 1;
    if (finished()) return;
  }
  load(engine);
}

}  // namespace trainsim
