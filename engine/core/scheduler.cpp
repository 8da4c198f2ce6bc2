/*
 * Runs delayed calls and routines on the game's clock. A call lives in a slot of calls_, is linked
 * into its owner's list for cancelling, and has an entry in heap_ that orders it by due time.
 * Cancelling frees the slot but leaves the heap entry, which live() later exposes as stale.
 * Routines are kept in tasks_: start() runs one to its first wait, resumeRoutines() continues
 * those whose wait is over, and sweepRoutines() destroys the frames of finished or stopped ones.
 */
#include "engine/core/scheduler.hpp"

#include <algorithm>

#include "engine/core/component.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scratch.hpp"
#include "engine/core/time.hpp"

namespace engine {
namespace {

// Time sums are doubles; this keeps "4 s after" from missing its frame by rounding.
constexpr double kEpsilon = 1e-9;
// A repeating call with a tiny period must not stall a frame while it catches up.
constexpr int kMaxCallsPerFrame = 100000;

// The standard heap keeps its greatest element in front, so comparing by "later" puts the earliest
// there. Equal times go by id: of ids 5 and 8 both due at 2.0, 5 fires first.
bool heapLater(const auto& a, const auto& b) {
  return a.due > b.due || (a.due == b.due && a.id > b.id);
}

}  // namespace

// Room for the calls a level keeps pending, so that its first minutes do not grow the lists.
constexpr std::size_t kCallRoom = 64;

// The heap gets double room because it also holds entries of cancelled calls.
Scheduler::Scheduler(const Time& time) : time_(time) {
  calls_.reserve(kCallRoom);
  freeSlots_.reserve(kCallRoom);
  heap_.reserve(2 * kCallRoom);
  scheduledMeanwhile_.reserve(kCallRoom);
}

Scheduler::~Scheduler() {
  for (auto& t : tasks_)
    if (t->root) t->root.destroy();
}

void Scheduler::pushHeap(HeapItem item) {
  heap_.push_back(item);
  std::push_heap(heap_.begin(), heap_.end(), [](const HeapItem& a, const HeapItem& b) { return heapLater(a, b); });
}

// A freed slot has id 0 and a reused one a new id. The due time must match too, as a repeating
// call keeps its id while its due time moves on.
bool Scheduler::live(const HeapItem& item) const {
  const Call& call = calls_[item.slot];
  return call.id == item.id && call.due == item.due;
}

// Returns an index, not a reference, since calls_ may move when it grows. A negative delay counts
// as 0, and a period of 0 or less means the call fires once. The caller must still fill in fn or
// operation.
std::uint32_t Scheduler::add(Component* owner, std::string_view name, double delay, double period) {
  std::uint32_t slot;
  if (!freeSlots_.empty()) {
    slot = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    slot = static_cast<std::uint32_t>(calls_.size());
    calls_.emplace_back();
  }
  Call& call = calls_[slot];
  call.id = nextCallId_++;
  call.owner = owner;
  call.name.assign(name);
  call.due = time_.time() + std::max(0.0, delay);
  call.period = period > 0.0 ? period : 0.0;
  // First in its owner's list.
  std::uint32_t& first = firstOf(owner);
  call.prevOfOwner = kNone;
  call.nextOfOwner = first;
  if (first != kNone) calls_[first].prevOfOwner = slot;
  first = slot;
  ++pending_;
  pushHeap({call.due, call.id, slot});
  return slot;
}

// The slot must be in use, as it is unlinked from its owner's list here. Setting id to 0 is what
// makes its heap entry stale.
void Scheduler::free(std::uint32_t slot) {
  Call& call = calls_[slot];
  if (call.prevOfOwner != kNone)
    calls_[call.prevOfOwner].nextOfOwner = call.nextOfOwner;
  else
    firstOf(call.owner) = call.nextOfOwner;
  if (call.nextOfOwner != kNone) calls_[call.nextOfOwner].prevOfOwner = call.prevOfOwner;
  call.id = 0;
  call.owner = nullptr;
  call.fn = nullptr;
  call.operation = nullptr;
  call.prevOfOwner = call.nextOfOwner = kNone;
  freeSlots_.push_back(slot);
  --pending_;
}

void Scheduler::schedule(Component* owner, std::string_view name, std::function<void()> call,
                         double delay, double period) {
  const std::uint32_t slot = add(owner, name, delay, period);
  calls_[slot].fn = std::move(call);
}

// Only the address is kept, so the operation must outlive the call or its cancellation.
void Scheduler::scheduleOperation(Component* owner, std::string_view name, const std::function<void()>& operation,
                                  double delay, double period) {
  const std::uint32_t slot = add(owner, name, delay, period);
  calls_[slot].operation = &operation;
}

std::uint32_t& Scheduler::firstOf(const Component* owner) {
  return owner ? owner->firstCall_ : firstOfNobody_;
}

std::uint32_t Scheduler::firstOf(const Component* owner) const {
  return owner ? owner->firstCall_ : firstOfNobody_;
}

void Scheduler::cancel(const Component* owner) {
  while (firstOf(owner) != kNone) free(firstOf(owner));
}

void Scheduler::cancel(const Component* owner, std::string_view name) {
  for (std::uint32_t slot = firstOf(owner); slot != kNone;) {
    // Read before free(), which resets the slot's links.
    const std::uint32_t next = calls_[slot].nextOfOwner;
    if (calls_[slot].name == name) free(slot);
    slot = next;
  }
}

// Scene::endComponent calls this before a component is freed: calls and tasks hold their owner as
// a bare pointer, and the list of calls starts in the component itself.
void Scheduler::release(const Component* owner) {
  cancel(owner);
  stopAll(owner);
}

bool Scheduler::isPending(const Component* owner) const { return firstOf(owner) != kNone; }

bool Scheduler::isPending(const Component* owner, std::string_view name) const {
  for (std::uint32_t slot = firstOf(owner); slot != kNone; slot = calls_[slot].nextOfOwner)
    if (calls_[slot].name == name) return true;
  return false;
}

void Scheduler::runDueCalls() {
  // Without this, calls that are already due, such as those with no delay, would fire during a
  // pause.
  if (time_.timeScale() <= 0.0f) return;
  const double now = time_.time() + kEpsilon;
  const std::uint64_t firstNewId = nextCallId_;
  auto later = [](const HeapItem& a, const HeapItem& b) { return heapLater(a, b); };
  scheduledMeanwhile_.clear();
  int fired = 0;

  while (!heap_.empty() && heap_.front().due <= now && fired < kMaxCallsPerFrame) {
    std::pop_heap(heap_.begin(), heap_.end(), later);
    HeapItem item = heap_.back();
    heap_.pop_back();
    if (!live(item)) continue;  // cancelled or stale
    // Calls added during this run wait for the next one. Otherwise a call that schedules itself
    // again with no delay would keep the loop going until the cap.
    if (item.id >= firstNewId) {
      scheduledMeanwhile_.push_back(item);
      continue;
    }
    // calls_ may grow while the call runs: nothing below holds on to its slot.
    Call& call = calls_[item.slot];
    // A function of the call's own is moved out while it runs (the call may cancel itself);
    // a repeating one gets it back afterwards, so a steady repeat copies nothing.
    const std::function<void()>* operation = call.operation;
    std::function<void()> fn = operation ? nullptr : std::move(call.fn);
    Component* owner = call.owner;
    const bool repeats = call.period > 0.0;
    if (repeats) {
      // Counted from the due time, not from now, so repeats do not drift and a late frame catches
      // up: due at 1.0 with period 0.25, a frame at 1.6 fires it for 1.0, 1.25 and 1.5 and leaves
      // it due at 1.75.
      call.due += call.period;
      pushHeap({call.due, call.id, item.slot});
    } else {
      // Freed before it runs, so a single call no longer counts as pending inside itself and can
      // schedule its successor under the same name.
      free(item.slot);
    }
    ++fired;
    try {
      if (operation)
        (*operation)();
      else if (fn)
        fn();
    } catch (const std::exception& e) {
      log::error("delayed call of ", owner ? owner->typeName() : "?", " threw: ", e.what());
    } catch (...) {
      log::error("delayed call of ", owner ? owner->typeName() : "?", " threw an unknown exception");
    }
    // If the call cancelled itself, the slot is now free or belongs to another call with a
    // different id, and the function must not go back there.
    if (repeats && !operation && calls_[item.slot].id == item.id) calls_[item.slot].fn = std::move(fn);
  }
  for (const HeapItem& item : scheduledMeanwhile_) pushHeap(item);

  // Cancelled entries stay in the heap until popped; keep it from growing without bound.
  if (heap_.size() > 2 * pending_ + 64) {
    // With 10 calls pending this happens above 84 entries. Erasing breaks the heap order, so the
    // heap is rebuilt.
    std::erase_if(heap_, [&](const HeapItem& h) { return !live(h); });
    std::make_heap(heap_.begin(), heap_.end(), later);
  }
}

// The routine runs to its first wait before this returns; an empty Routine gives id 0. The frame
// needs its task pointer before it is resumed, because the waits write through it.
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
  // Copied before the sweep, which may free a task that has already finished.
  RoutineId id = t.id;
  if (!resuming_) sweepRoutines();
  return id;
}

// current may be a nested routine's frame. The running flag keeps a routine from being resumed
// from inside itself and tells sweepRoutines that a frame is on the stack.
void Scheduler::resume(RoutineTask& task) {
  if (task.done || task.stopped || task.running) return;
  task.running = true;
  task.current.resume();
  task.running = false;
  if (task.root.done()) task.done = true;
}

// Only marks the task. A routine that stops itself therefore runs on to its next wait and is not
// resumed after that.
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
        // A condition that throws counts as met, so the error is logged once and not at every
        // check.
        return true;
      }
  }
  return true;
}

void Scheduler::resumeRoutines() {
  resuming_ = true;
  // Routines started while this runs have already run to their first wait.
  const std::size_t count = tasks_.size();
  // Goes by index because a resumed routine may start others and make tasks_ grow. Nothing is
  // removed meanwhile: start, stop and stopAll leave the sweep alone while resuming_ is set.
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
  Scratch<std::unique_ptr<RoutineTask>> scratch;
  std::vector<std::unique_ptr<RoutineTask>>& finished = *scratch;
  // Tasks leave tasks_ before their frames are destroyed, so a sweep set off by a destructor
  // cannot find them a second time.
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
