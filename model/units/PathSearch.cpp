#include "model/units/PathSearch.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "model/party/Diplomacy.h"
#include "model/party/Player.h"
#include "model/units/Unit.h"
#include "model/units/UnitLinks.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/MapEnums.h"
#include "model/enums/TechnologyEnums.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitDimensionEnums.h"
#include "model/units/UnitSlots.h"

namespace Kelvarin::Hex {

using Game::UnitDimensionEnum;

namespace {

constexpr HexColor kWhite{1, 1, 1, 1};
constexpr HexColor kBlue{0, 0, 1, 1};
constexpr HexColor kRed{1, 0, 0, 1};

// The turn in which a distance is reached; everything is turn 0 without a speed.
inline int TurnOf(int distance, int speed) { return speed > 0 ? (distance - 1) / speed : 0; }

// Distances are saturated here rather than left to wrap: a unit's move points come from
// peers and saved games and may be anywhere up to the largest int, and one step of such
// a unit would already take a plain sum past it.
constexpr std::int64_t kFarthest = INT_MAX;
inline int Saturated(std::int64_t v) { return static_cast<int>(v > kFarthest ? kFarthest : v); }

// The distances after steps from one cell: a step that does not fit into what is left
// of the current turn starts the next one, and the points left are lost. The end of the
// current turn is worked out once per cell left; a step past it that is no longer than
// a turn lands in the very next turn, so only steps dearer than a whole turn divide.
class TurnSplit {
 public:
  TurnSplit(int distance, int speed)
      : distance_(distance),
        speed_(speed),
        // (distance - 1) / speed truncates toward zero, as the turn of the origin must.
        turnEnd_(speed > 0 ? ((static_cast<std::int64_t>(distance) - 1) / speed + 1) * speed : INT64_MAX) {}

  int After(int cost) const {
    std::int64_t d = static_cast<std::int64_t>(distance_) + cost;
    if (d > turnEnd_) d = cost <= speed_ ? turnEnd_ + cost : (d - 1) / speed_ * speed_ + cost;
    return Saturated(d);
  }

 private:
  int distance_;
  std::int64_t speed_;
  std::int64_t turnEnd_;
};

// The searches keep their queue and what they learn about each cell in this scratch,
// indexed by the cell's index, rather than in the cells themselves: the cells are large
// and scattered, the scratch is small and contiguous, and it is reused so that a search
// allocates nothing once warm. Slots are valid only for the search whose stamp they
// carry, so nothing is reset between searches.
//
// The queue is a ring of buckets chained through the slots themselves, or, when
// priorities spread too far for a ring, a binary heap; see Push.
class SearchScratch {
 public:
  static constexpr int kNone = -1;
  // A step price that has not been worked out yet in this search.
  static constexpr int kUnpriced = INT_MIN;

  // What the search has learnt of a cell. The cells get the same for the path found,
  // once it is found; looking at a cell costs a cache miss while the scratch stays in
  // cache.
  struct alignas(32) Slot {
    std::uint32_t stamp = 0;
    int distance = 0;
    int heuristic = 0;
    // The cell the best path so far comes from.
    int from = kNone;
    // What stepping into the cell costs across an edge without a road; see UnitPricer.
    int entryCost = kUnpriced;
    // The ring's chain: the next cell of the same bucket, and the previous one, or for
    // the bucket's head -2 - the bucket.
    int next = kNone;
    int prev = kNone;
    // Whether a city stands on the cell: -1 until looked at.
    std::int8_t city = -1;
    bool open = false;
    bool closed = false;
    // One of the cells a flood for a set of targets looks for.
    bool wanted = false;
  };
  static_assert(sizeof(Slot) == 32, "two slots a cache line");

  // `spread` bounds how far above the priority of the cell being expanded the priority
  // of a cell it reaches can be; see Push.
  void Begin(std::size_t cellCount, std::int64_t spread) {
    if (slots_.size() != cellCount) slots_.assign(cellCount, Slot{});
    if (++stamp_ == 0) {
      // After four billion searches: forget every stamp so that none can look current.
      for (Slot& s : slots_) s.stamp = 0;
      stamp_ = 1;
    }
    heap_.clear();
    queued_ = 0;
    ringStarted_ = false;
    useRing_ = spread >= 0 && spread < static_cast<std::int64_t>(kLargestRing);
    if (useRing_) {
      std::size_t size = 1;
      while (size <= static_cast<std::size_t>(spread)) size <<= 1;
      heads_.assign(size, kNone);
      ringMask_ = size - 1;
    }
  }

  // The slot of a cell this search has reached; `fresh` tells whether it had not been.
  Slot& At(int index) {
    Slot& s = slots_[static_cast<std::size_t>(index)];
    if (s.stamp != stamp_) s = Slot{stamp_};
    return s;
  }

  bool Fresh(int index) const { return slots_[static_cast<std::size_t>(index)].stamp != stamp_; }
  // Whether this search's flood has entered the cell.
  bool Entered(int index) const { return !Fresh(index) && slots_[static_cast<std::size_t>(index)].open; }
  // The flood's queue of cells entered and not yet left, first in first out.
  std::vector<int>& Flood() { return flood_; }
  std::vector<Slot>& Slots() { return slots_; }

  // Queues the cell under its slot's distance and heuristic; `queued` tells that it was
  // already queued under a larger distance.
  //
  // The estimate is consistent, so priorities leave the queue in order and a cell
  // reached from the one being expanded never has a lower priority; nor one higher by
  // more than the spread (a step adds at most twice its cost, the turn rule included,
  // and the estimate rises by at most the cheapest step). When the spread is small the
  // queue is a ring of buckets, one per priority, walked upward: constant time either
  // way. The buckets chain their cells through the slots, which the search touches
  // anyway, so a cell whose distance drops moves to its new bucket. Within a bucket the
  // last queued leaves first, as in the grid's own queue, which on a map of equal step
  // costs follows one line of cells to the target instead of widening a whole band of
  // equally good ones. Spreads too large for a ring (move
  // points from peers or saved games go up to the largest int) fall back to a binary
  // heap, lowest priority first, among equals the farthest along.
  void Push(int index, bool queued) {
    Slot& s = slots_[static_cast<std::size_t>(index)];
    const std::int64_t priority = static_cast<std::int64_t>(s.distance) + s.heuristic;
    if (useRing_) {
      if (!ringStarted_) {
        ringStarted_ = true;
        cursor_ = priority;
      }
      if (queued) Unlink(s);
      // Never below the bucket being walked, whatever the estimate does.
      const std::int64_t at = priority < cursor_ ? cursor_ : priority;
      const auto bucket = static_cast<std::size_t>(at) & ringMask_;
      const int head = heads_[bucket];
      s.next = head;
      s.prev = -2 - static_cast<int>(bucket);
      if (head != kNone) slots_[static_cast<std::size_t>(head)].prev = index;
      heads_[bucket] = index;
      ++queued_;
      return;
    }
    // Both are at most INT_MAX, so the sum takes 32 bits and the distance 31 below it.
    const auto behind = static_cast<std::uint64_t>(INT_MAX - s.distance);
    heap_.push_back({static_cast<std::uint64_t>(priority) << 31 | behind, s.distance, index});
    std::push_heap(heap_.begin(), heap_.end(), Later);
  }

