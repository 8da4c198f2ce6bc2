/*
 * Judges a parsed level against the game's tables and against timed runs over its path, and
 * gathers the findings as sentences in one LevelCheck. checkLevelFile reads and parses a file and
 * hands the result to checkLevel, which builds the path the train takes and measures stops,
 * limits, junctions, crossings, time and XP along it. A finding does not end the check, except
 * where later steps would have nothing to work on: an unknown scene or a path without stops. The
 * last two functions print results as a table.
 */
#include "content/level_check.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <variant>

#include "content/level_scene.hpp"
#include "content/level_traffic.hpp"
#include "engine/core/files.hpp"
#include "game/driving/level_tables.hpp"

namespace content {
namespace {

// Curves are posted so that the fastest a train may go there keeps this share of the
// lateral acceleration the flanges hold.
constexpr float kCurveShare = 0.75f;
// A train with no limit posted runs at most this fast (the fastest train's top speed).
constexpr float kFastestTop = 95.0f;

// Strips spaces only; tabs and line breaks stay. Both the last station's name and the destination
// pass through it before they are compared, so padding causes no mismatch.
std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  while (!s.empty() && s.front() == ' ') s.erase(s.begin());
  return s;
}

std::string metres(float m) { return std::to_string(static_cast<int>(std::lround(m))) + " m"; }

// Strict on both sides, so ranges that merely touch are apart: 0 to 10 and 10 to 20 do not
// overlap, 0 to 10 and 9 to 20 do.
bool overlap(float aFrom, float aTo, float bFrom, float bTo) { return aFrom < bTo && bFrom < aTo; }

// Names that must appear letter for letter among the level's tutorial volumes. The lists are
// static because a reference is returned.
const std::vector<std::string>& tutorialsOf(int number) {
  static const std::vector<std::string> none;
  static const std::vector<std::string> one = {"CameraPopUp", "BrakePopUp", "TimePopUp", "StopPopUp", "HornPopUp"};
  static const std::vector<std::string> two = {"RightTurnTrigger", "LeftTurnTrigger"};
  if (number == 1) return one;
  if (number == 2) return two;
  return none;
}

// Reports each curve whose limits allow more lateral acceleration than kCurveShare of what the
// flanges hold. Curves beyond the last stop, or on the main line beyond the branch the path takes,
// are left out.
void checkCurves(const LevelFile& level, const LevelPath& path, LevelCheck& out) {
  // Walk the segments of the lines the path runs on, with their place along the path.
  auto walk = [&](const std::vector<RouteSegment>& segments, float offset, float until) {
    float s = offset;
    for (const RouteSegment& seg : segments) {
      const float length = seg.groundLength();
      if (s >= until) break;
      if (seg.kind == RouteSegment::Kind::Curve && seg.radius > 0.0f) {
        int worst = 0;
        // The limit is sampled every 5 m and the highest kept, since a limit may begin or end
        // inside the curve. The cap keeps an open stretch at 95.
        for (float x = s; x <= std::min(s + length, until); x += 5.0f)
          worst = std::max(worst, std::min(path.limitAt(x), static_cast<int>(kFastestTop)));
        // As fast as a careful driver takes it (see kCarefulShare).
        const float v = static_cast<float>(worst) * kCarefulShare * kMetresPerSecondPerSpeedUnit;
        const float lateral = v * v / seg.radius;
        if (lateral > kCurveShare * FlangeWatch::kFlangeLimit) {
          // The same formula solved for speed: v * v / radius = share * limit gives v = sqrt(share
          // * limit * radius), and dividing by the careful share and the unit factor turns that
          // into a posted limit. The cast drops the fraction, so the advice errs on the slow side.
          const int safe = static_cast<int>(std::sqrt(kCurveShare * FlangeWatch::kFlangeLimit * seg.radius) /
                                            (kCarefulShare * kMetresPerSecondPerSpeedUnit));
          out.problems.push_back("the curve of radius " + metres(seg.radius) + " at " + metres(s) +
                                 " is taken at up to " + std::to_string(worst) + ": post a limit of " +
                                 std::to_string(safe) + " or less over it");
        }
      }
      s += length;
    }
  };
  // On a branching path the main line is walked from 0 to branchFrom, and the junction's own
  // segments carry on from there. Thus s is a distance along the path in both walks, as limitAt
  // needs.
  const float end = path.stops.empty() ? path.length : stopPoint(path.stops.back());
  walk(level.route.segments, 0.0f, path.branch.empty() ? end : path.branchFrom);
  for (const auto& j : level.junctions)
    if (j.name == path.branch) walk(j.branch, path.branchFrom, end);
}

}  // namespace

