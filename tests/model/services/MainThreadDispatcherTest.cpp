/*
 * Checks that work queued from any thread runs in order, one item after another, on the thread
 * that drives the engine's frames. A test adds a dispatcher component to an engine object, passes
 * actions or routines to the static Enqueue, then steps the engine with Frame, RunFrames or
 * RunUntil, which drains the queue. Most items report through Record, which keeps their order and
 * notes whether one ran on the wrong thread. The queue outlives a single test, so it has to be
 * empty at the start and is drained at the end. Pause and quit are called directly, with a fake
 * network layer registered.
 */
#include "model/services/MainThreadDispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/Engine.h"
#include "tests/model/services/ServicesTestSupport.h"
#include "model/enums/PartyEnums.h"

namespace Kelvarin::Utils {
namespace {

using Engine::Routine;
using Testing::LoggedEngine;

// Record is public because the free coroutines below call it through a pointer to the fixture.
// They hold that pointer while suspended, so they must not be resumed once the test is over.
class DispatcherTest : public ::testing::Test {
 public:
  void Record(std::string what) {
    std::lock_guard lock(mutex_);
    ran_.push_back(std::move(what));
    // Once false, this stays false, so a single item on the wrong thread is still visible at the
    // end.
    onMain_ = onMain_ && std::this_thread::get_id() == mainThread_;
  }

 protected:
  void SetUp() override {
    // A fatal failure in SetUp skips the test body, so leftover work cannot confuse its results.
    ASSERT_EQ(MainThreadDispatcher::QueuedCount(), 0u) << "an earlier test left work queued";
    mainThread_ = std::this_thread::get_id();
  }
  // Both conditions are needed: an item already taken from the queue no longer counts as queued
  // but may still be running. Without a dispatcher this step is skipped, since Instance would
  // throw.
  void TearDown() override {
    // Leave nothing for the next test.
    if (MainThreadDispatcher::Exists())
      e_.engine->RunUntil([] { return MainThreadDispatcher::QueuedCount() == 0 &&
                                      !MainThreadDispatcher::Instance().IsRunning(); }, 10000);
  }
  MainThreadDispatcher& AddDispatcher(const char* name = "Dispatcher") {
    return e_.engine->CreateObject(name).AddComponent<MainThreadDispatcher>();
  }
  // Returns a copy made under the lock, so the caller can compare it without holding the mutex.
  std::vector<std::string> Ran() {
    std::lock_guard lock(mutex_);
    return ran_;
  }

