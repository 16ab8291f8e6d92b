#pragma once
// Resumable routines on C++20 coroutines. A routine is started by a component and runs inside
// the frame loop: `co_await NextFrame{}`, `co_await WaitForSeconds{s}`,
// `co_await WaitForSecondsRealtime{s}`, `co_await WaitForEndOfFrame{}`,
// `co_await WaitUntil{pred}` and `co_await otherRoutine` (runs it to its end first).
#include <coroutine>
#include <exception>
#include <functional>
#include <utility>

namespace Engine {

enum class WaitKind { None, NextFrame, GameSeconds, RealSeconds, EndOfFrame, Until, Child };

class Routine {
public:
  struct promise_type {
    WaitKind wait = WaitKind::None;
    double until = 0;           // clock value to reach for the timed waits
    long long readyFrame = 0;   // first frame the routine may run again
    std::function<bool()> condition;
    std::coroutine_handle<promise_type> child;  // nested routine being awaited
    std::coroutine_handle<promise_type> parent;
    std::exception_ptr error;

    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle(h) {}
  Routine(Routine&& o) noexcept : handle(std::exchange(o.handle, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Destroy();
      handle = std::exchange(o.handle, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Destroy(); }

  bool Valid() const { return bool(handle); }
  bool Done() const { return !handle || handle.done(); }
  Handle Release() { return std::exchange(handle, {}); }

  // Awaiting a routine runs it as a child of the awaiting one.
  struct ChildAwaiter {
    Handle child;
    bool await_ready() const noexcept { return !child || child.done(); }
    void await_suspend(Handle parent) noexcept {
      parent.promise().wait = WaitKind::Child;
      parent.promise().child = child;
      child.promise().parent = parent;
    }
    void await_resume() {
      if (child && child.promise().error) std::rethrow_exception(child.promise().error);
    }
  };
  // The awaited routine is owned by the awaiting frame; this temporary keeps it alive.
  ChildAwaiter operator co_await() && { return ChildAwaiter{handle}; }

private:
  void Destroy() {
    if (handle) handle.destroy();
    handle = {};
  }
  Handle handle;
};

// Timing of the awaitables is resolved by the scheduler (Scene), which reads the clocks.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};
struct WaitForEndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};
struct WaitForSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};
struct WaitForSecondsRealtime {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};
struct WaitUntil {
  std::function<bool()> condition;
  bool await_ready() const { return condition(); }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};
struct WaitWhile {
  std::function<bool()> condition;
  bool await_ready() const { return !condition(); }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

// What StartCoroutine returns: identifies a running routine for StopCoroutine.
struct RoutineHandle {
  unsigned long long id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const RoutineHandle&) const = default;
};

}  // namespace Engine
