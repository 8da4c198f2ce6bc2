#pragma once
// Delayed calls by operation name and the routines of every component, both in the
// scaled clock. The engine runs due calls and resumes routines once per frame, after
// the frame updates.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/routine.hpp"

namespace engine {

class Component;
class Time;

struct RoutineTask {
  RoutineId id = 0;
  Component* owner = nullptr;
  Scheduler* scheduler = nullptr;
  Routine::Handle root;
  Routine::Handle current;  // innermost routine, the one to resume
  RoutineWait wait;
  bool done = false;
  bool stopped = false;
  bool running = false;
};

class Scheduler {
 public:
  explicit Scheduler(const Time& time) : time_(time) {}
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  const Time& time() const { return time_; }

  // --- delayed calls ---
  // period <= 0 schedules a single call.
  void schedule(Component* owner, std::string_view name, std::function<void()> call,
                double delay, double period = 0.0);
  void cancel(const Component* owner);
  void cancel(const Component* owner, std::string_view name);
  bool isPending(const Component* owner) const;
  bool isPending(const Component* owner, std::string_view name) const;
  std::size_t pendingCount() const { return calls_.size(); }
  // Runs every call that is due by the scaled clock. Nothing fires while the time
  // scale is 0. Calls scheduled while this runs wait at least until the next frame.
  void runDueCalls();

  // --- routines ---
  RoutineId start(Component* owner, Routine routine);
  void stop(RoutineId id);
  void stopAll(const Component* owner);
  std::size_t routineCount() const { return tasks_.size(); }
  // Resumes routines whose wait is over, then frees finished ones.
  void resumeRoutines();

 private:
  struct Call {
    std::uint64_t id;
    Component* owner;
    std::string name;
    std::function<void()> fn;
    double due;
    double period;
  };
  struct HeapItem {
    double due;
    std::uint64_t id;
  };
  void pushHeap(double due, std::uint64_t id);
  bool waitIsOver(const RoutineTask& task) const;
  void resume(RoutineTask& task);
  void sweepRoutines();

  const Time& time_;
  std::uint64_t nextCallId_ = 1;
  std::unordered_map<std::uint64_t, Call> calls_;
  std::vector<HeapItem> heap_;  // min-heap by (due, id); cancelled ids are skipped lazily
  // Pending call ids by owner and operation name, so look-ups by name stay cheap.
  using IdsByName = std::unordered_map<std::string, std::unordered_set<std::uint64_t>>;
  std::unordered_map<const Component*, IdsByName> callsByOwner_;
  void forget(const Call& call);

  RoutineId nextRoutineId_ = 1;
  std::vector<std::unique_ptr<RoutineTask>> tasks_;
  bool resuming_ = false;
};

}  // namespace engine
