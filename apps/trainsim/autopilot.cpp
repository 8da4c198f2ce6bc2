#include "apps/trainsim/autopilot.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <string_view>
#include <variant>

#include "engine/core/core.hpp"
#include "engine/gui/gui.hpp"
#include "engine/store/store_module.hpp"
#include "game/driving/checking.hpp"
#include "game/driving/level_tables.hpp"
#include "game/driving/signal_script.hpp"
#include "game/driving/v_slider_ram.hpp"
#include "game/screens/level_selection.hpp"
#include "game/screens/train_selection.hpp"
#include "game/shell/prefs_keys.hpp"
#include "game/shell/scene_catalogue.hpp"
#include "game/shell/shell.hpp"

namespace trainsim {
namespace {

using engine::InputEvent;

// The finger the autopilot works the lever with; real fingers are numbered from 0.
constexpr int kLeverFinger = 7;
// Braking the plan counts on, as the level checker times it.
constexpr float kPlanBrake = content::kCarefulBrake;
constexpr float kLookAhead = 450.0f;  // metres
constexpr double kLeverEvery = 0.25;   // seconds between lever moves
constexpr int kHornTapFrames = 9;      // a tap every few frames while in a horn zone
constexpr float kFullLeverBelow = 4.0f;  // speed units under the target
// Where the train waits for a shut crossing (its body this far before the crossing's crash
// volume, its nose well clear of it) and how gently it slows down for it.
constexpr float kCrossingStandOff = content::kCrossingStandOff;
constexpr float kCrossingPlanBrake = content::kCrossingBrake;

// Buttons that must be pressed to go on: the objective page, then the tutorial pop-ups.
// The help pages first: they stand in front of everything, the objective page too.
constexpr const char* kPagesToDismiss[] = {"help", "ContinueBtn", "SliderPopUp", "CameraPopup", "SpeedPopup",
                                           "TimePopUp",   "StopPopUp",   "HornPopUp",   "RightTurn",
                                           "LeftTurn",    "SignalPopUp"};


// The menus: a moment for each screen to come in (its buttons slide and fade in) and
// between two taps, as a person would look before pressing.
constexpr double kMenuTapEvery = 1.0;
// Pop-ups that stand in front of a screen, pressed away first: an ad (closed once it lets
// you), the terms, the daily rewards, the offer of a train for a video (no thanks), the coins pop-up, the rating and
// sharing prompts.
constexpr const char* kMenuPopUps[] = {"AdClose", "AcceptBtn",       "claim",      "SessionRewardPopClaimBtn",
                                       "UpgradePopClaimBtn", "CoinsClaimClose", "NotificationContinueBtn",
                                       "rateclose",       "shareclose"};

float mps(float speedUnits) { return speedUnits * content::kMetresPerSecondPerSpeedUnit; }
float units(float metresPerSecond) { return metresPerSecond / content::kMetresPerSecondPerSpeedUnit; }

}  // namespace

std::optional<AutopilotMode> parseAutopilotMode(std::string_view text) {
  if (text == "careful") return AutopilotMode::Careful;
  if (text == "reckless") return AutopilotMode::Reckless;
  if (text == "stopped") return AutopilotMode::Stopped;
  return std::nullopt;
}

const char* toString(AutopilotMode mode) {
  switch (mode) {
    case AutopilotMode::Careful: return "careful";
    case AutopilotMode::Reckless: return "reckless";
    case AutopilotMode::Stopped: return "stopped";
  }
  return "careful";
}

struct Autopilot::Level {
  int number = 0;
  content::LevelFile file;
  content::LevelLines lines;
  content::LevelPath path;
  std::size_t nextStop = 0;      // the stop being driven to
  double zoneEnteredAt = -1.0;   // scaled time the train reached the zone of nextStop
  double standingSince = -1.0;
  std::vector<bool> hornDone;
  int hornXpAtEntry = 0;
  int hornFrames = 0;
  std::vector<bool> junctionAsked;
  int junctionWait = 0;
  bool onBranch = false;
  std::size_t hint = 0, branchHint = 0;
  // What the autopilot looks at, found once per level: the scene keeps these to its end.
  // The screen's pictures by name (in the scene's order), as they are asked for every frame.
  std::map<std::string, std::vector<const engine::ScreenImage*>, std::less<>> images;
  game::driving::vSliderRam* lever = nullptr;
  game::driving::Checking* checking = nullptr;
  // The level crossings on the way: where their crash volume stands, and the volume itself,
  // there while the crossing is shut (it goes with the first green light).
  struct Crossing {
    float at = 0.0f;
    const engine::GameObject* shut = nullptr;
  };
  std::vector<Crossing> crossings;
  const Crossing* shutAhead(float s) const {
    for (const Crossing& c : crossings)
      if (c.at > s - 5.0f && c.shut->activeSelf()) return &c;
    return nullptr;
  }

