/*
 * Keeps named reader functions under increasing ids and calls them in order of registration when a
 * sample is taken, so values are read at that moment and not stored.
 */
#include "engine/core/trace.hpp"

#include <algorithm>

#include "engine/core/log.hpp"

namespace engine {

int Trace::add(std::string name, std::function<TraceValue()> read) {
  int id = nextId_++;
  entries_.push_back({id, std::move(name), std::move(read)});
  return id;
}

void Trace::remove(int id) {
  std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
}

std::vector<std::pair<std::string, TraceValue>> Trace::sample() const {
  std::vector<std::pair<std::string, TraceValue>> out;
  out.reserve(entries_.size());
  for (const auto& e : entries_) {
    // A reader that throws loses its own entry only; the loop goes on.
    try {
      out.emplace_back(e.name, e.read());
    } catch (const std::exception& ex) {
      log::warn("traced value ", e.name, " failed: ", ex.what());
    }
  }
  return out;
}

}  // namespace engine
