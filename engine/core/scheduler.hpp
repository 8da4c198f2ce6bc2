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
  explicit Scheduler(const Time& time);
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  const Time& time() const { return time_; }

  // --- delayed calls ---
  // period <= 0 schedules a single call. Once as many calls have been pending as now,
  // scheduling, firing and cancelling allocate nothing (apart from a function too large
  // to be held in place, which only the first overload copies).
  void schedule(Component* owner, std::string_view name, std::function<void()> call,
                double delay, double period = 0.0);
  // The same for a function that outlives the call, such as an operation of its owner:
  // it is called where it stands.
  void scheduleOperation(Component* owner, std::string_view name, const std::function<void()>& operation,
                         double delay, double period = 0.0);
  void cancel(const Component* owner);
  void cancel(const Component* owner, std::string_view name);
  // Cancels the owner's calls and stops its routines: the owner ends.
  void release(const Component* owner);
  bool isPending(const Component* owner) const;
  bool isPending(const Component* owner, std::string_view name) const;
  std::size_t pendingCount() const { return pending_; }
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
  static constexpr std::uint32_t kNone = ~std::uint32_t{0};  // as Component::firstCall_ starts
  // A slot of calls_; id 0 marks a free one. Slots are reused, strings and all.
  struct Call {
    std::uint64_t id = 0;
    Component* owner = nullptr;
    std::string name;
    std::function<void()> fn;
    const std::function<void()>* operation = nullptr;  // called instead of fn when set
    double due = 0.0;
    double period = 0.0;
    std::uint32_t prevOfOwner = kNone, nextOfOwner = kNone;  // the owner's pending calls
  };
  struct HeapItem {
    double due;
    std::uint64_t id;
    std::uint32_t slot;
  };
  std::uint32_t add(Component* owner, std::string_view name, double delay, double period);
  void free(std::uint32_t slot);
  bool live(const HeapItem& item) const;
  void pushHeap(HeapItem item);
  bool waitIsOver(const RoutineTask& task) const;
  void resume(RoutineTask& task);
  void sweepRoutines();

  const Time& time_;
  std::uint64_t nextCallId_ = 1;
  std::vector<Call> calls_;
  std::vector<std::uint32_t> freeSlots_;
  std::size_t pending_ = 0;
  std::vector<HeapItem> heap_;  // min-heap by (due, id); cancelled ids are skipped lazily
  std::vector<HeapItem> scheduledMeanwhile_;
  // The first of an owner's pending calls is kept on the owner, so that its calls are
  // found without a search and without an index to grow.
  std::uint32_t& firstOf(const Component* owner);
  std::uint32_t firstOf(const Component* owner) const;
  std::uint32_t firstOfNobody_ = kNone;

  RoutineId nextRoutineId_ = 1;
  std::vector<std::unique_ptr<RoutineTask>> tasks_;
  bool resuming_ = false;
};

}  // namespace engine
