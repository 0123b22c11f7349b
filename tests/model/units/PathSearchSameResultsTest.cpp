// The search's estimate counts what is left in steps times the cheapest step on the
// map, and its queue breaks ties its own way, so it may pick another of several equally
// cheap paths than the plain search (the grid's queue, an estimate in cells, every step
// priced on the spot) would. It may never find a dearer one, miss a path or find one
// where there is none. Each case runs the plain search and the real one on the same
// mixed map and compares whether a path was found and what it costs, then checks the
// real path step by step against the rules: neighbours, each cell's step cost and its
// distance by the turn rule, which is what moving and showing a path read.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "model/hex/HexCellPriorityQueue.h"
#include "model/units/PathSearch.h"
#include "tests/support/TestWorld.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/MapEnums.h"
#include "model/enums/ResourceEnums.h"
#include "model/enums/TechnologyEnums.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitDimensionEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::Game {
namespace {

using Hex::HexBiomeEnum;
using Hex::HexCell;
using Hex::HexDirection;
using Hex::HexGrid;
using Testing::TestWorld;
using Testing::WorldOptions;

// ---- the plain search ----

int PlainTurn(int distance, int speed) { return speed > 0 ? (distance - 1) / speed : 0; }

int PlainStep(int from, int cost, int speed) {
  int d = from + cost;
  if (speed > 0 && (d - 1) / speed > PlainTurn(from, speed)) d = (d - 1) / speed * speed + cost;
  return d;
}

int PlainBegin(HexGrid& grid, HexCell* from, HexCell* to) {
  grid.currentPathFrom = from;
  grid.currentPathTo = to;
  grid.searchFrontierPhase += 2;
  if (!grid.searchFrontier) grid.searchFrontier = std::make_unique<Hex::HexCellPriorityQueue>();
  grid.searchFrontier->Clear();
  from->searchPhase = grid.searchFrontierPhase;
  from->distance = from->cost = from->searchHeuristic = 0;
  from->pathFrom = nullptr;
  grid.searchFrontier->Enqueue(from);
  return grid.searchFrontierPhase;
}

// `price(current, neighbor, d)` is the step cost, negative when the step is refused.
// `weight` scales the estimate in cells: 1 as the plain search had it, 0 for a search
// without estimate, which finds the cheapest path even where a step costs nothing.
template <class Price>
bool PlainLoop(HexGrid& grid, HexCell* to, int phase, int speed, Price price, int weight = 1) {
  while (grid.searchFrontier->Count() > 0) {
    HexCell* c = grid.searchFrontier->Dequeue();
    c->searchPhase += 1;
    if (c == to) return grid.currentPathExists = true;
    for (int i = 0; i < 6; ++i) {
      HexCell* n = c->neighbors[static_cast<std::size_t>(i)];
      if (!n || n->searchPhase > phase) continue;
      const int cost = price(c, n, static_cast<HexDirection>(i));
      if (cost < 0) continue;
      const int d = PlainStep(c->distance, cost, speed);
      if (n->searchPhase < phase) {
        n->searchPhase = phase;
        n->distance = d;
        n->cost = cost;
        n->pathFrom = c;
        n->searchHeuristic = weight * n->coordinates.DistanceTo(to->coordinates, grid.Wrap());
        grid.searchFrontier->Enqueue(n);
      } else if (d < n->distance) {
        const int old = n->SearchPriority();
        n->distance = d;
        n->cost = cost;
        n->pathFrom = c;
        grid.searchFrontier->Change(n, old);
      }
    }
  }
  return grid.currentPathExists = false;
}

// The unit's step price as the rules have it, read from the cells on every step.
auto UnitPrice(const Unit& unit) {
  const UnitDimensionEnum dim = unit.type->dimension;
  const bool onRiver = unit.HasAbility(UnitAbilityTypeEnum::CanMoveOnRiver);
  bool optics = false, astronomy = false;
  for (const TechnologyType* t : unit.player->technologies) {
    if (t->type == TechnologyTypeEnum::Optics) optics = true;
    if (t->type == TechnologyTypeEnum::Astronomy) {
      optics = astronomy = true;
      break;
    }
  }
  const int full = unit.MovePoints();
  return [&unit, dim, onRiver, optics, astronomy, full](HexCell* c, HexCell* n, HexDirection d) {
    int cost = unit.GetMoveCost(c, n, d);
    if (cost < 0) return -1;
    if (dim == UnitDimensionEnum::Land) {
      if (c->IsUnderwater() != n->IsUnderwater()) {
        if (!c->IsUnderwater() && !optics) return -1;
        cost = full;
      } else if (c->IsUnderwater() && !astronomy && !n->coast) {
        return -1;
      }
    } else if (dim == UnitDimensionEnum::Naval) {
      if (n->city)
        cost = full;
      else if (onRiver && !n->IsUnderwater() && !c->HasRiverThroughEdge(d))
        return -1;
    }
    return cost;
  };
}

auto RoutePrice(const Player& player, const HexCell* to) {
  const Player* targetOwner = TerritoryOwner(to);
  return [&player, targetOwner](HexCell*, HexCell* n, HexDirection) {
    if (n->biome == HexBiomeEnum::Mountain || n->biome == HexBiomeEnum::Ice || n->biome == HexBiomeEnum::Snow)
      return -1;
    const Player* owner = TerritoryOwner(n);
    if (owner && owner != &player && owner != targetOwner) {
      const DiplomacyTypeEnum r = RelationOf(player, owner);
      if (r != DiplomacyTypeEnum::War && r != DiplomacyTypeEnum::Ally && !HasOpenBorders(player, owner))
        return -1;
    }
    return 10;
  };
}

bool PlainSearch(HexGrid& grid, HexCell* from, HexCell* to, const Unit& unit, int speed, int weight = 1) {
  const int phase = PlainBegin(grid, from, to);
  return PlainLoop(grid, to, phase, speed, UnitPrice(unit), weight);
}

bool PlainSearch(HexGrid& grid, HexCell* from, HexCell* to, const Player& player) {
  const int phase = PlainBegin(grid, from, to);
  return PlainLoop(grid, to, phase, 10, RoutePrice(player, to));
}

// ---- what a search leaves behind ----

// Found or not, and the target's distance when found.
struct Outcome {
  bool found;
  int distance;
  bool operator==(const Outcome&) const = default;
};

Outcome Record(const HexGrid& grid, HexCell* to, bool found) {
  EXPECT_EQ(found, Hex::HasPath(grid));
  return {found, found ? to->distance : -1};
}

std::string Describe(const Outcome& o) {
  return o.found ? "found at " + std::to_string(o.distance) : "not found";
}

// An empty text when the grid's path runs from `from` to `to` through neighbours, and
// every cell carries the cost of the step into it and its distance by the turn rule.
template <class Price>
std::string CheckPath(const HexGrid& grid, HexCell* from, HexCell* to, int speed, Price price) {
  const std::vector<HexCell*> path = Hex::GetPath(grid, true);
  if (path.empty() || path.front() != from || path.back() != to) return "path does not join the ends";
  if (from->distance != 0) return "origin at distance " + std::to_string(from->distance);
  for (std::size_t k = 1; k < path.size(); ++k) {
    HexCell* a = path[k - 1];
    HexCell* b = path[k];
    const std::string at = "step " + std::to_string(k) + " into " + std::to_string(b->index) + ": ";
    int d = 0;
    while (d < 6 && a->neighbors[static_cast<std::size_t>(d)] != b) ++d;
    if (d == 6) return at + "not a neighbour";
    const int cost = price(a, b, static_cast<HexDirection>(d));
    if (cost < 0) return at + "refused by the rules";
    if (b->cost != cost) return at + "cost " + std::to_string(b->cost) + ", rules " + std::to_string(cost);
    const int distance = PlainStep(a->distance, cost, speed);
    if (b->distance != distance)
      return at + "distance " + std::to_string(b->distance) + ", turn rule " + std::to_string(distance);
  }
  return {};
}

// ---- a map with every ingredient of the rules ----

struct Mixed {
  explicit Mixed(std::uint32_t seed) : w(WorldOptions::Units(24, 16)) {
    state = seed * 2654435761u + 1;
    me = &w.AddPlayer(1);
    Player& friendly = w.AddPlayer(2);
    Player& neutral = w.AddPlayer(3);
    Player& enemy = w.AddPlayer(4);
    Player& open = w.AddPlayer(5);
    w.Relate(*me, friendly, DiplomacyTypeEnum::Ally);
    w.Relate(*me, neutral, DiplomacyTypeEnum::None);
    w.Relate(*me, enemy, DiplomacyTypeEnum::War);
    w.Relate(*me, open, DiplomacyTypeEnum::None, true);
    others = {&friendly, &neutral, &enemy, &open};
    const UrbanImprovementType* kinds[] = {
        nullptr, w.rules->GetUrbanImprovementType(UrbanImprovementTypeEnum::Roads),
        w.rules->GetUrbanImprovementType(UrbanImprovementTypeEnum::Railroads),
        w.rules->GetUrbanImprovementType(UrbanImprovementTypeEnum::MagneticRoads)};
    const HexBiomeEnum landBiomes[] = {HexBiomeEnum::Plain,  HexBiomeEnum::Grassland, HexBiomeEnum::Forest,
                                       HexBiomeEnum::Marsh,  HexBiomeEnum::Mountain,  HexBiomeEnum::Snow,
                                       HexBiomeEnum::Ice,    HexBiomeEnum::Desert,    HexBiomeEnum::None};
    for (HexCell* c : w.grid().cells) {
      if (Roll(3) == 0) {
        w.SetWater(*c, Roll(5) == 0 ? HexBiomeEnum::Lake : HexBiomeEnum::Ocean, Roll(2) == 0);
      } else {
        w.SetLand(*c, landBiomes[Roll(9)]);
        c->_urbanType = kinds[Roll(4)];
      }
    }
    for (HexCell* c : w.grid().cells) {
      for (int d = 0; d < 6; ++d)
        if (Roll(4) == 0 && c->neighbors[static_cast<std::size_t>(d)]) c->SetRoad(static_cast<HexDirection>(d), true);
      if (Roll(6) == 0) {
        c->hasOutgoingRiver = true;
        c->outgoingRiver = static_cast<HexDirection>(Roll(6));
      }
      if (Roll(6) == 0) {
        c->hasIncomingRiver = true;
        c->incomingRiver = static_cast<HexDirection>(Roll(6));
      }
    }
    // Cities with a ring of territory, and units of every relation standing about.
    Player* owners[] = {me, &friendly, &neutral, &enemy, &open};
    for (int i = 0; i < 6; ++i) {
      HexCell& centre = Cell();
      if (centre.city || centre.territory) continue;
      std::vector<HexCell*> land{&centre};
      for (HexCell* n : centre.neighbors)
        if (n && !n->territory) land.push_back(n);
      w.AddCity(*owners[i % 5], land, 10 + i);
    }
    for (int i = 0; i < 10; ++i) w.AddUnit(UnitTypeEnum::Warrior, *owners[1 + i % 4], 0, 0).SetLocation(&Cell());
  }

