#pragma once

// Step routines: C++20 coroutines that the frame loop resumes.
//
//   Routine Component::Blink() {
//     while (true) {
//       Flip();
//       co_await Seconds(0.5);       // scaled time
//     }
//   }
//   ...
//   StartRoutine(Blink());
//
// A routine belongs to the component that starts it and dies with it: when the
// component is destroyed, when its object becomes inactive, or when stopped. Started
// routines run at once up to their first co_await. What a routine can wait for:
//
//   co_await NextFrame();        resumes in the routine phase of the next frame
//   co_await EndOfFrame();       resumes after this frame's late updates and drawing
//   co_await Seconds(s);         resumes in the routine phase once s scaled seconds passed
//   co_await Until(predicate);   tested in the routine phase of each following frame
//   co_await OtherRoutine();     runs another routine inside this one, to its end
//   co_await handle;             waits until a separately started routine has ended
//
// Long work (a turn's end, making or loading a world, leaving it) declares itself with a
// `WorkScope` in its routine. While the engine has a work budget, a frame whose work
// routines are ready again (waiting for the next frame or its end, or for a condition
// that already holds) runs further work steps before it is drawn: each a whole frame's
// phases except input from the platform, drawing, and time (no time passes in them, so
// `Seconds` waits for drawn frames). The order of the steps is the same as with one step
// a frame; only fewer of them are drawn. See Engine::SetWorkBudget.
//
// A routine's parameters are copied into its frame, but a lambda's captures are not:
// write routines as member or free functions taking what they need as parameters
// (a capturing lambda would leave the routine reading a dead lambda object).
//
// An exception escaping a routine ends it; the engine logs it with the routine's owner
// and the frame loop goes on. An exception escaping a nested routine reaches the
// co_await that runs it, where the caller may catch it.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Handle.h"

namespace Kelvarin::Engine {

class Component;
class RoutineScheduler;

namespace detail {

enum class WaitKind { None, NextFrame, EndOfFrame, Seconds, Until, Routine };

// One started routine. Shared by the scheduler (owner) and RoutineHandles (weak).
struct RoutineTask {
  RoutineScheduler* scheduler = nullptr;
  std::coroutine_handle<> root;         // the outermost frame, destroyed with the task
  std::coroutine_handle<> resumePoint;  // the innermost suspended frame
  Component* owner = nullptr;           // valid while ownerLife is alive
  Handle<Component> ownerHandle;
  std::string label;  // who owns it, for log lines
  WaitKind wait = WaitKind::None;
  std::uint64_t readyFrame = 0;  // frame waits: not resumed before this frame
  double wakeTime = 0;
  std::function<bool()> until;
  std::weak_ptr<RoutineTask> awaited;
  bool running = false;
  bool handOff = false;   // resumePoint is a frame to run now: a nested routine starting or ending
  bool finished = false;  // ended by completing, throwing or being stopped
  bool stopRequested = false;
  int workScopes = 0;  // > 0: long work, stepped within the frame's budget
};

}  // namespace detail

// The return type of every step routine.
class [[nodiscard]] Routine {
 public:
  struct promise_type;
  using HandleType = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(HandleType h) noexcept;
    void await_resume() const noexcept {}
  };

  struct promise_type {
    detail::RoutineTask* task = nullptr;     // set when started or nested
    std::coroutine_handle<> continuation;  // the routine awaiting this one, if nested
    std::exception_ptr error;

    Routine get_return_object() { return Routine(HandleType::from_promise(*this)); }
    std::suspend_always initial_suspend() const noexcept { return {}; }
    FinalAwaiter final_suspend() const noexcept { return {}; }
    void return_void() const noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }
  };

  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  // Awaiting a routine runs it nested, inside the awaiting routine's task. The hand-offs
  // into and out of it go back through the scheduler's loop rather than straight from
  // frame to frame: unoptimised builds do not make those tail calls, and a routine
  // awaiting thousands of nested routines that finish at once would use up the stack.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  void await_suspend(HandleType parent) noexcept;
  void await_resume();

 private:
  friend class RoutineScheduler;
  explicit Routine(HandleType h) : handle_(h) {}
  HandleType release() { return std::exchange(handle_, {}); }

  HandleType handle_;
};