  const engine::ScreenImage* shown(std::string_view name) const {
    const auto named = images.find(name);
    if (named == images.end()) return nullptr;
    for (const engine::ScreenImage* image : named->second)
      if (game::shell::isShown(*image)) return image;
    return nullptr;
  }
};

Autopilot::Autopilot(AutopilotMode mode) : mode_(mode), loads_(std::make_shared<long>(0)) {}
Autopilot::~Autopilot() = default;

void Autopilot::poll(engine::Engine& engine, std::vector<InputEvent>& out) {
  if (!listening_) {
    // The counter outlives this source, whichever of the two the engine frees first.
    std::shared_ptr<long> loads = loads_;
    engine.scenes().addSceneLoadedListener([loads](engine::Scene&) { ++*loads; });
    listening_ = true;
  }
  if (!pending_.empty()) {
    out.insert(out.end(), pending_.front().begin(), pending_.front().end());
    pending_.erase(pending_.begin());
    return;
  }
  const std::optional<int> number = game::driving::levelNumberOf(engine.scenes().activeSceneName());
  if (!number) {
    // Not a level (a menu, or the level has ended): hands off the HUD.
    releaseAll(out);
    level_.reset();
    if (menus_) driveMenus(engine, out);
    return;
  }
  if (!level_ || seenLoads_ != *loads_) {
    seenLoads_ = *loads_;
    releaseAll(out);
    startLevel(engine, *number);
    if (!level_) return;
  }
  if (tapShownControls(out)) return;
  if (mode_ == AutopilotMode::Stopped) return;
  if (mode_ == AutopilotMode::Reckless) {
    if (!leverAtTop_ && setLever(engine, 1000)) leverAtTop_ = true;
    return;
  }
  drive(engine, out);
}

void Autopilot::startLevel(engine::Engine& engine, int number) {
  auto loaded = content::loadLevelFile(number);
  if (auto* error = std::get_if<content::LevelFileError>(&loaded)) {
    engine::log::warn("autopilot: ", error->message, "; not driving");
    return;
  }
  level_ = std::make_unique<Level>();
  level_->number = number;
  level_->file = std::move(std::get<content::LevelFile>(loaded));
  level_->lines = content::buildLevelLines(level_->file);
  level_->path = content::buildLevelPath(level_->file);
  engine::Scene& scene = engine.scenes().activeScene();
  for (engine::ScreenImage* image : scene.findComponents<engine::ScreenImage>(true))
    level_->images[image->gameObject().name()].push_back(image);
  level_->lever = scene.findComponent<game::driving::vSliderRam>(true);
  level_->checking = scene.findComponent<game::driving::Checking>(true);
  for (game::driving::CrossingSignal* signal : scene.findComponents<game::driving::CrossingSignal>(true)) {
    if (!signal->LevelFailSignal) continue;
    const float at = level_->lines.main.project(signal->LevelFailSignal->transform().position()).distance;
    if (level_->path.along("main", at)) level_->crossings.push_back({at, signal->LevelFailSignal});
  }
  level_->hornDone.assign(level_->path.horns.size(), false);
  level_->junctionAsked.assign(level_->path.junctions.size(), false);
  braking_ = false;
  leverAtTop_ = false;
  lastLever_ = -10.0;
  engine::log::info("autopilot: ", toString(mode_), " driving level ", number, " (", level_->path.stops.size(),
                    " stops, ", static_cast<int>(content::stopPoint(level_->path.stops.back()) - level_->path.start),
                    " m)");
}

bool Autopilot::tapShownControls(std::vector<InputEvent>& out) {
  for (const char* name : kPagesToDismiss) {
    const engine::ScreenImage* image = level_->shown(name);
    if (!image) continue;
    // The pointer is needed for the press: let go of the brake first.
    if (braking_) {
      out.push_back(InputEvent::pointerUp(brakeAt_));
      braking_ = false;
      return true;
    }
    const glm::vec2 at = image->screenRect().center();
    out.push_back(InputEvent::pointerDown(at));
    pending_.push_back({InputEvent::pointerUp(at)});
    pending_.push_back({});  // a frame for the page to close before looking again
    return true;
  }
  return false;
}

bool Autopilot::tapButton(engine::Engine& engine, const char* name, std::vector<InputEvent>& out) {
  const auto* image = dynamic_cast<const engine::ScreenImage*>(engine::ScreenGui::findElement(engine, name));
  if (!image || !game::shell::isShown(*image) || image->color.a < 0.5f) return false;
  const glm::vec2 at = image->screenRect().center();
  // Still sliding in from off the screen.
  if (at.x < 0.0f || at.y < 0.0f || at.x > static_cast<float>(engine.screenWidth()) ||
      at.y > static_cast<float>(engine.screenHeight()))
    return false;
  out.push_back(InputEvent::pointerDown(at));
  pending_.push_back({InputEvent::pointerUp(at)});
  menuTapAt_ = engine.time().unscaledTime();
  return true;
}

void Autopilot::driveMenus(engine::Engine& engine, std::vector<InputEvent>& out) {
  namespace screens = game::screens;
  const std::string& scene = engine.scenes().activeSceneName();
  const double now = engine.time().unscaledTime();
  if (scene != menuScene_) {
    menuScene_ = scene;
    menuTapAt_ = now;
  }
  if (now - menuTapAt_ < kMenuTapEvery) return;
  for (const char* popUp : kMenuPopUps)
    if (tapButton(engine, popUp, out)) return;
  const MenuChoice& choice = *menus_;
  engine::Scene& active = engine.scenes().activeScene();
  if (scene == game::scenes::Menu) {
    tapButton(engine, "play", out);
  } else if (scene == game::scenes::TrainSelection) {
    const auto* shop = active.findComponent<screens::TrainSelection>(true);
    if (!shop) return;
    // The wanted train if it is owned or the coins buy it, else the nearest owned one below.
    const int coins = engine::prefs().getInt(game::keys::TotalMoney);
    int want = std::clamp(choice.train, 1, 8);
    auto affordable = [&](int n) {
      return shop->owned(n) || coins >= shop->buyprices[static_cast<std::size_t>(n - 1)];
    };
    while (want > 1 && !affordable(want)) --want;
    const int shown = screens::TrainSelection::trainno;
    if (shown != want) tapButton(engine, shown < want ? "right" : "left", out);
    else if (!shop->owned(shown)) tapButton(engine, "buy", out);
    else tapButton(engine, "play", out);
  } else if (scene == game::scenes::LevelSelection) {
    const auto* select = active.findComponent<screens::LevelSelection1>(true);
    if (!select) return;
    const int page = (std::clamp(choice.level, 1, 20) - 1) / 5 + 1;
    if (select->CurWorld != page) tapButton(engine, select->CurWorld < page ? "Next" : "Prev", out);
    else tapButton(engine, ("LevelBtn" + std::to_string(choice.level)).c_str(), out);
  } else if (scene == game::scenes::LevelComplete) {
    tapButton(engine, "next", out);
  } else if (scene == game::scenes::LevelFailed) {
    tapButton(engine, "homeBtn", out);
  }
}

bool Autopilot::setLever(engine::Engine& engine, int demand) {
  game::driving::vSliderRam* lever = level_->lever;
  const engine::ScreenImage* knob = level_->shown("SliderThumb");
  if (!lever || !knob || !(lever->maxY > lever->minY)) return false;
  const float lo = lever->minLimit, hi = lever->maxLimit;
  const float share = hi > lo ? std::clamp((static_cast<float>(demand) - lo) / (hi - lo), 0.0f, 1.0f) : 0.0f;
  const float height = static_cast<float>(engine.screenHeight());
  const engine::PixelRect rect = knob->screenRect();
  // Grab the knob just inside its lower edge, where it is anchored, so the grab itself does
  // not move it; then drag to the height for the demand and lift.
  const glm::vec2 grab{rect.center().x, rect.y + 1.0f};
  const float y = (lever->minY + share * (lever->maxY - lever->minY)) * height + 0.5f;
  pending_.push_back({InputEvent::touchBegin(kLeverFinger, grab)});
  pending_.push_back({InputEvent::touchMove(kLeverFinger, {grab.x, y})});
  pending_.push_back({InputEvent::touchEnd(kLeverFinger)});
  lastLever_ = engine.time().unscaledTime();
  leverDemand_ = demand;
  return true;
}

void Autopilot::holdBrake(bool hold, std::vector<InputEvent>& out) {
  if (hold == braking_) return;
  if (!hold) {
    out.push_back(InputEvent::pointerUp(brakeAt_));
    braking_ = false;
    return;
  }
  const engine::ScreenImage* brake = level_->shown("BrakeBtn");
  if (!brake) return;
  brakeAt_ = brake->screenRect().center();
  out.push_back(InputEvent::pointerDown(brakeAt_));
  braking_ = true;
}

bool Autopilot::tap(const char* element, std::vector<InputEvent>& out) {
  const engine::ScreenImage* image = level_->shown(element);
  if (!image) return false;
  if (braking_) holdBrake(false, out);  // the release goes first, the tap next frame
  const glm::vec2 at = image->screenRect().center();
  pending_.push_back({InputEvent::pointerDown(at), InputEvent::pointerUp(at)});
  return true;
}

void Autopilot::releaseAll(std::vector<InputEvent>& out) {
  pending_.clear();
  if (braking_) out.push_back(InputEvent::pointerUp(brakeAt_));
  braking_ = false;
}

std::optional<float> Autopilot::trainDistance() {
  game::driving::Checking* checking = level_->checking;
  if (!checking) return std::nullopt;
  const glm::vec3 at = checking->transform().position();
  Level& l = *level_;
  const content::LevelPath& path = l.path;
  const content::RouteProjection onMain = l.lines.main.project(at, l.hint);
  l.hint = onMain.index;
  if (path.branch.empty()) return onMain.distance;
  const content::Route* branch = l.lines.find(path.branch);
  if (!branch) return onMain.distance;
  const content::RouteProjection onBranch = branch->project(at, l.branchHint);
  l.branchHint = onBranch.index;
  // Past the points the train is on whichever line it lies closer to.
  if (onMain.distance >= path.branchFrom - 1.0f && std::abs(onBranch.lateral) + 0.5f < std::abs(onMain.lateral))
    l.onBranch = true;
  return l.onBranch ? path.branchFrom + onBranch.distance : onMain.distance;
}

float Autopilot::targetSpeed(float s) const {
  const content::LevelPath& path = level_->path;
  auto margin = [](int limit) { return std::max(2.0f, static_cast<float>(limit) * 0.05f); };
  float target = static_cast<float>(path.limitAt(s)) - margin(path.limitAt(s));
  // Braking in time for every lower limit ahead and for the next stop.
  for (float ahead = 5.0f; ahead <= kLookAhead; ahead += 5.0f) {
    const int limit = path.limitAt(s + ahead);
    if (limit >= 100) continue;
    const float cap = mps(static_cast<float>(limit) - margin(limit));
    target = std::min(target, units(std::sqrt(cap * cap + 2.0f * kPlanBrake * ahead)));
  }
  if (level_->nextStop < path.stops.size()) {
    const float to = content::stopPoint(path.stops[level_->nextStop]) - s;
    target = std::min(target, units(std::sqrt(2.0f * kPlanBrake * std::max(0.0f, to))));
    // The last metres at a walking pace, so that the brake stops the train in a few metres.
    if (to < 25.0f) target = std::min(target, 4.0f + 0.4f * std::max(0.0f, to));
  }
  if (const Level::Crossing* crossing = level_->shutAhead(s)) {
    const float to = crossing->at - kCrossingStandOff - s;
    target = std::min(target, units(std::sqrt(2.0f * kCrossingPlanBrake * std::max(0.0f, to))));
    if (to < 25.0f) target = std::min(target, 4.0f + 0.4f * std::max(0.0f, to));
  }
  return target;
}

void Autopilot::drive(engine::Engine& engine, std::vector<InputEvent>& out) {
  Level& l = *level_;
  const content::LevelPath& path = l.path;
  const std::optional<float> at = trainDistance();
  if (!at) return;
  const float s = *at;
  const float speed = static_cast<float>(game::driving::Checking::MappedSpeed);
  const double now = engine.time().time();
  engine::PrefsStore& prefs = engine::prefs();

  // Stations: stand in the zone until the barrier has gone, then on to the next one.
  if (l.nextStop < path.stops.size()) {
    const content::LevelPath::Stop& stop = path.stops[l.nextStop];
    if (s >= stop.zoneFrom && l.zoneEnteredAt < 0.0) l.zoneEnteredAt = now;
    const bool standing = speed < 0.5f && l.zoneEnteredAt >= 0.0;
    if (standing && l.standingSince < 0.0) l.standingSince = now;
    if (!standing) l.standingSince = -1.0;
    const float toStop = content::stopPoint(stop) - s;
    if (toStop < 2.0f || standing) {
      holdBrake(true, out);
      if (!stop.last && standing && now - l.zoneEnteredAt >= content::kStopDwellSeconds && now - l.standingSince >= 1.0) {
        ++l.nextStop;
        l.zoneEnteredAt = l.standingSince = -1.0;
        holdBrake(false, out);
        // On the way again: another camera view for the next leg, as a player would try.
        tap("CamBtn", out);
      }
      return;
    }
  }

  // A shut crossing: wait before it for the green light (the AI train has passed).
  if (const Level::Crossing* crossing = l.shutAhead(s); crossing && crossing->at - kCrossingStandOff - s < 2.0f) {
    holdBrake(true, out);
    return;
  }

  // Horn zones: tap until the zone has paid (its 50 XP shows on the read-out).
  const int xp = prefs.getInt("LevelXp");
  for (std::size_t i = 0; i < path.horns.size(); ++i) {
    if (l.hornDone[i]) continue;
    const auto& horn = path.horns[i];
    if (s < horn.from + 1.0f) break;
    if (s > horn.to) {
      l.hornDone[i] = true;
      continue;
    }
    if (l.hornFrames == 0) l.hornXpAtEntry = xp;
    if (xp >= l.hornXpAtEntry + 40) {
      l.hornDone[i] = true;
      l.hornFrames = 0;
      continue;
    }
    if (l.hornFrames++ % kHornTapFrames == 0 && tap("HornBtn", out)) return;
    break;
  }

  // Junctions: ask for the branch that leads on once the junction before it on that side is passed.
  for (std::size_t i = 0; i < path.junctions.size(); ++i) {
    const auto& j = path.junctions[i];
    if (!j.take || l.junctionAsked[i]) continue;
    if (s < j.approachFrom - 150.0f) break;
    bool earlierSameSide = false;
    for (std::size_t k = 0; k < i; ++k)
      if (path.junctions[k].right == j.right && s < path.junctions[k].points + 5.0f) earlierSameSide = true;
    if (earlierSameSide) break;
    const char* key = j.right ? "CanMoveRight" : "CanMoveLeft";
    if (prefs.getInt(key) == 1) {
      l.junctionAsked[i] = true;
      continue;
    }
    if (l.junctionWait-- <= 0 && tap(j.right ? "RightBtn" : "LeftBtn", out)) {
      l.junctionWait = 20;
      return;
    }
  }

  // Speed: brake when well over the plan, else set the lever for it.
  const float target = targetSpeed(s);
  // Well over the plan, or about to go over the limit posted here (a down grade pushes).
  const float limitHere = static_cast<float>(path.limitAt(s));
  if (speed > std::min(target + 3.0f, limitHere - 0.5f)) {
    holdBrake(true, out);
    return;
  }
  if (braking_) {
    if (speed > target - 1.0f) return;
    holdBrake(false, out);
    return;
  }
  // The train settles near the lever's demand; ask more while it is below its target, and
  // all the lever has while well below it (a heavy train on a climb needs every bit).
  float demand = target + 1.5f * (target - speed);
  if (target > 1.0f) demand = std::max(demand, 8.0f);
  if (speed < target - kFullLeverBelow) demand = 100.0f;
  const int wanted = static_cast<int>(std::lround(std::clamp(demand, 0.0f, 100.0f)));
  const int shown = game::driving::vSliderRam::TrainSpeedValue;
  if (std::abs(wanted - shown) >= 3 && engine.time().unscaledTime() - lastLever_ >= kLeverEvery)
    setLever(engine, wanted);
}

}  // namespace trainsim