  int Roll(int n) {
    state = state * 1664525u + 1013904223u;
    return static_cast<int>((state >> 8) % static_cast<std::uint32_t>(n));
  }
  HexCell& Cell() { return *w.grid().cells[static_cast<std::size_t>(Roll(static_cast<int>(w.grid().cells.size())))]; }

  TestWorld w;
  Player* me = nullptr;
  // Ally, no relation, war, open borders.
  std::array<Player*, 4> others{};
  std::uint32_t state;
};

struct UnitKind {
  const char* name;
  UnitTypeEnum type;
  std::vector<TechnologyTypeEnum> techs;
  std::vector<UnitAbilityTypeEnum> abilities;
  int movePoints;  // -1: the type's

  // The unit of this kind, owned by the map's player, its technologies learnt.
  Unit& Place(Mixed& m) const {
    for (auto t : techs) m.w.Learn(*m.me, t);
    Unit& u = m.w.AddUnit(type, *m.me, 0, 0);
    for (auto a : abilities) u.abilities.push_back(m.w.Ability(a));
    if (movePoints >= 0) u.SetMovePoints(movePoints);
    return u;
  }
};

// Far searches run unguided and guided by landmark tables (worked out on the first far
// search); a game switches from the one to the other as it goes. Both must answer as
// the plain search does.
class PathSearchGuides : public ::testing::TestWithParam<Hex::LandmarkUse> {
 protected:
  void SetUp() override { Hex::SetLandmarkUse(GetParam()); }
  void TearDown() override { Hex::SetLandmarkUse(Hex::LandmarkUse::Thrifty); }
};
INSTANTIATE_TEST_SUITE_P(FarSearches, PathSearchGuides,
                         ::testing::Values(Hex::LandmarkUse::Never, Hex::LandmarkUse::Eager),
                         [](const auto& info) {
                           return info.param == Hex::LandmarkUse::Never ? "Unguided" : "Guided";
                         });

TEST_P(PathSearchGuides, UnitSearchMatchesThePlainSearchOnMixedMaps) {
  const UnitKind kinds[] = {
      {"land, no technology", UnitTypeEnum::Warrior, {}, {}, -1},
      {"land, optics", UnitTypeEnum::Warrior, {TechnologyTypeEnum::Optics}, {}, -1},
      {"land, astronomy", UnitTypeEnum::Warrior, {TechnologyTypeEnum::Optics, TechnologyTypeEnum::Astronomy}, {}, -1},
      {"land, ignores terrain", UnitTypeEnum::Warrior, {}, {UnitAbilityTypeEnum::IgnoreTerrainCost}, -1},
      // Embarking and landing cost nothing: the estimate must drop to nothing too.
      {"land, astronomy, no move points", UnitTypeEnum::Warrior, {TechnologyTypeEnum::Astronomy}, {}, 0},
      {"land, astronomy, few move points", UnitTypeEnum::Warrior, {TechnologyTypeEnum::Astronomy}, {}, 4},
      // Embarking this dear spreads the priorities too far for a ring of buckets.
      {"land, astronomy, many move points", UnitTypeEnum::Warrior, {TechnologyTypeEnum::Astronomy}, {}, 5000},
      {"ship", UnitTypeEnum::Trireme, {}, {}, -1},
      {"river ship", UnitTypeEnum::Trireme, {}, {UnitAbilityTypeEnum::CanMoveOnRiver}, -1},
      {"aircraft", UnitTypeEnum::Fighter, {}, {}, -1},
  };
  for (std::uint32_t seed = 1; seed <= 6; ++seed) {
    for (const UnitKind& k : kinds) {
      Mixed m(seed);
      Unit& u = k.Place(m);
      for (int trip = 0; trip < 12; ++trip) {
        HexCell* from = &m.Cell();
        HexCell* to = trip == 0 ? from : &m.Cell();
        for (int speed : {u.MovePoints(), 0, 7, 1}) {
          // The plain search's estimate in cells may overshoot where steps are cheaper
          // than a cell, or across the seam, and then miss the cheapest path; without
          // it, the plain search finds the least cost there is.
          const Outcome plain = Record(m.w.grid(), to, PlainSearch(m.w.grid(), from, to, u, speed));
          const Outcome least = Record(m.w.grid(), to, PlainSearch(m.w.grid(), from, to, u, speed, 0));
          const Outcome real = Record(m.w.grid(), to, Hex::Search(m.w.grid(), from, to, u, speed));
          const std::string where = std::string(k.name) + ", seed " + std::to_string(seed) + ", " +
                                    std::to_string(from->index) + " to " + std::to_string(to->index) +
                                    ", speed " + std::to_string(speed);
          ASSERT_EQ(real, least) << where << "\nleast: " << Describe(least) << "\nreal:  " << Describe(real);
          ASSERT_EQ(real.found, plain.found) << where;
          ASSERT_LE(real.distance, plain.distance) << where;
          if (real.found) {
            ASSERT_EQ(CheckPath(m.w.grid(), from, to, speed, UnitPrice(u)), "") << where;
          }
        }
      }
    }
  }
}

// What holds a cell may let a unit in where its biome would not: a city lets a ship onto
// land. A ship far out at sea heads for cities on a strip of land, its own and a
// friend's with open borders (it may enter both) and a neutral one (it may not), and for the land beside them;
// a landmark table must take the cities as reachable and the bare land as not.
TEST_P(PathSearchGuides, ACityFarAcrossTheSeaLetsAShipIn) {
  TestWorld w{WorldOptions::Units(24, 16)};
  Player& me = w.AddPlayer(1);
  Player& friendly = w.AddPlayer(2);
  Player& neutral = w.AddPlayer(3);
  w.Relate(me, friendly, DiplomacyTypeEnum::Ally, true);
  w.Relate(me, neutral, DiplomacyTypeEnum::None);
  HexGrid& grid = w.grid();
  auto at = [&](int x, int z) -> HexCell& { return *grid.cells[static_cast<std::size_t>(z * 24 + x)]; };
  for (HexCell* c : grid.cells) w.SetWater(*c, HexBiomeEnum::Ocean, false);
  for (int z = 0; z < 16; ++z) w.SetLand(at(18, z), HexBiomeEnum::Grassland);
  w.AddCity(me, {&at(18, 3)}, 10);
  w.AddCity(friendly, {&at(18, 8)}, 11);
  w.AddCity(neutral, {&at(18, 13)}, 12);
  for (UnitAbilityTypeEnum ability : {UnitAbilityTypeEnum::None, UnitAbilityTypeEnum::CanMoveOnRiver}) {
    Unit& ship = w.AddUnit(UnitTypeEnum::Trireme, me, 0, 0);
    if (ability != UnitAbilityTypeEnum::None) ship.abilities.push_back(w.Ability(ability));
    HexCell* from = &at(7, 8);
    for (HexCell* to : {&at(18, 3), &at(18, 8), &at(18, 13), &at(18, 5)}) {
      ASSERT_GT(from->coordinates.StepsTo(to->coordinates, grid.Wrap()), 8);
      const Outcome least = Record(grid, to, PlainSearch(grid, from, to, ship, ship.MovePoints(), 0));
      const Outcome real = Record(grid, to, Hex::Search(grid, from, to, ship, ship.MovePoints()));
      ASSERT_EQ(real, least) << to->index << "\nleast: " << Describe(least) << "\nreal:  " << Describe(real);
      EXPECT_EQ(real.found, to->city.Get() != nullptr && to != &at(18, 13)) << to->index;
    }
  }
}

// The set variants answer for many targets at once: for each, whether the unit search
// to it alone finds a path, and the first one in order that it reaches. Target lists
// are drawn to hold the origin, cells no step can enter, cells out of reach across the
// sea, repeats and nulls, in discs (as automation asks) and across the whole map.
TEST(PathSearchSameResults, TargetSetsAnswerAsOneSearchPerTarget) {
  const UnitKind kinds[] = {
      {"land, no technology", UnitTypeEnum::Warrior, {}, {}, -1},
      {"land, optics", UnitTypeEnum::Warrior, {TechnologyTypeEnum::Optics}, {}, -1},
      {"land, astronomy, no move points", UnitTypeEnum::Warrior, {TechnologyTypeEnum::Astronomy}, {}, 0},
      {"land, astronomy, many move points", UnitTypeEnum::Warrior, {TechnologyTypeEnum::Astronomy}, {}, 5000},
      {"ship", UnitTypeEnum::Trireme, {}, {}, -1},
      {"river ship", UnitTypeEnum::Trireme, {}, {UnitAbilityTypeEnum::CanMoveOnRiver}, -1},
      {"aircraft", UnitTypeEnum::Fighter, {}, {}, -1},
  };
  int reached = 0, missed = 0, firstAfterAMiss = 0;
  for (std::uint32_t seed = 1; seed <= 6; ++seed) {
    for (const UnitKind& k : kinds) {
      Mixed m(seed);
      Unit& u = k.Place(m);
      for (int trip = 0; trip < 8; ++trip) {
        HexCell* from = &m.Cell();
        std::vector<HexCell*> targets;
        if (trip % 2 == 0) {
          targets = m.w.grid().GetCellsInRadius(from, 1 + trip % 5);
          if (trip % 4 == 0) std::reverse(targets.begin(), targets.end());
        } else {
          for (int i = 0; i < 12; ++i) targets.push_back(&m.Cell());
          targets.push_back(nullptr);
          targets.push_back(targets.front());
          targets.push_back(from);
        }
        const std::string where = std::string(k.name) + ", seed " + std::to_string(seed) + ", trip " +
                                  std::to_string(trip) + ", from " + std::to_string(from->index);
        std::vector<char> one;
        for (HexCell* t : targets) one.push_back(t && Hex::Search(m.w.grid(), from, t, u, u.MovePoints()) ? 1 : 0);
        const HexCell* lastTo = m.w.grid().currentPathTo;
        const bool lastFound = Hex::HasPath(m.w.grid());
        ASSERT_EQ(Hex::Reachable(m.w.grid(), from, u, targets), one) << where;
        HexCell* first = nullptr;
        for (std::size_t i = 0; i < targets.size() && !first; ++i)
          if (one[i]) first = targets[i];
        ASSERT_EQ(Hex::FirstReachable(m.w.grid(), from, u, targets), first) << where;
        // The grid's last path is the last single search's, untouched by the floods.
        EXPECT_EQ(m.w.grid().currentPathTo, lastTo) << where;
        EXPECT_EQ(Hex::HasPath(m.w.grid()), lastFound) << where;
        for (char a : one) (a ? reached : missed) += 1;
        if (first && !one[0]) ++firstAfterAMiss;
      }
    }
  }
  // The draws must have mixed both answers, and often had the first reached target
  // behind one out of reach.
  EXPECT_GT(reached, 200);
  EXPECT_GT(missed, 200);
  EXPECT_GT(firstAfterAMiss, 20);
}

// How many cells could step, one after another, into `to`, by the rules alone; stops
// counting past `limit`.
template <class Price>
int CellsLeadingTo(HexGrid& grid, HexCell* to, Price price, int limit) {
  std::vector<HexCell*> seen{to};
  for (std::size_t k = 0; k < seen.size() && static_cast<int>(seen.size()) <= limit; ++k) {
    for (HexCell* p : grid.cells) {
      if (std::find(seen.begin(), seen.end(), p) != seen.end()) continue;
      for (int d = 0; d < 6; ++d) {
        if (p->neighbors[static_cast<std::size_t>(d)] == seen[k] && price(p, seen[k], static_cast<HexDirection>(d)) >= 0) {
          seen.push_back(p);
          break;
        }
      }
    }
  }
  return static_cast<int>(seen.size());
}

// How many cells the unit could reach from `from`, by the rules alone; stops counting
// past `limit`.
template <class Price>
int CellsReachedFrom(HexCell* from, Price price, int limit) {
  std::vector<HexCell*> seen{from};
  for (std::size_t k = 0; k < seen.size() && static_cast<int>(seen.size()) <= limit; ++k) {
    for (int d = 0; d < 6; ++d) {
      HexCell* n = seen[k]->neighbors[static_cast<std::size_t>(d)];
      if (n && std::find(seen.begin(), seen.end(), n) == seen.end() && price(seen[k], n, static_cast<HexDirection>(d)) >= 0)
        seen.push_back(n);
    }
  }
  return static_cast<int>(seen.size());
}

// Near targets, as exploring picks them, in and out of pockets that borders without
// open borders and foreign units close off, some with a gap left, on wide open land or
// sea: a search may give up early on a cut-off pocket but must never miss a path out of
// one, into one through its gap or from its wall, where the unit may not stand but may
// leave. Cells no step can enter from any side (the sea for a unit that cannot embark)
// are drawn too.
TEST(PathSearchSameResults, NearTargetsInAndOutOfClosedPocketsAnswerAsTheFullSearch) {
  const UnitKind kinds[] = {
      {"land, no technology", UnitTypeEnum::Warrior, {}, {}, -1},
      {"land, astronomy", UnitTypeEnum::Warrior, {TechnologyTypeEnum::Optics, TechnologyTypeEnum::Astronomy}, {}, -1},
      {"land, ignores terrain", UnitTypeEnum::Warrior, {}, {UnitAbilityTypeEnum::IgnoreTerrainCost}, -1},
      {"ship", UnitTypeEnum::Trireme, {}, {}, -1},
      {"river ship", UnitTypeEnum::Trireme, {}, {UnitAbilityTypeEnum::CanMoveOnRiver}, -1},
  };
  int found = 0, cutOffNear = 0, cutOffWide = 0;
  for (std::uint32_t seed = 1; seed <= 6; ++seed) {
    for (const UnitKind& k : kinds) {
      Mixed m(seed + 100);
      Player& neutral = *m.others[1];
      Player& enemy = *m.others[2];
      Unit& u = k.Place(m);
      // Wide open land, or sea for ships (with land enough left for rivers), so that
      // searches run long before giving up.
      const bool naval = u.type->dimension == UnitDimensionEnum::Naval;
      for (HexCell* c : m.w.grid().cells) {
        const int roll = m.Roll(8);
        if (naval && roll < 5)
          m.w.SetWater(*c, HexBiomeEnum::Ocean, m.Roll(2) == 0);
        else if (!naval && roll > 0)
          m.w.SetLand(*c, m.Roll(2) ? HexBiomeEnum::Plain : HexBiomeEnum::Forest);
      }
      struct Pocket {
        std::vector<HexCell*> inside, ring, around;
      };
      std::vector<Pocket> pockets;
      for (int p = 0; p < 8; ++p) {
        HexCell* centre = &m.Cell();
        const int radius = 1 + m.Roll(2);
        Pocket pocket{m.w.grid().GetCellsInRadius(centre, radius - 1), {},
                      m.w.grid().GetCellsInRadius(centre, radius + 1, radius + 5)};
        for (HexCell* c : m.w.grid().GetCellsInRadius(centre, radius))
          if (std::find(pocket.inside.begin(), pocket.inside.end(), c) == pocket.inside.end()) pocket.ring.push_back(c);
        std::vector<HexCell*> wall = pocket.ring;
        if (m.Roll(3) == 0) wall.erase(wall.begin() + m.Roll(static_cast<int>(wall.size())));
        std::vector<HexCell*> border;
        for (HexCell* c : wall) {
          if (m.Roll(2) == 0 && !c->territory)
            border.push_back(c);
          else
            m.w.AddUnit(UnitTypeEnum::Warrior, m.Roll(2) ? neutral : enemy, 0, 0).SetLocation(c);
        }
        if (!border.empty()) m.w.AddCity(neutral, border, 60 + p);
        pockets.push_back(std::move(pocket));
      }
      auto pick = [&m](const std::vector<HexCell*>& cells) {
        return cells[static_cast<std::size_t>(m.Roll(static_cast<int>(cells.size())))];
      };
      for (int trip = 0; trip < 40; ++trip) {
        const Pocket& pocket = pockets[static_cast<std::size_t>(m.Roll(static_cast<int>(pockets.size())))];
        // Out of and into the pocket, and from its wall (where the unit may not stand,
        // but may leave) inward and outward.
        HexCell* from = pick(trip % 4 == 0 ? pocket.around : trip % 4 == 1 ? pocket.inside : pocket.ring);
        HexCell* to = pick(trip % 4 == 1 || trip % 4 == 3 ? pocket.around : pocket.inside);
        for (int speed : {u.MovePoints(), 0}) {
          const Outcome least = Record(m.w.grid(), to, PlainSearch(m.w.grid(), from, to, u, speed, 0));
          const Outcome real = Record(m.w.grid(), to, Hex::Search(m.w.grid(), from, to, u, speed));
          const std::string where = std::string(k.name) + ", seed " + std::to_string(seed) + ", " +
                                    std::to_string(from->index) + " to " + std::to_string(to->index) +
                                    ", speed " + std::to_string(speed);
          ASSERT_EQ(real, least) << where << "\nleast: " << Describe(least) << "\nreal:  " << Describe(real);
          if (real.found) {
            ASSERT_EQ(CheckPath(m.w.grid(), from, to, speed, UnitPrice(u)), "") << where;
            ++found;
          } else if (from != to && u.IsValidDestination(to)) {
            if (CellsLeadingTo(m.w.grid(), to, UnitPrice(u), 16) > 16)
              ++cutOffWide;
            else if (CellsReachedFrom(from, UnitPrice(u), 40) > 40)
              ++cutOffNear;
          }
        }
      }
    }
  }
  // Both answers, and among the misses small pockets that a wide region reached from the
  // origin cannot get into, and targets from which too much is reached to tell early.
  EXPECT_GT(found, 500);
  EXPECT_GT(cutOffNear, 150);
  EXPECT_GT(cutOffWide, 200);
}

// A river ship enters a land cell only across the edge its river runs through, an
// edge of the cell it leaves: here the river mouth is the one way in, and a search that
// has to go far around a wall before it gets there must still find it; without the
// mouth there is none.
TEST(PathSearchSameResults, ARiverMouthIsTheOneWayIntoALandCellForARiverShip) {
  for (bool mouth : {true, false}) {
    TestWorld w{WorldOptions::Units(24, 16)};
    Player& me = w.AddPlayer(1);
    for (HexCell* c : w.grid().cells) w.SetWater(*c, HexBiomeEnum::Ocean, false);
    for (int z = 0; z <= 12; ++z) w.SetLand(w.Cell(10, z), HexBiomeEnum::Mountain);
    HexCell& target = w.Cell(12, 3);
    w.SetLand(target, HexBiomeEnum::Plain);
    target.hasIncomingRiver = true;
    target.incomingRiver = HexDirection::E;
    HexCell& sea = *target.neighbors[static_cast<std::size_t>(HexDirection::E)];
    sea.hasOutgoingRiver = true;
    sea.outgoingRiver = mouth ? HexDirection::W : HexDirection::E;
    Unit& ship = w.AddUnit(UnitTypeEnum::Trireme, me, 8, 3);
    ship.abilities.push_back(w.Ability(UnitAbilityTypeEnum::CanMoveOnRiver));
    HexCell* from = &w.Cell(8, 3);
    const Outcome least = Record(w.grid(), &target, PlainSearch(w.grid(), from, &target, ship, 0, 0));
    const Outcome real = Record(w.grid(), &target, Hex::Search(w.grid(), from, &target, ship, 0));
    ASSERT_EQ(least.found, mouth);
    ASSERT_EQ(real, least) << "mouth " << mouth << "\nleast: " << Describe(least) << "\nreal:  " << Describe(real);
  }
}

TEST(PathSearchSameResults, RouteSearchMatchesThePlainSearchOnMixedMaps) {
  for (std::uint32_t seed = 1; seed <= 6; ++seed) {
    Mixed m(seed);
    for (int trip = 0; trip < 20; ++trip) {
      HexCell* from = &m.Cell();
      HexCell* to = &m.Cell();
      const Outcome plain = Record(m.w.grid(), to, PlainSearch(m.w.grid(), from, to, *m.me));
      const Outcome real = Record(m.w.grid(), to, Hex::Search(m.w.grid(), from, to, *m.me));
      const std::string where = "seed " + std::to_string(seed) + ", " + std::to_string(from->index) + " to " +
                                std::to_string(to->index);
      ASSERT_EQ(real, plain) << where << "\nplain: " << Describe(plain) << "\nreal:  " << Describe(real);
      if (real.found) {
        ASSERT_EQ(CheckPath(m.w.grid(), from, to, 10, RoutePrice(*m.me, to)), "") << where;
      }
    }
  }
}

// A wall of a neutral player's territory splits the map, so many of the player's routes
// find nothing. What a fruitless search learnt of the map may answer later searches only
// while the land, its holders and the player's relations stay as they were: each change
// that opens or closes the wall must show in the very next search.
TEST(PathSearchSameResults, RouteSearchesSeeTheWallOpenAndClose) {
  for (std::uint32_t seed = 1; seed <= 3; ++seed) {
    Mixed m(seed);
    Player& neutral = *m.others[1];
    Player& other = *m.others[0];
    std::vector<HexCell*> wallCells;
    for (HexCell* c : m.w.grid().cells) {
      // Open land elsewhere, so that the wall decides most routes.
      if (c->biome == HexBiomeEnum::Mountain || c->biome == HexBiomeEnum::Snow || c->biome == HexBiomeEnum::Ice)
        m.w.SetLand(*c, HexBiomeEnum::Plain);
      if (c->xPos % 12 != 0) continue;
      if (c->city) m.w.SetLand(*c, HexBiomeEnum::Mountain);  // no gap where a city stands
      else wallCells.push_back(c);
    }
    ASSERT_FALSE(wallCells.empty());
    City& wall = m.w.AddCity(neutral, wallCells, 90);
    Diplomacy& relation = *m.me->GetDiplomacy(neutral);
    int misses = 0, turned = 0;
    auto compare = [&](HexCell* from, HexCell* to, const std::string& where) {
      const Outcome plain = Record(m.w.grid(), to, PlainSearch(m.w.grid(), from, to, *m.me));
      const Outcome real = Record(m.w.grid(), to, Hex::Search(m.w.grid(), from, to, *m.me));
      EXPECT_EQ(real, plain) << where << "\nplain: " << Describe(plain) << "\nreal:  " << Describe(real);
      misses += !real.found;
      return real.found;
    };
    // Mostly from one side of the wall to the other.
    auto side = [&](int low, int high) {
      HexCell* c = &m.Cell();
      for (int tries = 0; tries < 100 && (c->xPos < low || c->xPos > high); ++tries) c = &m.Cell();
      return c;
    };
    for (int trip = 0; trip < 60; ++trip) {
      HexCell* from = side(2, 10);
      HexCell* to = trip % 4 ? side(14, 22) : &m.Cell();
      const std::string where = "seed " + std::to_string(seed) + " trip " + std::to_string(trip);
      HexCell* gap = wallCells[static_cast<std::size_t>(trip / 8) % wallCells.size()];
      const bool before = compare(from, to, where);
      compare(from, &m.Cell(), where + ", another target");
      switch (trip % 8) {
        case 0: relation.diplomacy = m.w.rules->GetDiplomacyType(DiplomacyTypeEnum::War); break;
        case 1: relation.diplomacy = m.w.rules->GetDiplomacyType(DiplomacyTypeEnum::None); break;
        case 2: relation.openBorders = true; break;
        case 3: relation.openBorders = false; break;
        case 4:
          neutral.RemoveCity(wall);
          other.AddCity(wall);  // taken by an ally of the player
          break;
        case 5:
          other.RemoveCity(wall);
          neutral.AddCity(wall);
          break;
        case 6: gap->SetTerritory(nullptr); break;
        default: gap->SetTerritory(&wall); break;
      }
      turned += compare(from, to, where + ", after change " + std::to_string(trip % 8)) != before;
    }
    EXPECT_GT(misses, 10) << "seed " << seed;
    EXPECT_GT(turned, 3) << "seed " << seed;

    // The wall's city goes without anyone clearing its cells: the wall is open.
    HexCell* from = &m.Cell();
    HexCell* to = &m.Cell();
    for (int tries = 0; tries < 200 && Hex::Search(m.w.grid(), from, to, *m.me); ++tries) to = &m.Cell();
    wall.GetObject().Destroy();
    m.w.RunFrames(1);
    compare(from, to, "seed " + std::to_string(seed) + ", the wall gone");
  }
}

// Searches interleaved with the sight flood, which shares the grid's phase, and map
// changes between searches: biomes, land and sea, coasts, and roads of every kind built
// and torn up, which change the cheapest step on the map and so the estimate, and make
// a landmark table of the map as it was promise more than a step now costs. Nothing
// the real search remembers of the terrain may outlive a change of it.
TEST_P(PathSearchGuides, NothingCarriesOverBetweenSearches) {
  Mixed m(7);
  m.w.Learn(*m.me, TechnologyTypeEnum::Astronomy);
  Unit& u = m.w.AddUnit(UnitTypeEnum::Warrior, *m.me, 0, 0);
  const UrbanImprovementType* kinds[] = {
      nullptr, m.w.rules->GetUrbanImprovementType(UrbanImprovementTypeEnum::Roads),
      m.w.rules->GetUrbanImprovementType(UrbanImprovementTypeEnum::Railroads)};
  // Start without a road anywhere, so that the first searches take the strongest estimate.
  for (HexCell* c : m.w.grid().cells) c->RemoveRoads();
  for (int trip = 0; trip < 30; ++trip) {
    HexCell* from = &m.Cell();
    HexCell* to = &m.Cell();
    m.w.grid().GetVisibleCells(from, 3);
    HexCell& changed = m.Cell();
    changed.SetBiome(trip % 2 ? HexBiomeEnum::Mountain : HexBiomeEnum::Plain);
    // Land sinks and sea rises, with and without a coast: embarking and the coastal
    // rule read what the grid's copy of the terrain says.
    HexCell& flooded = m.Cell();
    if (flooded.IsUnderwater())
      m.w.SetLand(flooded, HexBiomeEnum::Grassland);
    else
      m.w.SetWater(flooded, HexBiomeEnum::Ocean, m.Roll(2) == 0);
    if (trip >= 4) {
      for (int r = 0; r < 12; ++r) {
        HexCell& c = m.Cell();
        c.SetUrbanType(kinds[m.Roll(3)]);
        c.SetRoad(static_cast<HexDirection>(m.Roll(6)), m.Roll(4) != 0);
      }
    }
    const Outcome plain = Record(m.w.grid(), to, PlainSearch(m.w.grid(), from, to, u, 20));
    const Outcome real = Record(m.w.grid(), to, Hex::Search(m.w.grid(), from, to, u, 20));
    ASSERT_EQ(real, plain) << "trip " << trip << "\nplain: " << Describe(plain) << "\nreal:  " << Describe(real);
    if (real.found) {
      ASSERT_EQ(CheckPath(m.w.grid(), from, to, 20, UnitPrice(u)), "") << "trip " << trip;
    }
    m.w.grid().GetVisibleCells(to, 2);
    const Outcome route = Record(m.w.grid(), to, PlainSearch(m.w.grid(), from, to, *m.me));
    ASSERT_EQ(Record(m.w.grid(), to, Hex::Search(m.w.grid(), from, to, *m.me)), route) << "trip " << trip;
  }
}

// What holds a cell (its city, the units on it, the territory it lies in) changes
// between searches, mostly on the very path the last search found: a neutral city's
// territory closes the cell, a foreign unit blocks it, a friend's city lets a ship in,
// and clearing them opens it again. A city destroyed without anyone clearing the cells
// leaves dead handles behind. The search must see every change at once; a landmark
// table bounds every holding alike, so it stays through all of them.
TEST_P(PathSearchGuides, ChangesOfWhatHoldsACellShowInTheNextSearch) {
  Mixed m(11);
  m.w.Learn(*m.me, TechnologyTypeEnum::Astronomy);
  Player& friendly = *m.others[0];
  Player& neutral = *m.others[1];
  Player& enemy = *m.others[2];
  Unit& walker = m.w.AddUnit(UnitTypeEnum::Warrior, *m.me, 0, 0);
  Unit& ship = m.w.AddUnit(UnitTypeEnum::Trireme, *m.me, 0, 0);
  Unit& blocker = m.w.AddUnit(UnitTypeEnum::Warrior, enemy, 0, 0);
  City& closed = m.w.AddCity(neutral, {&m.Cell()}, 40);
  City& harbour = m.w.AddCity(friendly, {&m.Cell()}, 41);
  int changedOnPath = 0;
  for (int trip = 0; trip < 60; ++trip) {
    Unit& u = trip % 3 == 2 ? ship : walker;
    HexCell* from = &m.Cell();
    HexCell* to = &m.Cell();
    const Outcome plain = Record(m.w.grid(), to, PlainSearch(m.w.grid(), from, to, u, 20, 0));
    const Outcome real = Record(m.w.grid(), to, Hex::Search(m.w.grid(), from, to, u, 20));
    ASSERT_EQ(real, plain) << "trip " << trip << "\nplain: " << Describe(plain) << "\nreal:  " << Describe(real);
    // The next change falls on the path just found when there is one.
    const std::vector<HexCell*> path = Hex::GetPath(m.w.grid(), true);
    HexCell& cell = path.size() > 2 ? *path[path.size() / 2] : m.Cell();
    if (path.size() > 2) ++changedOnPath;
    switch (trip % 6) {
      case 0: cell.SetTerritory(&closed); break;
      case 1: blocker.SetLocation(&cell); break;
      case 2: cell.SetCity(&harbour); break;
      case 3: cell.SetTerritory(nullptr); break;
      case 4: cell.SetCity(nullptr); break;
      default: cell.ClearUnits(); break;
    }
    const Outcome before = Record(m.w.grid(), to, PlainSearch(m.w.grid(), from, to, u, 20, 0));
    ASSERT_EQ(Record(m.w.grid(), to, Hex::Search(m.w.grid(), from, to, u, 20)), before) << "trip " << trip;
    // Territory decides the player's routes too.
    const Outcome route = Record(m.w.grid(), to, PlainSearch(m.w.grid(), from, to, *m.me));
    ASSERT_EQ(Record(m.w.grid(), to, Hex::Search(m.w.grid(), from, to, *m.me)), route) << "trip " << trip;
  }
  EXPECT_GT(changedOnPath, 20);

  // The neutral city goes away behind the cells' backs: they keep a handle that no
  // longer leads anywhere, and are open again.
  std::vector<HexCell*> held;
  for (HexCell* c : m.w.grid().cells)
    if (c->territory.Get() == &closed) held.push_back(c);
  ASSERT_FALSE(held.empty());
  closed.GetObject().Destroy();
  m.w.RunFrames(1);
  ASSERT_EQ(held.front()->territory.Get(), nullptr);
  for (HexCell* target : held) {
    HexCell* from = &m.Cell();
    const Outcome plain = Record(m.w.grid(), target, PlainSearch(m.w.grid(), from, target, walker, 20, 0));
    ASSERT_EQ(Record(m.w.grid(), target, Hex::Search(m.w.grid(), from, target, walker, 20)), plain);
  }
}

}  // namespace
}  // namespace Kelvarin::Game