  // The index of an open cell of the lowest priority, kNone when none is left.
  int Pop() {
    for (;;) {
      if (useRing_) {
        if (queued_ == 0) return kNone;
        while (heads_[static_cast<std::size_t>(cursor_) & ringMask_] == kNone) ++cursor_;
        const int index = heads_[static_cast<std::size_t>(cursor_) & ringMask_];
        Unlink(slots_[static_cast<std::size_t>(index)]);
        return index;
      }
      if (heap_.empty()) return kNone;
      std::pop_heap(heap_.begin(), heap_.end(), Later);
      const Entry e = heap_.back();
      heap_.pop_back();
      const Slot& s = slots_[static_cast<std::size_t>(e.index)];
      // Distances only drop, so an entry that no longer carries its cell's distance was
      // overtaken by a later one.
      if (s.closed || s.distance != e.distance) continue;
      return e.index;
    }
  }

 private:
  struct Entry {
    std::uint64_t key;
    int distance;
    int index;
  };
  // Takes a queued cell out of its ring bucket.
  void Unlink(Slot& s) {
    if (s.next != kNone) slots_[static_cast<std::size_t>(s.next)].prev = s.prev;
    if (s.prev >= 0)
      slots_[static_cast<std::size_t>(s.prev)].next = s.next;
    else
      heads_[static_cast<std::size_t>(-2 - s.prev)] = s.next;
    --queued_;
  }

  // The heap's order: whether `a` leaves after `b`.
  static bool Later(const Entry& a, const Entry& b) { return a.key > b.key; }

  static constexpr std::size_t kLargestRing = 1u << 12;

  std::vector<Slot> slots_;
  std::vector<Entry> heap_;
  std::vector<int> flood_;
  std::vector<int> heads_;
  std::size_t ringMask_ = 0;
  std::int64_t cursor_ = 0;
  std::size_t queued_ = 0;
  bool useRing_ = false;
  bool ringStarted_ = false;
  std::uint32_t stamp_ = 0;
};

// Leaves the path that ends at `last` on its cells, as the callers read it: each closed
// in this search's phase, with its distance, the cost of the step into it, its link
// and its estimate. The origin was written when the search began. The slots keep no
// step cost, to stay one to a half cache line: the price of the step a cell was last
// reached by is asked again here, for the path's cells only.
template <class Price>
void WritePath(SearchScratch& scratch, const HexSearchMap& map, HexCell* const* cells, int last, int phase,
               Price& price) {
  std::vector<SearchScratch::Slot>& slots = scratch.Slots();
  for (int i = last; i != SearchScratch::kNone;) {
    SearchScratch::Slot& s = slots[static_cast<std::size_t>(i)];
    if (s.from == SearchScratch::kNone) break;
    const auto& around = map.neighbors[static_cast<std::size_t>(s.from)];
    int d = 0;
    while (d < kHexDirectionCount && around[static_cast<std::size_t>(d)] != i) ++d;
    HexCell* c = cells[i];
    c->searchPhase = phase + 1;
    c->distance = s.distance;
    c->cost = price(s.from, slots[static_cast<std::size_t>(s.from)], i, s, static_cast<HexDirection>(d));
    c->searchHeuristic = s.heuristic;
    c->pathFrom = cells[s.from];
    i = s.from;
  }
}

// One per thread, since the model may be searched from tests' or tools' threads too; the
// game itself searches on the main thread only.
SearchScratch& Scratch() {
  thread_local SearchScratch scratch;
  return scratch;
}
// The pocket test's own, since it runs in the middle of a search.
SearchScratch& PocketScratch() {
  thread_local SearchScratch scratch;
  return scratch;
}

// Whether `cell` sits at its own index in the grid, which the scratch relies on.
bool InGrid(const HexGrid& grid, const HexCell* cell) {
  return cell && cell->index >= 0 && static_cast<std::size_t>(cell->index) < grid.cells.size() &&
         grid.cells[static_cast<std::size_t>(cell->index)] == cell;
}

// Lower bounds of the remaining cost from distances to landmark cells: for a graph whose
// edges cost no more than any step between their cells can cost the unit, in either
// direction and whatever holds the cells, the triangle inequality gives
// |d(L, t) - d(L, v)| <= d(v, t) for every landmark L, and the bound changes by at most
// an edge's cost per step, so it stays consistent. On a map of mixed terrain, seas the
// unit crosses at the price of a whole turn and mountain walls, it is far closer to the
// true cost than counting cells at the cheapest step, and a search closes a fraction of
// the cells. The graph also tells apart the cells no sequence of steps can join.
//
// The distances of a cell to all landmarks fill one cache line and are compared with the
// target's eight at a time. Distances are clamped to 16 bits: clamping two values never
// widens their difference, so the bound stays a bound.
class Landmarks {
 public:
  static constexpr std::size_t kCount = 32;
  static constexpr std::uint32_t kUnreached = UINT32_MAX;
  // Small enough that the difference of two distances fits in 16 bits too.
  static constexpr std::uint32_t kFar = INT16_MAX;

  std::vector<int> key;
  // The terrain edition the table was worked out for, or is owed towards.
  std::uint64_t edition = 0;
  std::uint64_t lastUse = 0;
  bool built = false;
  // Cells closed by far searches of this kind without the table; see LandmarkShelf.
  std::uint64_t owed = 0;

  bool Is(const int* k, std::size_t size) const { return key.size() == size && std::equal(key.begin(), key.end(), k); }

  bool Connected(int a, int b) const {
    return component_[static_cast<std::size_t>(a)] == component_[static_cast<std::size_t>(b)];
  }

  // The target's distances to the landmarks, for the estimates of one search.
  struct alignas(64) Guide {
    std::array<std::int16_t, kCount> target{};
  };
  Guide GuideFor(int t) const { return Guide{rows_[static_cast<std::size_t>(t)].d}; }

  void Prefetch(int v) const { __builtin_prefetch(&rows_[static_cast<std::size_t>(v)]); }

