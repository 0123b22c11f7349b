// A size-20 city: its numbers and its end of turn.
#include <benchmark/benchmark.h>

#include "tests/support/TestWorld.h"
#include "model/enums/CityEnums.h"
#include "model/enums/CivilizationEnums.h"
#include "model/enums/MapEnums.h"

namespace {

using namespace Kelvarin::Game;
using namespace Kelvarin::Game::Testing;

// Twenty citizens over a radius-3 territory of mixed land with resources, improvements,
// buildings and abilities, so that every part of the computation has work.
struct BigCity {
  TestWorld w{WorldOptions::Cities(32, 32)};
  City* city = nullptr;

  BigCity() {
    const HexBiomeEnum biomes[] = {HexBiomeEnum::Grassland, HexBiomeEnum::Plain, HexBiomeEnum::Forest,
                                   HexBiomeEnum::Jungle, HexBiomeEnum::Tundra};
    int i = 0;
    for (HexCell* c : w.grid().GetCellsInRadius(&w.Cell(12, 12), 3)) {
      // The cycles of 5, 3 and 4 share no factor, so the mix of biome, farm and iron repeats only
      // after 60 cells. Cell 7, for instance, is Forest with a river (7 % 5 = 2) and has no
      // improvement.
      c->SetBiome(biomes[i % 5]);
      if (i % 3 == 0) c->improvementType = w.Improvement(I::Farm);
      // Tested after the farm so that the mine wins where both hold: cell 9 (9 % 3 = 0, 9 % 4 = 1)
      // gets a farm, then a mine in its place.
      if (i % 4 == 1) {
        c->SetResourceType(w.Resource(R::Iron));
        c->improvementType = w.Improvement(I::Mine);
      }
      c->hasIncomingRiver = i % 5 == 2;
      ++i;
    }
    w.Reveal(*w.human, R::Iron);
    auto bonus = Ability(CivilizationAbilityEnum::CityBonus);
    bonus->gold = 1;
    w.human->abilities = {bonus, Ability(CivilizationAbilityEnum::CustomWorker),
                          Ability(CivilizationAbilityEnum::StrategicResourceBonus)};
    city = &w.Found(*w.human, 12, 12, 20, 3);
    for (B b : {B::Granary, B::Library, B::Market, B::Forge, B::Workshop, B::Temple, B::Walls,
                B::Aqueduct, B::Barracks})
      city->buildings.push_back(&w.Building(b));
    // The buildings went straight into the list, so the numbers are brought up to date here,
    // before a bench starts its clock.
    city->UpdateNumbers();
  }
};

void BM_UpdateNumbersSize20(benchmark::State& state) {
  BigCity b;
  for (auto _ : state) {
    b.city->UpdateNumbers();
    benchmark::DoNotOptimize(b.city->gold);
  }
}
BENCHMARK(BM_UpdateNumbersSize20);

void BM_SetManageSize20(benchmark::State& state) {
  BigCity b;
  for (auto _ : state) {
    // From the second pass on, the mode asked for is the one already asked for before, not a
    // switch between modes.
    b.city->SetManage(CityManageEnum::Balanced);
    benchmark::DoNotOptimize(b.city->workingTerritory.data());
  }
}
BENCHMARK(BM_SetManageSize20);

void BM_EndOfTurnSize20(benchmark::State& state) {
  BigCity b;
  for (auto _ : state) {
    // Both stores are emptied so that one turn's yield does not carry into the next pass.
    b.city->totalFood = 0;
    b.city->totalCulture = 0;
    b.city->DoEndOfTurn();
    benchmark::DoNotOptimize(b.city->totalFood);
  }
}
BENCHMARK(BM_EndOfTurnSize20);

}  // namespace
