#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <memory>
#include <optional>
#include <vector>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/Log.h"
#include "engine/backend/OffscreenBackend.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexGrid.h"
#include "model/hex/HexMetrics.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/rules/GameData.h"
#include "model/rules/Records.h"
#include "model/rules/RulesLoader.h"
#include "render/GameDrawing.h"
#include "world/HexWorld.h"
#include "world/WorldScene.h"
#include "model/enums/PartyEnums.h"

namespace Kelvarin::Game {
namespace {

std::filesystem::path Data() { return std::filesystem::path(VDN_SOURCE_DIR) / "data"; }

// A started game drawn off-screen at 1280 x 720 under the map camera zoomed out over
// the map's middle, its turn cycle held; with `pieces`, 200 units of every kind and 40
// cities of every era and size stage placed in view, of four owners.
struct PiecesView {
  Engine::Log log{Engine::Log::Silent{}};
  Engine::OffscreenBackend* backend = nullptr;
  std::unique_ptr<Engine::Engine> engine;
  std::optional<AutoplayGame> game;
  std::optional<GameDrawing> drawing;
  int units = 0, cities = 0;

  explicit PiecesView(bool pieces) {
    Engine::EngineConfig config;
    config.log = &log;
    auto b = Engine::OffscreenBackend::Create(log, 1280, 720);
    backend = b.get();
    config.backend = std::move(b);
    engine = std::make_unique<Engine::Engine>(std::move(config));
    engine->GetGraphics().SetAssets(Engine::Assets(Data()));
    std::shared_ptr<GameData> rules = InstallRules(Data() / "rules");
    game.emplace(*engine, rules, AutoplaySetup{.seed = 7, .players = 4});
    drawing.emplace(*engine, *rules);
    game->Start();
    HexWorld& world = *game->world;
    world.timeToWait = 1e9f;  // no turn ends by itself while the frames are timed
    Hex::HexGrid& grid = *Hex::HexGrid::Instance();
    Hex::HexCell* centre = grid.GetCell(grid.cellCountX / 2, grid.cellCountZ / 2);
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
    }
    drawing->ShowCell(grid, *centre, 0.0f);
    engine->RunFrames(3);  // first builds and uploads
  }
  ~PiecesView() {
    game.reset();
    Hex::HexMetrics::noiseSource.reset();
  }
};

// Arg 0: the map alone; 1: with the pieces. The CPU time is the main thread's (the
// software renderer's own threads are not counted).
void BM_DrawPieces(benchmark::State& state) {
  if (!Engine::OffscreenBackend::Available()) {
    state.SkipWithError("no off-screen drawing here");
    return;
  }
  PiecesView v(state.range(0) != 0);
  for (auto _ : state) {
    v.engine->Frame();
    benchmark::DoNotOptimize(v.backend->ReadFrame());
  }
  if (const char* dir = std::getenv("VDN_SCREENSHOT_DIR"))
    v.backend->SaveScreenshot((std::filesystem::path(dir) / ("DrawPieces" + std::to_string(state.range(0)) + ".png")).string());
  const Engine::DrawStats& s = v.backend->LastFrameStats();
  state.counters["draw calls"] = static_cast<double>(s.drawCalls);
  state.counters["triangles"] = static_cast<double>(s.triangles);
  state.counters["batches"] = static_cast<double>(s.batches);
  state.counters["units"] = v.units;
  state.counters["cities"] = v.cities;
}
BENCHMARK(BM_DrawPieces)->Arg(0)->Arg(1)->ArgName("pieces")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace Kelvarin::Game
