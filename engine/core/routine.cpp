/*
 * Moves control between coroutine frames and records, in the RoutineTask they share, what the
 * scheduler has to wait for. Awaiting a Routine makes the child frame current and jumps into it;
 * the child's end jumps back to the parent. The four waits fill in a RoutineWait and suspend, and
 * Scheduler::resume later continues task->current. A frame must belong to a started task before it
 * reaches one of those waits.
 */
#include "engine/core/routine.hpp"

#include "engine/core/component.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scheduler.hpp"
#include "engine/core/time.hpp"

namespace engine {

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = other.handle_;
    other.handle_ = {};
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

// Returning the child's handle enters it at once, without a trip through the scheduler; the
// awaited Routine object still owns the child frame.
std::coroutine_handle<> Routine::await_suspend(Handle caller) noexcept {
  RoutineTask* task = caller.promise().task;
  handle_.promise().task = task;
  handle_.promise().parent = caller;
  if (task) task->current = handle_;
  return handle_;
}

// A stopped task does not go back to the parent, so an exception in a child ends the whole chain
// instead of letting the parent carry on.
std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
  promise_type& p = h.promise();
  RoutineTask* task = p.task;
  if (p.parent && task && !task->stopped) {
    task->current = p.parent;
    return p.parent;
  }
  if (task) task->done = true;
  return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
  std::string owner = task && task->owner ? task->owner->typeName() : std::string("?");
  try {
    throw;
  } catch (const std::exception& e) {
    log::error("routine of ", owner, " ended by an exception: ", e.what());
  } catch (...) {
    log::error("routine of ", owner, " ended by an unknown exception");
  }
  if (task) task->stopped = true;
}

namespace {
RoutineTask& taskOf(Routine::Handle h) { return *h.promise().task; }
}  // namespace

void WaitForSeconds::await_suspend(Routine::Handle h) const {
  RoutineTask& t = taskOf(h);
  t.current = h;
  t.wait = RoutineWait{RoutineWait::Kind::ScaledTime,
                       t.scheduler->time().time() + static_cast<double>(seconds), 0, {}};
}

void WaitForRealSeconds::await_suspend(Routine::Handle h) const {
  RoutineTask& t = taskOf(h);
  t.current = h;
  t.wait = RoutineWait{RoutineWait::Kind::RealTime,
                       t.scheduler->time().unscaledTime() + static_cast<double>(seconds), 0, {}};
}

// Suspending in frame 7 stores 7, and waitIsOver wants a greater count, so the routine goes on in
// frame 8 at the earliest.
void NextFrame::await_suspend(Routine::Handle h) const {
  RoutineTask& t = taskOf(h);
  t.current = h;
  t.wait = RoutineWait{RoutineWait::Kind::Frame, 0.0, t.scheduler->time().frameCount(), {}};
}

void WaitUntil::await_suspend(Routine::Handle h) const {
  RoutineTask& t = taskOf(h);
  t.current = h;
  t.wait = RoutineWait{RoutineWait::Kind::Condition, 0.0, 0, condition};
}

}  // namespace engine
