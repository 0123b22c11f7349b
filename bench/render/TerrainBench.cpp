#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/Log.h"
#include "engine/Renderers.h"
#include "engine/backend/OffscreenBackend.h"
#include "model/hex/HexGrid.h"
#include "render/DrawnWorld.h"
#include "render/HexMapMaterials.h"
#include "render/HexMapCamera.h"
#include "render/TerrainChunk.h"
#include "render/TerrainChunkForms.h"

namespace Kelvarin::Hex {
namespace {

std::filesystem::path Data() { return std::filesystem::path(VDN_SOURCE_DIR) / "data"; }

// An engine over the shipped data, drawing off-screen at 1280 x 720 when asked to.
struct OffscreenEngine {
  Engine::Log log{Engine::Log::Silent{}};
  Engine::OffscreenBackend* backend = nullptr;
  std::unique_ptr<Engine::Engine> engine;

  explicit OffscreenEngine(bool draw = true) {
    Engine::EngineConfig config;
    config.log = &log;
    if (draw) {
      auto b = Engine::OffscreenBackend::Create(log, 1280, 720);
      backend = b.get();
      config.backend = std::move(b);
    }
    engine = std::make_unique<Engine::Engine>(std::move(config));
    engine->GetGraphics().SetAssets(Engine::Assets(Data()));
  }
};

struct BigWorld : OffscreenEngine {
  std::unique_ptr<DrawnWorld> world;

  // With `mapCamera`, the game's camera rig half zoomed over the middle, terrain only.
  explicit BigWorld(bool draw, bool mapCamera = false) : OffscreenEngine(draw) {
    world = std::make_unique<DrawnWorld>(
        *engine, Data() / "rules",
        DrawnWorldOptions{.seed = 7, .mapCamera = mapCamera, .dressing = false, .fogOfWar = !mapCamera});
    engine->RunFrames(1);  // every chunk's first build (and upload)
  }
  TerrainChunk& Chunk(std::size_t i) { return static_cast<TerrainChunk&>(*world->Grid().chunks[i]); }
};

// One chunk of a generated Big world, from the middle of the map, in the full form (arg 0)
// or the coarse one (arg 1).
void BM_TriangulateOneChunk(benchmark::State& state) {
  BigWorld w(false);
  TerrainChunk& chunk = w.Chunk(w.world->Grid().chunks.size() / 2 + 8);
  chunk.SetForm(state.range(0) ? ChunkForm::Coarse : ChunkForm::Full);
  for (auto _ : state) chunk.Rebuild();
  state.counters["terrain vertices"] = static_cast<double>(chunk.terrain->GetMesh()->VertexCount());
}
BENCHMARK(BM_TriangulateOneChunk)->Arg(0)->Arg(1)->ArgName("coarse")->Unit(benchmark::kMicrosecond);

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
// with the edges hidden in one plane built with all their points (smooth 0, the older
// form) or without the hidden ones (smooth 1); zoomed out, with the chunks' coarse form
// (coarse 1, as the game does) or without (coarse 0); the forms in one run. Zoom: 0.5 the
// default view, 0 zoomed fully out; seam 1 looks at the east-west seam (the last column's
// middle cell) rather than the map's middle. "triangles" are all the frame drew, "terrain triangles" the terrain
// layers' share of them (seam copies included), "map terrain triangles" those of the map.
void BM_DrawTerrainView(benchmark::State& state) {
  if (!Engine::OffscreenBackend::Available()) {
    state.SkipWithError("no off-screen drawing here");
    return;
  }
  TerrainChunk::smoothFlatEdges = state.range(0) != 0;
  OffscreenEngine drawn;
  Engine::Engine& engine = *drawn.engine;
  Engine::OffscreenBackend* backend = drawn.backend;
  const float zoom = static_cast<float>(state.range(1)) / 100.0f;
  DrawnWorld world(engine, Data() / "rules",
                   DrawnWorldOptions{.seed = 7,
                                     .mapCamera = true,
                                     .dressing = false,
                                     .fogOfWar = false,
                                     .zoom = zoom,
                                     .lookAt = state.range(2) ? std::optional(std::pair{127, 48}) : std::nullopt});
  TerrainChunkForms& forms = *world.MapCamera()->GetObject().GetComponent<TerrainChunkForms>();
  if (state.range(3) == 0) forms.coarseBelow = -1;
  engine.RunFrames(2);  // every chunk's first build (in the form the zoom asks for) and upload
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
                                                          std::to_string(state.range(2)) + "_coarse" +
                                                          std::to_string(state.range(3)) + ".png"));
  }
  state.counters["triangles"] = static_cast<double>(stats.triangles);
  state.counters["terrain triangles"] = static_cast<double>(stats.triangles - std::min(others, stats.triangles));
  state.counters["draw calls"] = static_cast<double>(stats.drawCalls);
  state.counters["map terrain triangles"] = static_cast<double>(terrain);
  TerrainChunk::smoothFlatEdges = true;
}
BENCHMARK(BM_DrawTerrainView)
    ->ArgsProduct({{0, 1}, {50}, {0, 1}, {0}})
    ->ArgsProduct({{0, 1}, {0}, {0, 1}, {0, 1}})
    ->ArgNames({"smooth", "zoom%", "seam", "coarse"})
    ->Unit(benchmark::kMillisecond);