  int Estimate(int v, const Guide& g) const {
    const Row& a = rows_[static_cast<std::size_t>(v)];
#if defined(__SSE2__)
    // Eight landmarks to a register: |a - t| as max(a - t, t - a), then the largest lane.
    __m128i best = _mm_setzero_si128();
    for (std::size_t k = 0; k < kCount / 8; ++k) {
      const __m128i x = _mm_load_si128(reinterpret_cast<const __m128i*>(a.d.data()) + k);
      const __m128i y = _mm_load_si128(reinterpret_cast<const __m128i*>(g.target.data()) + k);
      best = _mm_max_epi16(best, _mm_max_epi16(_mm_sub_epi16(x, y), _mm_sub_epi16(y, x)));
    }
    best = _mm_max_epi16(best, _mm_shuffle_epi32(best, _MM_SHUFFLE(1, 0, 3, 2)));
    best = _mm_max_epi16(best, _mm_shuffle_epi32(best, _MM_SHUFFLE(2, 3, 0, 1)));
    best = _mm_max_epi16(best, _mm_shufflelo_epi16(best, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_extract_epi16(best, 0);
#else
    int best = 0;
    for (std::size_t l = 0; l < kCount; ++l) {
      const int d = a.d[l] - g.target[l];
      best = std::max(best, d < 0 ? -d : d);
    }
    return best;
#endif
  }

  // `bound(from, to, d)`: a lower bound of what the step from cell `from` to its
  // neighbour `to` in direction d can cost, negative when no holding of the cells ever
  // lets it be taken.
  template <class Bound>
  bool Build(const HexSearchMap& map, Bound&& bound) {
    const std::size_t n = map.neighbors.size();
    // The cheaper direction of each edge, the graph being undirected.
    std::vector<std::int32_t> weights(n * kHexDirectionCount, -1);
    std::int32_t dearest = 0;
    for (std::size_t i = 0; i < n; ++i) {
      for (int d = 0; d < kHexDirectionCount; ++d) {
        const int j = map.neighbors[i][static_cast<std::size_t>(d)];
        if (j < 0) continue;
        int back = 0;
        const auto& around = map.neighbors[static_cast<std::size_t>(j)];
        while (back < kHexDirectionCount && around[static_cast<std::size_t>(back)] != static_cast<int>(i)) ++back;
        // The distances need an undirected graph; a map with a one-way neighbourhood
        // (none is built so) is searched without landmarks.
        if (back == kHexDirectionCount) return false;
        int w = bound(static_cast<int>(i), j, static_cast<HexDirection>(d));
        const int v = bound(j, static_cast<int>(i), static_cast<HexDirection>(back));
        if (v >= 0 && (w < 0 || v < w)) w = v;
        weights[i * kHexDirectionCount + static_cast<std::size_t>(d)] = w;
        dearest = std::max(dearest, w);
      }
    }
    // The parts of the graph, largest first when landmarks are handed out.
    component_.assign(n, -1);
    std::vector<std::size_t> sizes;
    std::vector<int> firstCell;
    std::vector<int> stack;
    for (std::size_t i = 0; i < n; ++i) {
      if (component_[i] >= 0) continue;
      const int id = static_cast<int>(sizes.size());
      std::size_t size = 0;
      component_[i] = id;
      stack.assign(1, static_cast<int>(i));
      while (!stack.empty()) {
        const int c = stack.back();
        stack.pop_back();
        ++size;
        for (int d = 0; d < kHexDirectionCount; ++d) {
          const int j = map.neighbors[static_cast<std::size_t>(c)][static_cast<std::size_t>(d)];
          if (j < 0 || weights[static_cast<std::size_t>(c) * kHexDirectionCount + static_cast<std::size_t>(d)] < 0 ||
              component_[static_cast<std::size_t>(j)] >= 0)
            continue;
          component_[static_cast<std::size_t>(j)] = id;
          stack.push_back(j);
        }
      }
      sizes.push_back(size);
      firstCell.push_back(static_cast<int>(i));
    }

    // Farthest-point landmarks: each next one where the bound of the ones chosen is
    // weakest; but first one in every large part, whose cells no other landmark reaches.
    rows_.assign(n, Row{});
    std::vector<std::uint32_t> nearest(n, kUnreached);
    std::vector<std::uint32_t> dist(n);
    std::vector<std::vector<int>> ring;
    std::vector<char> covered(sizes.size(), 0);
    const std::size_t large = std::max<std::size_t>(32, n / 64);
    for (std::size_t l = 0; l < kCount; ++l) {
      int source = -1;
      std::size_t biggest = 0;
      for (std::size_t c = 0; c < sizes.size(); ++c)
        if (!covered[c] && sizes[c] >= large && sizes[c] > biggest) {
          biggest = sizes[c];
          source = firstCell[c];
        }
      if (source < 0) {
        std::uint32_t farthest = 0;
        for (std::size_t i = 0; i < n; ++i)
          if (nearest[i] != kUnreached && nearest[i] > farthest) {
            farthest = nearest[i];
            source = static_cast<int>(i);
          }
      }
      if (source < 0) break;
      covered[static_cast<std::size_t>(component_[static_cast<std::size_t>(source)])] = 1;
      Distances(map, weights, dearest, source, dist, ring);
      for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t d = dist[i];
        rows_[i].d[l] = static_cast<std::int16_t>(std::min<std::uint32_t>(d, kFar));
        if (d != kUnreached) nearest[i] = std::min(nearest[i], d);
      }
    }
    return true;
  }

 private:
  // Dijkstra over the graph; sums are capped far above what 16 bits keep. Edges mostly
  // cost a few tens, so the queue is a ring of buckets, one per distance, walked upward
  // (each cell's distance at most the dearest edge above the one being settled); a
  // binary heap takes over when some edge is too dear for a ring.
  static void Distances(const HexSearchMap& map, const std::vector<std::int32_t>& weights, std::int32_t dearest,
                        int source, std::vector<std::uint32_t>& dist, std::vector<std::vector<int>>& ring) {
    constexpr std::uint32_t kCap = 1u << 30;
    std::fill(dist.begin(), dist.end(), kUnreached);
    dist[static_cast<std::size_t>(source)] = 0;
    auto relax = [&](int c, std::uint32_t d, auto&& push) {
      const auto& around = map.neighbors[static_cast<std::size_t>(c)];
      const std::int32_t* w = &weights[static_cast<std::size_t>(c) * kHexDirectionCount];
      for (std::size_t k = 0; k < kHexDirectionCount; ++k) {
        const int j = around[k];
        if (j < 0 || w[k] < 0) continue;
        const std::uint32_t next = std::min<std::uint32_t>(kCap, d + static_cast<std::uint32_t>(w[k]));
        if (next < dist[static_cast<std::size_t>(j)]) {
          dist[static_cast<std::size_t>(j)] = next;
          push(next, j);
        }
      }
    };
    if (dearest < kLargestRing) {
      ring.resize(static_cast<std::size_t>(dearest) + 1);
      for (auto& bucket : ring) bucket.clear();
      const std::size_t size = ring.size();
      ring[0].push_back(source);
      std::size_t queued = 1;
      for (std::uint32_t d = 0; queued > 0; ++d) {
        std::vector<int>& bucket = ring[d % size];
        // Cells pushed into this bucket while it is walked are of the same distance
        // only when an edge costs nothing; they are walked too.
        for (std::size_t i = 0; i < bucket.size(); ++i) {
          const int c = bucket[i];
          --queued;
          if (dist[static_cast<std::size_t>(c)] != d) continue;
          relax(c, d, [&](std::uint32_t next, int j) {
            ring[next % size].push_back(j);
            ++queued;
          });
        }
        bucket.clear();
      }
      return;
    }
    using Entry = std::pair<std::uint32_t, int>;
    std::vector<Entry> heap;
    heap.push_back({0, source});
    while (!heap.empty()) {
      std::pop_heap(heap.begin(), heap.end(), std::greater<>{});
      const auto [d, c] = heap.back();
      heap.pop_back();
      if (d != dist[static_cast<std::size_t>(c)]) continue;
      relax(c, d, [&](std::uint32_t next, int j) {
        heap.push_back({next, j});
        std::push_heap(heap.begin(), heap.end(), std::greater<>{});
      });
    }
  }
  static constexpr std::int32_t kLargestRing = 1 << 8;

  struct alignas(64) Row {
    std::array<std::int16_t, kCount> d{};
  };
  static_assert(sizeof(Row) == 64, "a cell's landmarks fill one cache line");
  std::vector<Row> rows_;
  std::vector<std::int32_t> component_;
};

// The best-first search both variants share. `price(current's index, its slot,
// neighbor's index, its slot, d)` gives the cost of the step, negative when it cannot
// be taken. The estimate
// of what is left is the true number of steps to the target times `cheapestStep`, a
// step no cheaper than any step the unit can take on this map: it never exceeds what
// is left and drops by at most one step's cost per step, and every step adds at least
// its cost to the distance (the turn rule only adds), so the first time the target
// leaves the queue its distance is the least there is. The results are left on the
// cells (stamps, distances, costs, links, estimates) and in the grid's current path.
// `targetEnterable` false spares searching a map for a cell no step can enter.
// `cornered()` is asked once, when the search has closed `kPatience` cells without
// reaching the target; true ends it there without a path. Searches that find their
// target sooner never ask.
constexpr int kPatience = 32;
template <class Price, class Cornered>
bool RunSearch(HexGrid& grid, HexCell* fromCell, HexCell* toCell, int speed, int cheapestStep, int dearestStep,
               bool targetEnterable, const Landmarks* landmarks, Price&& price, int& closed, Cornered&& cornered) {
  grid.currentPathFrom = fromCell;
  grid.currentPathTo = toCell;
  grid.searchFrontierPhase += 2;
  const int phase = grid.searchFrontierPhase;
  grid.currentPathExists = false;
  if (!InGrid(grid, fromCell) || !InGrid(grid, toCell)) return false;

  fromCell->searchPhase = phase;
  fromCell->distance = 0;
  fromCell->cost = 0;
  fromCell->searchHeuristic = 0;
  fromCell->pathFrom = nullptr;
  fromCell->searchPhase = phase + 1;
  if (fromCell == toCell) return grid.currentPathExists = true;
  if (!targetEnterable) return false;

  const HexSearchMap& map = grid.SearchMap();
  // Every cell a step can reach lies in the origin's part of the landmarks' graph.
  if (landmarks && !landmarks->Connected(fromCell->index, toCell->index)) return false;
  SearchScratch& scratch = Scratch();
  const std::int64_t step = cheapestStep > 0 ? cheapestStep : 0;
  const std::int64_t dearest = std::max(dearestStep, 0);
  // The landmarks' part of the estimate rises by at most the step's own lower bound.
  scratch.Begin(grid.cells.size(), 2 * dearest + (landmarks ? std::max(step, dearest) : step));
  const HexWrap wrap = grid.Wrap();
  const HexCoordinates target = toCell->coordinates;
  HexCell* const* cells = grid.cells.data();
  const Landmarks::Guide guide = landmarks ? landmarks->GuideFor(toCell->index) : Landmarks::Guide{};
  auto estimate = [&](int index) {
    const int steps = Saturated(step * map.coordinates[static_cast<std::size_t>(index)].StepsTo(target, wrap));
    return landmarks ? std::max(steps, landmarks->Estimate(index, guide)) : steps;
  };

  SearchScratch::Slot& origin = scratch.At(fromCell->index);
  origin.open = true;
  // The ring queue walks up from the first priority, so it must be the origin's own.
  origin.heuristic = estimate(fromCell->index);
  scratch.Push(fromCell->index, false);

  // The decisions are taken on the scratch alone; of the cells, the callers read only
  // those on the path found (its links, distances and step costs), so only they are
  // written, once the target is reached. Looking at every cell reached would cost a
  // cache miss each, most of a search's time.
  for (int closedCount = 1;; ++closedCount) {
    const int currentIndex = scratch.Pop();
    if (currentIndex == SearchScratch::kNone) break;
    closed = closedCount;
    SearchScratch::Slot& here = scratch.Slots()[static_cast<std::size_t>(currentIndex)];
    here.closed = true;
    if (currentIndex == toCell->index) {
      WritePath(scratch, map, cells, currentIndex, phase, price);
      grid.currentPathExists = true;
      return true;
    }
    // The search writes nothing to the cells before it reaches the target, so stopping
    // here leaves them as running dry would.
    if (closedCount == kPatience && cornered()) return false;
    const TurnSplit split(here.distance, speed);
    const auto& around = map.neighbors[static_cast<std::size_t>(currentIndex)];
    // A neighbour reached for the first time is looked up in the landmark table and,
    // when something may hold it, priced from its cell: most likely cache misses each;
    // asking for all of them at once lets the misses overlap.
    for (int i = 0; i < kHexDirectionCount; ++i) {
      const int n = around[static_cast<std::size_t>(i)];
      if (n == SearchScratch::kNone || !scratch.Fresh(n)) continue;
      if (map.terrain[static_cast<std::size_t>(n)].Held()) __builtin_prefetch(cells[n]);
      if (landmarks) landmarks->Prefetch(n);
    }
    for (int i = 0; i < kHexDirectionCount; ++i) {
      const int n = around[static_cast<std::size_t>(i)];
      if (n == SearchScratch::kNone) continue;
      SearchScratch::Slot& slot = scratch.At(n);
      if (slot.closed) continue;
      const int cost = price(currentIndex, here, n, slot, static_cast<HexDirection>(i));
      if (cost < 0) continue;
      const int distance = split.After(cost);
      const bool queued = slot.open;
      if (!queued) {
        slot.open = true;
        slot.heuristic = estimate(n);
      } else if (distance >= slot.distance) {
        continue;
      }
      slot.distance = distance;
      slot.from = currentIndex;
      scratch.Push(n, queued);
    }
  }
  return false;
}

// Prices the unit search's steps from the grid's compact terrain. Without a road
// across the edge, what a step into a cell costs (whether the unit may enter it at all,
// and its biome's price) depends on that cell alone, so it is worked out once per cell
// and search and kept in the scratch. For a cell that nothing holds (no city, unit or
// territory; the compact copy tells) only its biome counts, priced for the
// unit once per search; a held cell is asked of the unit's rules. Steps along a road
// also depend on the cell they leave and are asked every time. The embarking, coast
// and river rules follow.
class UnitPricer {
  static constexpr std::size_t kBiomes = std::tuple_size_v<Game::Unit::BiomeCosts>;

