// Unit path searches as the computer players run them, on a generated 128 x 96 world:
// 1,000 random pairs of land cells, searched for a warrior that knows astronomy (so it
// may cross any sea), each pair timed on its own. Reported per search in microseconds:
// median, 95th percentile and maximum over the pairs, each pair's time being the median
// of a few runs so that one preempted run on a busy machine does not count.
//
// AnyLand draws both ends from every cell above water (mountains and snow included,
// which a warrior can never enter); Standable only from cells the warrior may stand on.
// RoutePairs runs the player's route search (computer players' tactics) on the AnyLand
// pairs. The Disc cases ask, from 1,000 cells the warrior may stand on, which cells of
// the disc of radius 5 it can reach, as automation does for city sites and exploring:
// one search per cell (DiscOneByOne) against one flood for the disc (DiscReachable),
// each query timed whole. TableBuild times the landmark table that far searches are
// guided by once they have done enough work without it: the terrain changes (a road is
// built and torn up again), and the next far search works the table out first.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/Engine.h"
#include "engine/Random.h"
#include "generator/HeadlessGeneration.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/rules/GameData.h"
#include "model/rules/RulesLoader.h"
#include "model/services/Global.h"
#include "model/units/PathSearch.h"
#include "model/units/Unit.h"
#include "bench/model/BenchMap.h"
#include "model/enums/MapEnums.h"
#include "model/enums/TechnologyEnums.h"
#include "model/enums/UnitTypeEnums.h"

using namespace Kelvarin;

namespace {

struct World {
  World() : engine(Bench::SilentConfig()) {
    rules = Game::LoadGameData(std::filesystem::path(VDN_SOURCE_DIR) / "data" / "rules");
    Game::GameData::Install(rules);
    const Hex::HexWorldSize* size = rules->GetWorldSize(Hex::HexWorldSizeEnum::Big);
    engine.SetRandom(std::make_unique<Engine::XorShiftRandom>(7));
    party = std::make_shared<Game::Party>();
    Hex::HexWorldParam& p = party->worldParam;
    p.xSize = size->xSize;
    p.zSize = size->zSize;
    p.worldType = Hex::HexWorldTypeEnum::Continents;
    p.climat = Hex::HexWorldClimatEnum::Normal;
    p.worldSeed = 7;
    p.resourceAmount = 25;
    p.numExtraBigIslands = 100;
    p.numBigIslands = 100;
    Game::Global::party = party;
    gen = std::make_unique<Hex::HeadlessGeneration>(engine);
    generated = gen->Run();
    grid = gen->grid;

    player = std::make_shared<Game::Player>();
    player->id = 1;
    for (auto t : {Game::TechnologyTypeEnum::Optics, Game::TechnologyTypeEnum::Astronomy})
      if (const Game::TechnologyType* tech = rules->GetTechnology(t)) player->technologies.push_back(tech);
    party->players.push_back(player);
    const Game::UnitType* warrior = rules->GetUnitType(Game::UnitTypeEnum::Warrior);
    unit = &engine.CreateObject("Unit").AddComponent<Game::Unit>();
    unit->type = warrior;
    unit->SetMovePoints(warrior->movePoints);
    unit->SetCurrentMovePoints(warrior->movePoints);
    player->AddUnit(*unit);

    std::vector<Hex::HexCell*> land, standable;
    for (Hex::HexCell* c : grid->cells) {
      if (c->IsUnderwater()) continue;
      land.push_back(c);
      if (c->biome != Hex::HexBiomeEnum::Mountain && c->biome != Hex::HexBiomeEnum::Snow) standable.push_back(c);
    }
    Engine::XorShiftRandom pick(12345);
    auto draw = [&pick](const std::vector<Hex::HexCell*>& from) {
      return from[static_cast<std::size_t>(pick.RangeInt(0, static_cast<int>(from.size())))];
    };
    for (int i = 0; i < 1000; ++i) anyLand.push_back({draw(land), draw(land)});
    for (int i = 0; i < 1000; ++i) onFoot.push_back({draw(standable), draw(standable)});
  }

