#include "engine/Routine.h"

#include <algorithm>
#include <cmath>

#include "engine/Component.h"
#include "engine/Log.h"
#include "engine/Time.h"

namespace Kelvarin::Engine {

using detail::RoutineTask;
using detail::WaitKind;

namespace {

// Epsilon for comparing accumulated time against a wake-up time.
constexpr double kTimeEpsilon = 1e-9;

std::string ErrorText(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown exception";
  }
}

// The task being resumed on this thread, for WorkScope.
thread_local RoutineTask* runningTask = nullptr;

void SuspendIn(Routine::HandleType h, WaitKind kind) {
  RoutineTask* task = h.promise().task;
  task->scheduler->Suspend(*task, h, kind);
}

}  // namespace

// ---- Routine ----

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (handle_) handle_.destroy();
    handle_ = std::exchange(o.handle_, {});
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

void Routine::await_suspend(HandleType parent) noexcept {
  auto& child = handle_.promise();
  child.task = parent.promise().task;
  child.continuation = parent;
  child.task->resumePoint = handle_;
  child.task->handOff = true;
}

void Routine::await_resume() {
  if (handle_ && handle_.promise().error) std::rethrow_exception(handle_.promise().error);
}

void Routine::FinalAwaiter::await_suspend(HandleType h) noexcept {
  auto& p = h.promise();
  if (p.continuation) {
    p.task->resumePoint = p.continuation;
    p.task->handOff = true;
  }
}

// ---- handles and awaitables ----

bool RoutineHandle::IsRunning() const {
  auto t = task_.lock();
  return t && !t->finished;
}

void RoutineHandle::await_suspend(Routine::HandleType waiter) const {
  RoutineTask* task = waiter.promise().task;
  task->awaited = task_;
  task->scheduler->Suspend(*task, waiter, WaitKind::Routine);
}

void NextFrame::await_suspend(Routine::HandleType h) const { SuspendIn(h, WaitKind::NextFrame); }
void EndOfFrame::await_suspend(Routine::HandleType h) const { SuspendIn(h, WaitKind::EndOfFrame); }

void Seconds::await_suspend(Routine::HandleType h) const {
  RoutineTask* task = h.promise().task;
  task->scheduler->Suspend(*task, h, WaitKind::Seconds);
  task->wakeTime = task->scheduler->Time().time + (std::isnan(seconds) ? 0.0 : seconds);
}

void Until::await_suspend(Routine::HandleType h) {
  RoutineTask* task = h.promise().task;
  task->scheduler->Suspend(*task, h, WaitKind::Until);
  task->until = std::move(predicate);
}

WorkScope::WorkScope() : task_(runningTask) {
  if (task_) ++task_->workScopes;
}

// The routine's frame is destroyed while its task lives (the task ends it), so the
// pointer holds.
WorkScope::~WorkScope() {
  if (task_) --task_->workScopes;
}

// ---- scheduler ----

RoutineScheduler::~RoutineScheduler() { StopAll(); }

void RoutineScheduler::Suspend(RoutineTask& task, std::coroutine_handle<> at, WaitKind kind) {
  task.resumePoint = at;
  task.wait = kind;
  std::uint64_t frame = time_.frameCount;
  task.readyFrame = (kind == WaitKind::EndOfFrame && !inEndOfFrame_) ? frame : frame + 1;
}

RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine, std::string label) {
  auto h = routine.release();
  if (!h) return {};
  auto task = std::make_shared<RoutineTask>();
  task->scheduler = this;
  task->root = h;
  task->resumePoint = h;
  task->owner = &owner;
  task->ownerHandle = Handle<Component>(owner);
  task->label = std::move(label);
  h.promise().task = task.get();
  tasks_.push_back(task);
  Resume(task);
  return RoutineHandle(task);
}

void RoutineScheduler::Resume(std::shared_ptr<RoutineTask> task) {
  if (task->finished) return;
  task->wait = WaitKind::None;
  task->until = nullptr;
  task->running = true;
  RoutineTask* const outer = std::exchange(runningTask, task.get());
  do {
    task->handOff = false;
    task->resumePoint.resume();
  } while (task->handOff);
  runningTask = outer;
  task->running = false;
  if (task->root.done()) {
    auto root = Routine::HandleType::from_address(task->root.address());
    if (auto error = root.promise().error)
      log_.Error("routine of " + task->label + " failed: " + ErrorText(error));
    End(task);
  } else if (task->stopRequested) {
    End(task);
  }
}

