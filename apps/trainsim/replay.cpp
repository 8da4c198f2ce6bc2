/*
 * Records a run as a file of JSON lines and plays such a file back. The recorder writes a header
 * with the start options and the store, then input, scene loads, size changes and runs of equal
 * frame times under their frame numbers, and last an end line. The player checks these lines and
 * sorts them into tables, rebuilds the start from the header, then hands out each frame's time
 * step and events while it compares scene loads and the final store. Both sides count frames in
 * beforeFrame(), which has to run once per frame at the same point in each.
 */
#include "apps/trainsim/replay.hpp"

#include <cmath>
#include <sstream>

#include "engine/core/core.hpp"
#include "engine/net/net.hpp"

namespace trainsim {
namespace {

using Json = nlohmann::json;
using Type = engine::InputEvent::Type;

// Written into the header; load() refuses a first line with another number, so a change to the
// lines that this reader could not take needs a new one.
constexpr int kFormat = 1;
// A run of equal frame times is written at least this often, so a run that dies keeps
// nearly all of its frames.
constexpr long kMaxRun = 300;

// Used in both directions. A type without an entry would be written with no "t", and
// eventFromJson() refuses such an event, so a new event type needs its name here.
const std::pair<Type, const char*> kTypeNames[] = {
    {Type::PointerDown, "pointerDown"}, {Type::PointerUp, "pointerUp"},     {Type::PointerMove, "pointerMove"},
    {Type::TouchBegin, "touchBegin"},   {Type::TouchMove, "touchMove"},     {Type::TouchEnd, "touchEnd"},
    {Type::TouchCancel, "touchCancel"}, {Type::Back, "back"},               {Type::KeyDown, "keyDown"},
    {Type::KeyUp, "keyUp"},
};

// The type is kept beside the value so that store() can put each key back with the right setter.
// An entry looks like "coins": {"type": "int", "value": 5}.
Json storeJson(const engine::PrefsStore& store) {
  Json out = Json::object();
  for (const auto& entry : store.entries()) {
    if (entry.type == engine::PrefsStore::Entry::Type::Int)
      out[entry.key] = {{"type", "int"}, {"value", entry.intValue}};
    else
      out[entry.key] = {{"type", "string"}, {"value", entry.stringValue}};
  }
  return out;
}

// The store as --dump-store prints it, read back: bytes that are not UTF-8 compare as
// their replacement on both sides.
Json canonical(const Json& store) {
  // write() replaces invalid bytes in the same way when it saves the recording's store. Without
  // this round trip, a live string with such a byte would differ from its own saved copy.
  return Json::parse(store.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// The flags that decide how a run starts and goes; a replay takes them from its file.
Json startOf(const Options& o, engine::Engine& engine) {
  // Most optional settings get a key only when they were given, so that options() can tell a
  // missing setting from a set one.
  Json s;
  s["seed"] = o.seed;
  // Taken from the engine and not from the options, because this is the size the run really starts
  // with.
  s["screen"] = {engine.screenWidth(), engine.screenHeight()};
  s["fps"] = o.fps;
  s["headless"] = o.headless;
  s["startScene"] = o.startScene;
  if (o.train) s["train"] = *o.train;
  if (o.level) s["level"] = *o.level;
  if (!o.now.empty()) s["now"] = o.now;
  if (o.openedFromNotification) s["openedFromNotification"] = *o.openedFromNotification;
  if (o.network) s["network"] = *o.network;
  if (!o.configBase.empty()) s["configBase"] = o.configBase;
  if (!o.script.empty()) s["script"] = o.script;
  if (!o.autopilot.empty()) s["autopilot"] = o.autopilot;  // its events are in the file too  // for the reader: its events are in the file
  // Used on replay only to warn, since the replay itself runs with the network off.
  s["reachable"] = engine::internetReachability() != engine::NetworkReachability::NotReachable;
  return s;
}

}  // namespace

// Fields that do not apply are left out: a touch beginning at (100, 50) with finger 0 becomes
// {"f":0,"t":"touchBegin","x":100.0,"y":50.0}. The presence of "x" is what brings hasPosition back
// on reading.
Json eventToJson(const engine::InputEvent& e) {
  Json j;
  for (const auto& [type, name] : kTypeNames)
    if (type == e.type) j["t"] = name;
  if (e.hasPosition) {
    j["x"] = e.position.x;
    j["y"] = e.position.y;
  }
  if (e.type == Type::TouchBegin || e.type == Type::TouchMove || e.type == Type::TouchEnd ||
      e.type == Type::TouchCancel)
    j["f"] = e.fingerId;
  if (!e.key.empty()) j["k"] = e.key;
  return j;
}

// Checks presence and type before each read: operator[] on a const Json must not be given a
// missing key, and get() throws on a wrong type. A malformed event therefore comes back as
// nullopt, which load() reports with its line number.
std::optional<engine::InputEvent> eventFromJson(const Json& j) {
  if (!j.is_object() || !j.contains("t") || !j["t"].is_string()) return std::nullopt;
  engine::InputEvent e;
  bool known = false;
  for (const auto& [type, name] : kTypeNames)
    if (j["t"] == name) {
      e.type = type;
      known = true;
    }
  if (!known) return std::nullopt;
  e.hasPosition = j.contains("x");
  if (e.hasPosition) {
    if (!j["x"].is_number() || !j.contains("y") || !j["y"].is_number()) return std::nullopt;
    e.position = {j["x"].get<float>(), j["y"].get<float>()};
  }
  if (j.contains("f")) {
    if (!j["f"].is_number_integer()) return std::nullopt;
    e.fingerId = j["f"].get<int>();
  }
  if (j.contains("k")) {
    if (!j["k"].is_string()) return std::nullopt;
    e.key = j["k"].get<std::string>();
  }
  return e;
}

// ---- recording ----

bool ReplayRecorder::open(const std::string& path) {
  out_.open(path, std::ios::out | std::ios::trunc);
  return static_cast<bool>(out_);
}

void ReplayRecorder::begin(engine::Engine& engine, const Options& options) {
  finished_ = false;
  width_ = engine.screenWidth();
  height_ = engine.screenHeight();
  Json header;
  header["replay"] = kFormat;
  header["start"] = startOf(options, engine);
  if (auto* store = engine.service<engine::PrefsStore>()) header["store"] = storeJson(*store);
  write(header);
  if (auto* input = engine.service<engine::Input>()) {
    // Events are written as they arrive, while their frame's time is still being gathered, so an
    // events line usually stands ahead of the run line that covers its frame. Frames without
    // events write nothing.
    input->setObserver([this](std::span<const engine::InputEvent> events) {
      if (events.empty()) return;
      Json line;
      line["frame"] = frame_;
      Json list = Json::array();
      for (const auto& e : events) list.push_back(eventToJson(e));
      line["events"] = std::move(list);
      write(line);
    });
  }
  engine.scenes().addSceneLoadedListener([this](engine::Scene& scene) {
    write(Json{{"frame", frame_}, {"scene", scene.name()}});
  });
}

// Gathers equal time steps into one line. With steps 0.016, 0.016, 0.016, 0.020 the fourth call
// writes {"from":1,"frames":3,"dt":0.016} and starts a new run at frame 4. The comparison is exact
// because the replay must be fed the very same steps.
void ReplayRecorder::beforeFrame(engine::Engine& engine, double dt) {
  ++frame_;
  if (engine.screenWidth() != width_ || engine.screenHeight() != height_) {
    width_ = engine.screenWidth();
    height_ = engine.screenHeight();
    write(Json{{"frame", frame_}, {"size", {width_, height_}}});
  }
  // Runs before the current frame is counted, so that this frame opens the next run; frame 301 of
  // a steady run writes frames 1 to 300.
  if (runFrames_ > 0 && (dt != runDt_ || runFrames_ >= kMaxRun)) flushRun();
  if (runFrames_ == 0) {
    runFrom_ = frame_;
    runDt_ = dt;
  }
  ++runFrames_;
}

// Does nothing when no frames are pending, so finish() and the destructor can both call it.
void ReplayRecorder::flushRun() {
  if (runFrames_ == 0) return;
  write(Json{{"from", runFrom_}, {"frames", runFrames_}, {"dt", runDt_}});
  runFrames_ = 0;
}

// The pending run must go out before the end line: load() refuses an end that differs from the
// last frame covered, and a line after the end. A second call does nothing.
void ReplayRecorder::finish(engine::Engine& engine) {
  if (finished_) return;
  finished_ = true;
  flushRun();
  Json end;
  end["end"] = frame_;
  if (auto* store = engine.service<engine::PrefsStore>()) end["store"] = storeJson(*store);
  write(end);
  // The observer holds this, and events written after the end line would make the file unreadable
  // to load().
  if (auto* input = engine.service<engine::Input>()) input->setObserver(nullptr);
}

ReplayRecorder::~ReplayRecorder() {
  // A run cut short by an error still leaves its frames; the end line is only written by
  // finish(), so the player knows the recording is incomplete.
  flushRun();
}

// The indent of -1 keeps each value on one line, which load() depends on. By default dump() throws
// on text that is not UTF-8, so bad bytes are replaced instead. Flushing after each line leaves
// the lines written so far in the file if the process dies.
void ReplayRecorder::write(const Json& line) {
  if (!out_.is_open()) return;
  out_ << line.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
  out_.flush();
}

// ---- playback ----

class ReplayInputSource : public engine::InputSource {
 public:
  // Keeps a reference to the player, which must outlive this source.
  explicit ReplayInputSource(ReplayPlayer& player) : player_(player) {}
  // Looks up the frame that beforeFrame() last set and copies its events without using them up.
  // find() is used because operator[] would add an empty entry for each quiet frame.
  void poll(engine::Engine&, std::vector<engine::InputEvent>& out) override {
    auto it = player_.events_.find(player_.frame_);
    if (it != player_.events_.end()) out.insert(out.end(), it->second.begin(), it->second.end());
  }

 private:
  ReplayPlayer& player_;
};

// Returns null with error set at the first line that does not fit. A missing end line is accepted
// with a warning, since a run that broke off is still worth playing.
std::unique_ptr<ReplayPlayer> ReplayPlayer::load(const std::string& path, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "--replay: cannot read " + path;
    return nullptr;
  }
  auto player = std::unique_ptr<ReplayPlayer>(new ReplayPlayer());
  std::string text;
  int lineNo = 0;
  long lastFrame = 0;
  auto fail = [&](const std::string& why) {
    error = "--replay: " + path + " line " + std::to_string(lineNo) + ": " + why;
    return nullptr;
  };
  while (std::getline(in, text)) {
    ++lineNo;
    if (text.empty()) continue;
    // With exceptions turned off, bad text gives a discarded value, so a last line cut in the
    // middle is reported like other bad lines.
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return fail("not a JSON object");
    if (lineNo == 1) {
      if (!j.contains("replay") || j["replay"] != kFormat || !j.contains("start") || !j["start"].is_object())
        return fail("not a trainsim replay of format " + std::to_string(kFormat));
      player->start_ = j["start"];
      player->startStore_ = j.value("store", Json::object());
      if (!player->startStore_.is_object()) return fail("the store is not an object");
      continue;
    }
    if (player->complete_) return fail("a line after the end");
    // Gives -1 for a negative number, a wrong type or a missing key; j is not const, so asking for
    // a missing key adds a null.
    auto frameOf = [&](const char* key) -> long {
      const Json& v = j[key];
      return v.is_number_integer() && v.get<long>() >= 0 ? v.get<long>() : -1;
    };
    if (j.contains("from")) {
      DtRun run{frameOf("from"), frameOf("frames"), j.value("dt", -1.0)};
      // Runs must join without a gap or overlap, starting at frame 1: after from 1 with 300
      // frames, lastFrame is 300 and the next run must start at 301. A missing dt arrives as -1.0
      // and fails here, as does NaN.
      if (run.from != lastFrame + 1 || run.frames <= 0 || !(run.dt >= 0.0) || !std::isfinite(run.dt))
        return fail("frame times out of order or not numbers");
      player->runs_.push_back(run);
      lastFrame = run.from + run.frames - 1;
    } else if (j.contains("end")) {
      const long end = frameOf("end");
      if (end < 0) return fail("the end is not a frame count");
      if (j.contains("store")) player->endStore_ = j["store"];
      player->complete_ = true;
      if (end != lastFrame) return fail("the end does not match the frame times");
    } else if (j.contains("frame")) {
      const long frame = frameOf("frame");
      if (frame < 0) return fail("the frame is not a frame number");
      if (j.contains("events")) {
        if (!j["events"].is_array()) return fail("the events are not a list");
        // Several lines for one frame add up in file order. The frame is not held against
        // lastFrame, because its run line may still follow.
        auto& list = player->events_[frame];
        for (const Json& ev : j["events"]) {
          auto e = eventFromJson(ev);
          if (!e) return fail("an event it cannot read: " + ev.dump());
          list.push_back(std::move(*e));
        }
      } else if (j.contains("size")) {
        const Json& s = j["size"];
        if (!s.is_array() || s.size() != 2 || !s[0].is_number_integer() || !s[1].is_number_integer())
          return fail("the size is not [width, height]");
        player->sizes_[frame] = {s[0].get<int>(), s[1].get<int>()};
      } else if (j.contains("scene") && j["scene"].is_string()) {
        // A list and not a map by frame: more than one scene may load in a frame, and their order
        // is compared too.
        player->scenes_.emplace_back(frame, j["scene"].get<std::string>());
      } else {
        return fail("a frame line it does not know");
      }
    } else {
      return fail("a line it does not know");
    }
  }
  if (lineNo == 0) {
    error = "--replay: " + path + " is empty";
    return nullptr;
  }
  player->frames_ = lastFrame;
  if (!player->complete_)
    engine::log::warn("replay: ", path, " has no end line (the recorded run stopped early); playing its ",
                      lastFrame, " frames");
  return player;
}

// Combines the flags given with the start in the file. Flags the file decides are refused, so that
// neither silently overrides the other; those not checked here, such as --data-dir or --log, pass
// through.
std::optional<Options> ReplayPlayer::options(const Options& given, std::string& error) const {
  // Default values to compare with: --seed 1 or --fps 60 cannot be told from no flag and pass,
  // while --size 1280x800 is caught through fixedSize.
  const Options d;
  const char* clash = nullptr;
  if (given.seed != d.seed) clash = "--seed";
  else if (!given.script.empty()) clash = "--script";
  else if (!given.startScene.empty()) clash = "--start-scene";
  else if (!given.untilScene.empty()) clash = "--until-scene";
  else if (given.fixedSize) clash = "--size";
  else if (given.fps != d.fps) clash = "--fps";
  else if (given.train) clash = "--train";
  else if (given.level) clash = "--level";
  else if (given.network) clash = "--network";
  else if (!given.now.empty()) clash = "--now";
  else if (given.openedFromNotification) clash = "--opened-from-notification";
  else if (!given.configBase.empty()) clash = "--config-base";
  else if (!given.recordFile.empty()) clash = "--record";
  else if (!given.autopilot.empty()) clash = "--autopilot";
  if (clash) {
    error = std::string("--replay takes the start of the run from its file; leave out ") + clash;
    return std::nullopt;
  }
  Options o = given;
  o.headless = true;
  try {
    // Wrong types and a screen list that is too short throw, and the handler below turns that into
    // an error. The recorded script and autopilot are not read back, because the events they
    // produced are in the file and would come twice.
    const Json& s = start_;
    o.seed = s.value("seed", d.seed);
    if (s.contains("screen")) {
      o.width = s["screen"].at(0).get<int>();
      o.height = s["screen"].at(1).get<int>();
      o.fixedSize = true;
    }
    o.fps = s.value("fps", d.fps);
    o.startScene = s.value("startScene", std::string());
    if (s.contains("train")) o.train = s["train"].get<int>();
    if (s.contains("level")) o.level = s["level"].get<int>();
    o.now = s.value("now", std::string());
    if (s.contains("openedFromNotification")) o.openedFromNotification = s["openedFromNotification"].get<std::string>();
    // Downloads are not part of a recording: the replay sees no network, as the recorded
    // run did when it was made offline.
    o.network = false;
    if (s.value("reachable", false))
      engine::log::warn("replay: the recorded run could reach the network; what it downloaded is not in the "
                        "recording, so the replay may take another course");
  } catch (const Json::exception& e) {
    error = std::string("--replay: the start of the run cannot be read: ") + e.what();
    return std::nullopt;
  }
  return o;
}

// Fills the store from the header alone, so the replay starts with the recorded values and not
// with the user's own. Entries of another shape are skipped.
std::unique_ptr<engine::PrefsStore> ReplayPlayer::store() const {
  auto store = engine::PrefsStore::inMemory();
  for (const auto& [key, slot] : startStore_.items()) {
    if (!slot.is_object()) continue;
    const Json& value = slot.value("value", Json());
    if (slot.value("type", "") == "int" && value.is_number_integer())
      store->setInt(key, value.get<int>());
    else if (value.is_string())
      store->setString(key, value.get<std::string>());
  }
  store->commit();
  return store;
}

// The input source and the listener both refer to this player, so it must outlive their use.
void ReplayPlayer::install(engine::Engine& engine) {
  if (auto* input = engine.service<engine::Input>()) input->setSource(std::make_unique<ReplayInputSource>(*this));
  engine.scenes().addSceneLoadedListener([this](engine::Scene& scene) { onSceneLoaded(scene.name(), frame_); });
}

// Call before the frame's input is polled, since the count set here selects the events. With runs
// of frames 1 to 3 and from 4 on, frame 4 meets 4 >= 1 + 3 and moves to the second run. Beyond the
// last run the time step is 0.
double ReplayPlayer::beforeFrame(engine::Engine& engine) {
  ++frame_;
  // Applied at the frame number under which the recorder noted the new size.
  if (auto it = sizes_.find(frame_); it != sizes_.end()) engine.setScreenSize(it->second.first, it->second.second);
  while (run_ < runs_.size() && frame_ >= runs_[run_].from + runs_[run_].frames) ++run_;
  return run_ < runs_.size() ? runs_[run_].dt : 0.0;
}

// Compares loads in order, by name and frame: a scene recorded at frame 40 that loads at 41 counts
// as a difference. nextScene_ advances even then, so each load is held against the entry at its
// own place in the list.
void ReplayPlayer::onSceneLoaded(const std::string& name, long frame) {
  if (nextScene_ >= scenes_.size()) {
    diverge("scene \"" + name + "\" loaded at frame " + std::to_string(frame) +
            ", after the last scene of the recording");
    return;
  }
  const auto& [wantFrame, wantName] = scenes_[nextScene_++];
  if (wantFrame != frame || wantName != name)
    diverge("scene \"" + name + "\" loaded at frame " + std::to_string(frame) + " where the recording had \"" +
            wantName + "\" at frame " + std::to_string(wantFrame));
}

// Only notes the difference; the playback goes on.
void ReplayPlayer::diverge(const std::string& why) {
  if (!divergence_.empty()) return;  // the first difference is the one that tells
  divergence_ = why;
  engine::log::warn("replay: the run went another way: ", why);
}

// Call after the last frame. Scenes that never loaded and the final store count only when the
// playback is finished, because a replay stopped early has not reached them; without a recorded
// end store that comparison is left out.
bool ReplayPlayer::verify(engine::Engine& engine) {
  if (finished() && nextScene_ < scenes_.size())
    diverge("scene \"" + scenes_[nextScene_].second + "\" of the recording (frame " +
            std::to_string(scenes_[nextScene_].first) + ") never loaded");
  if (finished() && endStore_) {
    if (auto* store = engine.service<engine::PrefsStore>()) {
      const Json now = canonical(storeJson(*store)), want = canonical(*endStore_);
      if (now != want) {
        // Finds a key for the message: the last one in the recording that is missing or changed
        // now, or else the first one that only the replay has. For a recorded {a:1, b:2} against
        // {a:1, b:3, c:4} it names b.
        std::string key;
        for (const auto& [k, v] : want.items())
          if (!now.contains(k) || now[k] != v) key = k;
        for (const auto& [k, v] : now.items())
          if (key.empty() && !want.contains(k)) key = k;
        diverge("the store at the end differs from the recording's (key \"" + key + "\")");
      }
    }
  }
  if (divergence_.empty() && finished())
    engine::log::info("replay: ", frames_, " frames played as recorded");
  return divergence_.empty();
}

}  // namespace trainsim
