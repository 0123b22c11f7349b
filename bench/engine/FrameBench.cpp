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
