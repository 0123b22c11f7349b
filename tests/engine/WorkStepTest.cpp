// Work steps: long work goes on within a frame while its budget lasts, in the order it
// would take with one step a frame, and what the player watches still gets its frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/Input.h"
#include "tests/engine/Probe.h"

namespace Kelvarin::Engine {
namespace {

using Lines = std::vector<std::string>;

// Counts the frames drawn.
class CountingBackend : public HeadlessBackend {
 public:
  explicit CountingBackend(int& draws) : draws_(draws) {}
  void Draw(Engine&) override { ++draws_; }

 private:
  int& draws_;
};

// Writes down, in order, its updates (with the key's state) and its routines' steps.
class Worker : public Component {
 public:
  Lines* lines = nullptr;
  bool noteUpdates = true;
  int keyDowns = 0;

  // `steps` steps; the work ones hold a WorkScope. Odd steps wait for the frame's end.
  Routine Steps(std::string name, int steps, bool work) {
    std::optional<WorkScope> scope;
    if (work) scope.emplace();
    for (int i = 0; i < steps; ++i) {
      lines->push_back(name + std::to_string(i));
      if (i % 2) co_await EndOfFrame();
      else co_await NextFrame();
    }
    lines->push_back(name + " end");
  }
  // A nested routine runs in its caller's work.
  Routine Nested(std::string name, int steps) {
    const WorkScope scope;
    co_await Steps(name, steps, false);
  }
  // Two bursts of work around a timed wait.
  Routine Timed(double seconds) {
    const WorkScope scope;
    for (int i = 0; i < 5; ++i) co_await NextFrame();
    timeBefore = GetEngine().Time().time;
    co_await Seconds(seconds);
    for (int i = 0; i < 5; ++i) co_await NextFrame();
    done = true;
  }
  // Ten steps; a frame demanded at some, a watch held over others.
  Routine Watched(std::vector<int> demands, int watchFrom, int watchTo) {
    const WorkScope scope;
    Engine::FrameWatch watch;
    co_await NextFrame();  // the first step in a frame too
    for (int i = 0; i < 10; ++i) {
      if (i == watchFrom) watch = GetEngine().WatchFrames();
      if (i == watchTo) watch.Release();
      if (std::find(demands.begin(), demands.end(), i) != demands.end()) GetEngine().DemandFrame();
      framesAtStep.push_back(GetEngine().FramesShown());
      co_await NextFrame();
    }
    done = true;
  }
  double timeBefore = -1;
  bool done = false;
  std::vector<std::uint64_t> framesAtStep;

