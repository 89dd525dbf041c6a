// Routines: C++20 coroutines owned by a component and stepped by the frame loop.
//   Routine blink() { while (true) { toggle(); co_await WaitSeconds(0.5f); } }
// Waits run on scaled time unless they say otherwise; a routine may co_await another routine,
// which runs to its end before the caller resumes. Build with clang: GCC 12 destroys the
// temporaries of a co_await expression twice when a suspended routine is destroyed.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace curbside {

class Routine;

// What a suspended routine waits for; read by the scheduler.
struct RoutineWait {
  enum class Kind { none, seconds, realtimeSeconds, nextFrame, condition, child };
  Kind kind = Kind::none;
  double duration = 0;  // seconds to wait, counted from the moment of suspension
  std::function<bool()> condition;
  std::coroutine_handle<> child;  // a nested routine to run first
};

class Routine {
 public:
  struct promise_type {
    RoutineWait wait;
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
  explicit Routine(Handle handle) : handle_(handle) {}
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }

  bool valid() const { return static_cast<bool>(handle_); }
  // Hands the coroutine frame to the scheduler, which destroys it when done.
  Handle release() { return std::exchange(handle_, {}); }

  // co_await on a routine runs it as a nested step of the caller.
  bool await_ready() const noexcept { return !handle_; }
  template <class Promise>
  void await_suspend(std::coroutine_handle<Promise> caller) {
    caller.promise().wait = {RoutineWait::Kind::child, 0, {}, release()};
  }
  void await_resume() const noexcept {}

 private:
  Handle handle_;
};

namespace detail {
template <class Promise>
void setWait(std::coroutine_handle<Promise> h, RoutineWait wait) {
  h.promise().wait = std::move(wait);
}
}  // namespace detail

// Resumes once this many seconds of scaled time have passed.
struct WaitSeconds {
  double seconds;
  explicit WaitSeconds(double s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    detail::setWait(h, {RoutineWait::Kind::seconds, seconds, {}, {}});
  }
  void await_resume() const noexcept {}
};

// Resumes after this many seconds of real time, whatever the time scale.
struct WaitSecondsRealtime {
  double seconds;
  explicit WaitSecondsRealtime(double s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    detail::setWait(h, {RoutineWait::Kind::realtimeSeconds, seconds, {}, {}});
  }
  void await_resume() const noexcept {}
};

// Resumes in the routine step of the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    detail::setWait(h, {RoutineWait::Kind::nextFrame, 0, {}, {}});
  }
  void await_resume() const noexcept {}
};

// Resumes in the first routine step (from the next frame on) at which the condition holds.
struct WaitUntil {
  std::function<bool()> condition;
  explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) {
    detail::setWait(h, {RoutineWait::Kind::condition, 0, std::move(condition), {}});
  }
  void await_resume() const noexcept {}
};

// Names a running routine so it can be stopped; 0 is none.
struct RoutineHandle {
  std::uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
};

}  // namespace curbside
