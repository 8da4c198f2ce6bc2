/*
 * Turns the JSON text of a level into a LevelFile, or into one message that names the file and the
 * place of the first complaint. The text is parsed, read() walks it through Node, which carries
 * each value's path and checks its type and range, then the routes are built and checkPlaces()
 * holds the placed things against their lengths. Complaints travel as a thrown Bad from any depth
 * up to parseLevelFile(), which returns them as a value. Order matters inside read() too: stations
 * come before the stop count and crossings before the trains, since the later ones are checked
 * against the earlier.
 */
#include "content/level_file.hpp"

#include <cmath>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/core/assets.hpp"
#include "engine/core/files.hpp"

namespace content {
namespace {

using nlohmann::json;

// Thrown inside the reader only; parseLevelFile turns it into a LevelFileError.
struct Bad {
  // The path inside the JSON, such as /stations/0/stop, and the complaint; the file's name is put
  // in front where it is caught. Bad does not derive from std::exception, so it needs a catch
  // clause of its own.
  std::string where, what;
};

// A closed list: read() turns down a tutorial whose volume is not spelt exactly like one of these.
const std::set<std::string, std::less<>> kTutorialVolumes = {
    "CameraPopUp", "BrakePopUp",  "TimePopUp",  "StopPopUp", "HornPopUp",
    "RightTurnTrigger", "LeftTurnTrigger", "SignalPopUp"};

// The message for an unknown set in read() spells these names out again, so a new set has to be
// added in both places.
const std::set<std::string, std::less<>> kScenerySets = {"plains", "villages", "forest", "river",
                                                        "hills",  "coast",    "city"};

// Quotes a value in at most 40 bytes: longer text is cut to its first 37 and three dots, so that a
// whole object in the wrong place does not flood the message.
std::string describe(const json& v) {
  std::string s = v.dump();
  return s.size() > 40 ? s.substr(0, 37) + "..." : s;
}

// A JSON object with the path it was found at, so every complaint names its place.
class Node {
 public:
  // Only a reference to the value is kept, so the parsed document must outlive its Nodes and stay
  // unchanged meanwhile. The results are copied into the LevelFile, which needs neither
  // afterwards.
  Node(const json& value, std::string path) : v_(value), path_(std::move(path)) {}
  const std::string& path() const { return path_; }
  const json& raw() const { return v_; }

  // The root has an empty path and is shown as "/".
  [[noreturn]] void fail(const std::string& what) const { throw Bad{path_.empty() ? "/" : path_, what}; }

  // A key holding null counts as present, so "heading": null is a complaint and does not give the
  // default. A value that is no object has no keys.
  bool has(const char* key) const { return v_.is_object() && v_.contains(key); }
  // For required keys. A missing key is blamed on this node, a wrong value on the child, whose
  // path is one step longer.
  Node at(const char* key) const {
    if (!v_.is_object()) fail("must be an object, not " + describe(v_));
    if (!v_.contains(key)) fail(std::string("needs \"") + key + "\"");
    return Node(v_.at(key), path_ + "/" + key);
  }
  // An absent list reads as an empty one; callers that need an entry test for that themselves, as
  // readSegments() does.
  std::vector<Node> items(const char* key) const {
    std::vector<Node> out;
    if (!has(key)) return out;
    Node list = at(key);
    if (!list.v_.is_array()) list.fail("must be a list, not " + describe(list.v_));
    // The index becomes part of the path, so a complaint about the first station starts with
    // /stations/0.
    for (std::size_t i = 0; i < list.v_.size(); ++i) out.emplace_back(list.v_[i], list.path_ + "/" + std::to_string(i));
    return out;
  }
  float number(float lo, float hi) const {
    if (!v_.is_number()) fail("must be a number, not " + describe(v_));
    // Compared as a double, before narrowing, so rounding to float cannot bring a value just
    // outside the range back into it.
    const double d = v_.get<double>();
    if (!std::isfinite(d) || d < lo || d > hi)
      fail("must lie from " + trim(lo) + " to " + trim(hi) + ", not " + describe(v_));
    return static_cast<float>(d);
  }
  int whole(int lo, int hi) const {
    // Tests how the number is written as well as its value: 3 passes, 3.0 is stored as a
    // floating-point number and is turned down.
    if (!v_.is_number_integer()) fail("must be a whole number, not " + describe(v_));
    const long long n = v_.get<long long>();
    if (n < lo || n > hi) fail("must lie from " + std::to_string(lo) + " to " + std::to_string(hi) + ", not " + describe(v_));
    return static_cast<int>(n);
  }
  std::string text() const {
    if (!v_.is_string()) fail("must be a text, not " + describe(v_));
    return v_.get<std::string>();
  }
  bool flag() const {
    if (!v_.is_boolean()) fail("must be true or false, not " + describe(v_));
    return v_.get<bool>();
  }
  // Optional fields keep their default when absent.
  float number(const char* key, float fallback, float lo, float hi) const { return has(key) ? at(key).number(lo, hi) : fallback; }
  // A fallback is returned without the range check, so a default may lie outside the range on
  // purpose: "halt" has the range from 0 upwards and the default -1.
  int whole(const char* key, int fallback, int lo, int hi) const { return has(key) ? at(key).whole(lo, hi) : fallback; }
  std::string text(const char* key, std::string fallback) const { return has(key) ? at(key).text() : fallback; }
  bool flag(const char* key, bool fallback) const { return has(key) ? at(key).flag() : fallback; }

