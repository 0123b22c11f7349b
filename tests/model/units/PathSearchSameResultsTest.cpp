// The searches keep their own queue and remember step prices per cell; neither may
// change a single result. Each case runs the plain search (every step priced on the
// spot, the grid's own queue, as the game searched before) and the real one on the same
// mixed map, and compares everything a search leaves behind: found or not, the path,
// and the stamp, distance, cost, link and heuristic of every cell it touched.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "model/hex/HexCellPriorityQueue.h"
#include "tests/model/units/UnitTestWorld.h"

namespace Kelvarin::Game {
namespace {

using Hex::HexBiomeEnum;
using Hex::HexCell;
using Hex::HexDirection;
using Hex::HexGrid;
using Testing::UnitTestWorld;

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
template <class Price>
bool PlainLoop(HexGrid& grid, HexCell* to, int phase, int speed, Price price) {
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
        n->searchHeuristic = n->coordinates.DistanceTo(to->coordinates, grid.Wrap());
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

bool PlainSearch(HexGrid& grid, HexCell* from, HexCell* to, const Unit& unit, int speed) {
  const int phase = PlainBegin(grid, from, to);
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
  return PlainLoop(grid, to, phase, speed, [&](HexCell* c, HexCell* n, HexDirection d) {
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
  });
}

bool PlainSearch(HexGrid& grid, HexCell* from, HexCell* to, const Player& player) {
  const int phase = PlainBegin(grid, from, to);
  const Player* targetOwner = TerritoryOwner(to);
  return PlainLoop(grid, to, phase, 10, [&](HexCell*, HexCell* n, HexDirection) {
    if (n->biome == HexBiomeEnum::Mountain || n->biome == HexBiomeEnum::Ice || n->biome == HexBiomeEnum::Snow)
      return -1;
    const Player* owner = TerritoryOwner(n);
    if (owner && owner != &player && owner != targetOwner) {
      const DiplomacyTypeEnum r = RelationOf(player, owner);
      if (r != DiplomacyTypeEnum::War && r != DiplomacyTypeEnum::Ally && !HasOpenBorders(player, owner))
        return -1;
    }
    return 10;
  });
}

// ---- what a search leaves behind ----

struct CellState {
  int stamp;  // 0 queued, 1 closed relative to the search's phase
  int distance, cost, heuristic, from;
  bool operator==(const CellState&) const = default;
};

struct Outcome {
  bool found;
  std::vector<int> path;
  std::vector<std::pair<int, CellState>> touched;
  bool operator==(const Outcome&) const = default;
};

Outcome Record(const HexGrid& grid, bool found) {
  Outcome o{found, Testing::Indices(Hex::GetPath(grid, true)), {}};
  for (const HexCell* c : grid.cells) {
    const int stamp = c->searchPhase - grid.searchFrontierPhase;
    if (stamp < 0) continue;
    o.touched.push_back({c->index,
                         {stamp, c->distance, c->cost, c->searchHeuristic, c->pathFrom ? c->pathFrom->index : -1}});
  }
  return o;
}

std::string Describe(const Outcome& o) {
  std::string s = o.found ? "found, path" : "not found, path";
  for (int i : o.path) s += " " + std::to_string(i);
  return s + ", " + std::to_string(o.touched.size()) + " cells touched";
}

// ---- a map with every ingredient of the rules ----

struct Mixed {
  explicit Mixed(std::uint32_t seed) : w(24, 16) {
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
    const UrbanImprovementType* kinds[] = {
        nullptr, w.data->GetUrbanImprovementType(UrbanImprovementTypeEnum::Roads),
        w.data->GetUrbanImprovementType(UrbanImprovementTypeEnum::Railroads),
        w.data->GetUrbanImprovementType(UrbanImprovementTypeEnum::MagneticRoads)};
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

  UnitTestWorld w;
  Player* me = nullptr;
  std::uint32_t state;
};

struct UnitKind {
  const char* name;
  UnitTypeEnum type;
  std::vector<TechnologyTypeEnum> techs;
  std::vector<UnitAbilityTypeEnum> abilities;
};

TEST(PathSearchSameResults, UnitSearchMatchesThePlainSearchOnMixedMaps) {
  const UnitKind kinds[] = {
      {"land, no technology", UnitTypeEnum::Warrior, {}, {}},
      {"land, optics", UnitTypeEnum::Warrior, {TechnologyTypeEnum::Optics}, {}},
      {"land, astronomy", UnitTypeEnum::Warrior, {TechnologyTypeEnum::Optics, TechnologyTypeEnum::Astronomy}, {}},
      {"land, ignores terrain", UnitTypeEnum::Warrior, {}, {UnitAbilityTypeEnum::IgnoreTerrainCost}},
      {"ship", UnitTypeEnum::Trireme, {}, {}},
      {"river ship", UnitTypeEnum::Trireme, {}, {UnitAbilityTypeEnum::CanMoveOnRiver}},
      {"aircraft", UnitTypeEnum::Fighter, {}, {}},
  };
  for (std::uint32_t seed = 1; seed <= 6; ++seed) {
    for (const UnitKind& k : kinds) {
      Mixed m(seed);
      for (auto t : k.techs) m.w.Learn(*m.me, t);
      Unit& u = m.w.AddUnit(k.type, *m.me, 0, 0);
      for (auto a : k.abilities) u.abilities.push_back(m.w.Ability(a));
      for (int trip = 0; trip < 12; ++trip) {
        HexCell* from = &m.Cell();
        HexCell* to = trip == 0 ? from : &m.Cell();
        for (int speed : {u.MovePoints(), 0, 7}) {
          const Outcome plain = Record(m.w.grid(), PlainSearch(m.w.grid(), from, to, u, speed));
          const Outcome real = Record(m.w.grid(), Hex::Search(m.w.grid(), from, to, u, speed));
          ASSERT_EQ(real, plain) << k.name << ", seed " << seed << ", " << from->index << " to " << to->index
                                 << ", speed " << speed << "\nplain: " << Describe(plain)
                                 << "\nreal:  " << Describe(real);
        }
      }
    }
  }
}

TEST(PathSearchSameResults, RouteSearchMatchesThePlainSearchOnMixedMaps) {
  for (std::uint32_t seed = 1; seed <= 6; ++seed) {
    Mixed m(seed);
    for (int trip = 0; trip < 20; ++trip) {
      HexCell* from = &m.Cell();
      HexCell* to = &m.Cell();
      const Outcome plain = Record(m.w.grid(), PlainSearch(m.w.grid(), from, to, *m.me));
      const Outcome real = Record(m.w.grid(), Hex::Search(m.w.grid(), from, to, *m.me));
      ASSERT_EQ(real, plain) << "seed " << seed << ", " << from->index << " to " << to->index
                             << "\nplain: " << Describe(plain) << "\nreal:  " << Describe(real);
    }
  }
}

// Searches interleaved with the sight flood, which shares the grid's phase, and a map
// change between searches: nothing the real search remembers may outlive its search.
TEST(PathSearchSameResults, NothingCarriesOverBetweenSearches) {
  Mixed m(7);
  m.w.Learn(*m.me, TechnologyTypeEnum::Astronomy);
  Unit& u = m.w.AddUnit(UnitTypeEnum::Warrior, *m.me, 0, 0);
  for (int trip = 0; trip < 20; ++trip) {
    HexCell* from = &m.Cell();
    HexCell* to = &m.Cell();
    m.w.grid().GetVisibleCells(from, 3);
    HexCell& changed = m.Cell();
    changed.biome = trip % 2 ? HexBiomeEnum::Mountain : HexBiomeEnum::Plain;
    const Outcome plain = Record(m.w.grid(), PlainSearch(m.w.grid(), from, to, u, 20));
    const Outcome real = Record(m.w.grid(), Hex::Search(m.w.grid(), from, to, u, 20));
    ASSERT_EQ(real, plain) << "trip " << trip << "\nplain: " << Describe(plain) << "\nreal:  " << Describe(real);
    m.w.grid().GetVisibleCells(to, 2);
    const Outcome route = Record(m.w.grid(), PlainSearch(m.w.grid(), from, to, *m.me));
    ASSERT_EQ(Record(m.w.grid(), Hex::Search(m.w.grid(), from, to, *m.me)), route) << "trip " << trip;
  }
}

}  // namespace
}  // namespace Kelvarin::Game
