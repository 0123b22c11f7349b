#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/Log.h"
#include "engine/backend/OffscreenBackend.h"
#include "generator/HexWorldGenerator.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexGrid.h"
#include "render/DrawnWorld.h"

namespace Kelvarin::Hex {
namespace {

std::filesystem::path Data() { return std::filesystem::path(VDN_SOURCE_DIR) / "data"; }

// The Big world as `vdn run` shows it: the map camera rig's default view, drawn
// off-screen at 1280 x 720, with its dressing (forests, jungles, resource models, fog
// of war) or the terrain alone.
struct DefaultView {
  Engine::Log log{Engine::Log::Silent{}};
  Engine::OffscreenBackend* backend = nullptr;
  std::unique_ptr<Engine::Engine> engine;
  std::unique_ptr<DrawnWorld> world;

  DefaultView(bool dressing, bool draw, bool fog = true) {
    Engine::EngineConfig config;
    config.log = &log;
    if (draw) {
      auto b = Engine::OffscreenBackend::Create(log, 1280, 720);
      backend = b.get();
      config.backend = std::move(b);
    }
    engine = std::make_unique<Engine::Engine>(std::move(config));
    engine->GetGraphics().SetAssets(Engine::Assets(Data()));
    world = std::make_unique<DrawnWorld>(*engine, Data() / "rules",
                                         DrawnWorldOptions{.seed = 7, .mapCamera = true, .dressing = dressing, .fogOfWar = fog});
    engine->RunFrames(2);  // every chunk's first build and upload
  }
};

// Arg 0: terrain only; 1: with the dressing; 2: the dressing without the fog.
void BM_DrawDefaultView(benchmark::State& state) {
  if (!Engine::OffscreenBackend::Available()) {
    state.SkipWithError("no off-screen drawing here");
    return;
  }
  DefaultView v(state.range(0) != 0, true, state.range(0) != 2);
  for (auto _ : state) {
    v.engine->Frame();
    benchmark::DoNotOptimize(v.backend->ReadFrame());
  }
  const Engine::DrawStats& s = v.backend->LastFrameStats();
  state.counters["draw calls"] = static_cast<double>(s.drawCalls);
  state.counters["triangles"] = static_cast<double>(s.triangles);
}
BENCHMARK(BM_DrawDefaultView)->Arg(0)->Arg(1)->Arg(2)->ArgName("dressed")->Unit(benchmark::kMillisecond);

// A unit's move as the fog sees it: the 19 cells within two steps of it revealed, then
// hidden again, each one colour update of the whole fog mesh.
void BM_FogUpdate(benchmark::State& state) {
  DefaultView v(true, false);
  HexWorldGenerator& g = v.world->Generator();
  HexGrid& grid = v.world->Grid();
  HexCell* centre = grid.GetCell(grid.cellCountX / 3, grid.cellCountZ / 3);
  std::vector<HexCell*> sight;
  for (HexCell* c : grid.cells)
    if (c->coordinates.DistanceTo(centre->coordinates, grid.Wrap()) <= 2) sight.push_back(c);
  bool visible = true;
  for (auto _ : state) {
    g.SetMapVisibility(sight, visible);
    visible = !visible;
  }
  state.counters["cells"] = static_cast<double>(sight.size());
  state.counters["fog vertices"] = static_cast<double>(g.FogMesh() ? g.FogMesh()->VertexCount() : 0);
}
BENCHMARK(BM_FogUpdate)->Unit(benchmark::kMicrosecond);

// The same update drawn: the frame sends the fog's colours, and nothing else.
void BM_DrawDefaultViewAfterAFogUpdate(benchmark::State& state) {
  if (!Engine::OffscreenBackend::Available()) {
    state.SkipWithError("no off-screen drawing here");
    return;
  }
  DefaultView v(true, true);
  HexWorldGenerator& g = v.world->Generator();
  HexCell* centre = v.world->MiddleCell();
  bool visible = false;
  for (auto _ : state) {
    g.SetMapVisibility(centre, 3, visible);
    visible = !visible;
    v.engine->Frame();
    benchmark::DoNotOptimize(v.backend->ReadFrame());
  }
  const Engine::DrawStats& s = v.backend->LastFrameStats();
  state.counters["colour uploads"] = static_cast<double>(s.channelUploads[static_cast<int>(Engine::MeshChannel::Colors)]);
  state.counters["position uploads"] =
      static_cast<double>(s.channelUploads[static_cast<int>(Engine::MeshChannel::Positions)]);
}
BENCHMARK(BM_DrawDefaultViewAfterAFogUpdate)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace Kelvarin::Hex
