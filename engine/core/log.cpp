/*
 * Writes log lines to stderr or an appended file and hands them to the attached sinks. One shared
 * LogState holds the output, the minimum level and the sinks, all guarded by its mutex. LogCapture
 * is itself a sink: it registers in its constructor and takes itself off in its destructor.
 */
#include "engine/core/log.hpp"

#include <cstdio>
#include <map>
#include <mutex>

namespace engine {
namespace {

struct LogState {
  std::mutex mutex;
  std::FILE* out = nullptr;  // nullptr: stderr
  LogLevel minimum = LogLevel::Info;
  std::map<int, log::Sink> sinks;
  int nextId = 1;
};

LogState& state() {
  // Built on the first call, so logging also works from constructors of other static objects.
  static LogState s;
  return s;
}

const char* prefix(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "";
    case LogLevel::Warning: return "warning: ";
    case LogLevel::Error: return "error: ";
  }
  return "";
}

}  // namespace

namespace log {

void write(LogLevel level, std::string_view line) {
  LogState& s = state();
  std::map<int, Sink> sinks;
  {
    std::lock_guard lock(s.mutex);
    if (level >= s.minimum) {
      std::FILE* out = s.out ? s.out : stderr;
      // The length is passed along because a string_view need not end in a null character.
      std::fprintf(out, "%s%.*s\n", prefix(level), static_cast<int>(line.size()), line.data());
      std::fflush(out);
    }
    // Copied even for a line below the minimum, which only holds back the output. Calling the
    // copies after the lock is released lets a sink log or add and remove sinks without
    // deadlocking.
    sinks = s.sinks;
  }
  for (auto& [id, sink] : sinks) {
    try {
      sink(level, line);
    } catch (...) {
      // A broken sink must not take the log down with it.
    }
  }
}

std::string printable(std::string_view text) {
  static const char* hex = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // As a plain char, a byte from 0x80 up could be negative and pass for a control character;
    // unsigned, it is copied unchanged, which keeps UTF-8 whole.
    const auto u = static_cast<unsigned char>(c);
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (u < 0x20 || u == 0x7f) {
      out += "\\x";
      // High half first, then low: 0x7f gives 7 and f, so \x7f.
      out += hex[u >> 4];
      out += hex[u & 15];
    } else {
      out += c;
    }
  }
  return out;
}

bool toFile(const std::string& path) {
  // Opened before the old file is closed, so a failure leaves the current output in use.
  std::FILE* f = std::fopen(path.c_str(), "a");
  if (!f) return false;
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  if (s.out) std::fclose(s.out);
  s.out = f;
  return true;
}

void setMinimumLevel(LogLevel level) {
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  s.minimum = level;
}

int addSink(Sink sink) {
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  // Ids count up from 1 and are not reused, so removing a stale one does nothing.
  int id = s.nextId++;
  s.sinks.emplace(id, std::move(sink));
  return id;
}

void removeSink(int id) {
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  s.sinks.erase(id);
}

}  // namespace log

LogCapture::LogCapture() {
  id_ = log::addSink([this](LogLevel level, std::string_view line) {
    // Stored with the same prefix as the printed line, so contains can look for "error: " too.
    lines_.push_back(std::string(prefix(level)) + std::string(line));
  });
}

LogCapture::~LogCapture() { log::removeSink(id_); }

bool LogCapture::contains(std::string_view fragment) const {
  for (const auto& l : lines_)
    if (l.find(fragment) != std::string::npos) return true;
  return false;
}

}  // namespace engine
