/*
 * Turns script text into a list of timed events, or into one error and no events. parse cuts the
 * text into lines, reads the time itself and hands the remaining words to command, which fills in
 * an event; Holds then checks that event against what earlier lines left pressed. The helpers
 * report a bad word by throwing Failure, which parse catches and turns into a message with the
 * line number. The two public functions catch the remaining standard exceptions, and
 * loadInputScript checks the file before reading it.
 */
#include "engine/input/input_script.hpp"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <map>

#include "engine/core/files.hpp"
#include "engine/core/text.hpp"

namespace engine {
namespace {

// A newline is left out because parse has already split on it; counting '\r' strips the end of a
// CRLF line.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return s;
}

// Walks the words of one line; names may take the rest of it, spaces included.
class Words {
 public:
  explicit Words(std::string_view line) : rest_(trimmed(line)) {}
  bool empty() const { return rest_.empty(); }
  std::string_view peek() const { return rest_.substr(0, wordLength()); }
  // Returns an empty word once the line is used up, so callers detect a missing argument by
  // testing for empty. rest_ is kept trimmed, which is why empty() is also true when only blanks
  // remained.
  std::string_view next() {
    std::string_view word = peek();
    rest_ = trimmed(rest_.substr(word.size()));
    return word;
  }
  std::string_view rest() {
    std::string_view all = rest_;
    rest_ = {};
    return all;
  }

