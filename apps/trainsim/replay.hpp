#pragma once
// Exact replays. A recording holds the start of a run (seed, screen, first scene, train and
// the other flags that change the game, the store as it was) and every frame's unscaled time
// and raw input events; played back headless it takes the same course frame by frame, so a
// bug report can carry its run. The file is JSON lines:
//   {"replay":1,"start":{...},"store":{...}}        the header
//   {"from":1,"frames":300,"dt":0.0166...}           a run of frames that took the same time
//   {"frame":12,"events":[{"t":"touchBegin",...}]}    what the input source gave that frame
//   {"frame":40,"size":[1024,640]}                    the window was resized before that frame
//   {"frame":61,"scene":"Menu"}                        a scene finished loading (a check point)
//   {"end":7200,"store":{...}}                         frame count and the store at exit
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "apps/trainsim/options.hpp"
#include "engine/core/engine.hpp"
#include "engine/input/input.hpp"
#include "engine/store/prefs_store.hpp"

namespace trainsim {

class ReplayRecorder {
 public:
  // Opens (truncates) the file; false when it cannot be written.
  bool open(const std::string& path);
  // Before the first frame: the start of the run and the store as it is now; from here on
  // it sees every frame's input and every scene load.
  void begin(engine::Engine& engine, const Options& options);
  // Before each frame, with the unscaled time the frame will run.
  void beforeFrame(engine::Engine& engine, double dt);
  // After the engine has shut down: the last frames and the store as it was left.
  void finish(engine::Engine& engine);
  ~ReplayRecorder();

 private:
  void write(const nlohmann::json& line);
  void flushRun();

  std::ofstream out_;
  long frame_ = 0;
  long runFrom_ = 1;
  long runFrames_ = 0;
  double runDt_ = 0.0;
  int width_ = 0, height_ = 0;
  bool finished_ = true;
};

class ReplayPlayer {
 public:
  // Reads the whole recording; nullptr with a message naming the file and line on a fault.
  static std::unique_ptr<ReplayPlayer> load(const std::string& path, std::string& error);

  // The options of the recorded run, with the outputs of `given` (trace, log, store dump,
  // screenshot). A flag of `given` that would change the start is an error naming it.
  std::optional<Options> options(const Options& given, std::string& error) const;
  // The store as the recorded run found it, in memory: a replay never touches a player's file.
  std::unique_ptr<engine::PrefsStore> store() const;
  // Feeds the recorded events to the input and watches the scene loads.
  void install(engine::Engine& engine);

  bool finished() const { return frame_ >= frames_; }
  // Before each frame: applies a recorded resize and returns the frame's unscaled time.
  double beforeFrame(engine::Engine& engine);
  // After shutdown: compares the store with the recorded one. Returns false (and logs where)
  // when the replay took another course than the recording.
  bool verify(engine::Engine& engine);

  long frames() const { return frames_; }

 private:
  friend class ReplayInputSource;
  void onSceneLoaded(const std::string& name, long frame);
  void diverge(const std::string& why);

  nlohmann::json start_;
  nlohmann::json startStore_;
  std::optional<nlohmann::json> endStore_;
  struct DtRun {
    long from = 1, frames = 0;
    double dt = 0.0;
  };
  std::vector<DtRun> runs_;
  std::map<long, std::vector<engine::InputEvent>> events_;
  std::map<long, std::pair<int, int>> sizes_;
  std::vector<std::pair<long, std::string>> scenes_;
  std::size_t nextScene_ = 0;
  std::size_t run_ = 0;
  long frame_ = 0;
  long frames_ = 0;
  bool complete_ = false;  // the recording has its end line
  std::string divergence_;
};

// The event as a JSON object and back (for the recording; exposed for its test).
nlohmann::json eventToJson(const engine::InputEvent& e);
std::optional<engine::InputEvent> eventFromJson(const nlohmann::json& j);

}  // namespace trainsim
