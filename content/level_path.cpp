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

float aiTrainSecondsTo(int model, int torque, float metres) {
  // How fast each model pulls away (m/s² per unit of torque on each wheel), from the seconds
  // the AI trains of the levels took with a torque of 50 over 260 m to open their crossings,
  // a second added for the trace's resolution.
  static constexpr float kPullPerTorque[] = {0.00416f, 0.00451f, 0.00338f, 0.00363f, 0.00363f, 0.00326f, 0.00190f, 0.00280f};
  if (metres <= 0.0f) return 0.0f;
  const float pull = kPullPerTorque[std::clamp(model, 1, 8) - 1] * static_cast<float>(std::max(torque, 1));
  return std::sqrt(2.0f * metres / pull);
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
  for (std::size_t i = 0; i < level.crossings.size(); ++i) {
    const CrossingPlan& c = level.crossings[i];
    if (!path.along("main", c.at)) continue;
    for (const AiTrainPlan& t : level.aiTrains)
      if (t.kind == AiTrainPlan::Kind::Wheels && t.crossing == static_cast<int>(i) + 1 && t.wake < c.at) {
        path.crossings.push_back({c.at, t.wake, aiTrainSecondsTo(t.train, t.torque, c.before - t.start)});
        break;
      }
  }
  std::sort(path.crossings.begin(), path.crossings.end(), [](const auto& a, const auto& b) { return a.at < b.at; });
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
  auto indexOf = [&](float s) { return std::clamp(static_cast<int>(std::lround((s - path.start) / ds)), 0, n); };
  // Speeds in m/s on a one-metre grid: the cap of the posted limits and the train's top
  // speed, zero at every stop point.
  std::vector<float> cap(static_cast<std::size_t>(n) + 1);
  for (int i = 0; i <= n; ++i) {
    const float limit = std::min(static_cast<float>(path.limitAt(sAt(i))) * limitShare, train.topSpeed);
    cap[static_cast<std::size_t>(i)] = limit * kMetresPerSecondPerSpeedUnit;
  }
  std::vector<bool> stopAt(cap.size(), false);
  for (const auto& stop : path.stops) {
    const int i = indexOf(stopPoint(stop));
    cap[static_cast<std::size_t>(i)] = 0.0f;
    stopAt[static_cast<std::size_t>(i)] = !stop.last;
  }
  cap[0] = 0.0f;
  std::vector<int> standIndex, wakeIndex;
  for (const auto& c : path.crossings) {
    standIndex.push_back(indexOf(c.at - kCrossingStandOff));
    wakeIndex.push_back(indexOf(c.wakeAt));
  }

  const float top = train.topSpeed * kMetresPerSecondPerSpeedUnit;
  const float brakeDecel = std::min(train.brakeDecel, kCarefulBrake);
  // The speeds of a drive that slows down for each crossing k on its gentle brake curve up
  // to the point heldTo[k] (where it opens; its stand-off point: the train stands there;
  // -1: open before the train gets near). Forward: pulling away on the train's curve;
  // backward: braking in time for every cap.
  auto speeds = [&](const std::vector<int>& heldTo) {
    std::vector<float> c = cap;
    for (std::size_t k = 0; k < heldTo.size(); ++k)
      for (int i = 0; i <= heldTo[k]; ++i)
        c[static_cast<std::size_t>(i)] =
            std::min(c[static_cast<std::size_t>(i)], std::sqrt(2.0f * kCrossingBrake * (sAt(standIndex[k]) - sAt(i))));
    std::vector<float> v(c.size());
    // Grades take from the pull going up and from the brake going down. A climb the train
    // could not make is crawled up at walking pace, which the countdown then shows.
    constexpr float kGravity = 9.81f, kCrawl = 1.0f;
    for (std::size_t i = 1; i < v.size(); ++i) {
      const float climb = kGravity * path.slopeAt(sAt(static_cast<int>(i)));
      const float accel = (top - v[i - 1]) / train.timeConstant - climb;
      v[i] = std::min(c[i], std::sqrt(std::max(kCrawl * kCrawl, v[i - 1] * v[i - 1] + 2.0f * accel * ds)));
    }
    for (std::size_t i = v.size() - 1; i-- > 0;) {
      const float brake = std::max(0.3f, brakeDecel + kGravity * path.slopeAt(sAt(static_cast<int>(i))));
      v[i] = std::min(v[i], std::sqrt(v[i + 1] * v[i + 1] + 2.0f * brake * ds));
    }
    return v;
  };
  // The time the train gets to each point of the grid (before it stands there), with the
  // stops' dwell and the waits at the crossings it stands at.
  auto times = [&](const std::vector<float>& v, const std::vector<int>& heldTo, float* waited) {
    std::vector<float> t(v.size(), 0.0f);
    float now = 0.0f;
    for (int i = 0; i < n; ++i) {
      const float avg = 0.5f * (v[static_cast<std::size_t>(i)] + v[static_cast<std::size_t>(i) + 1]);
      now += ds / std::max(avg, 0.05f);
      t[static_cast<std::size_t>(i) + 1] = now;
      if (stopAt[static_cast<std::size_t>(i) + 1]) now += kStopDwellSeconds;
      for (std::size_t k = 0; k < heldTo.size(); ++k) {
        if (heldTo[k] != i + 1 || standIndex[k] != i + 1) continue;
        const float opens = t[static_cast<std::size_t>(wakeIndex[k])] + path.crossings[k].opensAfter;
        if (waited && opens > now) *waited += opens - now;
        now = std::max(now, opens);
      }
    }
    return t;
  };
  // A shut crossing holds the driver back on its brake curve until it opens, wherever the
  // train is then; decided in order along the way, as each wait moves the wakes after it.
  std::vector<int> heldTo(path.crossings.size(), -1);
  for (std::size_t k = 0; k < heldTo.size(); ++k) {
    heldTo[k] = standIndex[k];
    const std::vector<float> t = times(speeds(heldTo), heldTo, nullptr);
    const float opens = t[static_cast<std::size_t>(wakeIndex[k])] + path.crossings[k].opensAfter;
    while (heldTo[k] > 0 && t[static_cast<std::size_t>(heldTo[k]) - 1] >= opens) --heldTo[k];
    if (heldTo[k] < standIndex[k]) --heldTo[k];  // open before the train gets to heldTo[k]
  }
  const std::vector<float> v = speeds(heldTo);
  const std::vector<float> t = times(v, heldTo, &out.waitSeconds);
  for (int i = 1; i <= n; ++i)
    if (out.firstWatchAt < 0.0f && path.watchedAt(sAt(i))) out.firstWatchAt = t[static_cast<std::size_t>(i)];
  const float arrived = t[static_cast<std::size_t>(n)];
  const float check = arrived + kLastStopCheckSeconds;
  out.driveSeconds = arrived + kSecondsToResult;
  const int ticks = out.firstWatchAt < 0.0f ? 0 : static_cast<int>(std::floor(check - out.firstWatchAt));
  out.xp = 2 * ticks + 50 * static_cast<int>(path.horns.size());
  return out;
}

}  // namespace content
