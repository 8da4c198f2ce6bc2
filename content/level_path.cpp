#include "content/level_path.hpp"

#include <algorithm>
#include <cmath>


namespace content {
namespace {

constexpr float kSecondsToResult = 5.5f;  // the last stop's check at 2 s, the result 3.5 s later

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  while (!s.empty() && s.front() == ' ') s.erase(s.begin());
  return s;
}

}  // namespace

const std::vector<TrainModel>& trainModels() {
  // Full lever from a stand on the level for 150 s, then the brake held
  // (tools/levels/measure_trains.sh): the speed reached, the time to 63 % of it, and the
  // braking from it, the lever's glide down included (~119 m for train 1, ~210 m for train 8).
  static const std::vector<TrainModel> models = {
      {1, 53.0f, 34.0f, 1.06f}, {2, 61.0f, 32.0f, 1.34f}, {3, 69.0f, 41.0f, 1.38f}, {4, 78.0f, 38.0f, 1.73f},
      {5, 84.0f, 41.0f, 1.94f}, {6, 91.0f, 44.0f, 2.06f}, {7, 100.0f, 67.0f, 1.85f}, {8, 104.0f, 52.0f, 2.32f},
  };
  return models;
}

int LevelPath::limitAt(float s) const {
  int limit = 100;
  for (const Section& sec : limits)
    if (s >= sec.from && s <= sec.to) limit = std::min(limit, sec.limit);
  return limit;
}

float LevelPath::slopeAt(float s) const {
  if (heights.size() < 2) return 0.0f;
  const auto i = static_cast<std::size_t>(std::clamp(s / kHeightStep, 0.0f, static_cast<float>(heights.size() - 2)));
  return (heights[i + 1] - heights[i]) / kHeightStep;
}

bool LevelPath::watchedAt(float s) const {
  return std::any_of(limits.begin(), limits.end(),
                     [s](const Section& sec) { return sec.watch && s >= sec.from && s <= sec.to; });
}

std::optional<float> LevelPath::along(const std::string& line, float at) const {
  if (line == "main") {
    if (!branch.empty() && at > branchFrom) return std::nullopt;
    return at;
  }
  if (line == branch) return branchFrom + at;
  return std::nullopt;
}

float stopPoint(const LevelPath::Stop& stop) {
  const float zone = stop.zoneTo - stop.zoneFrom;
  return stop.zoneTo - std::min(14.0f, zone * 0.45f);
}

LevelPath buildLevelPath(const LevelFile& level, std::vector<std::string>* problems) {
  auto problem = [&](std::string what) {
    if (problems) problems->push_back(std::move(what));
  };
  LevelPath path;
  path.start = level.trainStart;
  const LevelLines lines = buildLevelLines(level);

  // The destination is the last station of the file; the path goes where it stands.
  const LevelFile::Station& last = level.stations.back();
  if (last.line != "main") {
    path.branch = last.line;
    for (const auto& j : level.junctions)
      if (j.name == last.line) path.branchFrom = j.at;
  }
  const Route* end = lines.find(last.line);
  path.length = end ? path.branchFrom + end->length() : lines.main.length();

  for (const auto& j : level.junctions) {
    if (!path.branch.empty() && j.at > path.branchFrom) continue;  // beyond where the path leaves the main line
    path.junctions.push_back({j.name, j.at - j.approach, j.at, j.name == path.branch, j.right});
  }
  for (std::size_t i = 0; i < level.stations.size(); ++i) {
    const auto& st = level.stations[i];
    auto to = path.along(st.line, st.stop);
    if (!to) {
      problem("station \"" + st.name + "\" (" + st.line + " " + std::to_string(int(st.stop)) +
              " m) is off the way to the destination");
      continue;
    }
    path.stops.push_back({trimmed(st.name), *to - st.zone, *to, i + 1 == level.stations.size()});
  }
  std::sort(path.stops.begin(), path.stops.end(),
            [](const LevelPath::Stop& a, const LevelPath::Stop& b) { return a.zoneTo < b.zoneTo; });
  if (!path.stops.empty() && !path.stops.back().last)
    problem("the destination \"" + trimmed(last.name) + "\" is not the last stop on the way");
  for (const auto& l : level.speedLimits) {
    auto from = path.along(l.line, l.from), to = path.along(l.line, l.to);
    if (from && to) path.limits.push_back({*from, *to, l.limit, l.watch});
  }
  std::sort(path.limits.begin(), path.limits.end(),
            [](const LevelPath::Section& a, const LevelPath::Section& b) { return a.from < b.from; });
  auto spans = [&](const std::vector<LevelFile::Span>& in, std::vector<LevelPath::Span>& out) {
    for (const auto& s : in) {
      auto from = path.along(s.line, s.from), to = path.along(s.line, s.to);
      if (from && to) out.push_back({*from, *to});
    }
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.from < b.from; });
  };
  spans(level.horns, path.horns);
  spans(level.crashes, path.crashes);
  const Route* branch = path.branch.empty() ? nullptr : lines.find(path.branch);
  for (float s = 0.0f; s <= path.length; s += LevelPath::kHeightStep) {
    const bool onBranch = branch && s > path.branchFrom;
    const Route& line = onBranch ? *branch : lines.main;
    path.heights.push_back(line.at(std::min(onBranch ? s - path.branchFrom : s, line.length())).position.y);
  }
  return path;
}