 private:
  std::size_t wordLength() const {
    std::size_t n = 0;
    while (n < rest_.size() && !isSpace(rest_[n])) ++n;
    return n;
  }
  std::string_view rest_;
};

struct Failure {
  std::string what;
};

std::optional<double> number(std::string_view word) {
  double value = 0.0;
  const char* end = word.data() + word.size();
  auto [ptr, ec] = std::from_chars(word.data(), end, value);
  // The whole word must be used: "1.5x" stops at the x and is refused. from_chars also accepts
  // "inf" and "nan", and a NaN would pass the range comparisons of the callers, so isfinite drops
  // both.
  if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::string quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

float coordinate(std::string_view word, const char* axis) {
  if (word.empty()) throw Failure{std::string("missing ") + axis + " of the position"};
  std::optional<double> v = number(word);
  if (!v) throw Failure{std::string("bad ") + axis + " " + quoted(word)};
  if (*v < 0.0 || *v > 1.0) throw Failure{std::string(axis) + " " + quoted(word) + " is off the screen (0 to 1)"};
  return static_cast<float>(*v);
}

// X Y in viewport units, or @NAME. The caller has checked that something is there.
ScriptPoint point(Words& words) {
  ScriptPoint p;
  if (words.peek().starts_with('@')) {
    p.element = std::string(words.rest().substr(1));
    if (p.element.empty()) throw Failure{"missing element name after @"};
    return p;
  }
  p.viewport.x = coordinate(words.next(), "x");
  // A single number, as in "press 0.5", gets past requiredPoint and fails here with "missing y of
  // the position".
  p.viewport.y = coordinate(words.next(), "y");
  return p;
}

ScriptPoint requiredPoint(Words& words, std::string_view what) {
  if (words.empty()) throw Failure{std::string(what) + " needs a position (X Y or @NAME)"};
  return point(words);
}

std::optional<ScriptPoint> optionalPoint(Words& words) {
  if (words.empty()) return std::nullopt;
  return point(words);
}

TouchPhase touchPhase(std::string_view word) {
  if (word == "began") return TouchPhase::Began;
  if (word == "moved") return TouchPhase::Moved;
  if (word == "stationary") return TouchPhase::Stationary;
  if (word == "ended") return TouchPhase::Ended;
  if (word == "cancelled" || word == "canceled") return TouchPhase::Canceled;
  if (word.empty()) throw Failure{"touch needs a phase (began, moved, stationary, ended or cancelled)"};
  throw Failure{"unknown touch phase " + quoted(word)};
}

int fingerNumber(std::string_view word) {
  if (word.empty()) throw Failure{"touch needs a finger number"};
  int finger = 0;
  const char* end = word.data() + word.size();
  auto [ptr, ec] = std::from_chars(word.data(), end, finger);
  // from_chars reports a number too large for int through ec, but it accepts "-1", so the sign
  // needs its own test.
  if (ec != std::errc() || ptr != end || finger < 0) throw Failure{"bad finger number " + quoted(word)};
  return finger;
}

ScriptEvent command(Words& words) {
  ScriptEvent e;
  const std::string_view name = words.next();
  if (name.empty()) throw Failure{"missing command after the time"};
  if (name == "tap") {
    e.command = ScriptCommand::Tap;
    std::string_view element = words.rest();
    // The @ is optional here: "tap play" and "tap @play" name the same element.
    if (element.starts_with('@')) element.remove_prefix(1);
    if (element.empty()) throw Failure{"tap needs an element name"};
    e.at = ScriptPoint{glm::vec2(0.0f), std::string(element)};
  } else if (name == "press") {
    e.command = ScriptCommand::Press;
    e.at = requiredPoint(words, "press");
  } else if (name == "move") {
    e.command = ScriptCommand::Move;
    e.at = requiredPoint(words, "move");
  } else if (name == "release") {
    e.command = ScriptCommand::Release;
    e.at = optionalPoint(words);
  } else if (name == "touch") {
    e.command = ScriptCommand::Touch;
    e.finger = fingerNumber(words.next());
    const std::string_view phase = words.next();
    e.phase = touchPhase(phase);
    switch (e.phase) {
      case TouchPhase::Began:
      case TouchPhase::Moved:
        e.at = requiredPoint(words, "touch " + std::string(phase));
        break;
      case TouchPhase::Stationary:
        break;
      case TouchPhase::Ended:
      case TouchPhase::Canceled:
        e.at = optionalPoint(words);
        break;
    }
  } else if (name == "back") {
    e.command = ScriptCommand::Back;
  } else if (name == "key") {
    e.command = ScriptCommand::Key;
    const std::string_view key = words.next();
    if (key.empty()) throw Failure{"key needs a key name"};
    e.key = toLowerAscii(key);
    // next() gives an empty word when no action is written, which keeps the default
    // KeyAction::Tap.
    const std::string action = toLowerAscii(words.next());
    if (action == "down")
      e.keyAction = ScriptEvent::KeyAction::Down;
    else if (action == "up")
      e.keyAction = ScriptEvent::KeyAction::Up;
    else if (!action.empty())
      throw Failure{"key " + e.key + ": expected down or up, not " + quoted(std::string_view(action))};
  } else {
    throw Failure{"unknown command " + quoted(name)};
  }
  // Whatever the branch did not take is an error: "back now" ends here with unexpected "now" after
  // back.
  if (!words.empty()) throw Failure{"unexpected " + quoted(words.rest()) + " after " + std::string(name)};
  return e;
}

// Catches scripts that could never do what they say: a release with nothing held, a
// finger moving that never went down.
class Holds {
 public:
  // A tap needs the pointer up but does not hold it afterwards, as it brings its own release. The
  // pointer and the fingers are tracked apart, so a touch may begin during a press.
  void check(const ScriptEvent& e) {
    switch (e.command) {
      case ScriptCommand::Tap:
      case ScriptCommand::Press:
        if (pointer_) throw Failure{"the pointer is already down (since line " + std::to_string(pointer_) + ")"};
        if (e.command == ScriptCommand::Press) pointer_ = e.line;
        break;
      case ScriptCommand::Move:
      case ScriptCommand::Release:
        if (!pointer_) throw Failure{"the pointer is not down"};
        if (e.command == ScriptCommand::Release) pointer_ = 0;
        break;
      case ScriptCommand::Touch: {
        auto it = fingers_.find(e.finger);
        const std::string finger = "finger " + std::to_string(e.finger);
        if (e.phase == TouchPhase::Began) {
          if (it != fingers_.end())
            throw Failure{finger + " is already down (since line " + std::to_string(it->second) + ")"};
          fingers_.emplace(e.finger, e.line);
        } else {
          if (it == fingers_.end()) throw Failure{finger + " is not down"};
          if (e.phase == TouchPhase::Ended || e.phase == TouchPhase::Canceled) fingers_.erase(it);
        }
        break;
      }
      case ScriptCommand::Back:
      case ScriptCommand::Key:
        break;
    }
  }

 private:
  int pointer_ = 0;  // line of the press that holds it, 0 when up
  // Finger number to the line where it began, for the error message; a finger is in the map only
  // while it is down.
  std::map<int, int> fingers_;
};

InputScript parse(std::string_view text) {
  InputScript script;
  Holds holds;
  int lineNumber = 0;
  // With <=, the piece after a final newline is visited too, as an empty line. The loop ends
  // because the last piece sets start to text.size() + 1.
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = trimmed(text.substr(start, end - start));
    start = end + 1;
    // Counted before the skip below, so blank lines and comments count and the number matches a
    // text editor's.
    ++lineNumber;
    if (line.empty() || line.front() == '#') continue;
    try {
      Words words(line);
      const std::string_view timeWord = words.next();
      const std::optional<double> time = number(timeWord);
      if (!time) throw Failure{"bad time " + quoted(timeWord)};
      if (*time < 0.0) throw Failure{"time " + quoted(timeWord) + " is negative"};
      // Equal times pass and keep their order in the file.
      if (!script.events.empty() && *time < script.events.back().time)
        throw Failure{"time " + quoted(timeWord) + " goes back before line " +
                      std::to_string(script.events.back().line)};
      ScriptEvent e = command(words);
      // The line must be set before check, which stores it as the mark of a held pointer, where 0
      // would read as up.
      e.line = lineNumber;
      e.time = *time;
      holds.check(e);
      script.events.push_back(std::move(e));
    } catch (const Failure& f) {
      script.events.clear();
      script.error = InputScriptError{lineNumber, "line " + std::to_string(lineNumber) + ": " + f.what};
      return script;
    }
  }
  return script;
}

}  // namespace