 public:
  UnitPricer(const Game::Unit& unit, const HexSearchMap& map, HexCell* const* cells)
      : unit_(unit), map_(map), cells_(cells), dimension_(unit.type->dimension) {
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
    for (std::size_t b = 0; b < kBiomes; ++b) {
      const auto biome = static_cast<HexBiomeEnum>(b);
      const int base = unit.BaseMoveCost(biome, biomeCosts_);
      // A unit without an owner may stand nowhere.
      const bool owned = unit.player != nullptr;
      unheld_[b] = owned && unit.MayEnterUnheld(biome, false) ? base : -1;
      unheldOnRiver_[b] = owned && unit.MayEnterUnheld(biome, true) ? base : -1;
      // Something holding the cell lets a land unit into no other biome than an empty
      // cell would, and a ship or an aircraft into any (a city, a carrier).
      const bool ever = dimension_ != UnitDimensionEnum::Land || unheld_[b] >= 0 || unheldOnRiver_[b] >= 0;
      anyEntry_[b] = owned && ever && base >= 0 ? base : -1;
      roadEntry_[b] = anyEntry_[b] >= 0 && !map.roadKinds.empty()
                          ? Game::Unit::CheapestRoadStep(base, map.roadKinds)
                          : anyEntry_[b];
    }
  }