// Fills the summary as it goes, so an early return leaves the later fields at their defaults. The
// level must have at least one station, because the last one is read directly.
LevelCheck checkLevel(const LevelFile& level) {
  LevelCheck out;
  out.file = level.file;
  out.scene = level.scene;
  out.night = level.night;
  auto problem = [&](std::string what) { out.problems.push_back(std::move(what)); };

  const std::optional<int> number = game::driving::levelNumberOf(level.scene);
  out.number = number.value_or(0);
  if (!number) {
    problem("scene \"" + level.scene + "\" is not one of Level1 to Level20");
    return out;
  }
  const std::string stem = std::filesystem::path(level.file).stem().string();
  if (stem != "level" + std::to_string(*number))
    problem("the file of " + level.scene + " must be named level" + std::to_string(*number) + ".json");

  out.destination = trimmed(game::driving::destinationOf(*number).value_or(""));
  out.countdown = game::driving::countdownFor(level.scene).value_or(0.0f);
  out.xpTarget = game::driving::xpTargetFor(level.scene).value_or(0);
  if (trimmed(level.stations.back().name) != out.destination)
    problem("the last station is \"" + level.stations.back().name + "\", not the destination \"" +
            out.destination + "\"");

  std::vector<std::string> pathProblems;
  const LevelPath path = buildLevelPath(level, &pathProblems);
  for (auto& p : pathProblems) problem(std::move(p));
  out.stops = static_cast<int>(path.stops.size());
  out.horns = static_cast<int>(path.horns.size());
  if (out.stops != level.stops)
    problem("\"stops\" is " + std::to_string(level.stops) + " but the way to the destination has " +
            std::to_string(out.stops) + " stations: the level could never end at its destination");
  // The steps below read the first and the last stop, so they need at least one.
  if (path.stops.empty()) return out;
  out.lengthMetres = stopPoint(path.stops.back()) - path.start;
  if (path.start + 30.0f > path.stops.front().zoneFrom)
    problem("the train starts less than 30 m before the first stop zone");

  // Volumes that must stay apart along the way.
  for (std::size_t i = 1; i < path.stops.size(); ++i)
    if (path.stops[i].zoneFrom < path.stops[i - 1].zoneTo + 20.0f)
      problem("the stop zones of \"" + path.stops[i - 1].name + "\" and \"" + path.stops[i].name +
              "\" lie within 20 m of each other");
  // Only neighbours are compared, which relies on the limits being in order along the path. After
  // a limit that ends at 400 the next may start at 405 or later.
  for (std::size_t i = 1; i < path.limits.size(); ++i)
    if (path.limits[i].from < path.limits[i - 1].to + 5.0f)
      problem("the speed limits at " + metres(path.limits[i - 1].from) + " and " + metres(path.limits[i].from) +
              " overlap: the first one's end would lift the second");
  // Each zone is stretched by 12 m past its end here. With a zone from 900 to 960, a horn zone may
  // end at 900 or start at 972. A limit may already be in force on entering; it just may not begin
  // inside.
  for (const auto& stop : path.stops) {
    for (const auto& horn : path.horns)
      if (overlap(horn.from, horn.to, stop.zoneFrom, stop.zoneTo + 12.0f))
        problem("the horn zone at " + metres(horn.from) + " overlaps the stop at \"" + stop.name + "\"");
    for (const auto& j : path.junctions)
      if (overlap(j.approachFrom, j.points + 20.0f, stop.zoneFrom, stop.zoneTo + 12.0f))
        problem("junction \"" + j.name + "\" overlaps the stop at \"" + stop.name + "\"");
    for (const auto& limit : path.limits)
      if (stop.zoneFrom < limit.from && limit.from < stop.zoneTo + 12.0f)
        problem("the speed limit at " + metres(limit.from) + " starts inside the stop at \"" + stop.name + "\"");
  }
  for (const auto& crash : path.crashes)
    if (crash.from < stopPoint(path.stops.back()) + 5.0f)
      problem("a crash volume at " + metres(crash.from) + " lies on the way to the destination");
  for (const auto& t : level.tutorials)
    if (!path.along(t.place.line, t.place.at))
      problem("the tutorial volume \"" + t.volume + "\" is off the way and never reached");
  for (const std::string& wanted : tutorialsOf(*number))
    if (std::none_of(level.tutorials.begin(), level.tutorials.end(),
                     [&](const LevelFile::Tutorial& t) { return t.volume == wanted; }))
      problem("the tutorial volume \"" + wanted + "\" of " + level.scene + " is missing");
  checkCurves(level, path, out);
  // Junctions lie on level track, from their approach to the end of their switching
  // pieces: laid on a grade the pieces throw the train off.
  for (const auto& j : level.junctions) {
    // Junction positions are measured on the main route, so segment lengths are summed from its
    // start. A junction at 500 with an approach of 80 and a length of 60 needs zero grade on each
    // segment that reaches into 420 to 560.
    float s = 0.0f;
    for (const RouteSegment& seg : level.route.segments) {
      const float length = seg.groundLength();
      if (overlap(s, s + length, j.at - j.approach, j.at + j.length) &&
          seg.gradePercent != 0.0f)
        problem("junction \"" + j.name + "\" at " + metres(j.at) + " needs level track from " +
                metres(j.at - j.approach) + " to " + metres(j.at + j.length));
      s += length;
    }
  }

  // Crossings: each on the way, clear of the stops and the points, with a train of its own
  // to open it (until the first green it is shut).
  for (std::size_t i = 0; i < level.crossings.size(); ++i) {
    const CrossingPlan& c = level.crossings[i];
    const std::string name = "the crossing at " + metres(c.at);
    if (!path.along("main", c.at)) continue;
    // Plans number the crossings from 1, hence i + 1. The train must wake more than 50 m before
    // the crossing: for one at 800 the wake point has to lie below 750.
    const bool opened = std::any_of(level.aiTrains.begin(), level.aiTrains.end(), [&](const AiTrainPlan& t) {
      return t.kind == AiTrainPlan::Kind::Wheels && t.crossing == static_cast<int>(i) + 1 && t.wake < c.at - 50.0f;
    });
    if (!opened) problem(name + " has no train that wakes before it and opens it: it stays shut");
    for (const auto& stop : path.stops)
      if (overlap(c.at - 40.0f, c.at + 20.0f, stop.zoneFrom, stop.zoneTo + 12.0f))
        problem(name + " overlaps the stop at \"" + stop.name + "\"");
    for (const auto& j : path.junctions)
      if (overlap(c.at - 40.0f, c.at + 20.0f, j.approachFrom, j.points + 60.0f))
        problem(name + " overlaps junction \"" + j.name + "\"");
  }

  // Time and XP of a careful driver with every train, the waits at shut crossings included.
  out.slowestSeconds = 0.0f;
  out.fastestSeconds = 1e9f;
  out.leastXp = 1 << 30;
  for (const TrainModel& train : trainModels()) {
    const PathTiming t = timePath(path, train, kCarefulShare);
    // On a tie the earlier train stays. Its wait is stored along with it, so that both figures
    // belong to the same run.
    if (t.driveSeconds > out.slowestSeconds) {
      out.slowestSeconds = t.driveSeconds;
      out.slowestWaitSeconds = t.waitSeconds;
      out.slowestTrain = train.train;
    }
    out.fastestSeconds = std::min(out.fastestSeconds, t.driveSeconds);
    out.leastXp = std::min(out.leastXp, t.xp);
  }
  // Spare time as a share of the slowest run: 300 s on the clock against 240 s driven gives 300 /
  // 240 - 1 = 0.25, or 25 percent.
  out.margin = out.countdown / out.slowestSeconds - 1.0f;
  char text[160];
  // Whole percent: the margin is "about" its bounds, not to the tenth.
  const long percent = std::lround(out.margin * 100.0f);
  // The bounds apply to the rounded figure, so 14.6 passes as 15 and 30.4 as 30.
  const int most = *number <= kLastTutorialLevel ? kMaxTutorialTimeMarginPercent : kMaxTimeMarginPercent;
  if (percent < kMinTimeMarginPercent || percent > most) {
    std::snprintf(text, sizeof text,
                  "train %d needs %.0f s driven carefully: the countdown of %.0f s leaves %ld %%, not %d to %d %%",
                  out.slowestTrain, out.slowestSeconds, out.countdown, percent, kMinTimeMarginPercent, most);
    problem(text);
  }
  // The larger margin applies. A target of 150 adds max(20, 15) and needs 170; a target of 455
  // adds 45.5 rounded up to 46 and needs 501.
  const int needed = out.xpTarget + std::max(kMinXpMargin, static_cast<int>(std::ceil(out.xpTarget * kXpMargin)));
  if (out.leastXp < needed) {
    std::snprintf(text, sizeof text, "a driver at the limits earns %d XP; the target %d wants at least %d",
                  out.leastXp, out.xpTarget, needed);
    problem(text);
  }
  const bool nightScene = game::driving::startsWithHeadLight(level.scene);
  if (level.night != nightScene)
    problem(nightScene ? level.scene + " is a night level: set \"night\": true (lit stations and signals)"
                       : level.scene + " starts without the head light: it cannot be a night level");

  // The objective page tells the player the same numbers.
  const int seconds = static_cast<int>(out.countdown);
  // A countdown of 330 s gives "05:30". The objective may show that or the bare "330", with free
  // wording around it, because the texts are only searched for the number.
  std::snprintf(text, sizeof text, "%02d:%02d", seconds / 60, seconds % 60);
  const std::string clock = text;
  const auto& o = level.objective;
  if (o.time.find(clock) == std::string::npos && o.time.find(std::to_string(seconds)) == std::string::npos)
    problem("the objective's time \"" + o.time + "\" does not say " + clock);
  if (o.stations.find(std::to_string(level.stops)) == std::string::npos)
    problem("the objective's stations \"" + o.stations + "\" do not say " + std::to_string(level.stops));
  if (o.xp.find(std::to_string(out.xpTarget)) == std::string::npos)
    problem("the objective's XP \"" + o.xp + "\" does not say " + std::to_string(out.xpTarget));
  return out;
}

