#include "model/units/PathSearch.h"

#include <algorithm>
#include <string>

#include "model/units/Unit.h"
#include "model/units/UnitLinks.h"

namespace Kelvarin::Hex {

using Game::UnitDimensionEnum;

namespace {

constexpr HexColor kWhite{1, 1, 1, 1};
constexpr HexColor kBlue{0, 0, 1, 1};
constexpr HexColor kRed{1, 0, 0, 1};

// The turn in which a distance is reached; everything is turn 0 without a speed.
inline int TurnOf(int distance, int speed) { return speed > 0 ? (distance - 1) / speed : 0; }

int BeginSearch(HexGrid& grid, HexCell* fromCell, HexCell* toCell) {
  grid.currentPathFrom = fromCell;
  grid.currentPathTo = toCell;
  grid.searchFrontierPhase += 2;
  if (!grid.searchFrontier)
    grid.searchFrontier = std::make_unique<HexCellPriorityQueue>();
  else
    grid.searchFrontier->Clear();
  const int phase = grid.searchFrontierPhase;
  fromCell->searchPhase = phase;
  fromCell->distance = 0;
  fromCell->cost = 0;
  fromCell->searchHeuristic = 0;
  fromCell->pathFrom = nullptr;
  grid.searchFrontier->Enqueue(fromCell);
  return phase;
}

// Queues or improves a neighbour reached from `current` at distance `distance` by a
// step of `cost`.
inline void Relax(HexGrid& grid, HexWrap wrap, HexCell* current, HexCell* neighbor, HexCell* toCell,
                  int phase, int distance, int cost) {
  if (neighbor->searchPhase < phase) {
    neighbor->searchPhase = phase;
    neighbor->distance = distance;
    neighbor->cost = cost;
    neighbor->pathFrom = current;
    neighbor->searchHeuristic = neighbor->coordinates.DistanceTo(toCell->coordinates, wrap);
    grid.searchFrontier->Enqueue(neighbor);
  } else if (distance < neighbor->distance) {
    const int oldPriority = neighbor->SearchPriority();
    neighbor->distance = distance;
    neighbor->cost = cost;
    neighbor->pathFrom = current;
    grid.searchFrontier->Change(neighbor, oldPriority);
  }
}

// The distance after a step of `cost` from `current`, moved to the start of the next
// turn when the step does not fit into the current one.
inline int StepDistance(int currentDistance, int cost, int speed) {
  int d = currentDistance + cost;
  if (speed > 0) {
    const int turn = (d - 1) / speed;
    if (turn > TurnOf(currentDistance, speed)) d = turn * speed + cost;
  }
  return d;
}

}  // namespace

bool Search(HexGrid& grid, HexCell* fromCell, HexCell* toCell, const Game::Unit& unit, int speed) {
  if (!fromCell || !toCell || !unit.type) {
    grid.currentPathExists = false;
    return false;
  }
  const int phase = BeginSearch(grid, fromCell, toCell);
  const HexWrap wrap = grid.Wrap();
  const UnitDimensionEnum dimension = unit.type->dimension;

  bool onRiver = false;
  bool mayEmbark = false;
  bool knowsAstronomy = false;
  if (dimension == UnitDimensionEnum::Naval) {
    onRiver = unit.HasAbility(Game::UnitAbilityTypeEnum::CanMoveOnRiver);
  } else if (dimension == UnitDimensionEnum::Land && unit.player) {
    for (const Game::TechnologyType* t : unit.player->technologies) {
      if (!t) continue;
      if (t->type == Game::TechnologyTypeEnum::Optics) mayEmbark = true;
      if (t->type == Game::TechnologyTypeEnum::Astronomy) {
        mayEmbark = knowsAstronomy = true;
        break;
      }
    }
  }
  const int fullPoints = unit.MovePoints();
  const Game::Unit::BiomeCosts biomeCosts = Game::Unit::GetBiomeCosts();

  while (grid.searchFrontier->Count() > 0) {
    HexCell* current = grid.searchFrontier->Dequeue();
    if (!current) break;
    current->searchPhase += 1;
    if (current == toCell) {
      grid.currentPathExists = true;
      return true;
    }
    const bool currentUnder = current->IsUnderwater();
    for (int i = 0; i < kHexDirectionCount; ++i) {
      const auto d = static_cast<HexDirection>(i);
      HexCell* neighbor = current->neighbors[static_cast<std::size_t>(i)];
      if (!neighbor || neighbor->searchPhase > phase) continue;
      int cost = unit.GetMoveCost(current, neighbor, d, biomeCosts);
      if (cost < 0) continue;
      if (dimension == UnitDimensionEnum::Land) {
        const bool neighborUnder = neighbor->IsUnderwater();
        if (currentUnder && !neighborUnder) {
          cost = fullPoints;
        } else if (!currentUnder && neighborUnder) {
          if (!mayEmbark) continue;
          cost = fullPoints;
        } else if (currentUnder && neighborUnder) {
          if (!knowsAstronomy && !neighbor->coast) continue;
        }
      } else if (dimension == UnitDimensionEnum::Naval) {
        if (neighbor->city) {
          cost = fullPoints;
        } else if (onRiver && !neighbor->IsUnderwater() && !current->HasRiverThroughEdge(d)) {
          continue;
        }
      }
      Relax(grid, wrap, current, neighbor, toCell, phase, StepDistance(current->distance, cost, speed),
            cost);
    }
  }
  grid.currentPathExists = false;
  return false;
}

bool Search(HexGrid& grid, HexCell* fromCell, HexCell* toCell, const Game::Player& player) {
  grid.currentPathExists = false;
  if (!fromCell || !toCell) return false;
  const int phase = BeginSearch(grid, fromCell, toCell);
  const HexWrap wrap = grid.Wrap();
  const Game::Player* targetOwner = Game::TerritoryOwner(toCell);
  constexpr int kStep = 10;

  while (grid.searchFrontier->Count() > 0) {
    HexCell* current = grid.searchFrontier->Dequeue();
    if (!current) break;
    current->searchPhase += 1;
    if (current == toCell) {
      grid.currentPathExists = true;
      return true;
    }
    for (HexCell* neighbor : current->neighbors) {
      if (!neighbor || neighbor->searchPhase > phase) continue;
      if (neighbor->biome == HexBiomeEnum::Mountain || neighbor->biome == HexBiomeEnum::Ice ||
          neighbor->biome == HexBiomeEnum::Snow)
        continue;
      const Game::Player* owner = Game::TerritoryOwner(neighbor);
      if (owner && owner != &player && owner != targetOwner) {
        const Game::DiplomacyTypeEnum relation = Game::RelationOf(player, owner);
        if (relation != Game::DiplomacyTypeEnum::War && relation != Game::DiplomacyTypeEnum::Ally &&
            !Game::HasOpenBorders(player, owner))
          continue;
      }
      Relax(grid, wrap, current, neighbor, toCell, phase,
            StepDistance(current->distance, kStep, kStep), kStep);
    }
  }
  return false;
}

bool FindPath(HexGrid& grid, HexCell* fromCell, HexCell* toCell, Game::Unit& unit, bool showUI) {
  grid.ClearPath();
  const int speed = unit.CurrentMovePoints();
  if (speed <= 0) {
    grid.currentPathExists = false;
    return false;
  }
  Search(grid, fromCell, toCell, unit, speed);
  if (showUI) {
    if (Game::UnitWorldHooks* hooks = Game::UnitWorldHooks::Instance()) hooks->ClearTargetCells();
    ShowPath(grid, speed);
  }
  return grid.currentPathExists;
}

bool FindPathMaxPoints(HexGrid& grid, HexCell* fromCell, HexCell* toCell, Game::Unit& unit,
                       bool showUI) {
  grid.ClearPath();
  const int speed = unit.MovePoints();
  Search(grid, fromCell, toCell, unit, speed);
  if (showUI) {
    if (Game::UnitWorldHooks* hooks = Game::UnitWorldHooks::Instance()) hooks->ClearTargetCells();
    ShowPath(grid, speed);
  }
  return grid.currentPathExists;
}

std::vector<HexCell*> GetPath(const HexGrid& grid, bool inverted) {
  std::vector<HexCell*> path;
  if (!grid.currentPathExists) return path;
  for (HexCell* c = grid.currentPathTo; c; c = c->pathFrom) {
    path.push_back(c);
    if (c == grid.currentPathFrom) break;
  }
  if (inverted) std::reverse(path.begin(), path.end());
  return path;
}

void ShowPath(HexGrid& grid, int speed) {
  auto showCanvas = [](HexCell* c) {
    if (c && c->chunk) c->chunk->ShowUI(true);
  };
  if (grid.currentPathExists) {
    for (HexCell* c = grid.currentPathTo; c && c != grid.currentPathFrom; c = c->pathFrom) {
      c->SetLabel(std::to_string(TurnOf(c->distance, speed)));
      c->EnableHighlight(kWhite);
      showCanvas(c->pathFrom);
    }
  }
  if (grid.currentPathFrom) {
    grid.currentPathFrom->EnableHighlight(kBlue);
    showCanvas(grid.currentPathFrom);
  }
  if (grid.currentPathTo) {
    grid.currentPathTo->EnableHighlight(kRed);
    showCanvas(grid.currentPathTo);
  }
}

}  // namespace Kelvarin::Hex