  // No step the unit can take on the map costs less: the cheapest biome, along the
  // cheapest road the map's road kinds allow, and for land and sea units the full move
  // points that embarking, landing and entering a city cost.
  int CheapestStep() const {
    int base = INT_MAX;
    if (unit_.HasAbility(Game::UnitAbilityTypeEnum::IgnoreTerrainCost)) {
      base = 10;
    } else {
      for (int c : biomeCosts_)
        if (c >= 0) base = std::min(base, c);
    }
    if (base == INT_MAX) return 0;
    int cheapest = base;
    if (!map_.roadKinds.empty()) cheapest = std::min(cheapest, Game::Unit::CheapestRoadStep(base, map_.roadKinds));
    if (dimension_ == UnitDimensionEnum::Land || dimension_ == UnitDimensionEnum::Naval)
      if (fullPoints_ >= 0) cheapest = std::min(cheapest, fullPoints_);
    return std::max(cheapest, 0);
  }

  // No step the unit can take costs more: the dearest biome it may enter (a road only
  // makes a step cheaper), and for land and sea units the full move points.
  int DearestStep() const {
    // Every biome counts, also those the unit may not enter when nothing holds the cell:
    // a city or a friend may let it in.
    int dearest = 0;
    for (std::size_t b = 0; b < kBiomes; ++b)
      dearest = std::max(dearest, unit_.BaseMoveCost(static_cast<HexBiomeEnum>(b), biomeCosts_));
    if (dimension_ == UnitDimensionEnum::Land || dimension_ == UnitDimensionEnum::Naval)
      dearest = std::max(dearest, fullPoints_);
    return dearest;
  }

  // Whether any step at all may enter the cell: a road only lowers the price of a cell
  // the unit may stand on, and the embarking, coast and river rules only refuse more.
  bool MayEnter(int index, SearchScratch::Slot& slot) const {
    if (slot.entryCost == SearchScratch::kUnpriced) Enter(index, map_.terrain[static_cast<std::size_t>(index)], slot);
    return slot.entryCost >= 0;
  }

  // What the lower bounds of StepBound depend on besides the map's terrain.
  using Key = std::array<int, 4 + 2 * kBiomes>;
  Key BoundKey() const {
    Key key{static_cast<int>(dimension_), mayEmbark_, knowsAstronomy_, fullPoints_};
    std::copy(anyEntry_.begin(), anyEntry_.end(), key.begin() + 4);
    std::copy(roadEntry_.begin(), roadEntry_.end(), key.begin() + 4 + kBiomes);
    return key;
  }

  // No step from `here` to `there` costs less, whatever holds either cell and wherever
  // rivers run; negative when no such step can ever be taken. Only the terrain and the
  // map's road kinds count, so the bound holds while they stay the same. What a step
  // costs comes from the biome's price (its road price along a road), then the rules
  // below, each taken at its most lenient: a city lets a ship into any cell it can
  // price, at the full move points.
  int StepBound(HexSearchCell here, HexSearchCell there, bool road) const {
    const std::size_t b = there.biome;
    if (b >= kBiomes || anyEntry_[b] < 0) return -1;
    int cost = road ? std::min(anyEntry_[b], roadEntry_[b]) : anyEntry_[b];
    if (dimension_ == UnitDimensionEnum::Land) {
      if (here.Underwater() != there.Underwater()) {
        if (!here.Underwater() && !mayEmbark_) return -1;
        cost = fullPoints_;
      } else if (here.Underwater() && !knowsAstronomy_ && !there.Coast()) {
        return -1;
      }
    } else if (dimension_ == UnitDimensionEnum::Naval && fullPoints_ >= 0) {
      cost = std::min(cost, fullPoints_);
    }
    return cost < 0 ? -1 : cost;
  }

  int operator()(int currentIndex, const SearchScratch::Slot&, int neighborIndex, SearchScratch::Slot& slot,
                 HexDirection d) const {
    const HexSearchCell here = map_.terrain[static_cast<std::size_t>(currentIndex)];
    const HexSearchCell there = map_.terrain[static_cast<std::size_t>(neighborIndex)];
    int cost;
    if (here.Road(d)) {
      cost = unit_.GetMoveCost(cells_[currentIndex], cells_[neighborIndex], d, biomeCosts_);
      if (slot.city < 0) slot.city = there.Held() && cells_[neighborIndex]->city ? 1 : 0;
    } else {
      if (slot.entryCost == SearchScratch::kUnpriced) Enter(neighborIndex, there, slot);
      cost = slot.entryCost;
    }
    if (cost < 0) return -1;
    if (dimension_ == UnitDimensionEnum::Land) {
      const bool currentUnder = here.Underwater();
      const bool neighborUnder = there.Underwater();
      if (currentUnder && !neighborUnder) {
        cost = fullPoints_;
      } else if (!currentUnder && neighborUnder) {
        if (!mayEmbark_) return -1;
        cost = fullPoints_;
      } else if (currentUnder && neighborUnder) {
        if (!knowsAstronomy_ && !there.Coast()) return -1;
      }
    } else if (dimension_ == UnitDimensionEnum::Naval) {
      if (slot.city) {
        cost = fullPoints_;
      } else if (onRiver_ && !there.Underwater() && !cells_[currentIndex]->HasRiverThroughEdge(d)) {
        return -1;
      }
    }
    return cost;
  }