// The map camera's default view of a dressed Big world with its fog (1280 x 720), the
// opaque sea plane drawn after the ground (sea first 0, the older order: the sea floor is
// shaded, then covered) or before it (sea first 1, as the game does: the depth test
// refuses the floor). The time is the whole frame's, the software renderer's raster
// threads included (the frame is read back), and the CPU time that of the whole process,
// every raster thread's share added; "terrain fragments" and "water fragments"
// are those each shader ran for, counted in one more frame.
void BM_DrawDefaultViewSeaOrder(benchmark::State& state) {
  if (!Engine::OffscreenBackend::Available()) {
    state.SkipWithError("no off-screen drawing here");
    return;
  }
  OffscreenEngine drawn;
  Engine::Engine& engine = *drawn.engine;
  Engine::OffscreenBackend* backend = drawn.backend;
  DrawnWorld world(engine, Data() / "rules", DrawnWorldOptions{.seed = 7, .mapCamera = true, .zoom = 0.5f});
  if (state.range(0) == 0) world.Materials()->water->SetState(Engine::RenderState{});
  engine.RunFrames(2);
  for (auto _ : state) {
    engine.Frame();
    benchmark::DoNotOptimize(backend->ReadFrame());
  }
  backend->SetCountFragments(true);
  engine.Frame();
  const Engine::DrawStats stats = backend->LastFrameStats();
  backend->SetCountFragments(false);
  auto count = [&](const char* shader) {
    auto it = stats.fragments.find(shader);
    return it == stats.fragments.end() ? 0.0 : static_cast<double>(it->second);
  };
  state.counters["terrain fragments"] = count("Hex/Terrain");
  state.counters["water fragments"] = count("Hex/Water");
  state.counters["draw calls"] = static_cast<double>(stats.drawCalls);
}
BENCHMARK(BM_DrawDefaultViewSeaOrder)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("sea first")
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Zooming the map camera of a drawn Big world (1280 x 720, terrain only) from the default
// view out past the coarse form's threshold: every chunk is rebuilt coarse, a few a frame
// (per frame 0: as the game does) or all in one frame (per frame 1000). The time is that
// of the whole crossing, from the first frame out to the last chunk rebuilt. Per frame,
// in main-thread CPU: "longest frame" and "median frame" of the crossings, against
// "still frame", a frame zoomed out with nothing to rebuild.
void BM_ZoomOutPastTheCoarseThreshold(benchmark::State& state) {
  if (!Engine::OffscreenBackend::Available()) {
    state.SkipWithError("no off-screen drawing here");
    return;
  }
  BigWorld w(true, true);
  HexMapCamera& rig = *w.world->MapCamera();
  TerrainChunkForms& forms = *rig.GetObject().GetComponent<TerrainChunkForms>();
  if (state.range(0)) forms.chunksPerFrame = static_cast<int>(state.range(0));
  auto cpuMs = [] {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
  };
  auto timedFrame = [&] {
    const double t0 = cpuMs();
    w.engine->Frame();
    return cpuMs() - t0;
  };
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
  };
  std::vector<double> crossing, still;
  int frames = 0;
  for (auto _ : state) {
    rig.AdjustZoom(-rig.zoom);
    frames = 0;
    do {
      crossing.push_back(timedFrame());
      ++frames;
    } while (!forms.Settled());
    state.PauseTiming();
    for (int i = 0; i < 3; ++i) still.push_back(timedFrame());
    rig.AdjustZoom(0.5f - rig.zoom);
    while (!forms.Settled()) w.engine->Frame();
    w.engine->Frame();
    state.ResumeTiming();
  }
  state.counters["frames"] = frames;
  state.counters["longest frame ms"] = *std::max_element(crossing.begin(), crossing.end());
  state.counters["median frame ms"] = median(crossing);
  state.counters["still frame ms"] = median(still);
  state.counters["chunks per frame"] = forms.chunksPerFrame;
}
BENCHMARK(BM_ZoomOutPastTheCoarseThreshold)
    ->Arg(0)
    ->Arg(1000)
    ->ArgName("per frame")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
}  // namespace Kelvarin::Hex
