#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <memory>
#include <algorithm>
#include <optional>
#include <vector>

#include "bench/render/DrawnGame.h"
#include "engine/Graphics.h"
#include "engine/Object.h"
#include "model/enums/PartyEnums.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/rules/Records.h"
#include "model/units/Unit.h"

namespace Kelvarin::Game {
namespace {

// The map camera zoomed out over the map's middle; with `pieces`, 200 units of every
// kind and 40 cities of every era and size stage placed in view, of four owners.
struct PiecesView : DrawnGame {
  int units = 0, cities = 0;
  Engine::Handle<Unit> moving;  // a unit that can be moved back and forth

  explicit PiecesView(bool pieces, Engine::PieceBatching batching) {
    backend->SetBatching(batching);
    HexWorld& world = *game->world;
    Hex::HexGrid& grid = *Hex::HexGrid::Instance();
    Hex::HexCell* centre = &Centre();
    std::vector<Player*> owners;
    for (const auto& p : game->party->players)
      if (p) owners.push_back(p.get());
    if (pieces) {
      std::vector<Hex::HexCell*> land;
      for (Hex::HexCell* c : grid.GetCellsInRadius(centre, 9))
        if (!c->IsUnderwater() && !c->city) land.push_back(c);
      for (std::size_t i = 0; i < land.size() && cities < 40; i += 3, ++cities) {
        Player& owner = *owners[static_cast<std::size_t>(cities) % owners.size()];
        owner.era = static_cast<EraEnum>(1 + cities % 7);
        world.PlaceCity(owner, 1 + (cities * 5) % 25, "Bench", land[i]->xPos, land[i]->zPos);
      }
      for (std::size_t i = 0; units < 200; ++i, ++units) {
        const UnitType& type = rules->unitTypes[i % rules->unitTypes.size()];
        Hex::HexCell* c = land[(i * 7) % land.size()];
        world.PlaceUnit(type, c->xPos, c->zPos, *owners[i % owners.size()], std::nullopt, false);
      }
      for (Player* o : owners)
        for (const auto& u : o->units)
          if (!moving && u) moving = u;
    }
    Show(*centre);
    engine->RunFrames(3);  // first builds and uploads
  }
};

// Arg pieces 0: the map alone; 1: with the pieces. Arg batching: how runs of one
// material are drawn (0 instanced, 1 one instanced draw per model, 2 merged on the CPU,
// as before instancing). Arg moving 1: one unit moves every frame. The CPU time is the
// main thread's (the software renderer's own threads are not counted).
void BM_DrawPieces(benchmark::State& state) {
  if (!Engine::OffscreenBackend::Available()) {
    state.SkipWithError("no off-screen drawing here");
    return;
  }
  PiecesView v(state.range(0) != 0, static_cast<Engine::PieceBatching>(state.range(1)));
  const bool move = state.range(2) != 0 && v.moving;
  std::size_t instanceBytes = 0, vertexBytes = 0, frames = 0;
  for (auto _ : state) {
    if (move) {
      Engine::Transform& t = v.moving->GetTransform();
      t.SetPosition(t.Position() + Engine::Vec3{frames % 2 ? -0.05f : 0.05f, 0, 0});
      v.engine->GetGraphics().RequestFrame();
    }
    v.engine->Frame();
    benchmark::DoNotOptimize(v.backend->ReadFrame());
    instanceBytes += v.backend->LastFrameStats().instanceBytes;
    vertexBytes += v.backend->LastFrameStats().batchVertexBytes;
    ++frames;
  }
  if (const char* dir = std::getenv("VDN_SCREENSHOT_DIR"))
    v.backend->SaveScreenshot((std::filesystem::path(dir) / ("DrawPieces" + std::to_string(state.range(0)) + "-" +
                                                             std::to_string(state.range(1)) + ".png")).string());
  const Engine::DrawStats& s = v.backend->LastFrameStats();
  const double n = static_cast<double>(std::max<std::size_t>(1, frames));
  state.counters["instance bytes/frame"] = static_cast<double>(instanceBytes) / n;
  state.counters["batch vertex bytes/frame"] = static_cast<double>(vertexBytes) / n;
  state.counters["draw calls"] = static_cast<double>(s.drawCalls);
  state.counters["triangles"] = static_cast<double>(s.triangles);
  state.counters["batches"] = static_cast<double>(s.batches);
  state.counters["units"] = v.units;
  state.counters["cities"] = v.cities;
}
BENCHMARK(BM_DrawPieces)
    ->ArgNames({"pieces", "batching", "moving"})
    ->Args({0, 0, 0})
    ->Args({0, 2, 0})
    ->ArgsProduct({{1}, {0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace Kelvarin::Game
