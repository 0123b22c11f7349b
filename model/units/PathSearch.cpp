#include "model/units/PathSearch.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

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

// The searches keep their queue and what they learn about each cell in this scratch,
// indexed by the cell's index, rather than in the cells themselves: the cells are large
// and scattered, the scratch is small and contiguous, and it is reused so that a search
// allocates nothing. Slots are valid only for the search whose stamp they carry, so
// nothing is reset between searches but the few bucket heads that were used.
//
// The queue is the grid queue's bucket queue (same priorities, same last-in-first-out
// order inside a bucket, same scan from the lowest bucket), with the chains linked both
// ways so that moving a cell to a better bucket no longer walks its old chain: on a big
// map thousands of cells share a bucket, and that walk was most of an exhaustive search.
class SearchScratch {
 public:
  static constexpr int kNone = -1;
  // A step price that has not been worked out yet in this search.
  static constexpr int kUnpriced = INT_MIN;

  // The search's own copy of what it reads of a cell again and again. The cell holds
  // the same (it is written as the search goes, for the callers), but looking at a cell
  // costs a cache miss while the scratch stays in cache.
  struct Slot {
    std::uint32_t stamp = 0;
    int next = kNone;
    int prev = kNone;
    int distance = 0;
    int heuristic = 0;
    // What stepping into the cell costs across an edge without a road; see UnitPricer.
    int entryCost = kUnpriced;
    // Whether a city stands on the cell: -1 until looked at.
    std::int8_t city = -1;
    bool open = false;
    bool closed = false;
    bool underwater = false;
    bool coast = false;
  };

  void Begin(std::size_t cellCount) {
    if (slots_.size() != cellCount) {
      slots_.assign(cellCount, Slot{});
      neighbors_.assign(cellCount, {kNone, kNone, kNone, kNone, kNone, kNone});
    }
    if (++stamp_ == 0) {
      // After four billion searches: forget every stamp so that none can look current.
      for (Slot& s : slots_) s.stamp = 0;
      stamp_ = 1;
    }
    std::fill(buckets_.begin(), buckets_.begin() + usedBuckets_, kNone);
    usedBuckets_ = 0;
    count_ = 0;
    minimum_ = INT_MAX;
  }

  // The slot of a cell this search has reached; `fresh` tells whether it had not been.
  Slot& At(int index, const HexCell& cell, bool& fresh) {
    Slot& s = slots_[static_cast<std::size_t>(index)];
    fresh = s.stamp != stamp_;
    if (fresh) {
      s = Slot{stamp_};
      s.underwater = cell.IsUnderwater();
      s.coast = cell.coast;
    }
    return s;
  }

  // The index of neighbour d of the cell at `index`, or kNone when it is not a cell of
  // this grid. The indices are remembered from search to search as guesses, and a guess
  // is taken only when the grid still holds that very neighbour at that index, so a
  // new map or a relinked cell cannot mislead it; a wrong guess is looked up afresh.
  // This spares reading a neighbour that the search has already dealt with.
  int NeighborIndex(const HexGrid& grid, int index, int d, const HexCell* neighbor) {
    int& guess = neighbors_[static_cast<std::size_t>(index)][static_cast<std::size_t>(d)];
    const std::size_t count = grid.cells.size();
    if (guess >= 0 && static_cast<std::size_t>(guess) < count &&
        grid.cells[static_cast<std::size_t>(guess)] == neighbor)
      return guess;
    const int n = neighbor->index;
    if (n < 0 || static_cast<std::size_t>(n) >= count || grid.cells[static_cast<std::size_t>(n)] != neighbor)
      return kNone;
    return guess = n;
  }

  std::vector<Slot>& Slots() { return slots_; }
  bool Empty() const { return count_ == 0; }

  void Enqueue(int index, int priority) {
    ++count_;
    Push(index, priority);
  }

  // The index of a cell of the lowest priority, kNone when the queue is empty.
  int Dequeue() {
    for (int p = minimum_ < 0 ? 0 : minimum_; p < usedBuckets_; ++p) {
      const int head = buckets_[static_cast<std::size_t>(p)];
      if (head == kNone) continue;
      --count_;
      Unlink(head, p);
      minimum_ = p;
      return head;
    }
    return kNone;
  }

  void Change(int index, int oldPriority, int priority) {
    Unlink(index, oldPriority < 0 ? 0 : oldPriority);
    Push(index, priority);
  }

 private:
  void Push(int index, int priority) {
    if (priority < 0) priority = 0;
    if (priority < minimum_) minimum_ = priority;
    if (priority >= usedBuckets_) {
      if (static_cast<std::size_t>(priority) >= buckets_.size())
        buckets_.resize(static_cast<std::size_t>(priority) + 1, kNone);
      usedBuckets_ = priority + 1;
    }
    int& head = buckets_[static_cast<std::size_t>(priority)];
    Slot& s = slots_[static_cast<std::size_t>(index)];
    s.prev = kNone;
    s.next = head;
    if (head != kNone) slots_[static_cast<std::size_t>(head)].prev = index;
    head = index;
  }

