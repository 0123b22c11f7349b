// Unit path searches on a 128 x 96 map (the largest world size), as the computer players
// run them by the thousand each turn: a near and a far target over land, a crossing
// that embarks, and a target no step can enter (a mountain).
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/Engine.h"
#include "engine/Object.h"
#include "model/hex/HexGrid.h"
#include "model/hex/SceneControllerSlots.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/rules/GameData.h"
#include "model/services/Global.h"
#include "model/units/PathSearch.h"
#include "model/units/Unit.h"
#include "bench/model/BenchMap.h"
#include "model/enums/MapEnums.h"
#include "model/enums/TechnologyEnums.h"
#include "model/enums/UnitDimensionEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace {

using namespace Kelvarin;
using Game::Unit;
using Hex::HexBiomeEnum;
using Hex::HexCell;

// Two continents, columns 0-59 and 68-119, the sea between and around them; forests
// and hills scattered so that costs vary.
struct Map {
  Map() : engine(Bench::SilentConfig()) {
    auto data = std::make_shared<Game::GameData>();
    for (int b = 0; b <= 12; ++b) {
      Game::TerrainResources r;
      r.biome = static_cast<HexBiomeEnum>(b);
      r.moveCost = (b == static_cast<int>(HexBiomeEnum::Forest)) ? 20 : 10;
      data->terrainResources.push_back(r);
    }
    Game::TechnologyType astronomy;
    astronomy.type = Game::TechnologyTypeEnum::Astronomy;
    data->technologies.push_back(astronomy);
    Game::UnitType warrior;
    warrior.type = Game::UnitTypeEnum::Warrior;
    warrior.dimension = Game::UnitDimensionEnum::Land;
    warrior.movePoints = 20;
    data->unitTypes.push_back(warrior);
    Game::GameData::Install(data);

    grid = &Bench::MakeMap(engine, 128, 96);
    for (HexCell* c : grid->cells) {
      const bool land = c->xPos < 60 || (c->xPos >= 68 && c->xPos < 120);
      if (land) {
        c->SetWaterLevel(0);
        c->SetElevation(1);
        c->SetBiome((c->index * 7919) % 11 == 0 ? HexBiomeEnum::Forest : HexBiomeEnum::Plain);
        if ((c->index * 104729) % 53 == 0) c->SetBiome(HexBiomeEnum::Mountain);
      } else {
        c->SetElevation(0);
        c->SetWaterLevel(1);
        c->SetBiome(HexBiomeEnum::Ocean);
      }
    }
    engine.Frame();

    party = std::make_shared<Game::Party>();
    Game::Global::party = party;
    player = std::make_shared<Game::Player>();
    player->technologies.push_back(&data->technologies[0]);
    party->players.push_back(player);
    unit = &engine.CreateObject("Unit").AddComponent<Unit>();
    unit->type = &data->unitTypes[0];
    unit->SetMovePoints(20);
    unit->SetCurrentMovePoints(20);
    player->AddUnit(*unit);
    unit->SetLocation(grid->GetCell(10, 40));
  }
  Engine::Engine engine;
  Hex::HexGrid* grid = nullptr;
  std::shared_ptr<Game::Party> party;
  std::shared_ptr<Game::Player> player;
  Unit* unit = nullptr;
};

Map& TheMap() {
  static Map map;
  return map;
}

void Search(benchmark::State& state, int toX, int toZ) {
  Map& m = TheMap();
  HexCell* from = m.unit->Location();
  HexCell* to = m.grid->GetCell(toX, toZ);
  std::size_t found = 0;
  for (auto _ : state) found += Hex::Search(*m.grid, from, to, *m.unit, 20) ? 1 : 0;
  benchmark::DoNotOptimize(found);
  state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
  // Cells on the last path found (the search leaves nothing on the other cells).
  state.counters["path"] = static_cast<double>(Hex::GetPath(*m.grid, false).size());
}

void BM_PathNearLand(benchmark::State& state) { Search(state, 14, 43); }
void BM_PathFarLand(benchmark::State& state) { Search(state, 55, 90); }
void BM_PathEmbarking(benchmark::State& state) { Search(state, 90, 40); }

void BM_PathUnreachable(benchmark::State& state) {
  Map& m = TheMap();
  HexCell* peak = m.grid->GetCell(30, 20);
  const HexBiomeEnum before = peak->biome;
  peak->SetBiome(HexBiomeEnum::Mountain);
  Search(state, 30, 20);
  peak->SetBiome(before);
}

BENCHMARK(BM_PathNearLand);
BENCHMARK(BM_PathFarLand);
BENCHMARK(BM_PathEmbarking);
BENCHMARK(BM_PathUnreachable);

}  // namespace