  LoggedEngine e_;
  std::thread::id mainThread_;
  std::mutex mutex_;
  std::vector<std::string> ran_;
  bool onMain_ = true;
};

TEST_F(DispatcherTest, InstanceNeedsALiveDispatcher) {
  EXPECT_FALSE(MainThreadDispatcher::Exists());
  EXPECT_THROW(MainThreadDispatcher::Instance(), std::runtime_error);
  MainThreadDispatcher& d = AddDispatcher();
  EXPECT_TRUE(MainThreadDispatcher::Exists());
  EXPECT_EQ(&MainThreadDispatcher::Instance(), &d);
  // The dispatcher is expected to be gone only after the next frame; the state between Destroy and
  // Frame is not checked.
  e_.engine->Destroy(&d.GetObject());
  e_.engine->Frame();
  EXPECT_FALSE(MainThreadDispatcher::Exists());
}

TEST_F(DispatcherTest, ActionsFromAnotherThreadRunOnThisOneInOrderOnePerFrame) {
  AddDispatcher();
  std::thread producer([this] {
    // The names are string literals, so the captured pointers stay valid after the producer thread
    // has ended.
    for (const char* name : {"A", "B", "C"})
      MainThreadDispatcher::Enqueue([this, name] { Record(name); });
  });
  // Joining first guarantees that all three actions are queued, which makes the result of each
  // following frame predictable.
  producer.join();
  EXPECT_TRUE(Ran().empty());  // nothing runs on the producer's thread
  e_.engine->Frame();
  EXPECT_EQ(Ran(), (std::vector<std::string>{"A"}));
  e_.engine->Frame();
  EXPECT_EQ(Ran(), (std::vector<std::string>{"A", "B"}));
  e_.engine->Frame();
  EXPECT_EQ(Ran(), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_TRUE(onMain_);
}

TEST_F(DispatcherTest, ManyProducersKeepTheirOrderAndEverythingRunsOnTheMainThread) {
  AddDispatcher();
  constexpr int kThreads = 4, kEach = 60;
  // Holds the producers back until all threads exist, so that their Enqueue calls really overlap.
  std::atomic<bool> go{false};
  std::vector<std::thread> producers;
  // One list per producer: the order between threads is open, but each thread's own numbers must
  // arrive as 0 to 59.
  std::vector<std::vector<int>> seen(kThreads);
  std::atomic<int> done{0};
  for (int t = 0; t < kThreads; ++t)
    producers.emplace_back([&, t] {
      while (!go) std::this_thread::yield();
      // The action captures t and i by value, because i changes while the action waits in the
      // queue.
      for (int i = 0; i < kEach; ++i)
        MainThreadDispatcher::Enqueue([&, t, i] {
          seen[t].push_back(i);  // main thread only: no lock needed
          onMain_ = onMain_ && std::this_thread::get_id() == mainThread_;
          ++done;
        });
    });
  go = true;
  // The main thread drains while the producers are still filling the queue. Headless
  // frames take no time, so the bound is the wall clock, not a frame count.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (done < kThreads * kEach && std::chrono::steady_clock::now() < deadline)
    e_.engine->Frame();
  for (auto& p : producers) p.join();
  // Whatever is left must run while the locals it refers to still exist.
  e_.engine->RunUntil([] { return MainThreadDispatcher::QueuedCount() == 0; }, 100000);
  // One more frame after the count reaches zero gives an item already taken from the queue the
  // chance to finish.
  e_.engine->Frame();
  EXPECT_EQ(done, kThreads * kEach);
  EXPECT_TRUE(onMain_);
  for (int t = 0; t < kThreads; ++t) {
    // Must be fatal, because the loop below indexes up to kEach - 1.
    ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(kEach));
    for (int i = 0; i < kEach; ++i) EXPECT_EQ(seen[t][i], i);
  }
}

// The name is taken by value: the coroutine keeps its own copy, whereas a reference to the
// caller's temporary would dangle after the wait.
Routine WaitSeconds(DispatcherTest* test, double seconds, std::string name) {
  co_await Engine::Seconds(seconds);
  test->Record(name);
}

TEST_F(DispatcherTest, ALongRoutineDelaysEverythingAfterIt) {
  AddDispatcher();
  MainThreadDispatcher::Enqueue(WaitSeconds(this, 2.0, "slow"));
  // A starting value below 2.0 makes the last check fail if the action never runs.
  double quickAt = -1;
  MainThreadDispatcher::Enqueue([&] {
    Record("quick");
    quickAt = e_.engine->Time().time;
  });
  e_.engine->RunUntil([&] { return Ran().size() == 2; }, 1000);
  EXPECT_EQ(Ran(), (std::vector<std::string>{"slow", "quick"}));
  EXPECT_GE(quickAt, 2.0);
}

// Queues an action from inside a running routine, then waits two frames. If the dispatcher ran new
// work at once or alongside, "queued by outer" would land before "outer end".
Routine Chain(DispatcherTest* test) {
  test->Record("outer start");
  MainThreadDispatcher::Enqueue([test] { test->Record("queued by outer"); });
  co_await Engine::NextFrame();
  co_await Engine::NextFrame();
  test->Record("outer end");
}

TEST_F(DispatcherTest, ARoutineQueuedByARoutineRunsAfterItInTheSameDrain) {
  AddDispatcher();
  MainThreadDispatcher::Enqueue(Chain(this));
  e_.engine->RunUntil([&] { return Ran().size() == 3; }, 100);
  EXPECT_EQ(Ran(), (std::vector<std::string>{"outer start", "outer end", "queued by outer"}));
}

// Throws only after a wait, so the exception comes out of a resumed routine and not out of its
// first step.
Routine FailLater(DispatcherTest* test) {
  test->Record("before");
  co_await Engine::NextFrame();
  throw std::runtime_error("routine broke");
}

TEST_F(DispatcherTest, AFailingItemIsLoggedAndTheQueueGoesOn) {
  AddDispatcher();
  MainThreadDispatcher::Enqueue([] { throw std::runtime_error("action broke"); });
  MainThreadDispatcher::Enqueue([this] { Record("after action"); });
  MainThreadDispatcher::Enqueue(FailLater(this));
  MainThreadDispatcher::Enqueue([this] { Record("after routine"); });
  // Four items are queued but three records are expected: the first action throws without
  // recording, while FailLater records "before" and then fails.
  e_.engine->RunUntil([&] { return Ran().size() == 3; }, 100);
  EXPECT_EQ(Ran(), (std::vector<std::string>{"after action", "before", "after routine"}));
  EXPECT_TRUE(e_.captured.Has("MainThreadDispatcher: a queued routine failed: action broke"));
  EXPECT_TRUE(e_.captured.Has("MainThreadDispatcher: a queued routine failed: routine broke"));
}

// The unit's name is never "never", so the wait can end only through the throw from the dead
// handle. "not reached" in the records would mean the routine carried on past it.
Routine WaitOn(DispatcherTest* test, Engine::Handle<Engine::Object> unit) {
  test->Record("waiting");
  // Reads the unit through its handle: once it is gone, the read throws.
  // Named, not a temporary of the co_await: g++ 12 destroys such a temporary twice when
  // the suspended routine is destroyed.
  auto gone = [unit] { return unit->Name() == "never"; };
  co_await Engine::Until(gone);
  test->Record("not reached");
}

Routine Inner() {
  co_await Engine::NextFrame();
  throw std::runtime_error("nested broke");
}

// Has no handler of its own, so the exception from Inner passes through the co_await and out to
// the dispatcher.
Routine OuterOfThrowingNested() { co_await Inner(); }

// Here the throw comes from evaluating the wait condition, not from the routine's own body. The
// lambda is named for the same reason as in WaitOn.
Routine ThrowingCondition() {
  auto broken = []() -> bool { throw std::runtime_error("condition broke"); };
  co_await Engine::Until(broken);
}

// Never finishes by itself, so everything queued behind it waits until the drain is interrupted
// from outside.
Routine Forever(DispatcherTest* test) {
  test->Record("forever");
  for (;;) co_await Engine::NextFrame();
}

// Whatever way a queued routine ends, what was queued after it runs.
TEST_F(DispatcherTest, TheDrainGoesOnAfterEveryAbnormalEnd) {
  MainThreadDispatcher& d = AddDispatcher();
  Engine::Object& unit = e_.engine->CreateObject("unit");
  MainThreadDispatcher::Enqueue(WaitOn(this, Engine::Handle<Engine::Object>(unit)));
  MainThreadDispatcher::Enqueue([this] { Record("after dead handle"); });
  MainThreadDispatcher::Enqueue(OuterOfThrowingNested());
  MainThreadDispatcher::Enqueue([this] { Record("after nested"); });
  MainThreadDispatcher::Enqueue(ThrowingCondition());
  MainThreadDispatcher::Enqueue([this] { Record("after condition"); });
  // Gives WaitOn time to start and block the queue, so the unit disappears in the middle of the
  // wait.
  e_.engine->RunFrames(3);
  e_.engine->Destroy(&unit);
  e_.engine->RunUntil([&] { return Ran().size() == 4; }, 100);
  EXPECT_EQ(Ran(), (std::vector<std::string>{"waiting", "after dead handle", "after nested", "after condition"}));
  EXPECT_TRUE(e_.captured.Has("MainThreadDispatcher: a queued routine failed: nested broke"));

  // The drain stopped from outside, or its object switched off and on again.
  MainThreadDispatcher::Enqueue(Forever(this));
  MainThreadDispatcher::Enqueue([this] { Record("after stop"); });
  // Lets Forever start and hold back "after stop" before the drain is cut off.
  e_.engine->RunFrames(2);
  ASSERT_TRUE(d.IsRunning());
  d.StopAllRoutines();
  // Four earlier records plus "forever" and "after stop" make six. The stopped drain has to start
  // again and drop Forever, or the count stays at five.
  e_.engine->RunUntil([&] { return Ran().size() == 6; }, 10);
  MainThreadDispatcher::Enqueue(Forever(this));
  MainThreadDispatcher::Enqueue([this] { Record("after reactivation"); });
  e_.engine->RunFrames(2);
  // No frame runs between the two calls, so the dispatcher cannot count on a frame spent inactive
  // to notice the switch.
  d.GetObject().SetActive(false);
  d.GetObject().SetActive(true);
  e_.engine->RunUntil([&] { return Ran().size() == 8; }, 10);
  EXPECT_EQ(Ran(), (std::vector<std::string>{"waiting", "after dead handle", "after nested", "after condition",
                                             "forever", "after stop", "forever", "after reactivation"}));
}

// Many queued routines that finish without waiting are run from one drain without
// using up the stack (unoptimised builds resume them one inside the other otherwise).
Routine Instant(int* count) {
  ++*count;
  co_return;
}

TEST_F(DispatcherTest, ManyRoutinesFinishingAtOnceDoNotExhaustTheStack) {
  AddDispatcher();
  int count = 0;
  for (int i = 0; i < 200000; ++i) MainThreadDispatcher::Enqueue(Instant(&count));
  // With a limit of 10, the 200000 routines must share frames, at least 20000 per frame on
  // average. Plain actions, by contrast, take a frame each.
  e_.engine->RunUntil([&] { return count == 200000; }, 10);
  EXPECT_EQ(count, 200000);
}

Routine Made(DispatcherTest* test, std::thread::id* builtOn) {
  *builtOn = std::this_thread::get_id();
  test->Record("made");
  co_return;
}

TEST_F(DispatcherTest, ARoutineMakerIsCalledOnTheMainThread) {
  AddDispatcher();
  std::thread::id builtOn;
  std::thread producer([&] {
    // The lambda returns a Routine, so what is queued is a maker, not a routine that already
    // exists. Calling it is left to the dispatcher; builtOn records the thread on which the body
    // then starts.
    MainThreadDispatcher::Enqueue([this, &builtOn] { return Made(this, &builtOn); });
  });
  producer.join();
  e_.engine->RunUntil([&] { return !Ran().empty(); }, 10);
  EXPECT_EQ(Ran(), std::vector<std::string>{"made"});
  EXPECT_EQ(builtOn, mainThread_);
}

Routine Frames(DispatcherTest* test, int frames, std::string name) {
  test->Record(name + " start");
  for (int i = 0; i < frames; ++i) co_await Engine::NextFrame();
  test->Record(name + " end");
}

TEST_F(DispatcherTest, ASecondDispatcherNeitherReplacesTheFirstNorRunsAlongsideIt) {
  MainThreadDispatcher& first = AddDispatcher("First");
  AddDispatcher("Second");
  EXPECT_EQ(&MainThreadDispatcher::Instance(), &first);
  // "a" spans three frames and "b" one. If the second dispatcher drained the queue too, "b start"
  // would come before "a end".
  MainThreadDispatcher::Enqueue(Frames(this, 3, "a"));
  MainThreadDispatcher::Enqueue(Frames(this, 1, "b"));
  e_.engine->RunUntil([&] { return Ran().size() == 4; }, 100);
  EXPECT_EQ(Ran(), (std::vector<std::string>{"a start", "a end", "b start", "b end"}));
}

TEST_F(DispatcherTest, TheQueueAndTheDispatcherOutliveASceneLoad) {
  e_.engine->RegisterScene("MainMenu", [](Engine::Engine& engine) { engine.CreateObject("Menu"); });
  e_.engine->RegisterScene("World", [](Engine::Engine& engine) { engine.CreateObject("Map"); });
  e_.engine->LoadScene("MainMenu");
  e_.engine->Frame();
  AddDispatcher();
  // The dispatcher was added while MainMenu was loaded, so it has to be kept when World takes
  // over. The routine is queued before the next frame runs.
  e_.engine->LoadScene("World");
  MainThreadDispatcher::Enqueue(Frames(this, 2, "x"));
  e_.engine->RunUntil([&] { return Ran().size() == 2; }, 100);
  EXPECT_EQ(e_.engine->SceneName(), "World");
  EXPECT_TRUE(MainThreadDispatcher::Exists());
  EXPECT_EQ(Ran(), (std::vector<std::string>{"x start", "x end"}));
}

// The network layer as the dispatcher sees it, recording what it is asked.
struct RecordingNetwork : MainThreadDispatcher::NetworkSlot {
  bool connected = true;
  std::vector<Game::PlayerStatusEnum> sent;
  std::vector<std::string> steps;
  // Declared last on purpose: members are built in order and destroyed in reverse, so the slot is
  // registered only once the fields above exist and is released before they go.
  Engine::Registration registration = Register(*this);

