#pragma once
// Diagnostic log. Lines go to stderr (or a file chosen by the runner) and to
// any sinks that tests attach to read them back.
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

namespace log {

using Sink = std::function<void(LogLevel, std::string_view)>;

// Writes one line. Never throws.
void write(LogLevel level, std::string_view line);

// Sends lines to this file instead of stderr. Returns false if it cannot be opened.
bool toFile(const std::string& path);
// Lines below this level are dropped (tests keep stderr quiet with Warning).
void setMinimumLevel(LogLevel level);

// Extra receivers of every line; the id removes it again.
int addSink(Sink sink);
void removeSink(int id);

// Text from outside (the network, files) made safe for one log line: control characters
// and backslashes become escapes (\n, \t, \x1b, \\), so a value cannot forge or break lines.
std::string printable(std::string_view text);

template <typename... Args>
std::string concat(const Args&... args) {
  std::ostringstream out;
  (out << ... << args);
  return out.str();
}

// A line of one piece of text is written as it stands, without building it first.
template <typename... Args>
void put(LogLevel level, const Args&... args) {
  if constexpr (sizeof...(Args) == 1 && (std::is_convertible_v<const Args&, std::string_view> && ...))
    write(level, std::string_view(args...));
  else
    write(level, concat(args...));
}

template <typename... Args>
void info(const Args&... args) { put(LogLevel::Info, args...); }
template <typename... Args>
void warn(const Args&... args) { put(LogLevel::Warning, args...); }
template <typename... Args>
void error(const Args&... args) { put(LogLevel::Error, args...); }

}  // namespace log

// Collects log lines while it lives; tests use it to assert on what was logged.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<std::string>& lines() const { return lines_; }
  bool contains(std::string_view fragment) const;
  void clear() { lines_.clear(); }

 private:
  int id_ = 0;
  std::vector<std::string> lines_;
};

}  // namespace engine
