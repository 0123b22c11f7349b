// Territory borders on a 128 x 96 map (the largest world size) crowded with cities:
// eight players, each holding blocks of six by six touching cities, so that one capture
// takes in two large groups and draws the loser's cities again one by one.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "model/cities/City.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexGrid.h"
#include "model/hex/SceneControllerSlots.h"
#include "model/party/Player.h"
#include "render/UITerritories.h"
#include "bench/model/BenchMap.h"

namespace {

using namespace Kelvarin;
using namespace Kelvarin::Hex;

struct CrowdedMap {
  CrowdedMap() : engine(Bench::SilentConfig()) {
    grid = &Bench::MakeMap(engine, 128, 96);
    territories = &engine.CreateObject("Territories").AddComponent<UITerritories>();
    territories->InitOutlines();
    for (int i = 0; i < 8; ++i) {
      players.push_back(std::make_shared<Game::Player>());
      players.back()->id = i + 1;
    }
    int id = 0;
    for (int j = 0; 3 * j + 1 < grid->cellCountZ; ++j)
      for (int i = 0; 3 * i + 1 < grid->cellCountX; ++i) {
        HexCell* centre = grid->GetCell(3 * i + 1, 3 * j + 1);
        Game::Player& owner = *players[static_cast<std::size_t>((i / 6 + (j / 6) * 3) % 8)];
        Game::City& city = engine.CreateObject("City").AddComponent<Game::City>();
        city.id = ++id;
        city.player = &owner;
        city.location = centre;
        centre->SetCity(&city);
        std::vector<HexCell*> cells{centre};
        for (HexCell* n : centre->neighbors)
          if (n && !n->territory) cells.push_back(n);
        for (HexCell* c : cells) {
          c->SetTerritory(&city);
          city.territory.emplace_back(c);
        }
        cities.push_back(&city);
      }
    for (Game::City* c : cities) territories->NewTerritory(*c);
    engine.Frame();
  }
  Engine::Engine engine;
  HexGrid* grid = nullptr;
  UITerritories* territories = nullptr;
  std::vector<std::shared_ptr<Game::Player>> players;
  std::vector<Game::City*> cities;
};

// A city on the edge of its block changes hands, back and forth: each iteration is one
// capture and the outlines it retraces.
void BM_CaptureRetracesTouchedOutlines(benchmark::State& state) {
  CrowdedMap m;
  // The last city of the first block's top row: its east neighbour belongs to another player.
  Game::City& city = *m.cities[5];
  Game::Player* owners[2] = {city.player, m.cities[6]->player};
  int k = 0;
  for (auto _ : state) {
    city.player = owners[++k % 2];
    m.territories->UpdateTerritory(city);
    state.PauseTiming();
    m.engine.Frame();  // the taken-in outline objects go
    state.ResumeTiming();
  }
  state.counters["outlines"] = static_cast<double>(m.territories->Outlines().size());
  state.counters["cities"] = static_cast<double>(m.cities.size());
}
BENCHMARK(BM_CaptureRetracesTouchedOutlines)->Unit(benchmark::kMillisecond);

// Every group's outline traced again from its cells: the bound of any single upkeep.
void BM_TraceEveryOutline(benchmark::State& state) {
  CrowdedMap m;
  std::vector<std::vector<HexCell*>> regions;
  for (const auto& o : m.territories->Outlines()) {
    regions.emplace_back();
    for (int i : o.cells) regions.back().push_back(m.grid->GetCell(i));
  }
  std::size_t points = 0;
  for (auto _ : state) {
    points = 0;
    for (const auto& r : regions) points += m.territories->GetTerritoryPoints(r).size();
    benchmark::DoNotOptimize(points);
  }
  state.counters["outlines"] = static_cast<double>(regions.size());
  state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(BM_TraceEveryOutline)->Unit(benchmark::kMillisecond);

}  // namespace

