#include "engine/core/scheduler.hpp"

#include <algorithm>

#include "engine/core/component.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"

namespace engine {
namespace {

// Time sums are doubles; this keeps "4 s after" from missing its frame by rounding.
constexpr double kEpsilon = 1e-9;
// A repeating call with a tiny period must not stall a frame while it catches up.
constexpr int kMaxCallsPerFrame = 100000;

bool heapLater(const auto& a, const auto& b) {
  return a.due > b.due || (a.due == b.due && a.id > b.id);
}

}  // namespace

Scheduler::~Scheduler() {
  for (auto& t : tasks_)
    if (t->root) t->root.destroy();
}

void Scheduler::pushHeap(double due, std::uint64_t id) {
  heap_.push_back({due, id});
  std::push_heap(heap_.begin(), heap_.end(), [](const HeapItem& a, const HeapItem& b) { return heapLater(a, b); });
}

void Scheduler::schedule(Component* owner, std::string_view name, std::function<void()> call,
                         double delay, double period) {
  std::uint64_t id = nextCallId_++;
  double due = time_.time() + std::max(0.0, delay);
  auto [it, added] =
      calls_.emplace(id, Call{id, owner, std::string(name), std::move(call), due, period > 0.0 ? period : 0.0});
  callsByOwner_[owner][it->second.name].insert(id);
  pushHeap(due, id);
}

void Scheduler::forget(const Call& call) {
  auto owner = callsByOwner_.find(call.owner);
  if (owner == callsByOwner_.end()) return;
  auto named = owner->second.find(call.name);
  if (named != owner->second.end()) {
    named->second.erase(call.id);
    if (named->second.empty()) owner->second.erase(named);
  }
  if (owner->second.empty()) callsByOwner_.erase(owner);
}

void Scheduler::cancel(const Component* owner) {
  auto it = callsByOwner_.find(owner);
  if (it == callsByOwner_.end()) return;
  for (auto& [name, ids] : it->second)
    for (auto id : ids) calls_.erase(id);
  callsByOwner_.erase(it);
}

void Scheduler::cancel(const Component* owner, std::string_view name) {
  auto it = callsByOwner_.find(owner);
  if (it == callsByOwner_.end()) return;
  auto named = it->second.find(std::string(name));
  if (named == it->second.end()) return;
  for (auto id : named->second) calls_.erase(id);
  it->second.erase(named);
  if (it->second.empty()) callsByOwner_.erase(it);
}

bool Scheduler::isPending(const Component* owner) const {
  return callsByOwner_.find(owner) != callsByOwner_.end();
}

bool Scheduler::isPending(const Component* owner, std::string_view name) const {
  auto it = callsByOwner_.find(owner);
  return it != callsByOwner_.end() && it->second.find(std::string(name)) != it->second.end();
}

void Scheduler::runDueCalls() {
  if (time_.timeScale() <= 0.0f) return;
  const double now = time_.time() + kEpsilon;
  const std::uint64_t firstNewId = nextCallId_;
  auto later = [](const HeapItem& a, const HeapItem& b) { return heapLater(a, b); };
  std::vector<HeapItem> scheduledMeanwhile;
  int fired = 0;

  while (!heap_.empty() && heap_.front().due <= now && fired < kMaxCallsPerFrame) {
    std::pop_heap(heap_.begin(), heap_.end(), later);
    HeapItem item = heap_.back();
    heap_.pop_back();
    auto it = calls_.find(item.id);
    if (it == calls_.end() || it->second.due != item.due) continue;  // cancelled or stale
    if (item.id >= firstNewId) {
      scheduledMeanwhile.push_back(item);
      continue;
    }
    Call& call = it->second;
    // The call is moved out while it runs (it may cancel itself); a repeating one gets it
    // back afterwards, so a steady repeat copies nothing.
    std::function<void()> fn = std::move(call.fn);
    Component* owner = call.owner;
    const bool repeats = call.period > 0.0;
    if (repeats) {
      call.due += call.period;
      pushHeap(call.due, call.id);
    } else {
      forget(call);
      calls_.erase(it);
    }
    ++fired;
    try {
      fn();
    } catch (const std::exception& e) {
      log::error("delayed call of ", owner ? owner->typeName() : "?", " threw: ", e.what());
    } catch (...) {
      log::error("delayed call of ", owner ? owner->typeName() : "?", " threw an unknown exception");
    }
    if (repeats)
      if (auto again = calls_.find(item.id); again != calls_.end()) again->second.fn = std::move(fn);
  }
  for (auto& item : scheduledMeanwhile) pushHeap(item.due, item.id);

  // Cancelled entries stay in the heap until popped; keep it from growing without bound.
  if (heap_.size() > 2 * calls_.size() + 64) {
    std::erase_if(heap_, [&](const HeapItem& h) {
      auto c = calls_.find(h.id);
      return c == calls_.end() || c->second.due != h.due;
    });
    std::make_heap(heap_.begin(), heap_.end(), later);
  }
}

RoutineId Scheduler::start(Component* owner, Routine routine) {
  if (!routine.valid()) return 0;
  auto task = std::make_unique<RoutineTask>();
  task->id = nextRoutineId_++;
  task->owner = owner;
  task->scheduler = this;
  task->root = routine.release();
  task->current = task->root;
  task->root.promise().task = task.get();
  RoutineTask& t = *task;
  tasks_.push_back(std::move(task));
  resume(t);
  RoutineId id = t.id;
  if (!resuming_) sweepRoutines();
  return id;
}

void Scheduler::resume(RoutineTask& task) {
  if (task.done || task.stopped || task.running) return;
  task.running = true;
  task.current.resume();
  task.running = false;
  if (task.root.done()) task.done = true;
}

void Scheduler::stop(RoutineId id) {
  for (auto& t : tasks_)
    if (t->id == id) t->stopped = true;
  if (!resuming_) sweepRoutines();
}

void Scheduler::stopAll(const Component* owner) {
  for (auto& t : tasks_)
    if (t->owner == owner) t->stopped = true;
  if (!resuming_) sweepRoutines();
}

bool Scheduler::waitIsOver(const RoutineTask& task) const {
  const RoutineWait& w = task.wait;
  switch (w.kind) {
    case RoutineWait::Kind::Frame: return time_.frameCount() > w.frame;
    case RoutineWait::Kind::ScaledTime: return time_.time() + kEpsilon >= w.until;
    case RoutineWait::Kind::RealTime: return time_.unscaledTime() + kEpsilon >= w.until;
    case RoutineWait::Kind::Condition:
      try {
        return !w.condition || w.condition();
      } catch (const std::exception& e) {
        log::error("routine condition of ", task.owner ? task.owner->typeName() : "?", " threw: ", e.what());
        return true;
      }
  }
  return true;
}

void Scheduler::resumeRoutines() {
  resuming_ = true;
  // Routines started while this runs have already run to their first wait.
  const std::size_t count = tasks_.size();
  for (std::size_t i = 0; i < count; ++i) {
    RoutineTask& t = *tasks_[i];
    if (t.done || t.stopped || t.running) continue;
    if (waitIsOver(t)) resume(t);
  }
  resuming_ = false;
  sweepRoutines();
}

void Scheduler::sweepRoutines() {
  for (const auto& t : tasks_)
    if (t->running) return;  // a routine is on the stack; free frames later
  std::vector<std::unique_ptr<RoutineTask>> finished;
  std::erase_if(tasks_, [&](std::unique_ptr<RoutineTask>& t) {
    if (!t->done && !t->stopped) return false;
    finished.push_back(std::move(t));
    return true;
  });
  // Destroying a frame runs the destructors of its locals, which may stop other routines.
  for (auto& t : finished)
    if (t->root) t->root.destroy();
}

}  // namespace engine
