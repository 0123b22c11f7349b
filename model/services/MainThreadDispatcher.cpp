/*
 * Passes routines from any thread to one coroutine on the main thread through a locked,
 * process-wide queue. Enqueue turns plain actions and factories into routines, so the queue holds
 * a single kind of item. OnUpdate starts Drain when work is waiting and none is under way, and
 * Drain takes items from the front until the queue is empty. Pause and quit notices bypass the
 * queue and call the registered NetworkSlot directly.
 */
#include "model/services/MainThreadDispatcher.h"

#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <stdexcept>

#include "engine/Object.h"
#include "model/services/DevLog.h"
#include "model/services/Utils.h"
#include "model/enums/PartyEnums.h"

namespace Kelvarin::Utils {

namespace {

// The lock is held only around one append or one removal, never while a routine runs,
// so a routine may queue more work.
std::mutex& QueueLock() {
  static std::mutex lock;
  return lock;
}

std::deque<Engine::Routine>& ExecutionQueue() {
  static std::deque<Engine::Routine> queue;
  return queue;
}

Engine::Handle<MainThreadDispatcher>& InstanceHandle() {
  static Engine::Handle<MainThreadDispatcher> instance;
  return instance;
}

// Quitting must reach every step even when one of them fails.
void RunQuitStep(const std::function<void()>& step, const char* what) {
  try {
    step();
  } catch (const std::exception& e) {
    Game::DevLog(std::string("Application Quit: ") + what + " failed: " + Utils::GetExceptionMessage(e),
                 Engine::LogLevel::Error);
  } catch (...) {
    Game::DevLog(std::string("Application Quit: ") + what + " failed", Engine::LogLevel::Error);
  }
}

}  // namespace

void MainThreadDispatcher::Enqueue(Engine::Routine routine) {
  std::lock_guard lock(QueueLock());
  ExecutionQueue().push_back(std::move(routine));
}

void MainThreadDispatcher::Enqueue(std::function<void()> action) {
  Enqueue(RunAction(std::move(action)));
}

std::size_t MainThreadDispatcher::QueuedCount() {
  std::lock_guard lock(QueueLock());
  return ExecutionQueue().size();
}

bool MainThreadDispatcher::Exists() { return static_cast<bool>(InstanceHandle()); }

MainThreadDispatcher& MainThreadDispatcher::Instance() {
  if (!Exists())
    throw std::runtime_error(
        "MainThreadDispatcher: no dispatcher object could be found; add one to the scene");
  return *InstanceHandle();
}

void MainThreadDispatcher::OnCreate() {
  if (Exists()) {
    // Two drains over one queue would run two routines at once: only the first
    // dispatcher drains; this one stays idle.
    Game::DevLog("MainThreadDispatcher: one already exists; " + Describe() + " stays idle",
                 Engine::LogLevel::Warning);
    return;
  }
  InstanceHandle() = Engine::Handle<MainThreadDispatcher>(this);
  GetObject().KeepAcrossSceneLoads();
}

void MainThreadDispatcher::OnUpdate() {
  // Work that arrives just after the count is read is not lost: it stays queued and the next
  // update sees it.
  if (InstanceHandle().Get() != this || drain_.IsRunning() || QueuedCount() == 0) return;
  drain_ = StartRoutine(Drain(), "drain");
}

Engine::Routine MainThreadDispatcher::Drain() {
  for (;;) {
    std::optional<Engine::Routine> next;
    {
      std::lock_guard lock(QueueLock());
      auto& queue = ExecutionQueue();
      if (!queue.empty()) {
        // The routine is moved out and removed under the same lock, then awaited after the block
        // has released it.
        next.emplace(std::move(queue.front()));
        queue.pop_front();
      }
    }
    if (!next) break;
    // Kept per item, so one failure is logged and the loop still reaches the next routine.
    std::exception_ptr failure;
    try {
      co_await std::move(*next);
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure)
      Game::DevLog("MainThreadDispatcher: a queued routine failed: " + Utils::GetExceptionMessage(failure),
                   Engine::LogLevel::Error);
  }
}

Engine::Routine MainThreadDispatcher::RunAction(std::function<void()> action) {
  // Each action that succeeds ends its frame's share of the drain: three queued actions are spread
  // over three frames. One that throws never reaches the wait, and Drain logs it and moves on.
  action();
  co_await Engine::NextFrame();
}

// The callable is a by-value parameter and so lives in this coroutine's frame, which keeps a
// lambda's captures alive until the routine it made has finished.
Engine::Routine MainThreadDispatcher::RunFactory(std::function<Engine::Routine()> makeRoutine) {
  co_await makeRoutine();
}

void MainThreadDispatcher::OnApplicationPause(bool paused) {
  Game::DevLog(std::string("Pause: ") + (paused ? "True" : "False"));
  NetworkSlot* hooks = NetworkSlot::Instance();
  if (!hooks || !hooks->IsConnected()) return;
  if (paused) {
    // The status must be read before Busy replaces it, because resuming sends back the value saved
    // here.
    lastStatus_ = hooks->UserPlayerStatus();
    hooks->SetStatus(Game::PlayerStatusEnum::Busy);
  } else {
    hooks->SetStatus(lastStatus_);
  }
}

void MainThreadDispatcher::OnApplicationQuit() {
  Game::DevLog("Application Quit");
  NetworkSlot* hooks = NetworkSlot::Instance();
  if (!hooks) return;
  // Each step has its own guard, so a failed chat disconnect still lets the client, server and
  // discovery steps run, in this order.
  RunQuitStep([hooks] { hooks->DisconnectChat(); }, "chat disconnect");
  RunQuitStep([hooks] { hooks->DisconnectClient(); }, "client disconnect");
  RunQuitStep([hooks] { hooks->StopServer(); }, "server stop");
  RunQuitStep([hooks] { hooks->StopDiscovery(); }, "discovery stop");
}

}  // namespace Kelvarin::Utils
