/*
 * Exercises an engine's frame loop, its clock and the coroutine routines that components start.
 * The tests that run frames build an Engine over a LogCapture, add components, advance by
 * RunFrames, Run or RunUntil, then compare counters, captured log entries or Journal lines. A
 * journal line reads name.event@frame, with frame 0 meaning before the first frame. Together the
 * expected lines fix the order inside a frame: start, update, resumed routines, late update, then
 * routines waiting for the end of the frame. StartRoutine runs a routine at once up to its first
 * suspension, so tick counts are one higher than the number of frames that resumed it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>

#include "engine/Engine.h"
#include "tests/engine/Probe.h"

namespace Kelvarin::Engine {
namespace {

using Testing::Journal;
using Testing::LogCapture;
using Testing::Probe;
using Testing::QuietConfig;

using Lines = std::vector<std::string>;

// ---- the engine context ----

TEST(EngineContext, CurrentIsTheNewestLiveEngineWhateverTheOrderOfDestruction) {
  auto a = std::make_unique<Engine>();
  auto b = std::make_unique<Engine>();
  EXPECT_EQ(Engine::Current(), b.get());
  // Destroying an engine that is not the newest must leave Current alone. Later b goes while the
  // newer c lives, and only when c goes too does Current become null, so an older engine's
  // destructor may not simply clear it.
  a.reset();
  EXPECT_EQ(Engine::Current(), b.get());
  auto c = std::make_unique<Engine>();
  b.reset();
  EXPECT_EQ(Engine::Current(), c.get());
  c.reset();
  EXPECT_EQ(Engine::Current(), nullptr);
}

// ---- callback order of one component ----

TEST(FrameLoop, CallbackOrderOverTwoFrames) {
  // The capture and the journal are declared before the engine, so they are destroyed after it.
  // The probe holds a pointer to the journal and the engine logs to the capture, so both have to
  // outlive the engine's teardown.
  LogCapture capture;
  Journal j;
  Engine engine(QuietConfig(capture));
  Object& o = engine.CreateObject("o");
  o.AddComponent<Probe>(&j, "p", true);
  engine.RunFrames(2);
  // Create and enable happen inside AddComponent, hence @0, while start waits for the first frame
  // and runs just before the first update.
  EXPECT_EQ(j.lines, (Lines{"p.create@0", "p.enable@0", "p.start@1", "p.update@1", "p.late@1",
                            "p.update@2", "p.late@2"}));
}

TEST(FrameLoop, DisabledComponentGetsNoFrameCallsButKeepsItsRoutines) {
  LogCapture capture;
  Journal j;
  Engine engine(QuietConfig(capture));
  Object& o = engine.CreateObject("o");
  Probe& p = o.AddComponent<Probe>(&j, "p", true);
  int ticks = 0;
  struct Ticker {
    static Routine Run(int* ticks) {
      for (;;) {
        ++*ticks;
        co_await NextFrame();
      }
    }
  };
  // The routine belongs to the component but is not tied to its enabled flag: four frames pass,
  // three of them with the probe disabled, and ticks still grows in each.
  p.StartRoutine(Ticker::Run(&ticks));
  engine.RunFrames(1);
  p.SetEnabled(false);
  engine.RunFrames(3);
  EXPECT_EQ(p.updates, 1);
  EXPECT_EQ(p.lateUpdates, 1);
  EXPECT_EQ(ticks, 5);  // the first run at start, then one per frame
  p.SetEnabled(true);
  engine.RunFrames(1);
  EXPECT_EQ(p.updates, 2);
  EXPECT_EQ(j.lines.back(), "p.late@5");
}

// A chunk-like component: enabling marks it for rebuild; it rebuilds in the late phase
// of that frame and disables itself.
class Rebuilder : public Component {
 public:
  int rebuilds = 0;
  std::uint64_t lastFrame = 0;

 protected:
  void OnLateUpdate() override {
    ++rebuilds;
    lastFrame = GetEngine().Time().frameCount;
    // Disabling from inside the callback lets this call finish and takes effect from the next
    // frame on, so one enable gives exactly one rebuild.
    SetEnabled(false);
  }
};

// Enables the rebuilder during the update phase of frame 3. The late phase of the same frame has
// not run yet, so the rebuild must happen in frame 3 and not in frame 4.
class Marker : public Component {
 public:
  Handle<Rebuilder> target;

 protected:
  void OnUpdate() override {
    if (GetEngine().Time().frameCount == 3 && target) target->SetEnabled(true);
  }
};

TEST(FrameLoop, EnableAsMarkForRebuildRunsOnceInTheSameFramesLatePhase) {
  LogCapture capture;
  Engine engine(QuietConfig(capture));
  Object& chunk = engine.CreateObject("chunk");
  Rebuilder& r = chunk.AddComponent<Rebuilder>();
  chunk.AddComponent<Marker>().target = &r;
  engine.RunFrames(5);
  EXPECT_EQ(r.rebuilds, 2);  // the first frame (it starts enabled) and frame 3
  EXPECT_EQ(r.lastFrame, 3u);
  EXPECT_FALSE(r.Enabled());
}

// Per-frame calls follow the class's overrides, not what the first call did.
TEST(FrameLoop, FrameCallsGoOnWhateverTheOverrideCalls) {
  LogCapture capture;
  Engine engine(QuietConfig(capture));
  // Both overrides also call the empty-handed base version. An engine that took a call reaching
  // the base as a sign of no override would drop the component after its first frame, and the
  // counts would stay at 1 instead of 4.
  class CallsBase : public Component {
   public:
    int updates = 0, lates = 0;

   protected:
    void OnUpdate() override {
      ++updates;
      Component::OnUpdate();
    }
    void OnLateUpdate() override {
      ++lates;
      Component::OnLateUpdate();
    }
  };
  class Derived : public CallsBase {};  // inherits the overrides
  class Plain : public Component {};
  Object& o = engine.CreateObject("o");
  CallsBase& a = o.AddComponent<CallsBase>();
  Derived& d = o.AddComponent<Derived>();
  o.AddComponent<Plain>();
  engine.RunFrames(4);
  EXPECT_EQ(a.updates, 4);
  EXPECT_EQ(a.lates, 4);
  EXPECT_EQ(d.updates, 4);
  // Disabling is the way to opt out, and enabling again brings the calls back.
  a.SetEnabled(false);
  engine.RunFrames(2);
  EXPECT_EQ(a.updates, 4);
  // Enabling and then switching the whole object off and on must leave one registration per
  // component, not two. With a single frame run afterwards, a goes from 4 to 5, and d, which
  // missed no frame, goes from 4 over 6 to 7.
  a.SetEnabled(true);
  o.SetActive(false);
  o.SetActive(true);
  engine.RunFrames(1);
  EXPECT_EQ(a.updates, 5);
  EXPECT_EQ(d.updates, 7);
}

// Components enabled again keep their place: calls stay in creation order.
TEST(FrameLoop, ReEnabledComponentsKeepCreationOrder) {
  LogCapture capture;
  Journal j;
  Engine engine(QuietConfig(capture));
  Object& o = engine.CreateObject("o");
  Probe& a = o.AddComponent<Probe>(&j, "a", true);
  o.AddComponent<Probe>(&j, "b", true);
  engine.RunFrames(1);
  a.SetEnabled(false);
  engine.RunFrames(1);
  a.SetEnabled(true);
  j.lines.clear();
  engine.RunFrames(1);
  // Component a sat out frame 2 and was enabled after b was already running, yet it comes before b
  // in both phases. Appending enabled components to the end of the call list would break this.
  EXPECT_EQ(j.lines, (Lines{"a.update@3", "b.update@3", "a.late@3", "b.late@3"}));
}

TEST(FrameLoop, ComponentAddedDuringUpdateJoinsNextFrame) {
  LogCapture capture;
  Journal j;
  Engine engine(QuietConfig(capture));
  class Spawner : public Component {
   public:
    Journal* j = nullptr;
    void OnUpdate() override {
      // The probe is created and enabled in the middle of frame 1, so those lines carry @1. Its
      // start, update and late update all wait for frame 2, which keeps additions made during a
      // phase out of the frame under way.
      if (GetEngine().Time().frameCount == 1) GetObject().AddComponent<Probe>(j, "late", true);
    }
  };
  engine.CreateObject("o").AddComponent<Spawner>().j = &j;
  engine.RunFrames(2);
  EXPECT_EQ(j.lines,
            (Lines{"late.create@1", "late.enable@1", "late.start@2", "late.update@2", "late.late@2"}));
}

TEST(FrameLoop, ExceptionInCallbackIsLoggedAndTheFrameGoesOn) {
  LogCapture capture;
  Journal j;
  Engine engine(QuietConfig(capture));
  class Thrower : public Component {
    void OnUpdate() override { throw std::runtime_error("boom"); }
  };
  Object& o = engine.CreateObject("bad");
  o.AddComponent<Thrower>();
  Probe& p = engine.CreateObject("good").AddComponent<Probe>(&j);
  engine.RunFrames(2);
  EXPECT_EQ(p.updates, 2);
  // One error per frame: a component that throws is neither disabled nor removed, so two frames
  // give two entries. The entry names the owning object and carries the exception's text.
  ASSERT_EQ(capture.errors.size(), 2u);
  EXPECT_NE(capture.errors[0].find("'bad'"), std::string::npos);
  EXPECT_NE(capture.errors[0].find("boom"), std::string::npos);
}

// ---- time ----

TEST(FrameLoop, HeadlessTimeAdvancesByFixedStepUnderTimeScale) {
  LogCapture capture;
  Engine engine(QuietConfig(capture, 0.25));
  // Four frames of 0.25 s give 1.0 s unscaled and, at scale 2, 2.0 s scaled. The realtime value
  // follows the fixed step as well and not the wall clock, which makes the result repeatable.
  engine.SetTimeScale(2);
  engine.RunFrames(4);
  const FrameTime& t = engine.Time();
  EXPECT_EQ(t.frameCount, 4u);
  EXPECT_DOUBLE_EQ(t.unscaledDeltaTime, 0.25);
  EXPECT_DOUBLE_EQ(t.deltaTime, 0.5);
  EXPECT_DOUBLE_EQ(t.unscaledTime, 1.0);
  EXPECT_DOUBLE_EQ(t.time, 2.0);
  EXPECT_DOUBLE_EQ(t.realtimeSinceStartup, 1.0);
}

TEST(FrameLoop, RunUntilStopsWhenThePredicateHolds) {
  LogCapture capture;
  Engine engine(QuietConfig(capture));
  EXPECT_TRUE(engine.RunUntil([&] { return engine.Time().frameCount == 7; }));
  EXPECT_EQ(engine.Time().frameCount, 7u);
  // The second argument caps the number of frames. A predicate that stays false uses up all 3, so
  // the count goes from 7 to 10 and the result is false.
  EXPECT_FALSE(engine.RunUntil([] { return false; }, 3));
  EXPECT_EQ(engine.Time().frameCount, 10u);
}

TEST(FrameLoop, RunEndsOnQuit) {
  LogCapture capture;
  Engine engine(QuietConfig(capture));
  class Quitter : public Component {
    void OnUpdate() override {
      if (GetEngine().Time().frameCount == 5) GetEngine().Quit();
    }
  };
  engine.CreateObject("q").AddComponent<Quitter>();
  // Run returns the number of frames it ran, counting the one in which Quit was called. The quit
  // request persists, so a second Run returns 0 without starting a frame.
  EXPECT_EQ(engine.Run(), 5u);
  EXPECT_EQ(engine.Run(10), 0u);
}

// ---- routine ordering, table-driven ----

struct RoutineCase {
  const char* name;
  // A plain function pointer, called with the probe as owner. The expected lines mix the routine's
  // own marks with the probe's update and late update lines.
  Routine (*routine)(Probe* p);
  double timeScale;
  int frames;
  Lines expected;
};

Routine NextFrames(Probe* p) {
  p->Mark("a");
  co_await NextFrame();
  p->Mark("b");
  co_await NextFrame();
  p->Mark("c");
}

Routine EndOfFrames(Probe* p) {
  p->Mark("a");
  co_await EndOfFrame();
  p->Mark("eof");
  co_await EndOfFrame();  // awaited at the end of a frame: the end of the next one
  p->Mark("eof2");
  co_await NextFrame();
  p->Mark("next");
}

Routine OneSecond(Probe* p) {
  p->Mark("wait");
  co_await Seconds(1.0);
  p->Mark("woke");
}

// Inner has one suspension, so each await of it costs its caller one frame. In frame 2 a single
// resume carries on from inner.b through outer.b to the second inner.a, without waiting for
// another frame in between.
Routine Inner(Probe* p) {
  p->Mark("inner.a");
  co_await NextFrame();
  p->Mark("inner.b");
}

Routine Outer(Probe* p) {
  p->Mark("outer.a");
  co_await Inner(p);
  p->Mark("outer.b");
  co_await Inner(p);
  p->Mark("outer.c");
}

Routine Waiter(Probe* p) {
  p->Mark("a");
  auto third = [p] { return p->GetEngine().Time().frameCount >= 3; };
  co_await Until(third);
  p->Mark("b");
}

// The co_return is what makes this a coroutine. It has no suspension, so a caller that awaits it
// carries on in the same frame.
Routine Immediate(Probe* p) {
  p->Mark("done");
  co_return;
}

Routine OuterOfImmediate(Probe* p) {
  co_await Immediate(p);
  p->Mark("after");
}

Routine Slow(Probe* p) {
  co_await NextFrame();
  co_await NextFrame();
  p->Mark("slow.end");
}

Routine AwaitsHandle(Probe* p) {
  // Started as a routine of its own, Slow runs up to its first await before "waiting" is marked.
  // Its two waits end in frame 3, and the awaiting routine resumes in that same routine phase,
  // right after slow.end.
  RoutineHandle other = p->StartRoutine(Slow(p));
  p->Mark("waiting");
  co_await other;
  p->Mark("resumed");
}

class RoutineOrder : public ::testing::TestWithParam<RoutineCase> {};

// The probe records its frame calls too, so each line shows where in the frame the
// routine resumed. Routines start from the probe's first-frame call (frame 1).
TEST_P(RoutineOrder, ResumesInTheRightPhase) {
  const RoutineCase& c = GetParam();
  LogCapture capture;
  Journal j;
  Engine engine(QuietConfig(capture, 0.1));
  engine.SetTimeScale(c.timeScale);
  class Starter : public Probe {
   public:
    using Probe::Probe;
    Routine (*routine)(Probe*) = nullptr;
    // Replaces the probe's own OnStart, which is why no p.start line appears in the expected
    // lists. The routine's first marks come before p.update@1 because start precedes update.
    void OnStart() override { StartRoutine(routine(this)); }
  };
  Starter& s = engine.CreateObject("o").AddComponent<Starter>(&j, "p", true);
  // Has to be set before the first frame, since OnStart calls through this pointer and it is null
  // until now. Clearing the journal drops the create and enable lines, so the lists begin at frame
  // 1.
  s.routine = c.routine;
  j.lines.clear();
  engine.RunFrames(c.frames);
  EXPECT_EQ(j.lines, c.expected) << c.name;
  EXPECT_TRUE(capture.errors.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RoutineOrder,
    ::testing::Values(
        RoutineCase{"next frame resumes before late update", NextFrames, 1, 3,
                    {"a@1", "p.update@1", "p.late@1", "p.update@2", "b@2", "p.late@2",
                     "p.update@3", "c@3", "p.late@3"}},
        RoutineCase{"end of frame comes after late update", EndOfFrames, 1, 3,
                    {"a@1", "p.update@1", "p.late@1", "eof@1", "p.update@2", "p.late@2",
                     "eof2@2", "p.update@3", "next@3", "p.late@3"}},
        RoutineCase{"seconds count scaled time", OneSecond, 2.0, 6,
                    // 0.2 scaled seconds per frame: started at 0.2, woken at 1.2
                    {"wait@1", "p.update@1", "p.late@1", "p.update@2", "p.late@2",
                     "p.update@3", "p.late@3", "p.update@4", "p.late@4", "p.update@5",
                     "p.late@5", "p.update@6", "woke@6", "p.late@6"}},
        RoutineCase{"nested routine runs inside and resumes its caller at once", Outer, 1, 3,
                    {"outer.a@1", "inner.a@1", "p.update@1", "p.late@1", "p.update@2",
                     "inner.b@2", "outer.b@2", "inner.a@2", "p.late@2", "p.update@3",
                     "inner.b@3", "outer.c@3", "p.late@3"}},
        RoutineCase{"condition is tested in the routine phase", Waiter, 1, 3,
                    {"a@1", "p.update@1", "p.late@1", "p.update@2", "p.late@2",
                     "p.update@3", "b@3", "p.late@3"}},
        RoutineCase{"awaiting a routine that ends at once does not suspend", OuterOfImmediate,
                    1, 1, {"done@1", "after@1", "p.update@1", "p.late@1"}},
        RoutineCase{"awaiting a started routine resumes when it ends", AwaitsHandle, 1, 3,
                    {"waiting@1", "p.update@1", "p.late@1", "p.update@2", "p.late@2",
                     "p.update@3", "slow.end@3", "resumed@3", "p.late@3"}}),
    [](const auto& info) {
      // Googletest accepts only letters, digits and underscores in a parameter name, so "next
      // frame resumes before late update" becomes next_frame_resumes_before_late_update. Case
      // names must stay distinct after this replacement. The cast is needed because isalnum is
      // undefined for negative char values.
      std::string n = info.param.name;
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

// ---- routine lifetime ----

Routine Forever(int* ticks) {
  for (;;) {
    ++*ticks;
    co_await NextFrame();
  }
}

struct LifetimeCase {
  const char* name;
  // One way of ending the routine, given everything it might act on. The lambdas below capture
  // nothing, which lets them convert to this pointer type.
  void (*end)(Engine& engine, Object& o, Component& c, RoutineHandle& h);
};

class RoutineLifetime : public ::testing::TestWithParam<LifetimeCase> {};

TEST_P(RoutineLifetime, RoutineStopsAndStaysStopped) {
  LogCapture capture;
  Engine engine(QuietConfig(capture));
  Object& parent = engine.CreateObject("parent");
  Object& o = engine.CreateObject("o", &parent);
  class Holder : public Component {};
  Holder& c = o.AddComponent<Holder>();
  int ticks = 0;
  RoutineHandle h = c.StartRoutine(Forever(&ticks));
  engine.RunFrames(2);
  // One run at the start plus two frames. Asserting this and IsRunning first makes sure the
  // routine was alive, otherwise the checks after the stop would hold without proving anything.
  ASSERT_EQ(ticks, 3);
  ASSERT_TRUE(h.IsRunning());
  GetParam().end(engine, o, c, h);
  engine.RunFrames(3);
  EXPECT_FALSE(h.IsRunning()) << GetParam().name;
  EXPECT_LE(ticks, 4) << GetParam().name;  // at most the frame of the stop itself
  // The handle reporting a stop is not enough: the scheduler must also have let go of the routine,
  // whichever case ended it. The handle is still queried after its component or object was
  // destroyed, so it may not depend on either.
  EXPECT_EQ(engine.Routines().RunningCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RoutineLifetime,
    ::testing::Values(
        LifetimeCase{"StopOne", [](Engine&, Object&, Component& c, RoutineHandle& h) {
                       c.StopRoutine(h);
                     }},
        LifetimeCase{"StopAll", [](Engine&, Object&, Component& c, RoutineHandle&) {
                       c.StopAllRoutines();
                     }},
        LifetimeCase{"ObjectDeactivated", [](Engine&, Object& o, Component&, RoutineHandle&) {
                       o.SetActive(false);
                     }},
        LifetimeCase{"ParentDeactivated", [](Engine&, Object& o, Component&, RoutineHandle&) {
                       o.Parent()->SetActive(false);
                     }},
        LifetimeCase{"ComponentDestroyed", [](Engine&, Object&, Component& c, RoutineHandle&) {
                       c.Destroy();
                     }},
        LifetimeCase{"ObjectDestroyed", [](Engine& e, Object& o, Component&, RoutineHandle&) {
                       e.Destroy(&o);
                     }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Routines, DisablingTheComponentDoesNotStopThem) {
  LogCapture capture;
  Engine engine(QuietConfig(capture));
  class Holder : public Component {};
  Holder& c = engine.CreateObject("o").AddComponent<Holder>();
  int ticks = 0;
  RoutineHandle h = c.StartRoutine(Forever(&ticks));
  c.SetEnabled(false);
  engine.RunFrames(2);
  EXPECT_TRUE(h.IsRunning());
  EXPECT_EQ(ticks, 3);
}

TEST(Routines, NotStartedOnInactiveObject) {
  LogCapture capture;
  Engine engine(QuietConfig(capture));
  class Holder : public Component {};
  Object& o = engine.CreateObject("o");
  Holder& c = o.AddComponent<Holder>();
  o.SetActive(false);
  int ticks = 0;
  RoutineHandle h = c.StartRoutine(Forever(&ticks));
  EXPECT_FALSE(h.IsRunning());
  // Not even the part before the first suspension runs: the body stays untouched, the caller gets
  // a handle that is not running, and one warning is logged.
  EXPECT_EQ(ticks, 0);
  EXPECT_EQ(capture.warnings.size(), 1u);
}

// Takes a pointer to the handle because the handle exists only once StartRoutine has returned. The
// first await guarantees that the test has assigned it before *self is read in the next frame.
Routine StopsItself(Component* c, RoutineHandle* self, int* after) {
  co_await NextFrame();
  c->StopRoutine(*self);
  ++*after;  // still runs: the routine ends at its next suspension
  co_await NextFrame();
  ++*after;
}

TEST(Routines, StoppingItselfEndsAtTheNextSuspension) {
  LogCapture capture;
  Engine engine(QuietConfig(capture));
  class Holder : public Component {};
  Holder& c = engine.CreateObject("o").AddComponent<Holder>();
  RoutineHandle h;
  int after = 0;
  h = c.StartRoutine(StopsItself(&c, &h, &after));
  engine.RunFrames(3);
  EXPECT_EQ(after, 1);
  EXPECT_FALSE(h.IsRunning());
}

Routine Throws(Probe* p) {
  co_await NextFrame();
  p->Mark("before");
  throw std::runtime_error("routine broke");
}

Routine CatchesNested(Probe* p) {
  try {
    co_await Throws(p);
  } catch (const std::runtime_error&) {
    p->Mark("caught");
  }
}

TEST(Routines, ExceptionIsLoggedWithOwnerAndLoopGoesOn) {
  LogCapture capture;
  Journal j;
  Engine engine(QuietConfig(capture));
  Probe& bad = engine.CreateObject("Broken").AddComponent<Probe>(&j, "bad");
  Probe& good = engine.CreateObject("Fine").AddComponent<Probe>(&j, "good");
  // The second argument names the routine, and that name must appear in the error next to the
  // owning object's name and the exception text.
  RoutineHandle h = bad.StartRoutine(Throws(&bad), "Throws");
  int ticks = 0;
  good.StartRoutine(Forever(&ticks));
  engine.RunFrames(3);
  EXPECT_FALSE(h.IsRunning());
  // The other object's routine is unaffected by the failure: one run at the start plus three
  // frames.
  EXPECT_EQ(ticks, 4);
  ASSERT_EQ(capture.errors.size(), 1u);
  EXPECT_NE(capture.errors[0].find("'Broken'"), std::string::npos) << capture.errors[0];
  EXPECT_NE(capture.errors[0].find("Throws"), std::string::npos) << capture.errors[0];
  EXPECT_NE(capture.errors[0].find("routine broke"), std::string::npos) << capture.errors[0];
}

TEST(Routines, NestedExceptionReachesTheAwaitingRoutine) {
  LogCapture capture;
  Journal j;
  Engine engine(QuietConfig(capture));
  Probe& p = engine.CreateObject("o").AddComponent<Probe>(&j, "p");
  j.lines.clear();
  RoutineHandle h = p.StartRoutine(CatchesNested(&p));
  engine.RunFrames(2);
  // The routine starts before any frame, so its NextFrame wait ends in frame 1. Throws fails
  // there, and the exception surfaces at the co_await in its caller within the same resume. Since
  // it is caught, nothing is logged. The probe was added without the true flag, so its update and
  // late update leave no lines.
  EXPECT_EQ(j.lines, (Lines{"p.start@1", "before@1", "caught@1"}));
  EXPECT_FALSE(h.IsRunning());
  EXPECT_TRUE(capture.errors.empty());
}

Routine WaitsOnCondition(Probe* p, Handle<Object> target) {
  // Named, not a temporary of the co_await: g++ 12 destroys such a temporary twice when
  // the suspended routine is destroyed.
  auto gone = [target] { return target->Name() == "never"; };
  co_await Until(gone);
  p->Mark("not reached");
}

TEST(Routines, ExceptionFromAWaitConditionEndsTheRoutineLogged) {
  LogCapture capture;
  Journal j;
  Engine engine(QuietConfig(capture));
  Probe& p = engine.CreateObject("o").AddComponent<Probe>(&j, "p");
  Object& target = engine.CreateObject("target");
  engine.RunFrames(1);
  j.lines.clear();
  RoutineHandle h = p.StartRoutine(WaitsOnCondition(&p, Handle<Object>(target)));
  engine.RunFrames(1);
  target.Destroy();
  engine.RunFrames(3);
  EXPECT_TRUE(j.lines.empty());
  EXPECT_FALSE(h.IsRunning());
  // Three frames run after the target is gone but only one error appears, so the routine is
  // dropped at the first failing test and not tried again.
  ASSERT_EQ(capture.errors.size(), 1u);
  EXPECT_NE(capture.errors[0].find("failed in its wait condition"), std::string::npos);
}

Routine WaitsSeconds(int* done, double seconds) {
  co_await Seconds(seconds);
  ++*done;
}

TEST(Routines, NotANumberNeitherPoisonsTimeNorWaitsForEver) {
  LogCapture capture;
  Engine engine(QuietConfig(capture));
  class Holder : public Component {};
  Holder& c = engine.CreateObject("o").AddComponent<Holder>();
  engine.SetTimeScale(2);
  // Each non-finite scale is refused with a warning and the earlier scale of 2 stays. Accepting
  // one would make the accumulated time non-finite for good.
  for (double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) engine.SetTimeScale(bad);
  EXPECT_EQ(engine.Time().timeScale, 2);
  EXPECT_EQ(capture.warnings.size(), 2u);
  int done = 0;
  // Ordered comparisons with NaN are false, so a due time of NaN would never count as reached.
  // Both waits must finish within the four frames, which cover 4 * 2/60 = 0.133 s.
  c.StartRoutine(WaitsSeconds(&done, std::nan("")));
  c.StartRoutine(WaitsSeconds(&done, 0.1));
  engine.RunFrames(4);  // 4 frames of 1/60 s at scale 2 pass 0.1 s
  EXPECT_EQ(done, 2);
  EXPECT_TRUE(std::isfinite(engine.Time().time));
}

Routine Nothing() { co_return; }

Routine AwaitsManyInstant(int count, int* done) {
  for (int i = 0; i < count; ++i) co_await Nothing();
  *done = 1;
}

// Unoptimised builds resume frame inside frame unless the scheduler does the hand-offs.
TEST(Routines, ManyNestedRoutinesThatFinishAtOnceKeepTheStackFlat) {
  LogCapture capture;
  Engine engine(QuietConfig(capture));
  class Holder : public Component {};
  Holder& c = engine.CreateObject("o").AddComponent<Holder>();
  int done = 0;
  c.StartRoutine(AwaitsManyInstant(300000, &done));
  // Checked without running a frame: none of the 300000 awaits suspends for a frame, so all of
  // them complete inside StartRoutine. If each finished routine resumed its caller through a
  // nested call, the stack would grow with the count.
  EXPECT_EQ(done, 1);
}

Routine AwaitsThenMarks(Probe* p, RoutineHandle other) {
  co_await other;
  p->Mark("released");
}

TEST(Routines, AwaitingAStoppedRoutineResumes) {
  LogCapture capture;
  Journal j;
  Engine engine(QuietConfig(capture));
  Probe& p = engine.CreateObject("o").AddComponent<Probe>(&j, "p");
  j.lines.clear();
  int ticks = 0;
  RoutineHandle forever = p.StartRoutine(Forever(&ticks));
  RoutineHandle waiter = p.StartRoutine(AwaitsThenMarks(&p, forever));
  engine.RunFrames(2);
  EXPECT_TRUE(waiter.IsRunning());
  p.StopRoutine(forever);
  // No frame runs between the stop and this check, so StopRoutine itself resumes the waiter, still
  // in frame 2. Stopping counts as ending for whoever awaits the handle; otherwise the waiter
  // would hang for good.
  EXPECT_EQ(j.lines, (Lines{"p.start@1", "released@2"}));
  EXPECT_FALSE(waiter.IsRunning());
}

TEST(Routines, EngineTeardownWithRunningRoutinesIsClean) {
  LogCapture capture;
  int ticks = 0;
  {
    // The inner scope destroys the engine while one routine waits for the next frame and another
    // for 100 seconds. ticks lives outside it because the routine holds a pointer to it.
    Engine engine(QuietConfig(capture));
    class Holder : public Component {};
    Holder& c = engine.CreateObject("o").AddComponent<Holder>();
    c.StartRoutine(Forever(&ticks));
    // The closure is a temporary that is gone after this statement. That is fine only because it
    // captures nothing: a coroutine lambda reads its captures through the closure, not from its
    // own frame.
    c.StartRoutine([]() -> Routine { co_await Seconds(100); }());
    engine.RunFrames(1);
  }
  // One run at the start and one frame. Teardown must destroy the suspended routine without
  // resuming it, which would make this 3.
  EXPECT_EQ(ticks, 2);
}

}  // namespace
}  // namespace Kelvarin::Engine
