#pragma once
// Carries work from the network threads to the main thread. Read threads never touch
// the game: they queue a routine here, and the dispatcher runs the queued routines on
// the main thread in the update phase, one at a time, each to its end, in queue order.
//
// The queue is shared by the whole process and survives scene loads, as does the first
// dispatcher object created (the one Instance() returns). A routine that throws (in its
// body, a nested routine or a wait condition) is logged and the queue goes on with the
// next.
#include <concepts>
#include <cstddef>
#include <functional>
#include <string>
#include <type_traits>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Routine.h"
#include "engine/Slot.h"
#include "model/enums/PartyEnums.h"

namespace Kelvarin::Utils {

class MainThreadDispatcher : public Engine::Component {
 public:
  // What the dispatcher asks of the network layer when the application is paused,
  // resumed or quits; the network layer registers it while it lives.
  class NetworkSlot : public Engine::Upward<NetworkSlot, "NetworkSlot"> {
   public:
    virtual ~NetworkSlot() = default;
    virtual bool IsConnected() const = 0;                         // protocol client is up
    virtual Game::PlayerStatusEnum UserPlayerStatus() const = 0;  // the user's player's status
    virtual void SetStatus(Game::PlayerStatusEnum status) = 0;    // sends "C09"
    virtual void DisconnectChat() = 0;
    virtual void DisconnectClient() = 0;
    virtual void StopServer() = 0;
    virtual void StopDiscovery() = 0;
  };

  // Any thread.
  static void Enqueue(Engine::Routine routine);
  // A plain action; it runs, then the drain waits for the next frame.
  static void Enqueue(std::function<void()> action);
  // A callable that makes the routine: it is called on the main thread when its turn
  // comes (so what it builds never crosses threads half-made).
  template <class F>
    requires std::is_invocable_r_v<Engine::Routine, F&>
  static void Enqueue(F&& makeRoutine) {
    Enqueue(RunFactory(std::function<Engine::Routine()>(std::forward<F>(makeRoutine))));
  }
  // Routines waiting (main thread or tests).
  static std::size_t QueuedCount();

  static bool Exists();
  // The live dispatcher; throws std::runtime_error when there is none.
  static MainThreadDispatcher& Instance();

  // The platform's pause (true) and resume (false) notice, and its quit notice.
  void OnApplicationPause(bool paused);
  void OnApplicationQuit();

  // A drain is under way. A drain that ended in any way (its routine stopped, its object
  // deactivated) is started again by the next update that finds work queued.
  bool IsRunning() const { return drain_.IsRunning(); }
  Game::PlayerStatusEnum LastStatus() const { return lastStatus_; }

 protected:
  void OnCreate() override;
  void OnUpdate() override;

 private:
  Engine::Routine Drain();
  static Engine::Routine RunAction(std::function<void()> action);
  static Engine::Routine RunFactory(std::function<Engine::Routine()> makeRoutine);

  Engine::RoutineHandle drain_;
  Game::PlayerStatusEnum lastStatus_ = Game::PlayerStatusEnum::None;
};

}  // namespace Kelvarin::Utils