 private:
  // Prices the step into a cell across an edge without a road, and notes its city.
  void Enter(int index, HexSearchCell there, SearchScratch::Slot& slot) const {
    const std::size_t b = there.biome;
    if (there.Held() || b >= kBiomes) {
      const HexCell* cell = cells_[index];
      slot.city = cell->city ? 1 : 0;
      slot.entryCost = unit_.player && unit_.type && LetsIn(Game::TerritoryOwner(cell)) && unit_.MayStandInside(cell)
                           ? unit_.BaseMoveCost(cell->biome, biomeCosts_)
                           : -1;
      return;
    }
    slot.city = 0;
    const int plain = unheld_[b];
    const int onRiver = unheldOnRiver_[b];
    slot.entryCost = plain == onRiver || !cells_[index]->HasRiver() ? plain : onRiver;
  }

  // Whether the territory of `owner` lets the unit in, asked of the rules once per owner
  // and search: a search that runs along a border enters hundreds of its cells, and each
  // answer looks through the unit's player's relations.
  bool LetsIn(const Game::Player* owner) const {
    for (std::size_t i = 0; i < owners_; ++i)
      if (territories_[i].first == owner) return territories_[i].second;
    const bool allowed = unit_.MayEnterTerritoryOf(owner);
    if (owners_ < territories_.size()) territories_[owners_++] = {owner, allowed};
    return allowed;
  }

  const Game::Unit& unit_;
  const HexSearchMap& map_;
  HexCell* const* cells_;
  mutable std::array<std::pair<const Game::Player*, bool>, 16> territories_{};
  mutable std::size_t owners_ = 0;
  UnitDimensionEnum dimension_;
  bool onRiver_ = false;
  bool mayEmbark_ = false;
  bool knowsAstronomy_ = false;
  int fullPoints_ = 0;
  Game::Unit::BiomeCosts biomeCosts_{};
  std::array<int, kBiomes> unheld_{};
  std::array<int, kBiomes> unheldOnRiver_{};
  // The least a step into each biome can cost, without a road and along one; -1 for a
  // biome no step ever enters.
  std::array<int, kBiomes> anyEntry_{};
  std::array<int, kBiomes> roadEntry_{};
};

// Most searches that find nothing are the automation's, for a cell a few steps away
// that no step may enter or that a few units or borders close off: a handful of cells.
// Far targets and wide regions are left to the search itself, and a near target the
// search has not reached by the time it asks is mostly cut off, so that searches that
// find their path pay next to nothing.
constexpr std::size_t kPocketBudget = 16;
constexpr int kNearSteps = 8;

// Whether the target lies in a pocket the origin is not in: a breadth-first flood
// backward from the target over the steps the unit may take runs dry, within `budget`
// cells, without the origin stepping in. Whether a step may be taken depends only on
// the two cells and the unit (the price sees neither the path nor its distance), and the
// search stops at the target, so every path the search could find is a chain of such
// steps ending at the target, which this flood walks back from the far end. A cell no
// step may enter is no link of such a chain unless it is the origin. Searches that find
// nothing would otherwise flood everything the unit can reach before saying so; a
// pocket closed off by borders or units is mostly far smaller. Past the budget nothing
// is known and the search runs as ever.
bool Cornered(HexGrid& grid, int fromIndex, int toIndex, const UnitPricer& price, std::size_t budget) {
  const HexSearchMap& map = grid.SearchMap();
  SearchScratch& scratch = PocketScratch();
  scratch.Begin(grid.cells.size(), -1);
  std::vector<int>& queue = scratch.Flood();
  queue.clear();
  scratch.At(toIndex).open = true;
  queue.push_back(toIndex);
  std::vector<SearchScratch::Slot>& slots = scratch.Slots();
  for (std::size_t next = 0; next < queue.size(); ++next) {
    if (queue.size() > budget) return false;
    const int into = queue[next];
    const auto& around = map.neighbors[static_cast<std::size_t>(into)];
    for (int i = 0; i < kHexDirectionCount; ++i) {
      const int n = around[static_cast<std::size_t>(i)];
      if (n == SearchScratch::kNone) continue;
      SearchScratch::Slot& slot = scratch.At(n);
      if (slot.open || (n != fromIndex && !price.MayEnter(n, slot))) continue;
      // The step is priced from the cell it leaves, across that cell's own edge: on a
      // narrow wrapped map two of its edges may lead into the same cell.
      const auto& back = map.neighbors[static_cast<std::size_t>(n)];
      bool allowed = false;
      for (int d = 0; d < kHexDirectionCount && !allowed; ++d)
        allowed = back[static_cast<std::size_t>(d)] == into &&
                  price(n, slot, into, slots[static_cast<std::size_t>(into)], static_cast<HexDirection>(d)) >= 0;
      if (!allowed) continue;
      if (n == fromIndex) return false;
      slot.open = true;
      queue.push_back(n);
    }
  }
  return true;
}

// Landmark tables for the last few kinds of unit that searched far, per thread like the
// scratch: at most kKept tables of 64 bytes of distances and 4 bytes of part per cell,
// about 0.8 MB each on a 128 x 96 map.
//
// A table takes one flood of the map per landmark to work out (about 10 ms on 128 x 96)
// and holds only until the terrain changes. Computer players search far only now and
// then (nearly all their searches are for cells a few steps away), so a table is worked
// out only once the far searches of its kind, since the terrain last changed, have spent
// about as much without it: a flood settles a cell in well under half the time a search
// takes to close one, so closing half as many cells as the floods settle. From then on
// each far search closes a fraction of the cells.
class LandmarkShelf {
 public:
  // The table for the pricer's kind of unit, worked out here when it is due. Unless it
  // is `built`, the far search runs unguided and adds the cells it closed to `owed`.
  Landmarks& For(const HexSearchMap& map, const UnitPricer& pricer) {
    Landmarks& entry = Entry(map, pricer.BoundKey());
    const LandmarkUse use = Use();
    const std::uint64_t cost = static_cast<std::uint64_t>(Landmarks::kCount) * map.neighbors.size() / 2;
    if (entry.built || use == LandmarkUse::Never || (use == LandmarkUse::Thrifty && entry.owed < cost)) return entry;
    entry.built = entry.Build(map, [&](int from, int to, HexDirection d) {
      const HexSearchCell here = map.terrain[static_cast<std::size_t>(from)];
      return pricer.StepBound(here, map.terrain[static_cast<std::size_t>(to)], here.Road(d));
    });
    // A map on which no table can be built owes from the start again.
    entry.owed = 0;
    return entry;
  }