// A weak reference to a started routine, for stopping it or waiting for its end.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::weak_ptr<detail::RoutineTask> t) : task_(std::move(t)) {}

  // True until the routine completes, throws, is stopped or its owner goes.
  bool IsRunning() const;
  explicit operator bool() const { return IsRunning(); }

  // co_await handle: resumes (at once, within the same frame) when the routine ends.
  bool await_ready() const noexcept { return !IsRunning(); }
  void await_suspend(Routine::HandleType waiter) const;
  void await_resume() const noexcept {}

 private:
  friend class RoutineScheduler;
  std::weak_ptr<detail::RoutineTask> task_;
};

// Awaitables. Awaiting them outside a Routine is not possible by construction.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::HandleType h) const;
  void await_resume() const noexcept {}
};

struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::HandleType h) const;
  void await_resume() const noexcept {}
};

// A wait that is not a number waits no time (it would otherwise never end).
struct Seconds {
  explicit Seconds(double s) : seconds(s) {}
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::HandleType h) const;
  void await_resume() const noexcept {}
};

// The predicate is tested in the routine phase of each following frame. If it throws
// (a handle to something that has gone, say), the whole routine ends, logged with its
// owner, as if the exception had escaped it.
struct Until {
  explicit Until(std::function<bool()> p) : predicate(std::move(p)) {}
  std::function<bool()> predicate;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::HandleType h);
  void await_resume() const noexcept {}
};

// Declared in a routine's body: while it lives, the routine (with the routines nested
// in it) is long work that the frame loop steps within its budget. Outside a routine it
// does nothing.
class WorkScope {
 public:
  WorkScope();
  ~WorkScope();
  WorkScope(const WorkScope&) = delete;
  WorkScope& operator=(const WorkScope&) = delete;

 private:
  detail::RoutineTask* task_;
};

class Log;
struct FrameTime;

// Runs the routines of one Engine. Used by the Engine and by Component; game code
// starts and stops routines through Component.
class RoutineScheduler {
 public:
  RoutineScheduler(const FrameTime& time, Log& log) : time_(time), log_(log) {}
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  RoutineHandle Start(Component& owner, Routine routine, std::string label);
  // With an owner given, stops the routine only if that component owns it.
  void Stop(const RoutineHandle& handle, const Component* owner = nullptr);
  void StopAllOf(const Component* owner);
  void StopAll();

  // Frame phases.
  void ResumeFramePhase();       // next frame, seconds and conditions
  void ResumeEndOfFramePhase();  // end of frame
  void SetInEndOfFrame(bool v) { inEndOfFrame_ = v; }

  std::size_t RunningCount() const;
  // Whether a work routine would go on in another step of this frame: it waits for the
  // next frame or this one's end, for a condition that holds already, or for a routine
  // that would.
  bool WorkReady() const;

  // Used by the awaitables.
  void Suspend(detail::RoutineTask& task, std::coroutine_handle<> at, detail::WaitKind kind);
  const FrameTime& Time() const { return time_; }
  bool InEndOfFrame() const { return inEndOfFrame_; }

 private:
  // By value: starting or ending routines may grow or shrink tasks_ meanwhile.
  void Resume(std::shared_ptr<detail::RoutineTask> task);
  void End(std::shared_ptr<detail::RoutineTask> task);
  void Compact();
  bool ReadyAgain(const detail::RoutineTask& task, int depth) const;

  const FrameTime& time_;
  Log& log_;
  std::vector<std::shared_ptr<detail::RoutineTask>> tasks_;
  bool inEndOfFrame_ = false;
  bool stoppingAll_ = false;
};

}  // namespace Kelvarin::Engine