 protected:
  void OnUpdate() override {
    if (GetEngine().GetInput().GetKeyDown(Key::Space)) ++keyDowns;
    if (noteUpdates && lines) lines->push_back("u");
  }
};

struct Rig {
  int draws = 0;
  Testing::LogCapture capture;
  std::unique_ptr<Engine> engine;
  Worker* worker = nullptr;
  Lines lines;
  explicit Rig(double budget) {
    EngineConfig config;
    config.log = &capture.log;
    config.backend = std::make_unique<CountingBackend>(draws);
    engine = std::make_unique<Engine>(std::move(config));
    engine->SetWorkBudget(budget);
    worker = &engine->CreateObject("w").AddComponent<Worker>();
    worker->lines = &lines;
    engine->Frame();  // the worker has started
    lines.clear();
  }
};

constexpr double kAmpleBudget = 60.0;  // no step of these tests comes near it

// Work, nested work and a routine that is not work, with every component's update
// between the steps: with a budget the same lines come in the same order as with one
// step a frame, and the frames drawn are only those the work did not need.
TEST(WorkSteps, WorkGoesOnWithinTheFrameInTheOrderOfOneStepAFrame) {
  struct Result {
    Lines lines;
    std::uint64_t frames;
    int draws;
  };
  auto play = [](double budget) {
    Rig rig(budget);
    const RoutineHandle work = rig.worker->StartRoutine(rig.worker->Steps("w", 200, true));
    const RoutineHandle nested = rig.worker->StartRoutine(rig.worker->Nested("n", 150));
    const RoutineHandle other = rig.worker->StartRoutine(rig.worker->Steps("o", 400, false));
    const std::uint64_t before = rig.engine->FramesShown();
    EXPECT_TRUE(rig.engine->RunUntil([&] { return !work.IsRunning() && !nested.IsRunning(); }, 1000));
    return Result{rig.lines, rig.engine->FramesShown() - before, rig.draws};
  };
  const Result oneStep = play(0), budgeted = play(kAmpleBudget);
  // The same lines in the same order; the frame that sees the work end may have run one
  // step more of the rest, which one step a frame runs in the next frame.
  ASSERT_GE(budgeted.lines.size(), oneStep.lines.size());
  EXPECT_LE(budgeted.lines.size(), oneStep.lines.size() + 3);
  for (std::size_t i = 0; i < oneStep.lines.size(); ++i)
    ASSERT_EQ(budgeted.lines[i], oneStep.lines[i]) << "line " << i;
  EXPECT_GE(oneStep.frames, 100u) << "two steps a frame: the next frame's, then its end's";
  EXPECT_LE(budgeted.frames, 2u) << "the work needed no frame of its own";
  EXPECT_EQ(budgeted.draws, static_cast<int>(budgeted.frames) + 1) << "each frame drawn once, the rig's first too";
  // What is not work goes no further than the work takes it.
  EXPECT_EQ(std::count(budgeted.lines.begin(), budgeted.lines.end(), "o399"), 0);

  // A spent budget draws the frame: a budget that is always spent steps once a frame.
  Rig spent(1e-12);
  const RoutineHandle work = spent.worker->StartRoutine(spent.worker->Steps("w", 20, true));
  const std::uint64_t before = spent.engine->FramesShown();
  ASSERT_TRUE(spent.engine->RunUntil([&] { return !work.IsRunning(); }, 100));
  EXPECT_GE(spent.engine->FramesShown() - before, 10u);
}

// No time passes in a work step: a timed wait in the middle of work waits for drawn
// frames, then the work goes on within the frame again.
TEST(WorkSteps, ATimedWaitTakesDrawnFramesAndTheWorkAroundItNone) {
  Rig rig(kAmpleBudget);
  rig.worker->noteUpdates = false;
  rig.worker->StartRoutine(rig.worker->Timed(0.1));
  const std::uint64_t before = rig.engine->FramesShown();
  ASSERT_TRUE(rig.engine->RunUntil([&] { return rig.worker->done; }, 100));
  const std::uint64_t frames = rig.engine->FramesShown() - before;
  // 0.1 s at 1/60 s a frame: six frames pass in the wait, one more starts the work.
  EXPECT_GE(frames, 6u);
  EXPECT_LE(frames, 8u);
  EXPECT_GE(rig.engine->Time().time - rig.worker->timeBefore, 0.1 - 1e-9);
  EXPECT_GT(rig.engine->Time().frameCount, rig.engine->FramesShown()) << "work steps are counted as steps";
}

// A demanded frame is drawn at the step that demanded it; a held watch draws every
// step. Each row: the steps demanding, the watch's first and last step, the frame each
// of the ten steps ran in (counted from the first).
TEST(WorkSteps, DemandedFramesAndWatchedStepsAreDrawn) {
  struct Row {
    std::vector<int> demands;
    int watchFrom, watchTo;
    std::vector<std::uint64_t> frames;
  };
  const std::vector<Row> rows = {
      {{}, -1, -1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {{2, 6}, -1, -1, {0, 0, 0, 1, 1, 1, 1, 2, 2, 2}},
      {{}, 3, 6, {0, 0, 0, 0, 1, 2, 3, 3, 3, 3}},
  };
  for (const Row& row : rows) {
    Rig rig(kAmpleBudget);
    rig.worker->StartRoutine(rig.worker->Watched(row.demands, row.watchFrom, row.watchTo));
    ASSERT_TRUE(rig.engine->RunUntil([&] { return rig.worker->done; }, 100));
    std::vector<std::uint64_t> frames;
    for (std::uint64_t f : rig.worker->framesAtStep) frames.push_back(f - rig.worker->framesAtStep.front());
    EXPECT_EQ(frames, row.frames) << "demands " << row.demands.size() << ", watch from " << row.watchFrom;
  }
}

// A key pressed counts once, in the frame's first step, however many steps follow.
TEST(WorkSteps, AKeyPressedCountsOnceInAFrameOfManySteps) {
  Rig rig(kAmpleBudget);
  rig.worker->noteUpdates = false;
  const RoutineHandle work = rig.worker->StartRoutine(rig.worker->Steps("w", 50, true));
  rig.engine->GetInput().KeyChanged(Key::Space, true);
  rig.engine->Frame();
  EXPECT_FALSE(work.IsRunning()) << "the work ended within the frame";
  EXPECT_EQ(rig.worker->keyDowns, 1);
  EXPECT_GT(rig.worker->lines->size(), 50u);
}

// Writes down its late updates and its picture's builds; the backend, its draws.
class Painter : public Component {
 public:
  Lines* lines = nullptr;

 protected:
  void OnLateUpdate() override { lines->push_back("late"); }
  void OnBeforeDraw() override { lines->push_back("picture"); }
};

class NotingBackend : public HeadlessBackend {
 public:
  explicit NotingBackend(Lines& lines) : lines_(lines) {}
  void Draw(Engine&) override { lines_.push_back("draw"); }

 private:
  Lines& lines_;
};

// What only the picture shows is built once a drawn frame, after the late updates of
// its last step and before its drawing, however many work steps the frame ran; one
// step a frame builds it every frame.
TEST(WorkSteps, ThePictureIsBuiltOnceADrawnFrameAfterItsLastStep) {
  for (const double budget : {0.0, kAmpleBudget}) {
    SCOPED_TRACE(budget);
    Lines lines;
    EngineConfig config;
    Testing::LogCapture capture;
    config.log = &capture.log;
    config.backend = std::make_unique<NotingBackend>(lines);
    Engine engine(std::move(config));
    engine.SetWorkBudget(budget);
    Object& o = engine.CreateObject("w");
    Worker& worker = o.AddComponent<Worker>();
    worker.noteUpdates = false;
    Lines work;
    worker.lines = &work;
    o.AddComponent<Painter>().lines = &lines;
    engine.Frame();  // both have started
    lines.clear();
    const RoutineHandle steps = worker.StartRoutine(worker.Steps("w", 20, true));
    const std::uint64_t before = engine.FramesShown();
    ASSERT_TRUE(engine.RunUntil([&] { return !steps.IsRunning(); }, 100));
    const std::uint64_t frames = engine.FramesShown() - before;
    const auto count = [&](const char* line) {
      return static_cast<std::uint64_t>(std::count(lines.begin(), lines.end(), line));
    };
    EXPECT_EQ(count("picture"), frames);
    EXPECT_EQ(count("draw"), frames);
    if (budget > 0) EXPECT_GT(count("late"), 2 * frames) << "many steps a frame";
    else EXPECT_EQ(count("late"), frames);
    // Each frame ends: its late updates, the picture, the drawing.
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (lines[i] == "picture") {
        ASSERT_GT(i, 0u);
        ASSERT_LT(i + 1, lines.size());
        EXPECT_EQ(lines[i - 1], "late");
        EXPECT_EQ(lines[i + 1], "draw");
      }
  }
}

// Draws every frame, and takes its time over it.
class SlowBackend : public HeadlessBackend {
 public:
  bool Draws() const override { return true; }
  void Draw(Engine& engine) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
    engine.GetGraphics().RequestFrame();  // the next frame too
  }
};

// Busy for `seconds` of the wall clock at each of `steps` steps.
Routine BusySteps(int steps, double seconds, bool& done) {
  const WorkScope scope;
  for (int i = 0; i < steps; ++i) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
    }
    co_await NextFrame();
  }
  done = true;
}

// A display slower to draw than the budget lets the work go on as long as a drawing
// takes: 60 ms of work costs a few frames of 15 ms drawings, not one for each
// millisecond of budget; and it still leaves the window frames to move.
TEST(WorkSteps, ASlowDrawingLengthensTheWorkOfItsFrames) {
  Testing::LogCapture capture;
  EngineConfig config;
  config.log = &capture.log;
  config.backend = std::make_unique<SlowBackend>();
  Engine engine(std::move(config));
  engine.SetWorkBudget(0.001);
  Worker& worker = engine.CreateObject("w").AddComponent<Worker>();
  engine.Frame();  // one drawing has been timed
  bool done = false;
  worker.StartRoutine(BusySteps(300, 0.0002, done));
  const std::uint64_t before = engine.FramesShown();
  ASSERT_TRUE(engine.RunUntil([&] { return done; }, 1000));
  const std::uint64_t frames = engine.FramesShown() - before;
  EXPECT_LE(frames, 25u) << "a millisecond of work a frame would take some 60 frames";
  EXPECT_GE(frames, 2u);
}

}  // namespace
}  // namespace Kelvarin::Engine