  struct Pair {
    Hex::HexCell* from;
    Hex::HexCell* to;
  };
  Engine::Engine engine;
  std::shared_ptr<Game::GameData> rules;
  std::shared_ptr<Game::Party> party;
  std::unique_ptr<Hex::HeadlessGeneration> gen;
  bool generated = false;
  Hex::HexGrid* grid = nullptr;
  std::shared_ptr<Game::Player> player;
  Game::Unit* unit = nullptr;
  std::vector<Pair> anyLand;
  std::vector<Pair> onFoot;
};

World& TheWorld() {
  static World world;
  return world;
}

double Percentile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  const auto i = static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

// `search(pair)` runs one query and tells whether it found anything.
template <class Search>
void Pairs(benchmark::State& state, const std::vector<World::Pair>& pairs, Search search) {
  World& w = TheWorld();
  if (!w.generated) {
    state.SkipWithError("generation did not finish");
    return;
  }
  constexpr int kRuns = 5;
  std::vector<double> perPair, steps;
  std::size_t found = 0;
  for (auto _ : state) {
    perPair.clear();
    found = 0;
    for (const World::Pair& p : pairs) {
      w.unit->SetLocation(p.from);
      double runs[kRuns];
      bool ok = false;
      for (double& r : runs) {
        const auto t0 = std::chrono::steady_clock::now();
        ok = search(p);
        const auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(ok);
        r = std::chrono::duration<double, std::micro>(t1 - t0).count();
      }
      found += ok ? 1 : 0;
      steps.push_back(static_cast<double>(Hex::GetPath(*w.grid, false).size()));
      std::sort(runs, runs + kRuns);
      perPair.push_back(runs[kRuns / 2]);
    }
  }
  state.counters["median_us"] = Percentile(perPair, 0.5);
  state.counters["p95_us"] = Percentile(perPair, 0.95);
  state.counters["max_us"] = *std::max_element(perPair.begin(), perPair.end());
  state.counters["found"] = static_cast<double>(found);
  state.counters["path_median"] = Percentile(steps, 0.5);
}

bool UnitSearch(const World::Pair& p) {
  World& w = TheWorld();
  return Hex::Search(*w.grid, p.from, p.to, *w.unit, w.unit->MovePoints());
}

void BM_PathPairsAnyLand(benchmark::State& state) { Pairs(state, TheWorld().anyLand, UnitSearch); }
void BM_PathPairsStandable(benchmark::State& state) { Pairs(state, TheWorld().onFoot, UnitSearch); }
void BM_RoutePairsAnyLand(benchmark::State& state) {
  Pairs(state, TheWorld().anyLand, [](const World::Pair& p) {
    World& w = TheWorld();
    return Hex::Search(*w.grid, p.from, p.to, *w.player);
  });
}

// Found: the pair's origin reaches every cell of its disc.
void BM_DiscOneByOne(benchmark::State& state) {
  Pairs(state, TheWorld().onFoot, [](const World::Pair& p) {
    World& w = TheWorld();
    bool all = true;
    for (Hex::HexCell* c : w.grid->GetCellsInRadius(p.from, 5))
      all = Hex::Search(*w.grid, p.from, c, *w.unit, w.unit->MovePoints()) && all;
    return all;
  });
}
void BM_DiscReachable(benchmark::State& state) {
  Pairs(state, TheWorld().onFoot, [](const World::Pair& p) {
    World& w = TheWorld();
    const std::vector<char> r = Hex::Reachable(*w.grid, p.from, *w.unit, w.grid->GetCellsInRadius(p.from, 5));
    return std::all_of(r.begin(), r.end(), [](char a) { return a != 0; });
  });
}

void BM_TableBuild(benchmark::State& state) {
  World& w = TheWorld();
  if (!w.generated) {
    state.SkipWithError("generation did not finish");
    return;
  }
  const World::Pair& far = w.onFoot.front();
  Hex::HexCell* roadCell = nullptr;
  for (Hex::HexCell* c : w.grid->cells)
    if (!c->IsUnderwater() && c->neighbors[0] && !c->neighbors[0]->IsUnderwater()) {
      roadCell = c;
      break;
    }
  w.unit->SetLocation(far.from);
  Hex::SetLandmarkUse(Hex::LandmarkUse::Eager);
  for (auto _ : state) {
    state.PauseTiming();
    roadCell->SetRoad(Hex::HexDirection::NE, true);
    roadCell->SetRoad(Hex::HexDirection::NE, false);
    state.ResumeTiming();
    benchmark::DoNotOptimize(Hex::Search(*w.grid, far.from, far.to, *w.unit, w.unit->MovePoints()));
  }
  Hex::SetLandmarkUse(Hex::LandmarkUse::Thrifty);
}

}  // namespace

BENCHMARK(BM_PathPairsAnyLand)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PathPairsStandable)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoutePairsAnyLand)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DiscOneByOne)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DiscReachable)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableBuild)->Iterations(20)->Unit(benchmark::kMillisecond);
