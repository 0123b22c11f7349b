#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/Log.h"
#include "engine/backend/OffscreenBackend.h"
#include "model/hex/HexGrid.h"
#include "render/DrawnWorld.h"
#include "render/TerrainChunk.h"

namespace Kelvarin::Hex {
namespace {

std::filesystem::path Data() { return std::filesystem::path(VDN_SOURCE_DIR) / "data"; }

struct BigWorld {
  Engine::Log log{Engine::Log::Silent{}};
  Engine::OffscreenBackend* backend = nullptr;
  std::unique_ptr<Engine::Engine> engine;
  std::unique_ptr<DrawnWorld> world;

  explicit BigWorld(bool draw) {
    Engine::EngineConfig config;
    config.log = &log;
    if (draw) {
      auto b = Engine::OffscreenBackend::Create(log, 1280, 720);
      backend = b.get();
      config.backend = std::move(b);
    }
    engine = std::make_unique<Engine::Engine>(std::move(config));
    engine->GetGraphics().SetAssets(Engine::Assets(Data()));
    world = std::make_unique<DrawnWorld>(*engine, Data() / "rules", DrawnWorldOptions{.seed = 7, .dressing = false});
    engine->RunFrames(1);  // every chunk's first build (and upload)
  }
  TerrainChunk& Chunk(std::size_t i) { return static_cast<TerrainChunk&>(*world->Grid().chunks[i]); }
};

// One chunk of a generated Big world, from the middle of the map.
void BM_TriangulateOneChunk(benchmark::State& state) {
  BigWorld w(false);
  TerrainChunk& chunk = w.Chunk(w.world->Grid().chunks.size() / 2 + 8);
  for (auto _ : state) chunk.Rebuild();
  state.counters["terrain vertices"] = static_cast<double>(chunk.terrain->GetMesh()->VertexCount());
}
BENCHMARK(BM_TriangulateOneChunk)->Unit(benchmark::kMicrosecond);

// All 192 chunks of the 128 x 96 map.
void BM_TriangulateWholeBigMap(benchmark::State& state) {
  BigWorld w(false);
  const std::size_t n = w.world->Grid().chunks.size();
  for (auto _ : state)
    for (std::size_t i = 0; i < n; ++i) w.Chunk(i).Rebuild();
  state.counters["chunks"] = static_cast<double>(n);
}
BENCHMARK(BM_TriangulateWholeBigMap)->Unit(benchmark::kMillisecond);

// A frame of the whole Big map drawn off-screen at 1280 x 720, nothing changed.
void BM_DrawWholeBigMapFrame(benchmark::State& state) {
  if (!Engine::OffscreenBackend::Available()) {
    state.SkipWithError("no off-screen drawing here");
    return;
  }
  BigWorld w(true);
  for (auto _ : state) {
    w.engine->Frame();
    benchmark::DoNotOptimize(w.backend->ReadFrame());
  }
  state.counters["draw calls"] = static_cast<double>(w.backend->LastFrameStats().drawCalls);
}
BENCHMARK(BM_DrawWholeBigMapFrame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace Kelvarin::Hex
