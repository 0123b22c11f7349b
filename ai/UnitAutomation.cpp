/*
 * Picks targets for units that act on their own: cells to improve, city sites, unexplored cells
 * and enemies nearby, plus the improvement to build. The searches for a destination take a disc
 * around the unit, drop cells by cheap rules, test reachability in one batch and then rank or draw
 * from the rest. Nothing here moves a unit; the searches return raw pointers, or an empty or null
 * result when the grid, player or location is missing. City scoring overwrites the cells' distance
 * field.
 */
#include "ai/UnitAutomation.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/Engine.h"
#include "model/cities/CellYields.h"
#include "model/cities/City.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexGrid.h"
#include "model/party/Player.h"
#include "model/rules/GameData.h"
#include "model/services/DevLog.h"
#include "model/units/PathSearch.h"
#include "model/units/Unit.h"
#include "model/units/UnitLinks.h"
#include "model/enums/BuildingEnums.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/MapEnums.h"
#include "model/enums/ResourceEnums.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::AI {

using Game::Player;
using Game::Unit;
using Game::UnitTypeEnum;
using Hex::HexBiomeEnum;
using Hex::HexCell;

namespace {

bool IsWaterOrMountain(HexBiomeEnum b) {
  return b == HexBiomeEnum::Ocean || b == HexBiomeEnum::DeepOcean || b == HexBiomeEnum::Mountain ||
         b == HexBiomeEnum::Lake;
}

// Land workers and the workboat split the biomes: a cell closed to one is open to the other, and
// the drone takes both. Another type, or a unit whose type is null, gets no cell, so
// FindBestPlaceToImprove returns null for it.
bool CanWorkOn(UnitTypeEnum type, const HexCell& cell) {
  switch (type) {
    case UnitTypeEnum::Worker:
    case UnitTypeEnum::ModernWorker:
      return !IsWaterOrMountain(cell.biome);
    case UnitTypeEnum::Workboat:
      return IsWaterOrMountain(cell.biome);
    case UnitTypeEnum::DroneWorker:
      return true;
    default:
      return false;
  }
}

UnitTypeEnum TypeOf(const Unit& unit) { return unit.type ? unit.type->type : UnitTypeEnum::None; }

struct Yields {
  int food = 0, production = 0, gold = 0, search = 0;
  int Sum() const { return food + production + gold + search; }
};

Yields YieldsOf(const HexCell& cell, const Player& player) {
  Yields y;
  Hex::GetResourceProduction(cell, y.food, y.production, y.gold, y.search, player);
  return y;
}

bool SeesResource(const HexCell& cell, const Player& player) {
  const Game::ResourceType* r = cell.GetResourceType(player);
  return r && r->type != Game::ResourceTypeEnum::None;
}

}  // namespace

// The flags run parallel to `cells`, also in the fallback, where all are 0; callers index them by
// position in their own list.
std::vector<char> Reachable(Unit& unit, const std::vector<HexCell*>& cells) {
  Hex::HexGrid* grid = Hex::HexGrid::Instance();
  HexCell* from = unit.Location();
  if (!grid || !from) return std::vector<char>(cells.size(), 0);
  return Hex::Reachable(*grid, from, unit, cells);
}

HexCell* FirstReachable(Unit& unit, const std::vector<HexCell*>& cells) {
  Hex::HexGrid* grid = Hex::HexGrid::Instance();
  HexCell* from = unit.Location();
  if (!grid || !from) return nullptr;
  return Hex::FirstReachable(*grid, from, unit, cells);
}

int WorkTime(const Unit& unit) {
  int turns = 6;
  if (TypeOf(unit) == UnitTypeEnum::ModernWorker) turns = 3;
  else if (TypeOf(unit) == UnitTypeEnum::DroneWorker) turns = 1;
  if (const Player* owner = unit.player) {
    const bool hagia = std::any_of(owner->uniqueBuildings.begin(), owner->uniqueBuildings.end(),
                                   [](const Game::BuildingType* b) {
                                     return b && b->type == Game::BuildingTypeEnum::HagiaSofia;
                                   });
    // The saving leaves at least one turn: 6, 3 and 1 become 5, 2 and 1.
    if (hagia) turns = std::max(1, turns - 1);
  }
  return turns;
}