void RoutineScheduler::End(std::shared_ptr<RoutineTask> task) {
  if (task->finished) return;
  task->finished = true;
  task->wait = WaitKind::None;
  task->until = nullptr;
  auto root = std::exchange(task->root, {});
  task->resumePoint = {};
  // Destroying the outermost frame destroys the nested routines it was awaiting.
  if (root) root.destroy();
  if (stoppingAll_) return;
  // Wake the routines that waited for this one, within the same frame.
  auto snapshot = tasks_;
  for (auto& other : snapshot)
    if (!other->finished && other->wait == WaitKind::Routine && other->awaited.lock() == task)
      Resume(other);
}

void RoutineScheduler::Stop(const RoutineHandle& handle, const Component* owner) {
  auto task = handle.task_.lock();
  if (!task || task->finished) return;
  if (owner && task->owner != owner) return;
  if (task->running)
    task->stopRequested = true;  // ends when it next suspends
  else
    End(task);
}

void RoutineScheduler::StopAllOf(const Component* owner) {
  // Called for every component torn down: most own no routine, and must not pay for a
  // copy of the whole list.
  if (std::none_of(tasks_.begin(), tasks_.end(), [&](const auto& t) { return t->owner == owner; })) return;
  auto snapshot = tasks_;
  for (auto& task : snapshot)
    if (task->owner == owner) Stop(RoutineHandle(task));
}

void RoutineScheduler::StopAll() {
  stoppingAll_ = true;
  auto snapshot = tasks_;
  for (auto& task : snapshot) {
    if (task->running)
      task->stopRequested = true;
    else
      End(task);
  }
  stoppingAll_ = false;
  Compact();
}

void RoutineScheduler::ResumeFramePhase() {
  auto snapshot = tasks_;
  const std::uint64_t frame = time_.frameCount;
  for (auto& task : snapshot) {
    if (task->finished || frame < task->readyFrame) continue;
    if (!task->ownerHandle) {  // the owner went without stopping us
      End(task);
      continue;
    }
    switch (task->wait) {
      case WaitKind::NextFrame:
        Resume(task);
        break;
      case WaitKind::Seconds:
        if (time_.time + kTimeEpsilon >= task->wakeTime) Resume(task);
        break;
      case WaitKind::Until: {
        bool ready = false;
        try {
          ready = !task->until || task->until();
        } catch (...) {
          // Not rethrown at the co_await: g++ 12 then destroys the temporaries of the
          // co_await expression (the predicate's closure) a second time.
          log_.Error("routine of " + task->label + " failed in its wait condition: " +
                     ErrorText(std::current_exception()));
          End(task);
          break;
        }
        if (ready) Resume(task);
        break;
      }
      case WaitKind::Routine:
        // Normally woken by the awaited routine's end; this catches a routine that
        // awaited one which had already gone.
        if (auto awaited = task->awaited.lock(); !awaited || awaited->finished) Resume(task);
        break;
      default:
        break;
    }
  }
  Compact();
}

void RoutineScheduler::ResumeEndOfFramePhase() {
  inEndOfFrame_ = true;
  auto snapshot = tasks_;
  const std::uint64_t frame = time_.frameCount;
  for (auto& task : snapshot)
    if (!task->finished && task->wait == WaitKind::EndOfFrame && task->readyFrame <= frame)
      Resume(task);
  inEndOfFrame_ = false;
  Compact();
}

std::size_t RoutineScheduler::RunningCount() const {
  return static_cast<std::size_t>(
      std::count_if(tasks_.begin(), tasks_.end(), [](auto& t) { return !t->finished; }));
}

bool RoutineScheduler::ReadyAgain(const RoutineTask& task, int depth) const {
  if (task.finished || !task.ownerHandle) return false;
  switch (task.wait) {
    case WaitKind::NextFrame:
    case WaitKind::EndOfFrame:
      return true;
    case WaitKind::Until:
      try {
        return !task.until || task.until();
      } catch (...) {
        return true;  // the next step ends it and logs why
      }
    case WaitKind::Routine: {
      auto awaited = task.awaited.lock();
      // What a work routine waits for is part of its work.
      return !awaited || awaited->finished || (depth < 8 && ReadyAgain(*awaited, depth + 1));
    }
    default:
      return false;  // seconds: time passes only between drawn frames
  }
}

bool RoutineScheduler::WorkReady() const {
  return std::any_of(tasks_.begin(), tasks_.end(),
                     [this](const auto& t) { return t->workScopes > 0 && ReadyAgain(*t, 0); });
}

void RoutineScheduler::Compact() {
  std::erase_if(tasks_, [](const auto& t) { return t->finished; });
}

}  // namespace Kelvarin::Engine