PathTiming timePath(const LevelPath& path, const TrainModel& train, float limitShare) {
  PathTiming out;
  if (path.stops.empty()) return out;
  const float ds = 1.0f;
  const float endAt = stopPoint(path.stops.back());
  const int n = std::max(1, static_cast<int>(std::ceil((endAt - path.start) / ds)));
  auto sAt = [&](int i) { return std::min(endAt, path.start + static_cast<float>(i) * ds); };
  // Speeds in m/s on a one-metre grid: the cap of the posted limits and the train's top
  // speed, zero at every stop point.
  std::vector<float> cap(static_cast<std::size_t>(n) + 1);
  for (int i = 0; i <= n; ++i) {
    const float limit = std::min(static_cast<float>(path.limitAt(sAt(i))) * limitShare, train.topSpeed);
    cap[static_cast<std::size_t>(i)] = limit * kMetresPerSecondPerSpeedUnit;
  }
  for (const auto& stop : path.stops) {
    const int i = static_cast<int>(std::lround((stopPoint(stop) - path.start) / ds));
    if (i >= 0 && i <= n) cap[static_cast<std::size_t>(i)] = 0.0f;
  }
  cap[0] = 0.0f;
  // Forward: pulling away on the train's curve; backward: braking in time for every cap.
  std::vector<float> v(cap.size());
  const float top = train.topSpeed * kMetresPerSecondPerSpeedUnit;
  // Grades take from the pull going up and from the brake going down. A climb the train
  // could not make is crawled up at walking pace, which the countdown then shows.
  constexpr float kGravity = 9.81f, kCrawl = 1.0f;
  for (std::size_t i = 1; i < v.size(); ++i) {
    const float climb = kGravity * path.slopeAt(sAt(static_cast<int>(i)));
    const float accel = (top - v[i - 1]) / train.timeConstant - climb;
    v[i] = std::min(cap[i], std::sqrt(std::max(kCrawl * kCrawl, v[i - 1] * v[i - 1] + 2.0f * accel * ds)));
  }
  for (std::size_t i = v.size() - 1; i-- > 0;) {
    const float brake = std::max(0.3f, train.brakeDecel + kGravity * path.slopeAt(sAt(static_cast<int>(i))));
    v[i] = std::min(v[i], std::sqrt(v[i + 1] * v[i + 1] + 2.0f * brake * ds));
  }

  float t = 0.0f;
  std::size_t nextStop = 0;
  for (int i = 0; i < n; ++i) {
    const float avg = 0.5f * (v[static_cast<std::size_t>(i)] + v[static_cast<std::size_t>(i) + 1]);
    t += ds / std::max(avg, 0.05f);
    const float s = sAt(i + 1);
    if (out.firstWatchAt < 0.0f && path.watchedAt(s)) out.firstWatchAt = t;
    while (nextStop + 1 < path.stops.size() && s >= stopPoint(path.stops[nextStop])) {
      t += kStopDwellSeconds;
      ++nextStop;
    }
  }
  const float check = t + kLastStopCheckSeconds;
  out.driveSeconds = t + kSecondsToResult;
  const int ticks = out.firstWatchAt < 0.0f ? 0 : static_cast<int>(std::floor(check - out.firstWatchAt));
  out.xp = 2 * ticks + 50 * static_cast<int>(path.horns.size());
  return out;
}

}  // namespace content
