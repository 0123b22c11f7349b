#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/Log.h"
#include "engine/Renderers.h"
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

// The map camera's view of a Big world at 1280 x 720, terrain only (no dressing, no fog),
// with the edges hidden in one plane built with all their points (arg 0, the older form)
// or without the hidden ones (arg 1); both forms in one run. Zoom: 0.5 the default view,
// 0 zoomed fully out; seam 1 looks at the east-west seam (the last column's middle cell)
// rather than the map's middle. "triangles" are all the frame drew, "terrain triangles" the terrain
// layers' share of them (seam copies included), "map terrain triangles" those of the map.
void BM_DrawTerrainView(benchmark::State& state) {
  if (!Engine::OffscreenBackend::Available()) {
    state.SkipWithError("no off-screen drawing here");
    return;
  }
  TerrainChunk::smoothFlatEdges = state.range(0) != 0;
  Engine::Log log{Engine::Log::Silent{}};
  auto b = Engine::OffscreenBackend::Create(log, 1280, 720);
  Engine::OffscreenBackend* backend = b.get();
  Engine::EngineConfig config;
  config.log = &log;
  config.backend = std::move(b);
  Engine::Engine engine(std::move(config));
  engine.GetGraphics().SetAssets(Engine::Assets(Data()));
  const float zoom = static_cast<float>(state.range(1)) / 100.0f;
  DrawnWorld world(engine, Data() / "rules",
                   DrawnWorldOptions{.seed = 7,
                                     .mapCamera = true,
                                     .dressing = false,
                                     .fogOfWar = false,
                                     .zoom = zoom,
                                     .lookAt = state.range(2) ? std::optional(std::pair{127, 48}) : std::nullopt});
  engine.RunFrames(2);  // every chunk's first build and upload
  for (auto _ : state) {
    engine.Frame();
    benchmark::DoNotOptimize(backend->ReadFrame());
  }
  const Engine::DrawStats stats = backend->LastFrameStats();
  std::size_t terrain = 0;
  for (const HexGridChunk* chunk : world.Grid().chunks)
    terrain += static_cast<const TerrainChunk*>(chunk)->terrain->GetMesh()->TriangleCount();
  // The terrain layers' share of the frame: one more frame drawn without them.
  auto terrainShown = [&](bool shown) {
    for (HexGridChunk* chunk : world.Grid().chunks)
      if (auto* r = static_cast<TerrainChunk*>(chunk)->terrain->GetObject().GetComponent<Engine::MeshRenderer>())
        r->SetEnabled(shown);
  };
  terrainShown(false);
  engine.Frame();
  const std::size_t others = backend->LastFrameStats().triangles;
  terrainShown(true);
  // For a person to look at, both forms side by side.
  if (const char* dir = std::getenv("VDN_SCREENSHOT_DIR"); dir && *dir) {
    engine.Frame();
    std::filesystem::create_directories(dir);
    backend->SaveScreenshot(std::filesystem::path(dir) / ("TerrainView_smooth" + std::to_string(state.range(0)) +
                                                          "_zoom" + std::to_string(state.range(1)) + "_seam" +
                                                          std::to_string(state.range(2)) + ".png"));
  }
  state.counters["triangles"] = static_cast<double>(stats.triangles);
  state.counters["terrain triangles"] = static_cast<double>(stats.triangles - std::min(others, stats.triangles));
  state.counters["draw calls"] = static_cast<double>(stats.drawCalls);
  state.counters["map terrain triangles"] = static_cast<double>(terrain);
  TerrainChunk::smoothFlatEdges = true;
}
BENCHMARK(BM_DrawTerrainView)
    ->ArgsProduct({{0, 1}, {50, 0}, {0, 1}})
    ->ArgNames({"smooth", "zoom%", "seam"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace Kelvarin::Hex
