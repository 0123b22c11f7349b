#include <benchmark/benchmark.h>

#include "engine/Engine.h"

namespace Kelvarin::Engine {
namespace {

class Spinner : public Component {
 protected:
  void OnUpdate() override { GetTransform().Rotate(Vec3::Up(), 1.0f); }
};

Routine EveryFrame(int* n) {
  for (;;) {
    ++*n;
    co_await NextFrame();
  }
}

// One frame over N updating components and N routines waiting a frame each.
void BM_Frame(benchmark::State& state) {
  Log log{Log::Silent{}};
  EngineConfig config;
  config.log = &log;
  Engine engine(std::move(config));
  int ticks = 0;
  for (int i = 0; i < state.range(0); ++i) {
    Object& o = engine.CreateObject("o");
    o.AddComponent<Spinner>().StartRoutine(EveryFrame(&ticks));
  }
  for (auto _ : state) engine.Frame();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Frame)->Arg(1000)->Arg(10000);

class Idle : public Component {};

// A map's worth of components without per-frame work beside a few that have some: the
// frame's cost follows the ten, not the fifteen thousand.
void BM_FrameMostlyIdle(benchmark::State& state) {
  Log log{Log::Silent{}};
  EngineConfig config;
  config.log = &log;
  Engine engine(std::move(config));
  Object& grid = engine.CreateObject("grid");
  for (int i = 0; i < state.range(0); ++i) engine.CreateObject("cell", &grid).AddComponent<Idle>();
  for (int i = 0; i < 10; ++i) engine.CreateObject("unit").AddComponent<Spinner>();
  engine.Frame();
  for (auto _ : state) engine.Frame();
}
BENCHMARK(BM_FrameMostlyIdle)->Arg(0)->Arg(15000);

// Create and destroy a small subtree per iteration.
void BM_CreateDestroy(benchmark::State& state) {
  Log log{Log::Silent{}};
  EngineConfig config;
  config.log = &log;
  Engine engine(std::move(config));
  for (auto _ : state) {
    Object& o = engine.CreateObject("unit");
    engine.CreateObject("model", &o).AddComponent<Spinner>();
    o.Destroy();
    engine.Frame();
  }
}
BENCHMARK(BM_CreateDestroy);

}  // namespace
}  // namespace Kelvarin::Engine