  static LandmarkUse& Use() {
    thread_local LandmarkUse use = LandmarkUse::Thrifty;
    return use;
  }

 private:
  static constexpr std::size_t kKept = 4;

  Landmarks& Entry(const HexSearchMap& map, const UnitPricer::Key& key) {
    Landmarks* slot = nullptr;
    for (auto& k : kept_)
      if (k->Is(key.data(), key.size())) {
        slot = k.get();
        break;
      }
    if (!slot) {
      if (kept_.size() < kKept) {
        slot = kept_.emplace_back(std::make_unique<Landmarks>()).get();
      } else {
        slot = std::min_element(kept_.begin(), kept_.end(), [](const auto& a, const auto& b) {
                 return a->lastUse < b->lastUse;
               })->get();
      }
      slot->key.assign(key.begin(), key.end());
      // No map has edition 0, so the test below starts the new kind afresh.
      slot->edition = 0;
    }
    slot->lastUse = ++uses_;
    // Another map, or this one since its terrain changed: what was worked out and what
    // was owed towards it are both of the map as it was.
    if (slot->edition != map.terrainEdition) {
      slot->edition = map.terrainEdition;
      slot->built = false;
      slot->owed = 0;
    }
    return *slot;
  }

  std::vector<std::unique_ptr<Landmarks>> kept_;
  std::uint64_t uses_ = 0;
};

LandmarkShelf& Shelf() {
  thread_local LandmarkShelf shelf;
  return shelf;
}

}  // namespace

bool Search(HexGrid& grid, HexCell* fromCell, HexCell* toCell, const Game::Unit& unit, int speed) {
  if (!fromCell || !toCell || !unit.type) {
    grid.currentPathExists = false;
    return false;
  }
  const HexSearchMap& map = grid.SearchMap();
  const UnitPricer pricer(unit, map, grid.cells.data());
  // Every step into the target asks first whether the unit may stand there.
  const bool enterable = unit.IsValidDestination(toCell);
  const bool far = fromCell->coordinates.StepsTo(toCell->coordinates, grid.Wrap()) > kNearSteps;
  const bool worth = far && enterable && InGrid(grid, fromCell) && InGrid(grid, toCell);
  Landmarks* entry = worth ? &Shelf().For(map, pricer) : nullptr;
  const Landmarks* landmarks = entry && entry->built ? entry : nullptr;
  int closed = 0;
  const bool found = RunSearch(grid, fromCell, toCell, speed, pricer.CheapestStep(), pricer.DearestStep(), enterable,
                               landmarks, pricer, closed, [&] {
                                 return !far && Cornered(grid, fromCell->index, toCell->index, pricer, kPocketBudget);
                               });
  if (entry && !entry->built) entry->owed += static_cast<std::uint64_t>(std::max(closed, 0));
  return found;
}

void SetLandmarkUse(LandmarkUse use) { LandmarkShelf::Use() = use; }

namespace {

// Which cells a player's route may cross depends only on the land, on who holds it and
// on the player's relations, never on units; so a route search that found nothing has
// flooded every cell its origin reaches, and any later search of the same player, for a
// target of the same owner, from one of those cells to a cell outside them finds
// nothing either. Late in a game most attackers wait behind closed borders, each
// searching the whole map again every turn; these floods answer them at once. A flood
// is kept while the terrain, the holders and the player's relations stay as they were.
class RouteMisses {
 public:
  struct Key {
    const Game::Player* player = nullptr;
    int playerId = 0;
    const Game::Player* targetOwner = nullptr;
    std::uint64_t terrain = 0, holders = 0, relations = 0;
    std::size_t cellCount = 0;
    bool operator==(const Key&) const = default;
  };

  static std::uint64_t RelationsPrint(const Game::Player& player) {
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](std::uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    for (const auto& d : player.diplomacies) {
      mix(reinterpret_cast<std::uintptr_t>(d.get()));
      if (!d) continue;
      mix(static_cast<std::uint64_t>(d->Type()));
      mix(d->openBorders ? 1 : 0);
    }
    return h;
  }

  // True when a kept flood holds `from` but not `to`.
  bool Unreachable(const Key& key, int from, int to) {
    Forget(key);
    for (const Flood& f : floods_)
      if (f.key == key && Has(f, from)) return !Has(f, to);
    return false;
  }

  // Keeps the cells the search just closed, all its origin reaches.
  void Remember(const Key& key, SearchScratch& scratch) {
    Forget(key);
    if (floods_.size() >= kKept) floods_.erase(floods_.begin());
    Flood f{key, std::vector<std::uint64_t>((key.cellCount + 63) / 64, 0)};
    const std::vector<SearchScratch::Slot>& slots = scratch.Slots();
    for (std::size_t i = 0; i < key.cellCount && i < slots.size(); ++i)
      if (!scratch.Fresh(static_cast<int>(i)) && slots[i].closed) f.bits[i / 64] |= 1ull << (i % 64);
    floods_.push_back(std::move(f));
  }