  void Unlink(int index, int priority) {
    Slot& s = slots_[static_cast<std::size_t>(index)];
    if (s.prev != kNone)
      slots_[static_cast<std::size_t>(s.prev)].next = s.next;
    else
      buckets_[static_cast<std::size_t>(priority)] = s.next;
    if (s.next != kNone) slots_[static_cast<std::size_t>(s.next)].prev = s.prev;
    s.next = s.prev = kNone;
  }

  std::vector<Slot> slots_;
  std::vector<std::array<int, kHexDirectionCount>> neighbors_;
  std::vector<int> buckets_;
  int usedBuckets_ = 0;
  std::uint32_t stamp_ = 0;
  int count_ = 0;
  int minimum_ = INT_MAX;
};

// One per thread, since the model may be searched from tests' or tools' threads too; the
// game itself searches on the main thread only.
SearchScratch& Scratch() {
  thread_local SearchScratch scratch;
  return scratch;
}

// Whether `cell` sits at its own index in the grid, which the scratch relies on.
bool InGrid(const HexGrid& grid, const HexCell* cell) {
  return cell && cell->index >= 0 && static_cast<std::size_t>(cell->index) < grid.cells.size() &&
         grid.cells[static_cast<std::size_t>(cell->index)] == cell;
}

// The best-first search both variants share. `price(current, its slot, neighbor, its
// slot, d)` gives the cost of the step, negative when it cannot be taken; the results
// are left on the cells (stamps, distances, costs, links, heuristics) and in the grid's
// current path.
template <class Price>
bool RunSearch(HexGrid& grid, HexCell* fromCell, HexCell* toCell, int speed, Price&& price) {
  grid.currentPathFrom = fromCell;
  grid.currentPathTo = toCell;
  grid.searchFrontierPhase += 2;
  const int phase = grid.searchFrontierPhase;
  grid.currentPathExists = false;
  if (!InGrid(grid, fromCell) || !InGrid(grid, toCell)) return false;

  SearchScratch& scratch = Scratch();
  scratch.Begin(grid.cells.size());
  const HexWrap wrap = grid.Wrap();
  const HexCoordinates target = toCell->coordinates;
  HexCell* const* cells = grid.cells.data();

  fromCell->searchPhase = phase;
  fromCell->distance = 0;
  fromCell->cost = 0;
  fromCell->searchHeuristic = 0;
  fromCell->pathFrom = nullptr;
  bool fresh = false;
  scratch.At(fromCell->index, *fromCell, fresh).open = true;
  scratch.Enqueue(fromCell->index, 0);

  // Each cell reached is stamped and given its distance, cost, link and heuristic as
  // the search goes, for the callers; the decisions are taken on the scratch, which
  // holds the same numbers. A cell is queued in this search exactly when its stamp is
  // this search's phase, and closed when it is one more.
  while (!scratch.Empty()) {
    const int currentIndex = scratch.Dequeue();
    if (currentIndex == SearchScratch::kNone) break;
    HexCell* current = cells[currentIndex];
    SearchScratch::Slot& here = scratch.Slots()[static_cast<std::size_t>(currentIndex)];
    here.closed = true;
    current->searchPhase = phase + 1;
    if (current == toCell) {
      grid.currentPathExists = true;
      return true;
    }
    const int currentDistance = here.distance;
    const int turn = TurnOf(currentDistance, speed);
    for (int i = 0; i < kHexDirectionCount; ++i) {
      HexCell* neighbor = current->neighbors[static_cast<std::size_t>(i)];
      if (!neighbor) continue;
      const int n = scratch.NeighborIndex(grid, currentIndex, i, neighbor);
      if (n == SearchScratch::kNone) continue;
      SearchScratch::Slot& slot = scratch.At(n, *neighbor, fresh);
      if (slot.closed) continue;
      const int cost = price(current, here, neighbor, slot, static_cast<HexDirection>(i));
      if (cost < 0) continue;
      // A step that does not fit into what is left of the current turn starts the next
      // one, and the points left are lost.
      int distance = currentDistance + cost;
      if (speed > 0) {
        const int stepTurn = (distance - 1) / speed;
        if (stepTurn > turn) distance = stepTurn * speed + cost;
      }
      if (!slot.open) {
        slot.open = true;
        slot.distance = distance;
        slot.heuristic = neighbor->coordinates.DistanceTo(target, wrap);
        neighbor->searchPhase = phase;
        neighbor->distance = distance;
        neighbor->cost = cost;
        neighbor->pathFrom = current;
        neighbor->searchHeuristic = slot.heuristic;
        scratch.Enqueue(n, distance + slot.heuristic);
      } else if (distance < slot.distance) {
        const int oldPriority = slot.distance + slot.heuristic;
        slot.distance = distance;
        neighbor->distance = distance;
        neighbor->cost = cost;
        neighbor->pathFrom = current;
        scratch.Change(n, oldPriority, distance + slot.heuristic);
      }
    }
  }
  return false;
}

