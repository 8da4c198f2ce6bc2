#pragma once
// Routines: C++20 coroutines that wait between the steps of a timed sequence.
//
//   engine::Routine IntroScript::glide() {
//     co_await engine::WaitForSeconds{5};      // scaled time; frozen while paused
//     co_await engine::WaitForRealSeconds{1};  // unscaled time; runs during a pause
//     co_await engine::NextFrame{};
//     co_await engine::WaitUntil{[this] { return ready_; }};
//     co_await otherRoutine();                 // runs it to its end first
//   }
//   startRoutine(glide());
//
// GCC 12 destroys a lambda's captures twice when the lambda is written inside the co_await
// expression itself. Lambdas that capture only `this` or references are safe; with value
// captures (a string, a shared_ptr) name the awaiter first:
//     engine::WaitUntil done{[req] { return req->done(); }};
//     co_await done;
// or return it from a function (engine::untilDone does).
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>

namespace engine {

class Scheduler;
struct RoutineTask;
using RoutineId = std::uint64_t;

class Routine {
 public:
  struct promise_type {
    RoutineTask* task = nullptr;          // the started routine this frame belongs to
    std::coroutine_handle<promise_type> parent;  // set while awaited by another routine

    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  bool valid() const { return static_cast<bool>(handle_); }
  // Hands the frame to the scheduler, which destroys it.
  Handle release() {
    Handle h = handle_;
    handle_ = {};
    return h;
  }

  // Awaiting a routine from another runs it to its end before the caller goes on.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  std::coroutine_handle<> await_suspend(Handle caller) noexcept;
  void await_resume() const noexcept {}

 private:
  Handle handle_;
};

// What a suspended routine waits for.
struct RoutineWait {
  enum class Kind { Frame, ScaledTime, RealTime, Condition };
  Kind kind = Kind::Frame;
  double until = 0.0;
  long frame = 0;
  std::function<bool()> condition;
};

struct WaitForSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

struct WaitForRealSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

struct WaitUntil {
  std::function<bool()> condition;
  bool await_ready() const { return condition && condition(); }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

}  // namespace engine
