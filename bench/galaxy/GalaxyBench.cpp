#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "galaxy/GalaxyFiles.h"
#include "galaxy/GalaxyScene.h"
#include "galaxy/SpaceCamera.h"
#include "galaxy/SpaceGrid.h"
#include "galaxy/SpaceGridChunk.h"
#include "galaxy/SpaceRecords.h"
#include "galaxy/VDSClient.h"

namespace Kelvarin::Game::Space {
namespace {

using Engine::Vec3;

// The place nearest a lattice point among those reachable from `hub`'s component.
Place* Nearest(const SpaceGrid& grid, int x, int z) {
  Place* best = nullptr;
  long long bestD = 0;
  for (Place* p : grid.PlacesInOrder()) {
    const long long dx = p->xPos - x, dz = p->zPos - z;
    const long long d = dx * dx + dz * dz;
    if (!best || d < bestD) best = p, bestD = d;
  }
  return best;
}

struct Galaxy {
  Engine::Log log{Engine::Log::Silent{}};
  std::unique_ptr<Engine::Engine> engine;
  SpaceGrid* grid = nullptr;
  explicit Galaxy(const GalaxyShape& shape) {
    Engine::EngineConfig config;
    config.log = &log;
    engine = std::make_unique<Engine::Engine>(std::move(config));
    grid = &engine->CreateObject("SpaceGrid").AddComponent<SpaceGrid>();
    MakeGalaxy(*grid, shape);
  }
};

// A route from corner to corner of the whole lattice (100000 x 100000 positions), over a
// galaxy of 200000 places each joined to its four nearest.
void BM_RouteAcrossTheLargestGalaxy(benchmark::State& state) {
  static Galaxy g({.count = 200000, .width = cellCountX, .height = cellCountZ, .links = 4, .seed = 3});
  Place* from = Nearest(*g.grid, 0, 0);
  Place* to = Nearest(*g.grid, maxCellX, maxCellZ);
  const int speed = static_cast<int>(state.range(0));
  bool found = false;
  for (auto _ : state) {
    found = g.grid->Search(*from, *to, speed);
    benchmark::DoNotOptimize(found);
  }
  state.counters["found"] = found ? 1 : 0;
  state.counters["cost"] = static_cast<double>(to->distance);
  state.counters["buckets"] = static_cast<double>(g.grid->searchFrontier->BucketCount());
}
BENCHMARK(BM_RouteAcrossTheLargestGalaxy)->Arg(0)->Arg(2000)->Unit(benchmark::kMillisecond);

// The places of one chunk: from the chunk index (what a new chunk does) against a walk
// over every place of the galaxy (the plain form), on a galaxy of 200000 places over
// the area the chunks cover.
void BM_PlacesForChunk(benchmark::State& state) {
  static Galaxy g({.count = 200000, .width = 5700, .height = 6600, .links = 3, .seed = 5});
  const bool indexed = state.range(0) == 1;
  const ChunkKey key = g.grid->PlacesInOrder()[100]->chunkKey;
  std::size_t n = 0;
  for (auto _ : state) {
    if (indexed) {
      n = g.grid->GetPlacesForChunk(key).size();
    } else {
      std::vector<Place*> out;
      for (Place* p : g.grid->PlacesInOrder())
        if (p->chunkKey == key) out.push_back(p);
      n = out.size();
    }
    benchmark::DoNotOptimize(n);
  }
  state.counters["places"] = static_cast<double>(n);
}
BENCHMARK(BM_PlacesForChunk)->Arg(0)->Arg(1)->ArgNames({"indexed"})->Unit(benchmark::kMicrosecond);

// Frames while the camera pans east over a dense galaxy (200000 places over the area
// the chunks cover): each frame moves the rig 60 units, refreshes the chunks and lets
// the chunks fill, headless. Zoom 0 sees the most chunks.
void BM_ChunkViewsWhilePanning(benchmark::State& state) {
  Engine::Log log{Engine::Log::Silent{}};
  Net::VDSClient client;  // outlives the scene, which lets go of it when destroyed
  Engine::EngineConfig config;
  config.log = &log;
  Engine::Engine engine(std::move(config));
  GalaxySceneOptions options;
  options.client = &client;
  options.servicePort = 1;
  {
    GalaxyScene scene(engine, options);
    engine.Frame();
    MakeGalaxy(scene.Grid(), {.count = 200000, .width = 5700, .height = 6600, .links = 3, .seed = 5});
    SpaceCamera& rig = scene.Rig();
    rig.SetCapping(0, 0, 100000, 100000);
    rig.AdjustZoom(static_cast<float>(state.range(0)) / 100.0f - rig.zoom);
    float x = 5000;
    rig.MoveToPosition({x, 0, 50000});
    rig.RefreshChunks();
    std::size_t chunks = 0;
    for (auto _ : state) {
      x += 60;
      if (x > 90000) x = 5000;
      rig.MoveToPosition({x, 0, 50000});
      rig.RefreshChunks();
      engine.Frame();
      chunks = scene.Grid().gridChunks.size();
    }
    state.counters["chunks"] = static_cast<double>(chunks);
  }
}
BENCHMARK(BM_ChunkViewsWhilePanning)->Arg(0)->Arg(100)->ArgNames({"zoom%"})->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Kelvarin::Game::Space