// Prices the unit search's steps. Without a road across the edge, what a step into a
// cell costs (whether the unit may enter it at all, and its biome's price) depends on
// that cell alone, so it is asked of the unit once per cell and search and kept in the
// scratch; that check (territory owner, diplomacy, the units and city standing there)
// is the dear part of a step. Steps along a road also depend on the cell they leave and
// are asked every time. The embarking, coast and river rules follow.
class UnitPricer {
 public:
  UnitPricer(const Game::Unit& unit) : unit_(unit), dimension_(unit.type->dimension) {
    if (dimension_ == UnitDimensionEnum::Naval) {
      onRiver_ = unit.HasAbility(Game::UnitAbilityTypeEnum::CanMoveOnRiver);
    } else if (dimension_ == UnitDimensionEnum::Land && unit.player) {
      for (const Game::TechnologyType* t : unit.player->technologies) {
        if (!t) continue;
        if (t->type == Game::TechnologyTypeEnum::Optics) mayEmbark_ = true;
        if (t->type == Game::TechnologyTypeEnum::Astronomy) {
          mayEmbark_ = knowsAstronomy_ = true;
          break;
        }
      }
    }
    fullPoints_ = unit.MovePoints();
    biomeCosts_ = Game::Unit::GetBiomeCosts();
  }

  int operator()(const HexCell* current, const SearchScratch::Slot& here, const HexCell* neighbor,
                 SearchScratch::Slot& slot, HexDirection d) const {
    int cost;
    if (current->roads[static_cast<std::size_t>(d)]) {
      cost = unit_.GetMoveCost(current, neighbor, d, biomeCosts_);
    } else {
      if (slot.entryCost == SearchScratch::kUnpriced)
        slot.entryCost = unit_.GetMoveCost(current, neighbor, d, biomeCosts_);
      cost = slot.entryCost;
    }
    if (cost < 0) return -1;
    if (dimension_ == UnitDimensionEnum::Land) {
      const bool currentUnder = here.underwater;
      const bool neighborUnder = slot.underwater;
      if (currentUnder && !neighborUnder) {
        cost = fullPoints_;
      } else if (!currentUnder && neighborUnder) {
        if (!mayEmbark_) return -1;
        cost = fullPoints_;
      } else if (currentUnder && neighborUnder) {
        if (!knowsAstronomy_ && !slot.coast) return -1;
      }
    } else if (dimension_ == UnitDimensionEnum::Naval) {
      if (slot.city < 0) slot.city = neighbor->city ? 1 : 0;
      if (slot.city) {
        cost = fullPoints_;
      } else if (onRiver_ && !slot.underwater && !current->HasRiverThroughEdge(d)) {
        return -1;
      }
    }
    return cost;
  }

 private:
  const Game::Unit& unit_;
  UnitDimensionEnum dimension_;
  bool onRiver_ = false;
  bool mayEmbark_ = false;
  bool knowsAstronomy_ = false;
  int fullPoints_ = 0;
  Game::Unit::BiomeCosts biomeCosts_{};
};

}  // namespace

bool Search(HexGrid& grid, HexCell* fromCell, HexCell* toCell, const Game::Unit& unit, int speed) {
  if (!fromCell || !toCell || !unit.type) {
    grid.currentPathExists = false;
    return false;
  }
  return RunSearch(grid, fromCell, toCell, speed, UnitPricer(unit));
}

bool Search(HexGrid& grid, HexCell* fromCell, HexCell* toCell, const Game::Player& player) {
  grid.currentPathExists = false;
  if (!fromCell || !toCell) return false;
  const Game::Player* targetOwner = Game::TerritoryOwner(toCell);
  constexpr int kStep = 10;
  // Every step costs the same, so whether a cell may be crossed is its own matter and
  // is worked out once per cell and search.
  auto price = [&](const HexCell*, const SearchScratch::Slot&, const HexCell* neighbor,
                   SearchScratch::Slot& slot, HexDirection) {
    if (slot.entryCost != SearchScratch::kUnpriced) return slot.entryCost;
    slot.entryCost = -1;
    if (neighbor->biome == HexBiomeEnum::Mountain || neighbor->biome == HexBiomeEnum::Ice ||
        neighbor->biome == HexBiomeEnum::Snow)
      return -1;
    const Game::Player* owner = Game::TerritoryOwner(neighbor);
    if (owner && owner != &player && owner != targetOwner) {
      const Game::DiplomacyTypeEnum relation = Game::RelationOf(player, owner);
      if (relation != Game::DiplomacyTypeEnum::War && relation != Game::DiplomacyTypeEnum::Ally &&
          !Game::HasOpenBorders(player, owner))
        return -1;
    }
    slot.entryCost = kStep;
    return kStep;
  };
  return RunSearch(grid, fromCell, toCell, kStep, price);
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