HexCell* FindBestPlaceToImprove(Unit& unit) {
  Hex::HexGrid* grid = Hex::HexGrid::Instance();
  if (!grid || !unit.Location()) return nullptr;
  std::vector<HexCell*> kept;
  for (HexCell* c : grid->GetCellsInRadius(unit.Location(), 3))
    if (c && CanWorkOn(TypeOf(unit), *c)) kept.push_back(c);
  if (kept.empty()) return nullptr;
  const std::vector<HexCell*> best = GetBestPlacesToImprove(unit, kept);
  return best.empty() ? nullptr : best.front();
}

std::vector<HexCell*> GetBestPlacesToImprove(Unit& unit, const std::vector<HexCell*>& cells) {
  Player* player = unit.player;
  if (!player) return {};
  struct Candidate {
    HexCell* cell;
    bool resource;
    Yields yields;
  };
  std::vector<Candidate> maybe, kept;
  for (HexCell* c : cells) {
    if (!c) continue;
    // A cell that an automated unit is heading for is skipped, so that two do not go to one place.
    // The asking unit is not exempt: if it is in the list, its own current target drops out too.
    const bool taken = std::any_of(player->autoImproveUnits.begin(), player->autoImproveUnits.end(),
                                   [&](const Engine::Handle<Unit>& h) {
                                     const Unit* w = h.Get();
                                     return w && w->targetCell.Get() == c;
                                   });
    if (taken) continue;
    const Game::City* owning = c->territory.Get();
    if (!owning || owning->player != player || c->city) continue;
    const Game::ResourceType* resource = c->GetResourceType(*player);
    const bool hasResource = resource && resource->type != Game::ResourceTypeEnum::None;
    // An improved cell stays in the running only if it has a resource that the present improvement
    // does not work. A farm on a resource that needs a mine may be replaced; once the mine stands,
    // the cell is dropped.
    if (c->improvementType) {
      const auto present = c->improvementType->type;
      const bool worksResource =
          hasResource && std::any_of(resource->improvements.begin(), resource->improvements.end(),
                                     [&](const Game::TerrainImprovementType& i) { return i.type == present; });
      if (!hasResource || worksResource) continue;
    }
    if (Hex::GetAvailableImprovements(*c, *player).empty()) continue;
    // A unit on automatic blocks the cell only once it has an improvement in hand; one just
    // passing through does not.
    const bool atWork = std::any_of(c->units.begin(), c->units.end(), [](const auto& h) {
      const Unit* u = Game::UnitOf(h);
      return u && (u->currentAction == Game::UnitActionEnum::Improve ||
                   (u->currentAction == Game::UnitActionEnum::AutoImprove && u->currentImprovement));
    });
    if (atWork) continue;
    maybe.push_back({c, hasResource, {}});
  }
  // Whether each can be reached, all from one flood of the map.
  std::vector<HexCell*> maybeCells;
  for (const Candidate& m : maybe) maybeCells.push_back(m.cell);
  const std::vector<char> reachable = Reachable(unit, maybeCells);
  for (std::size_t i = 0; i < maybe.size(); ++i) {
    if (!reachable[i]) continue;
    Candidate cand = maybe[i];
    // If the yields throw, the assignment does not happen and the cell stays in the list with zero
    // yields, so one bad cell does not end the search.
    try {
      cand.yields = YieldsOf(*cand.cell, *player);
    } catch (const std::exception& e) {
      Game::DevLog(std::string("Comparer Error: ") + e.what(), Engine::LogLevel::Error);
    }
    kept.push_back(cand);
  }
  // A resource outranks any yield: a resource cell with sum 2 comes before a plain one with sum 5.
  // Within a group the sum decides, then food. Full ties keep the order of `cells`.
  std::stable_sort(kept.begin(), kept.end(), [](const Candidate& a, const Candidate& b) {
    if (a.resource != b.resource) return a.resource;
    if (a.yields.Sum() != b.yields.Sum()) return a.yields.Sum() > b.yields.Sum();
    return a.yields.food > b.yields.food;
  });
  std::vector<HexCell*> out;
  out.reserve(kept.size());
  for (const Candidate& c : kept) out.push_back(c.cell);
  return out;
}