InputScript parseInputScript(std::string_view text) {
  try {
    return parse(text);
  } catch (const std::exception& e) {
    InputScript failed;
    failed.error = InputScriptError{0, std::string("cannot read the script: ") + e.what()};
    return failed;
  }
}

InputScript loadInputScript(const std::string& path) {
  InputScript script;
  try {
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status)) {
      script.error = InputScriptError{0, path + ": no such script file"};
      return script;
    }
    if (!std::filesystem::is_regular_file(status)) {
      script.error = InputScriptError{0, path + ": is not a regular file"};
      return script;
    }
    // The limit is 4u << 20 = 4194304 bytes; a file of just that size still passes, and shifting
    // back by 20 prints 4 in the message.
    if (std::filesystem::file_size(path, ec) > maxInputScriptBytes) {
      script.error = InputScriptError{0, path + ": is over " + std::to_string(maxInputScriptBytes >> 20) +
                                             " MiB; a script holds one event a line"};
      return script;
    }
    const std::optional<std::string> text = engine::readFile(path);
    if (!text) {
      script.error = InputScriptError{0, path + ": cannot read the script file"};
      return script;
    }
    script = parseInputScript(*text);
  } catch (const std::exception& e) {
    script.events.clear();
    script.error = InputScriptError{0, path + ": cannot read the script file: " + e.what()};
    return script;
  }
  // Only errors from parseInputScript reach this line, since the file errors above returned with
  // the path already in their text.
  if (script.error) script.error->message = path + ": " + script.error->message;
  return script;
}

}  // namespace engine
