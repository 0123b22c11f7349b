#include <gtest/gtest.h>

#include <algorithm>

#include "ai/UnitAutomation.h"
#include "model/cities/CellYields.h"
#include "model/units/PathSearch.h"
#include "tests/ai/AutomationTestWorld.h"
#include "model/enums/BuildingEnums.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/MapEnums.h"
#include "model/enums/ResourceEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::AI::Testing {
namespace {

struct WorkWorld : AutomationWorld {
  Player& ai = AddComputer(-1);
  CountingCity& city = AddCity(ai, Territory(Cell(8, 8), 3), 1);

  std::vector<HexCell*> Territory(HexCell& centre, int radius) { return grid().GetCellsInRadius(&centre, radius); }
  // The cells exactly `radius` away, in the disc's order.
  std::vector<HexCell*> Ring(HexCell& centre, int radius) {
    std::vector<HexCell*> disc = grid().GetCellsInRadius(&centre, radius);
    disc.erase(disc.begin(), disc.begin() + static_cast<std::ptrdiff_t>(grid().GetCellsInRadius(&centre, radius - 1).size()));
    return disc;
  }
  // The disc lists the rings outward, so its last cell lies `distance` away.
  HexCell& At(HexCell& centre, int distance) { return *grid().GetCellsInRadius(&centre, distance).back(); }
};

TEST(UnitAutomation, CitySitesScoreNearbyResourcesAndComeBestFirst) {
  WorkWorld w;
  Unit& settler = w.AddUnit(UnitTypeEnum::Settler, w.ai, 16, 16);
  HexCell& centre = w.Cell(16, 16);
  HexCell& near = w.At(centre, 2);
  HexCell& edge = w.At(centre, 5);
  near.SetResourceType(w.Resource(ResourceTypeEnum::Wheat));
  edge.SetResourceType(w.Resource(ResourceTypeEnum::Iron));

  const std::vector<HexCell*> sites = FindBestPlacesToBuildCity(settler);
  ASSERT_FALSE(sites.empty());
  int food = 0, prod = 0, gold = 0, search = 0;
  Hex::GetResourceProduction(centre, food, prod, gold, search, w.ai);
  EXPECT_EQ(centre.Distance(), 4 + 1 + food + prod);
  for (std::size_t i = 1; i < sites.size(); ++i) EXPECT_GE(sites[i - 1]->Distance(), sites[i]->Distance());
  // A resource cell is never itself a site, nor is a cell of a territory.
  EXPECT_EQ(std::count(sites.begin(), sites.end(), &near), 0);
  EXPECT_EQ(std::count(sites.begin(), sites.end(), &edge), 0);
  for (HexCell* s : sites) EXPECT_FALSE(s->territory);
  // A cell six away from the edge resource gets nothing for it.
  HexCell& far = w.At(edge, 6);
  if (std::count(sites.begin(), sites.end(), &far)) {
    Hex::GetResourceProduction(far, food, prod, gold, search, w.ai);
    const int fromNear = std::max(0, 6 - w.grid().Distance(far.coordinates, near.coordinates));
    EXPECT_EQ(far.Distance(), fromNear + food + prod);
  }
}

// Sea resources beside polar ice made the ice the best site; the city founded there starved
// on its next turn, and the next settler went back to the same ice.
TEST(UnitAutomation, ACellThatCannotFeedItsFirstCitizenIsNeverACitySite) {
  WorkWorld w;
  Unit& settler = w.AddUnit(UnitTypeEnum::Settler, w.ai, 16, 16);
  HexCell& centre = w.Cell(16, 16);
  HexCell& fish = w.At(centre, 2);
  fish.SetResourceType(w.Resource(ResourceTypeEnum::Whale));
  std::vector<HexCell*> barren;
  for (HexCell* c : w.grid().GetCellsInRadius(&fish, 1)) {
    if (c == &fish || c == &centre) continue;
    c->SetBiome(barren.size() % 2 ? HexBiomeEnum::Ice : HexBiomeEnum::Marsh);
    barren.push_back(c);
  }
  ASSERT_FALSE(barren.empty());
  const std::vector<HexCell*> sites = FindBestPlacesToBuildCity(settler);
  ASSERT_FALSE(sites.empty());
  for (HexCell* c : barren) EXPECT_EQ(std::count(sites.begin(), sites.end(), c), 0) << EnumName(c->biome);
  // Every site left feeds a citizen from its own cell.
  for (HexCell* s : sites) {
    int food = 0, prod = 0, gold = 0, search = 0;
    Hex::GetResourceProduction(*s, food, prod, gold, search, w.ai);
    EXPECT_GE(food, 1);
  }
}

TEST(UnitAutomation, PlacesToImprove) {
  WorkWorld w;
  Unit& worker = w.AddUnit(UnitTypeEnum::Worker, w.ai, 8, 8);
  HexCell& ore = w.At(w.Cell(8, 8), 2);
  ore.SetResourceType(w.Resource(ResourceTypeEnum::Iron));
  HexCell* first = FindBestPlaceToImprove(worker);
  EXPECT_EQ(first, &ore);  // a resource comes first
  const std::vector<HexCell*> all = GetBestPlacesToImprove(worker, w.Territory(w.Cell(8, 8), 3));
  EXPECT_EQ(std::count(all.begin(), all.end(), &w.Cell(8, 8)), 0);  // the city's own cell

  // Chosen by another automatic worker: never offered again, even as the best.
  Unit& other = w.AddUnit(UnitTypeEnum::Worker, w.ai, 8, 8);
  other.targetCell = &ore;
  w.ai.autoImproveUnits.emplace_back(&other);
  EXPECT_NE(FindBestPlaceToImprove(worker), &ore);

  // An improvement that works the resource is done; one that does not is revisited.
  w.ai.autoImproveUnits.clear();
  ore.improvementType = w.rules->GetTerrainImprovementType(TerrainImprovementTypeEnum::Farm);
  EXPECT_EQ(FindBestPlaceToImprove(worker), &ore);
  ore.improvementType = w.rules->GetTerrainImprovementType(TerrainImprovementTypeEnum::Mine);
  EXPECT_NE(FindBestPlaceToImprove(worker), &ore);

  // On it, the mine is what the iron wants; on bare land the richest improvement.
  worker.SetLocation(&ore);
  ore.improvementType = nullptr;
  ASSERT_TRUE(GetBestImprovementType(worker));
  EXPECT_EQ(GetBestImprovementType(worker)->type, TerrainImprovementTypeEnum::Mine);
  worker.SetLocation(&w.At(w.Cell(8, 8), 1));
  EXPECT_EQ(GetBestImprovementType(worker)->type, TerrainImprovementTypeEnum::Mine);  // 2 against 1
}

TEST(UnitAutomation, WhatEachWorkerMayWorkOn) {
  WorkWorld w;
  // Water and mountains beside the city: the boat takes both, the worker neither.
  HexCell& sea = w.At(w.Cell(8, 8), 1);
  w.SetWater(sea);
  HexCell& peak = *w.grid().GetCellsInRadius(&w.Cell(8, 8), 1)[1];
  w.SetLand(peak, HexBiomeEnum::Mountain);
  for (HexCell* c : w.Territory(w.Cell(8, 8), 3))
    if (c != &sea && c != &peak && c != &w.Cell(8, 8)) c->improvementType = w.rules->GetTerrainImprovementType(TerrainImprovementTypeEnum::Mine);
  Unit& boat = w.AddUnit(UnitTypeEnum::Workboat, w.ai, sea.xPos, sea.zPos);
  Unit& worker = w.AddUnit(UnitTypeEnum::Worker, w.ai, 8, 8);
  EXPECT_EQ(FindBestPlaceToImprove(worker), nullptr);
  HexCell* boatBest = FindBestPlaceToImprove(boat);
  EXPECT_TRUE(boatBest == &sea || boatBest == &peak);
  Unit& warrior = w.AddUnit(UnitTypeEnum::Warrior, w.ai, 8, 8);
  EXPECT_EQ(FindBestPlaceToImprove(warrior), nullptr);
  EXPECT_EQ(WorkTime(worker), 6);
}

TEST(UnitAutomation, WorkTimes) {
  WorkWorld w;
  BuildingType hagia;
  hagia.type = BuildingTypeEnum::HagiaSofia;
  struct Case {
    UnitTypeEnum type;
    bool hagia;
    int turns;
  };
  for (const Case c : {Case{UnitTypeEnum::Worker, false, 6}, {UnitTypeEnum::Worker, true, 5},
                       {UnitTypeEnum::ModernWorker, false, 3}, {UnitTypeEnum::ModernWorker, true, 2},
                       {UnitTypeEnum::DroneWorker, false, 1}, {UnitTypeEnum::DroneWorker, true, 1}}) {
    w.ai.uniqueBuildings.clear();
    if (c.hagia) w.ai.uniqueBuildings.push_back(&hagia);
    Unit& u = w.AddUnit(c.type, w.ai, 8, 8);
    EXPECT_EQ(WorkTime(u), c.turns) << static_cast<int>(c.type) << " hagia " << c.hagia;
  }
}

TEST(UnitAutomation, ExploreAndEnemies) {
  WorkWorld w;
  Player& enemy = w.AddComputer(-2);
  Player& friendly = w.AddComputer(-3);
  w.Relate(w.ai, enemy, DiplomacyTypeEnum::War);
  w.Relate(w.ai, friendly, DiplomacyTypeEnum::Ally);
  Unit& scout = w.AddUnit(UnitTypeEnum::Warrior, w.ai, 16, 16);
  // Every cell within 5 seen: nothing to explore, even with unseen cells farther away.
  for (HexCell* c : w.grid().GetCellsInRadius(&w.Cell(16, 16), 5)) w.ai.visibility[static_cast<std::size_t>(c->index)] = true;
  EXPECT_EQ(GetDestinationToExplore(scout), nullptr);
  HexCell& dark = w.At(w.Cell(16, 16), 4);
  w.ai.visibility[static_cast<std::size_t>(dark.index)] = false;
  EXPECT_EQ(GetDestinationToExplore(scout), &dark);

  // A cell is judged by its first unit: an enemy listed after a friend is not reported.
  HexCell& mixed = w.At(w.Cell(16, 16), 1);
  w.AddUnit(UnitTypeEnum::Warrior, friendly, mixed.xPos, mixed.zPos);
  w.AddUnit(UnitTypeEnum::Warrior, enemy, mixed.xPos, mixed.zPos);
  HexCell& hostile = w.At(w.Cell(16, 16), 2);
  Unit& foe = w.AddUnit(UnitTypeEnum::Warrior, enemy, hostile.xPos, hostile.zPos);
  w.AddUnit(UnitTypeEnum::Warrior, enemy, 16, 16);  // on the centre: left out
  EXPECT_EQ(GetCellsWithEnemyUnitsInRange(scout, &w.Cell(16, 16), 2), std::vector<HexCell*>{&hostile});
  const std::vector<Unit*> foes = FindEnemyUnitsInRange(scout, &w.Cell(16, 16), 2);
  EXPECT_EQ(std::count(foes.begin(), foes.end(), &foe), 1);
}

// Automation asks whether a cell can be reached at all, however long the way: a wall of
// mountains two steps out with one gap leaves the cell just behind the wall on the far
// side a dozen steps away, and it is still a place to explore; a cell walled in on every
// side never is.
TEST(UnitAutomation, ReachableMeansByAnyDetour) {
  WorkWorld w;
  Unit& scout = w.AddUnit(UnitTypeEnum::Warrior, w.ai, 16, 16);
  HexCell& centre = w.Cell(16, 16);
  const std::vector<HexCell*> wall = w.Ring(centre, 2);
  for (HexCell* c : wall) w.SetLand(*c, HexBiomeEnum::Mountain);
  w.SetLand(*wall.front(), HexBiomeEnum::Plain);
  // Behind the wall, opposite the gap.
  HexCell* behind = nullptr;
  int farthest = -1;
  for (HexCell* c : w.Ring(centre, 3)) {
    const int d = w.grid().Distance(c->coordinates, wall.front()->coordinates);
    if (d > farthest) farthest = d, behind = c;
  }
  ASSERT_TRUE(behind);
  HexCell& shut = *w.Ring(centre, 5).back();
  for (HexCell* n : shut.neighbors)
    if (n) w.SetLand(*n, HexBiomeEnum::Mountain);

  const std::vector<HexCell*> disc = w.grid().GetCellsInRadius(&centre, 5);
  for (HexCell* c : disc) w.ai.visibility[static_cast<std::size_t>(c->index)] = true;
  w.ai.visibility[static_cast<std::size_t>(behind->index)] = false;
  EXPECT_EQ(GetDestinationToExplore(scout), behind);
  ASSERT_TRUE(Hex::Search(w.grid(), &centre, behind, scout, scout.MovePoints()));
  EXPECT_GT(Hex::GetPath(w.grid(), false).size(), 6u);

  w.ai.visibility[static_cast<std::size_t>(behind->index)] = true;
  w.ai.visibility[static_cast<std::size_t>(shut.index)] = false;
  EXPECT_EQ(GetDestinationToExplore(scout), nullptr);

  // The same answers for every cell of the disc as one search per cell.
  const std::vector<char> reachable = Reachable(scout, disc);
  for (std::size_t i = 0; i < disc.size(); ++i)
    EXPECT_EQ(reachable[i] != 0, Hex::Search(w.grid(), &centre, disc[i], scout, scout.MovePoints())) << i;
}

}  // namespace
}  // namespace Kelvarin::AI::Testing