 private:
  static constexpr std::size_t kKept = 64;
  struct Flood {
    Key key;
    std::vector<std::uint64_t> bits;
  };
  static bool Has(const Flood& f, int index) {
    const auto i = static_cast<std::size_t>(index);
    return i / 64 < f.bits.size() && (f.bits[i / 64] >> (i % 64) & 1) != 0;
  }
  // A change of the land or its holders outdates every flood at once.
  void Forget(const Key& key) {
    if (!floods_.empty() && (floods_.back().key.terrain != key.terrain || floods_.back().key.holders != key.holders))
      floods_.clear();
  }
  std::vector<Flood> floods_;
};

RouteMisses& Misses() {
  thread_local RouteMisses misses;
  return misses;
}

}  // namespace

bool Search(HexGrid& grid, HexCell* fromCell, HexCell* toCell, const Game::Player& player) {
  grid.currentPathExists = false;
  if (!fromCell || !toCell) return false;
  const Game::Player* targetOwner = Game::TerritoryOwner(toCell);
  constexpr int kStep = 10;
  auto barren = [](HexBiomeEnum b) {
    return b == HexBiomeEnum::Mountain || b == HexBiomeEnum::Ice || b == HexBiomeEnum::Snow;
  };
  const HexSearchMap& map = grid.SearchMap();
  HexCell* const* cells = grid.cells.data();
  // Whether another player's land may be crossed, asked once per owner and search.
  std::array<std::pair<const Game::Player*, bool>, 16> verdicts{};
  std::size_t verdictCount = 0;
  auto mayCross = [&](const Game::Player* owner) {
    for (std::size_t i = 0; i < verdictCount; ++i)
      if (verdicts[i].first == owner) return verdicts[i].second;
    const Game::DiplomacyTypeEnum relation = Game::RelationOf(player, owner);
    const bool may = relation == Game::DiplomacyTypeEnum::War || relation == Game::DiplomacyTypeEnum::Ally ||
                     Game::HasOpenBorders(player, owner);
    if (verdictCount < verdicts.size()) verdicts[verdictCount++] = {owner, may};
    return may;
  };
  // Every step costs the same, so whether a cell may be crossed is its own matter and
  // is worked out once per cell and search: its biome from the compact terrain, then
  // the territory it lies in, looked up only when something may hold the cell.
  auto price = [&](int, const SearchScratch::Slot&, int neighborIndex, SearchScratch::Slot& slot,
                   HexDirection) {
    if (slot.entryCost != SearchScratch::kUnpriced) return slot.entryCost;
    slot.entryCost = -1;
    const HexSearchCell there = map.terrain[static_cast<std::size_t>(neighborIndex)];
    if (barren(there.Biome())) return -1;
    if (!there.Held()) return slot.entryCost = kStep;
    const Game::Player* owner = Game::TerritoryOwner(cells[neighborIndex]);
    if (owner && owner != &player && owner != targetOwner && !mayCross(owner)) return -1;
    slot.entryCost = kStep;
    return kStep;
  };
  // The target's own territory always lets the route in; only its biome can refuse it.
  const bool enterable = !barren(toCell->biome);
  const bool flooding = enterable && fromCell != toCell && InGrid(grid, fromCell) && InGrid(grid, toCell);
  RouteMisses::Key key;
  if (flooding) {
    key = {&player, player.id, targetOwner, map.terrainEdition, HoldersEdition(), RouteMisses::RelationsPrint(player),
           grid.cells.size()};
    if (Misses().Unreachable(key, fromCell->index, toCell->index)) {
      // What a search that runs dry leaves: the origin stamped, no path.
      grid.currentPathFrom = fromCell;
      grid.currentPathTo = toCell;
      grid.searchFrontierPhase += 2;
      fromCell->distance = 0;
      fromCell->cost = 0;
      fromCell->searchHeuristic = 0;
      fromCell->pathFrom = nullptr;
      fromCell->searchPhase = grid.searchFrontierPhase + 1;
      return false;
    }
  }
  int closed = 0;
  const bool found = RunSearch(grid, fromCell, toCell, kStep, kStep, kStep, enterable, nullptr, price, closed,
                               [] { return false; });
  if (!found && flooding) Misses().Remember(key, Scratch());
  return found;
}

namespace {

// Whether a path exists does not depend on the order in which cells are reached, nor on
// the turn split: only on which steps the unit may take, each judged by the same prices
// as the unit search. So one breadth-first flood from the origin over those steps
// answers for every target at once. The answers follow the unit search's own: the
// origin is always reached, and a cell the unit may not stand on never is.
//
// With `firstOnly` the flood stops as soon as the first target, in the list's order,
// that can be reached is known; only the first answer that is true then counts.
std::vector<char> FloodTargets(HexGrid& grid, HexCell* fromCell, const Game::Unit& unit,
                               const std::vector<HexCell*>& targets, bool firstOnly) {
  std::vector<char> answers(targets.size(), 0);
  if (!fromCell || !unit.type || !InGrid(grid, fromCell)) return answers;
  const HexSearchMap& map = grid.SearchMap();
  SearchScratch& scratch = Scratch();
  scratch.Begin(grid.cells.size(), -1);
  // Targets still looked for, and whether each needs the flood to tell.
  std::vector<char> pending(targets.size(), 0);
  std::size_t sought = 0;
  for (std::size_t i = 0; i < targets.size(); ++i) {
    HexCell* t = targets[i];
    if (t == fromCell) {
      answers[i] = 1;
    } else if (InGrid(grid, t) && unit.IsValidDestination(t)) {
      pending[i] = 1;
      SearchScratch::Slot& slot = scratch.At(t->index);
      if (!slot.wanted) ++sought;
      slot.wanted = true;
    }
  }
  // The first target, in order, that is not known to be out of reach.
  std::size_t blocker = 0;
  auto firstSettled = [&] {
    while (blocker < targets.size() && !answers[blocker] && !pending[blocker]) ++blocker;
    return blocker == targets.size() || answers[blocker] || scratch.Entered(targets[blocker]->index);
  };

  if (sought > 0 && !(firstOnly && firstSettled())) {
    const UnitPricer price(unit, map, grid.cells.data());
    std::vector<int>& queue = scratch.Flood();
    queue.clear();
    scratch.At(fromCell->index).open = true;
    queue.push_back(fromCell->index);
    for (std::size_t next = 0; next < queue.size() && sought > 0; ++next) {
      const int currentIndex = queue[next];
      const SearchScratch::Slot& here = scratch.Slots()[static_cast<std::size_t>(currentIndex)];
      const auto& around = map.neighbors[static_cast<std::size_t>(currentIndex)];
      bool found = false;
      for (int i = 0; i < kHexDirectionCount; ++i) {
        const int n = around[static_cast<std::size_t>(i)];
        if (n == SearchScratch::kNone) continue;
        SearchScratch::Slot& slot = scratch.At(n);
        if (slot.open) continue;
        if (price(currentIndex, here, n, slot, static_cast<HexDirection>(i)) < 0) continue;
        slot.open = true;
        queue.push_back(n);
        if (slot.wanted) {
          --sought;
          found = true;
        }
      }
      if (found && firstOnly && firstSettled()) break;
    }
  }
  for (std::size_t i = 0; i < targets.size(); ++i)
    if (pending[i] && scratch.Entered(targets[i]->index)) answers[i] = 1;
  return answers;
}

}  // namespace

std::vector<char> Reachable(HexGrid& grid, HexCell* fromCell, const Game::Unit& unit,
                            const std::vector<HexCell*>& targets) {
  return FloodTargets(grid, fromCell, unit, targets, false);
}

HexCell* FirstReachable(HexGrid& grid, HexCell* fromCell, const Game::Unit& unit,
                        const std::vector<HexCell*>& targets) {
  const std::vector<char> answers = FloodTargets(grid, fromCell, unit, targets, true);
  for (std::size_t i = 0; i < targets.size(); ++i)
    if (answers[i]) return targets[i];
  return nullptr;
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
    if (Game::UnitWorldSlot* hooks = Game::UnitWorldSlot::Instance()) hooks->ClearTargetCells();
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
    if (Game::UnitWorldSlot* hooks = Game::UnitWorldSlot::Instance()) hooks->ClearTargetCells();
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