const Game::TerrainImprovementType* GetBestImprovementType(const Unit& unit) {
  HexCell* cell = unit.Location();
  const Player* player = unit.player;
  const Game::GameData* data = Game::GameData::instance.get();
  if (!cell || !player || !data) return nullptr;
  const Game::ResourceType* resource = cell->GetResourceType(*player);
  const Game::ResourceTypeEnum resourceType = resource ? resource->type : Game::ResourceTypeEnum::None;
  auto candidates = Utils::GenerateImprovementTypes(Hex::GetAvailableImprovements(*cell, *player), resourceType);
  if (candidates.empty()) return nullptr;
  // The first candidate that works the resource wins, whatever it yields. The comparison by sum
  // serves cells without a resource and resources that no candidate works.
  if (resource && resourceType != Game::ResourceTypeEnum::None) {
    for (const auto& c : candidates) {
      const bool works = std::any_of(resource->improvements.begin(), resource->improvements.end(),
                                     [&](const Game::TerrainImprovementType& i) { return i.type == c->type; });
      if (works) return data->GetTerrainImprovementType(c->type);
    }
  }
  auto sum = [](const Game::TerrainImprovementType& i) { return i.food + i.gold + i.production + i.search; };
  std::stable_sort(candidates.begin(), candidates.end(),
                   [&](const auto& a, const auto& b) { return sum(*a) > sum(*b); });
  // Looked up by type in the game data, so the returned pointer does not depend on the local
  // candidate list. Equal sums keep their generated order.
  return data->GetTerrainImprovementType(candidates.front()->type);
}

bool FeedsACitizen(const HexCell& cell, const Player& player) { return YieldsOf(cell, player).food >= 1; }

std::vector<HexCell*> FindBestPlacesToBuildCity(Unit& unit) {
  Hex::HexGrid* grid = Hex::HexGrid::Instance();
  Player* player = unit.player;
  if (!grid || !player || !unit.Location()) return {};
  std::vector<HexCell*> resources, open, candidates;
  for (HexCell* c : grid->GetCellsInRadius(unit.Location(), 5)) {
    // Unclaimed cells with a resource are not sites themselves; they add to the score of open
    // cells nearby, whether or not the unit can reach them.
    if (!c || c->territory) continue;
    if (SeesResource(*c, *player)) resources.push_back(c);
    else open.push_back(c);
  }
  const std::vector<char> reachable = Reachable(unit, open);
  for (std::size_t i = 0; i < open.size(); ++i)
    if (reachable[i]) candidates.push_back(open[i]);
  // Scores first, all of them, and no path search between scoring and sorting: a search
  // writes the same field on the cells of its path.
  std::vector<HexCell*> scored;
  for (HexCell* c : candidates) {
    if (!unit.CanBuildCity(c)) continue;
    // Sea resources beside polar ice would otherwise make the ice the best site, again
    // for every settler after the last city there starved.
    if (!FeedsACitizen(*c, *player)) continue;
    const Yields y = YieldsOf(*c, *player);
    int score = 0;
    for (HexCell* r : resources) {
      // Site and resource both lie within 5 of the unit, so they can be up to 10 apart; the test
      // keeps far resources from subtracting. Resources at distances 1 and 4 add 5 and 2, and with
      // 2 food and 1 production the site scores 10.
      const int d = grid->Distance(r->coordinates, c->coordinates);
      if (d < 6) score += 6 - d;
    }
    score += y.food + y.production;
    c->SetDistance(score);
    scored.push_back(c);
  }
  // Sorting upwards and then reversing puts the best first and also reverses ties: A 7, B 9, C 7
  // becomes A, C, B and then B, C, A.
  std::stable_sort(scored.begin(), scored.end(),
                   [](const HexCell* a, const HexCell* b) { return a->Distance() < b->Distance(); });
  std::reverse(scored.begin(), scored.end());
  return scored;
}

