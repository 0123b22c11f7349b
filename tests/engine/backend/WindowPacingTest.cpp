// The window's pace between frames: a still screen rests out its display period, but
// work that is ready begins its next frame at once.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "engine/Engine.h"
#include "engine/backend/WindowBackend.h"
#include "tests/engine/Probe.h"

namespace Kelvarin::Engine {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

TEST(WindowPacing, RestsOnlyOnAStillScreenWithNoWorkReady) {
  const Clock::time_point began = Clock::now();
  struct Case {
    bool skipped;
    bool workReady;
    Clock::duration since;  // since the last frame began
    Clock::duration rest;
  };
  const Case cases[] = {
      {false, false, milliseconds(2), {}},                 // drawn: the swap paced it
      {false, true, milliseconds(2), {}},                  // drawn, with work
      {true, true, milliseconds(2), {}},                   // still, but work is ready
      {true, false, milliseconds(2), std::chrono::microseconds(16666 - 2000)},  // rests out the period
      {true, false, milliseconds(40), {}},                 // the period is over already
  };
  for (const Case& c : cases) {
    const Clock::duration rest = WindowBackend::RestBeforeFrame(c.skipped, c.workReady, began, began + c.since);
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::microseconds>(rest),
              std::chrono::duration_cast<std::chrono::microseconds>(c.rest))
        << "skipped " << c.skipped << ", work " << c.workReady;
  }
}

// Long work cut off by its frame's budget is still ready when the next frame begins,
// which is what the window reads to skip its rest.
class LongWork : public Component {
 public:
  bool done = false;
  Routine Work() {
    const WorkScope scope;
    for (int i = 0; i < 50; ++i) co_await NextFrame();
    done = true;
  }
};

TEST(WindowPacing, WorkCutOffByTheBudgetIsReadyBetweenFrames) {
  Testing::LogCapture capture;
  EngineConfig config;
  config.log = &capture.log;
  Engine engine(std::move(config));
  engine.SetWorkBudget(1e-9);  // spent by the first step
  auto& worker = engine.CreateObject("worker").AddComponent<LongWork>();
  EXPECT_FALSE(engine.Routines().WorkReady());
  worker.StartRoutine(worker.Work(), "work");
  engine.Frame();
  EXPECT_FALSE(worker.done);
  EXPECT_TRUE(engine.Routines().WorkReady());
  ASSERT_TRUE(engine.RunUntil([&] { return worker.done; }, 200));
  engine.Frame();
  EXPECT_FALSE(engine.Routines().WorkReady());
}

}  // namespace
}  // namespace Kelvarin::Engine
