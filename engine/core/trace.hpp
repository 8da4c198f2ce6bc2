#pragma once
// Values the game registers for the runner's --trace output (train speed, camera
// view, level keys...). A registration ends when its handle goes away.
#include <functional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

using TraceValue = std::variant<bool, long long, double, std::string>;

class Trace {
 public:
  int add(std::string name, std::function<TraceValue()> read);
  void remove(int id);
  std::vector<std::pair<std::string, TraceValue>> sample() const;

 private:
  struct Entry {
    int id;
    std::string name;
    std::function<TraceValue()> read;
  };
  std::vector<Entry> entries_;
  int nextId_ = 1;
};

// Registers a traced value for as long as it lives (keep one in the component).
class TracedValue {
 public:
  TracedValue() = default;
  TracedValue(Trace& trace, std::string name, std::function<TraceValue()> read)
      : trace_(&trace), id_(trace.add(std::move(name), std::move(read))) {}
  TracedValue(TracedValue&& o) noexcept : trace_(o.trace_), id_(o.id_) { o.trace_ = nullptr; }
  TracedValue& operator=(TracedValue&& o) noexcept {
    if (this != &o) {
      reset();
      trace_ = o.trace_;
      id_ = o.id_;
      o.trace_ = nullptr;
    }
    return *this;
  }
  ~TracedValue() { reset(); }
  void reset() {
    if (trace_) trace_->remove(id_);
    trace_ = nullptr;
  }

 private:
  Trace* trace_ = nullptr;
  int id_ = 0;
};

}  // namespace engine