HexCell* GetDestinationToExplore(Unit& unit) {
  Hex::HexGrid* grid = Hex::HexGrid::Instance();
  const Player* player = unit.player;
  if (!grid || !player || !unit.Location()) return nullptr;
  std::vector<HexCell*> unseen;
  for (HexCell* c : grid->GetCellsInRadius(unit.Location(), 5)) {
    if (!c) continue;
    // An index past the end of the visibility list counts as unseen, which also avoids reading out
    // of bounds.
    const auto i = static_cast<std::size_t>(c->index);
    const bool seen = i < player->visibility.size() && player->visibility[i];
    if (!seen) unseen.push_back(c);
  }
  const std::vector<char> reachable = Reachable(unit, unseen);
  std::erase_if(unseen, [&, i = std::size_t{0}](HexCell*) mutable { return !reachable[i++]; });
  if (unseen.empty()) return nullptr;
  Engine::Engine* engine = Engine::Engine::Current();
  // Any remaining cell may be drawn, near or far; without an engine the first is taken. The clamp
  // keeps the index valid whatever the draw returns.
  int pick = engine ? engine->Random().RangeInt(0, static_cast<int>(unseen.size())) : 0;
  pick = std::clamp(pick, 0, static_cast<int>(unseen.size()) - 1);
  return unseen[static_cast<std::size_t>(pick)];
}

// Gives at most one unit per cell, the one GetBestDefendingUnit names against `unit`, so a stack
// counts once. The order is that of the disc, not of strength.
std::vector<Unit*> FindEnemyUnitsInRange(const Unit& unit, HexCell* place, int range) {
  Hex::HexGrid* grid = Hex::HexGrid::Instance();
  std::vector<Unit*> out;
  if (!grid || !place || !unit.player) return out;
  const std::vector<HexCell*> disc = grid->GetCellsInRadius(place, range);
  // Entry 0 of the disc is passed over, here and in GetCellsWithEnemyUnitsInRange, so both depend
  // on the order in which GetCellsInRadius lists cells.
  for (std::size_t i = 1; i < disc.size(); ++i) {
    HexCell* c = disc[i];
    if (!c || c->units.empty()) continue;
    auto* defender = dynamic_cast<Unit*>(c->GetBestDefendingUnit(unit));
    if (!defender || !defender->player || defender->player == unit.player) continue;
    if (Game::RelationOf(*unit.player, defender->player) == Game::DiplomacyTypeEnum::War)
      out.push_back(defender);
  }
  return out;
}

std::vector<HexCell*> GetCellsWithEnemyUnitsInRange(const Unit& unit, HexCell* place, int range) {
  Hex::HexGrid* grid = Hex::HexGrid::Instance();
  std::vector<HexCell*> out;
  if (!grid || !place || !unit.player) return out;
  const std::vector<HexCell*> disc = grid->GetCellsInRadius(place, range);
  for (std::size_t i = 1; i < disc.size(); ++i) {
    HexCell* c = disc[i];
    if (!c) continue;
    Player* owner = nullptr;
    // The first unit decides the owner, and a city counts only when no unit is there. An empty
    // enemy city is therefore reported here, while FindEnemyUnitsInRange skips it.
    if (const Unit* first = Game::FirstUnitOn(c)) owner = first->player;
    else if (const Game::City* city = c->city.Get()) owner = city->player;
    if (!owner || owner == unit.player) continue;
    if (Game::RelationOf(*unit.player, owner) == Game::DiplomacyTypeEnum::War) out.push_back(c);
  }
  return out;
}

}  // namespace Kelvarin::AI