  bool IsConnected() const override { return connected; }
  Game::PlayerStatusEnum UserPlayerStatus() const override { return Game::PlayerStatusEnum::Playing; }
  void SetStatus(Game::PlayerStatusEnum s) override { sent.push_back(s); }
  void DisconnectChat() override { steps.push_back("chat"); }
  // Records the step before throwing, so the list shows that it was tried and that the later steps
  // still followed.
  void DisconnectClient() override {
    steps.push_back("client");
    throw std::runtime_error("socket gone");
  }
  void StopServer() override { steps.push_back("server"); }
  void StopDiscovery() override { steps.push_back("discovery"); }
};

TEST_F(DispatcherTest, PauseAndResumeTellTheServerWhileConnected) {
  MainThreadDispatcher& d = AddDispatcher();
  RecordingNetwork net;
  bool& connected = net.connected;
  std::vector<Game::PlayerStatusEnum>& sent = net.sent;

  d.OnApplicationPause(true);
  d.OnApplicationPause(false);
  EXPECT_EQ(sent, (std::vector<Game::PlayerStatusEnum>{Game::PlayerStatusEnum::Busy,
                                                       Game::PlayerStatusEnum::Playing}));
  EXPECT_TRUE(e_.captured.Has("Pause: True"));
  EXPECT_TRUE(e_.captured.Has("Pause: False"));

  // Offline, neither call may send a status.
  connected = false;
  sent.clear();
  d.OnApplicationPause(true);
  d.OnApplicationPause(false);
  EXPECT_TRUE(sent.empty());
}

TEST_F(DispatcherTest, QuitClosesTheNetworkInOrderEvenWhenAStepFails) {
  MainThreadDispatcher& d = AddDispatcher();
  {
    // The inner scope ends the registration, so the second quit below finds no network layer.
    RecordingNetwork net;
    d.OnApplicationQuit();
    EXPECT_EQ(net.steps, (std::vector<std::string>{"chat", "client", "server", "discovery"}));
    // The message must be the very first log line, so adding a dispatcher may not log anything
    // either.
    EXPECT_EQ(e_.captured.Lines().front(), "Application Quit");
  }
  EXPECT_NO_THROW(d.OnApplicationQuit());  // the network layer gone: nothing to close
}

}  // namespace
}  // namespace Kelvarin::Utils