 private:
  // std::to_string writes six decimals; this drops the idle ones, so 0.5 shows as "0.5" and not
  // "0.500000", and 60 as "60".
  static std::string trim(float f) {
    std::string s = std::to_string(f);
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
  }
  const json& v_;
  std::string path_;
};

// The upper bound for distances in metres, 100 km. It only keeps absurd numbers out; whether a
// place lies on its line is tested later in checkPlaces().
constexpr float kFar = 100000.0f;

// Serves both the main route and the junction branches, so both need at least one segment.
// "straight" is looked for first and wins if a segment has both keys; a curve must also give its
// angle.
std::vector<RouteSegment> readSegments(const Node& parent, const char* key) {
  std::vector<RouteSegment> out;
  const auto list = parent.items(key);
  if (list.empty()) parent.fail(std::string("needs \"") + key + "\" with at least one segment");
  for (const Node& s : list) {
    const float grade = s.number("grade", 0.0f, -8.0f, 8.0f);
    if (s.has("straight")) {
      out.push_back(RouteSegment::straight(s.at("straight").number(1.0f, kFar), grade));
    } else if (s.has("curve")) {
      const float radius = s.at("curve").number(60.0f, kFar);
      const float angle = s.at("angle").number(-180.0f, 180.0f);
      // The range above includes zero, so near-zero turns need their own test: 0.4 and -0.4 fail,
      // 0.5 passes.
      if (std::abs(angle) < 0.5f) s.at("angle").fail("must turn at least half a degree");
      out.push_back(RouteSegment::curve(radius, angle, grade));
    } else {
      s.fail("needs \"straight\" (metres) or \"curve\" (radius) with \"angle\"");
    }
  }
  return out;
}

// Crossings are read in full before the trains, because a train on wheels names its crossing by
// number and has its start and halt measured against that crossing's line.
void readTraffic(const Node& root, LevelFile& level) {
  for (const Node& c : root.items("crossings")) {
    CrossingPlan p;
    // Without a number the first crossing gets signal 1 and the second gets 2. Each signal may
    // guard one crossing only, which the loop below enforces.
    p.signal = c.whole("signal", int(level.crossings.size()) + 1, 1, 2);
    for (const CrossingPlan& other : level.crossings)
      if (other.signal == p.signal) c.at("signal").fail("signal " + std::to_string(p.signal) + " guards another crossing");
    p.at = c.at("at").number(0.0f, kFar);
    p.angle = c.number("angle", 70.0f, -90.0f, 90.0f);
    if (std::abs(p.angle) < 30.0f) c.at("angle").fail("the lines must cross at 30 degrees or more");
    p.approach = c.number("approach", 160.0f, 40.0f, 600.0f);
    p.before = c.number("before", 450.0f, 100.0f, 5000.0f);
    p.after = c.number("after", 350.0f, 150.0f, 5000.0f);
    level.crossings.push_back(p);
  }
  // A third crossing without a number gets the default 3, which skips the range check, so the
  // count is tested here.
  if (level.crossings.size() > 2) root.at("crossings").fail("a level has at most two crossings");
  for (const Node& t : root.items("aiTrains")) {
    AiTrainPlan p;
    const std::string kind = t.at("kind").text();
    if (kind == "wheels")
      p.kind = AiTrainPlan::Kind::Wheels;
    else if (kind == "sliding")
      p.kind = AiTrainPlan::Kind::Sliding;
    else if (kind == "parked")
      p.kind = AiTrainPlan::Kind::Parked;
    else
      t.at("kind").fail("must be \"wheels\", \"sliding\" or \"parked\", not \"" + kind + "\"");
    p.train = t.whole("train", 3, 1, 8);
    // Both distances are metres along the main line, except that the start of a train on wheels is
    // measured along its crossing's line.
    p.wake = t.at("wake").number(0.0f, kFar);
    p.start = t.at("start").number(0.0f, kFar);
    if (p.kind == AiTrainPlan::Kind::Wheels) {
      // The upper bound is kept at 1 when there are no crossings, so that crossing 1 passes the
      // range and gets the clearer message below. That test must come before the indexing, which
      // would otherwise read an empty list.
      p.crossing = t.at("crossing").whole(1, int(std::max<std::size_t>(1, level.crossings.size())));
      if (level.crossings.empty()) t.at("crossing").fail("the level has no crossing for it to run on");
      const CrossingPlan& line = level.crossings[std::size_t(p.crossing - 1)];
      // The crossing line is before + after long. With the defaults, 450 + 350 = 800 m, a train
      // may start from 20 m to 740 m.
      if (p.start < 20.0f || p.start > line.before + line.after - 60.0f)
        t.at("start").fail("must leave the train on its line (20 m to " + std::to_string(int(line.before + line.after - 60.0f)) + " m)");
      p.torque = t.whole("torque", 40, 5, 200);
      // -1 stands when the file gives no halt, which is why the test below asks for the key first:
      // -1 would fail it. With the default line the halt may lie up to 780 m, and it must be more
      // than 10 m past the start.
      p.halt = t.number("halt", -1.0f, 0.0f, line.before + line.after - 20.0f);
      if (t.has("halt") && p.halt <= p.start + 10.0f) t.at("halt").fail("must lie ahead of where the train starts");
    } else {
      // Sliding and parked trains use no crossing; they stand on a track of their own beside the
      // main line, at this offset from it.
      p.crossing = 0;
      p.length = t.number("length", 600.0f, 50.0f, kFar);
      p.offset = t.number("offset", 6.0f, -40.0f, 40.0f);
      // The sign chooses the side, so the gap is tested on the absolute value: 4 and -4 fail, 6
      // and -6 pass.
      if (std::abs(p.offset) < 4.5f) t.at("offset").fail("must keep 4.5 m or more from the main line");
      p.speed = t.number("speed", 8.0f, 0.5f, 60.0f);
      const std::string direction = t.text("direction", "with");
      if (direction != "with" && direction != "against")
        t.at("direction").fail("must be \"with\" or \"against\" the main line, not \"" + direction + "\"");
      p.direction = direction == "with" ? 1 : -1;
    }
    level.aiTrains.push_back(p);
  }
}

// Checks what can be judged from the file alone; lengths of lines are not known yet. The first
// complaint ends the reading by a throw, so a partly filled level does not get out.
LevelFile read(const json& doc, const std::string& file) {
  const Node root(doc, "");
  LevelFile level;
  level.file = file;
  level.scene = root.at("scene").text();
  level.night = root.flag("night", false);
  level.trainStart = root.number("trainStart", 40.0f, 20.0f, kFar);
  const Node route = root.at("route");
  level.route.headingDegrees = route.number("heading", 0.0f, -360.0f, 360.0f);
  level.route.segments = readSegments(route, "segments");

  for (const Node& j : root.items("junctions")) {
    LevelFile::Junction junction;
    junction.name = j.at("name").text();
    // Branch names share one namespace with "main", and LevelLines::find() returns the first
    // match, so a second "main" or a repeated name could not be reached.
    if (junction.name.empty() || junction.name == "main") j.at("name").fail("must name the branch (not \"main\")");
    for (const auto& other : level.junctions)
      if (other.name == junction.name) j.at("name").fail("\"" + junction.name + "\" is used by another junction");
    junction.at = j.at("at").number(0.0f, kFar);
    const std::string side = j.at("side").text();
    if (side != "left" && side != "right") j.at("side").fail("must be \"left\" or \"right\", not \"" + side + "\"");
    junction.right = side == "right";
    junction.approach = j.number("approach", 45.0f, 10.0f, 200.0f);
    junction.length = j.number("length", 60.0f, 20.0f, 200.0f);
    // For a left branch the sign of each curve's angle is flipped, for a right one it is kept: 30
    // in the file becomes -30 on the left. Bends that alternate in the file therefore still
    // alternate, mirrored.
    junction.branch = readSegments(j, "branch");
    // The branch leaves to its own side, whichever sign the file gave its first curves.
    for (RouteSegment& s : junction.branch)
      if (s.kind == RouteSegment::Kind::Curve) s.angle = junction.right ? s.angle : -s.angle;
    level.junctions.push_back(std::move(junction));
  }
  for (const Node& s : root.items("stations")) {
    LevelFile::Station st;
    st.name = s.text("name", "Station");
    st.line = s.text("line", "main");
    st.stop = s.at("stop").number(0.0f, kFar);
    st.zone = s.number("zone", 40.0f, 15.0f, 200.0f);
    const std::string side = s.text("side", "left");
    if (side != "left" && side != "right") s.at("side").fail("must be \"left\" or \"right\", not \"" + side + "\"");
    st.side = side == "left" ? -1 : 1;
    st.passengers = s.whole("passengers", 5, 0, 20);
    st.platform = s.number("platform", 120.0f, 30.0f, 400.0f);
    level.stations.push_back(std::move(st));
  }
  // Must come before "stops", whose upper bound is the number of stations and would otherwise be
  // zero.
  if (level.stations.empty()) root.fail("needs at least one station");
  level.stops = root.at("stops").whole(1, int(level.stations.size()));
  for (const Node& s : root.items("speedLimits")) {
    LevelFile::SpeedLimit limit;
    limit.line = s.text("line", "main");
    limit.from = s.at("from").number(0.0f, kFar);
    limit.to = s.at("to").number(0.0f, kFar);
    // An absolute minimum length of more than 5 m: a limit from 100 m must end beyond 105 m.
    if (limit.to <= limit.from + 5.0f) s.at("to").fail("must lie at least 5 m beyond \"from\"");
    limit.limit = s.at("limit").whole(5, 100);
    limit.watch = s.flag("watch", true);
    level.speedLimits.push_back(std::move(limit));
  }
  // Shared by the three lists of plain stretches, which differ only in the length a stretch gets
  // when "to" is left out.
  auto spans = [&](const char* key, std::vector<LevelFile::Span>& out, float defaultLength) {
    for (const Node& s : root.items(key)) {
      LevelFile::Span span;
      span.line = s.text("line", "main");
      span.from = s.at("from").number(0.0f, kFar);
      span.to = s.number("to", span.from + defaultLength, 0.0f, kFar);
      // Each default length is more than 1 m, so this complaint concerns a "to" that the file
      // gave. A horn from 200 m without "to" ends at 240 m.
      if (span.to <= span.from + 1.0f) s.at("to").fail("must lie beyond \"from\"");
      out.push_back(std::move(span));
    }
  };
  spans("horns", level.horns, 40.0f);
  spans("cameraZones", level.cameraZones, 100.0f);
  spans("crashes", level.crashes, 3.0f);
  readTraffic(root, level);
  for (const Node& t : root.items("tutorials")) {
    LevelFile::Tutorial tut;
    tut.volume = t.at("volume").text();
    if (!kTutorialVolumes.contains(tut.volume)) t.at("volume").fail("\"" + tut.volume + "\" is not a tutorial volume");
    tut.place.line = t.text("line", "main");
    tut.place.at = t.at("at").number(0.0f, kFar);
    level.tutorials.push_back(std::move(tut));
  }
  if (root.has("objective")) {
    const Node o = root.at("objective");
    // Filled by position, so the order here must follow the order of the members of
    // LevelFile::Objective.
    level.objective = {o.text("time", ""), o.text("stations", ""), o.text("xp", ""), o.text("level", ""), o.text("line", "")};
  }
  if (root.has("scenery")) {
    const Node s = root.at("scenery");
    // The bound of 2^30 keeps the seed within int, through which whole() returns it.
    level.scenery.seed = static_cast<std::uint32_t>(s.whole("seed", 11, 0, 1 << 30));
    level.scenery.treesPerTile = s.whole("trees", 32, 0, 200);
    level.scenery.houseChance = s.number("houses", 0.45f, 0.0f, 1.0f);
    level.scenery.set = s.text("set", "plains");
    if (!kScenerySets.contains(level.scenery.set))
      s.at("set").fail("\"" + level.scenery.set + "\" is none of plains, villages, forest, river, hills, coast, city");
    for (const Node& b : s.items("bridges")) level.scenery.bridges.push_back(b.number(0.0f, kFar));
    for (const Node& o : s.items("overpasses")) level.scenery.overpasses.push_back(o.number(0.0f, kFar));
    for (const Node& t : s.items("tunnels")) {
      LevelFile::Span span;
      span.from = t.at("from").number(0.0f, kFar);
      // The range is built from the tunnel's own start, so it limits the length to 20 to 2000 m: a
      // tunnel from 500 m must end between 520 m and 2500 m.
      span.to = t.at("to").number(span.from + 20.0f, span.from + 2000.0f);
      level.scenery.tunnels.push_back(span);
    }
  }
  return level;
}

// Everything placed must lie on its line, which only the built routes can tell.
void checkPlaces(const LevelFile& level, const LevelLines& lines) {
  // Looks the line up by name and tests the far end against its length. Callers add the room a
  // thing needs beyond its own point to that far end.
  auto on = [&](const std::string& where, const std::string& line, float from, float to) {
    const Route* r = lines.find(line);
    if (!r) throw Bad{where + "/line", "no line named \"" + line + "\" (\"main\" or a junction's name)"};
    if (to > r->length())
      throw Bad{where, "reaches " + std::to_string(int(to)) + " m, beyond the end of line \"" + line + "\" (" +
                           std::to_string(int(r->length())) + " m)"};
    (void)from;
  };
  const float mainLength = lines.main.length();
  if (level.trainStart + 20.0f > mainLength) throw Bad{"/trainStart", "leaves no room on the main line"};
  for (std::size_t i = 0; i < level.junctions.size(); ++i) {
    const auto& j = level.junctions[i];
    // The stretch from at - approach to at + length has to fit. Against each earlier junction the
    // distance must reach that one's length plus this one's approach: with the defaults 60 + 45 =
    // 105 m, so points at 500 m and 600 m clash.
    if (j.at < j.approach || j.at + j.length > mainLength)
      throw Bad{"/junctions/" + std::to_string(i) + "/at", "the junction and its approach must lie on the main line"};
    for (std::size_t k = 0; k < i; ++k)
      if (std::abs(level.junctions[k].at - j.at) < level.junctions[k].length + j.approach)
        throw Bad{"/junctions/" + std::to_string(i) + "/at", "overlaps the junction before it"};
  }
  for (std::size_t i = 0; i < level.stations.size(); ++i) {
    const auto& s = level.stations[i];
    // The zone ends at the stop and reaches back from it, and 12 m more are needed beyond. A stop
    // at 30 m with a 40 m zone would begin at -10 m, which the next test turns down.
    on("/stations/" + std::to_string(i), s.line, s.stop - s.zone, s.stop + 12.0f);
    if (s.stop - s.zone < 0.0f) throw Bad{"/stations/" + std::to_string(i) + "/stop", "the zone starts before the line"};
  }
  for (std::size_t i = 0; i < level.speedLimits.size(); ++i)
    on("/speedLimits/" + std::to_string(i), level.speedLimits[i].line, level.speedLimits[i].from, level.speedLimits[i].to);
  auto spans = [&](const char* key, const std::vector<LevelFile::Span>& list) {
    for (std::size_t i = 0; i < list.size(); ++i) on(std::string("/") + key + "/" + std::to_string(i), list[i].line, list[i].from, list[i].to);
  };
  spans("horns", level.horns);
  spans("cameraZones", level.cameraZones);
  spans("crashes", level.crashes);
  for (std::size_t i = 0; i < level.tutorials.size(); ++i)
    on("/tutorials/" + std::to_string(i), level.tutorials[i].place.line, level.tutorials[i].place.at,
       level.tutorials[i].place.at + 4.0f);
  for (std::size_t i = 0; i < level.crossings.size(); ++i) {
    const CrossingPlan& c = level.crossings[i];
    const std::string where = "/crossings/" + std::to_string(i);
    // Needs the whole approach before the crossing and 30 m after it; two crossings must stand at
    // least 60 m apart.
    if (c.at - c.approach < 0.0f || c.at + 30.0f > mainLength) throw Bad{where + "/at", "the crossing and its approach must lie on the main line"};
    for (std::size_t k = 0; k < i; ++k)
      if (std::abs(level.crossings[k].at - c.at) < 60.0f) throw Bad{where + "/at", "stands too close to the crossing before it"};
  }
  for (std::size_t i = 0; i < level.aiTrains.size(); ++i) {
    const AiTrainPlan& t = level.aiTrains[i];
    const std::string where = "/aiTrains/" + std::to_string(i);
    on(where + "/wake", "main", t.wake, t.wake + 4.0f);
    // A train on wheels runs on its crossing's line, where readTraffic() has already checked its
    // start, so only its wake point concerns the main line.
    if (t.kind == AiTrainPlan::Kind::Wheels) continue;
    // Comes before the tangents are taken, so that both sampled points are known to lie on the
    // line.
    on(where, "main", t.start, t.start + t.length);
    if (t.kind != AiTrainPlan::Kind::Sliding) continue;
    // A sliding train moves along the world's axes: its track must be straight along one.
    const glm::vec3 a = lines.main.at(t.start).tangent, b = lines.main.at(t.start + t.length).tangent;
    const bool alongZ = std::abs(a.z) > 0.999f && std::abs(b.z) > 0.999f && a.z * b.z > 0.0f;
    const bool alongX = std::abs(a.x) > 0.999f && std::abs(b.x) > 0.999f && a.x * b.x > 0.0f;
    if (!alongZ && !alongX) throw Bad{where, "a sliding train needs the main line straight along the x or z axis there"};
  }
  const auto& look = level.scenery;
  for (std::size_t i = 0; i < look.bridges.size(); ++i)
    on("/scenery/bridges/" + std::to_string(i), "main", look.bridges[i], look.bridges[i] + 20.0f);
  for (std::size_t i = 0; i < look.overpasses.size(); ++i)
    on("/scenery/overpasses/" + std::to_string(i), "main", look.overpasses[i], look.overpasses[i] + 10.0f);
  for (std::size_t i = 0; i < look.tunnels.size(); ++i)
    on("/scenery/tunnels/" + std::to_string(i), "main", look.tunnels[i].from, look.tunnels[i].to);
}

}  // namespace

// The pointer leads into this object, so it is good only while the LevelLines lives and its
// branches stay unchanged. An unknown name gives nullptr.
const Route* LevelLines::find(std::string_view line) const {
  if (line == "main") return &main;
  for (const auto& [name, route] : branches)
    if (name == line) return &route;
  return nullptr;
}

// Each branch starts at the junction's points with the main line's heading there, so distances on
// a branch count from the points and not from the start of the level.
LevelLines buildLevelLines(const LevelFile& level) {
  LevelLines lines;
  lines.main = Route::build(level.route);
  for (const auto& j : level.junctions) {
    RouteDescription d;
    const RoutePoint at = lines.main.at(j.at);
    d.start = at.position;
    // The arguments are x then z, so heading 0 looks along +z and 90 along +x: a tangent of (1, 0,
    // 0) gives atan2(1, 0), which is 90 degrees.
    d.headingDegrees = glm::degrees(std::atan2(at.tangent.x, at.tangent.z));
    d.segments = j.branch;
    lines.branches.emplace_back(j.name, Route::build(d));
  }
  return lines;
}

std::variant<LevelFile, LevelFileError> parseLevelFile(std::string_view text, const std::string& file) {
  json doc;
  // Parsing has its own try block because a syntax error is reported by its byte, while errors in
  // the content are reported by their path.
  try {
    doc = json::parse(text);
  } catch (const json::parse_error& e) {
    return LevelFileError{file + ": not JSON at byte " + std::to_string(e.byte) + ": " + e.what()};
  }
  try {
    LevelFile level = read(doc, file);
    // Copied, since the view may point into a buffer that ends with the caller, as in
    // loadLevelFile().
    level.source = std::string(text);
    // The routes built here serve the check only and are dropped after it; the caller gets the
    // description and builds its own with buildLevelLines().
    checkPlaces(level, buildLevelLines(level));
    return level;
  } catch (const Bad& bad) {
    return LevelFileError{file + ": " + bad.where + ": " + bad.what};
  } catch (const std::exception& e) {
    return LevelFileError{file + ": " + e.what()};
  }
}

// Number 3 reads levels/level3.json below the assets folder. Messages use that short name, and the
// full path is added only when the file cannot be read.
std::variant<LevelFile, LevelFileError> loadLevelFile(int number) {
  const std::string name = "level" + std::to_string(number) + ".json";
  const auto path = engine::assetsDir() / "levels" / name;
  auto text = engine::readFile(path);
  if (!text) return LevelFileError{"levels/" + name + ": cannot be read (" + path.string() + ")"};
  return parseLevelFile(*text, "levels/" + name);
}

}  // namespace content