// Reports name the file as "levels/" plus its own name, whatever folder it was read from. A
// failure to read or parse comes back as a result with one problem, so it can be printed in the
// same table as the checked levels.
LevelCheck checkLevelFile(const std::string& path) {
  const std::string name = "levels/" + std::filesystem::path(path).filename().string();
  auto text = engine::readFile(path);
  if (!text) {
    LevelCheck out;
    out.file = name;
    out.problems.push_back("cannot be read");
    return out;
  }
  auto parsed = parseLevelFile(*text, name);
  if (auto* error = std::get_if<LevelFileError>(&parsed)) {
    LevelCheck out;
    out.file = name;
    out.problems.push_back(error->message);
    return out;
  }
  return checkLevel(std::get<LevelFile>(parsed));
}

std::string levelCheckHeader() {
  return "| level | destination | stops | way | slowest, careful | fastest | countdown | margin | least XP | target "
         "| horns | night | result |\n"
         "|---|---|---|---|---|---|---|---|---|---|---|---|---|";
}

// The cells must keep the header's order. A file that failed before its scene was known shows its
// file name instead, with zeros for the numbers.
std::string levelCheckRow(const LevelCheck& c) {
  char text[512];
  std::snprintf(text, sizeof text, "| %s | %s | %d | %.2f km | %.0f s (train %d, %.0f s at crossings) | %.0f s | %.0f s | %.0f %% | %d | %d | %d | %s | %s |",
                c.scene.empty() ? c.file.c_str() : c.scene.c_str(), c.destination.c_str(), c.stops,
                c.lengthMetres / 1000.0f, c.slowestSeconds, c.slowestTrain, c.slowestWaitSeconds, c.fastestSeconds, c.countdown,
                c.margin * 100.0f, c.leastXp, c.xpTarget, c.horns, c.night ? "yes" : "no",
                c.ok() ? "ok" : "FAIL");
  return text;
}

}  // namespace content
