// What the grid keeps for the path search: the true number of steps across the seam,
// the map's layout by index, and the road kinds, which must follow every road change.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <vector>

#include "tests/model/hex/HexTestWorld.h"

namespace Kelvarin::Hex {
namespace {

using Testing::HexTestWorld;
using Testing::Scene;

// Steps from `from` to every cell through the grid's neighbour links.
std::vector<int> StepsByLinks(const HexGrid& grid, const HexCell* from) {
  std::vector<int> steps(grid.cells.size(), -1);
  std::deque<const HexCell*> open{from};
  steps[static_cast<std::size_t>(from->index)] = 0;
  while (!open.empty()) {
    const HexCell* c = open.front();
    open.pop_front();
    for (const HexCell* n : c->neighbors)
      if (n && steps[static_cast<std::size_t>(n->index)] < 0) {
        steps[static_cast<std::size_t>(n->index)] = steps[static_cast<std::size_t>(c->index)] + 1;
        open.push_back(n);
      }
  }
  return steps;
}

TEST(HexSearchMap, StepsToCountsTheFewestStepsAcrossTheSeam) {
  struct Case {
    Scene scene;
    bool welded;
  } cases[] = {{Scene::World, true}, {Scene::Editor, false}};
  for (const Case& c : cases) {
    HexTestWorld w(c.scene);
    w.CreateMap(16, 16);
    const HexWrap wrap = w.grid->Wrap();
    int overshoot = 0;
    for (const HexCell* a : w.grid->cells) {
      const std::vector<int> steps = StepsByLinks(*w.grid, a);
      for (const HexCell* b : w.grid->cells) {
        const int truth = steps[static_cast<std::size_t>(b->index)];
        const int counted = a->coordinates.StepsTo(b->coordinates, wrap);
        // Welded, the count is exact; on the editor's map it may only fall short.
        if (c.welded) {
          ASSERT_EQ(counted, truth) << a->index << " to " << b->index;
        } else {
          ASSERT_LE(counted, truth) << a->index << " to " << b->index;
        }
        overshoot = std::max(overshoot, a->coordinates.DistanceTo(b->coordinates, wrap) - truth);
      }
    }
    // The rules' distance, which compares axial x, counts more than that near the seam.
    if (c.welded) {
      EXPECT_GT(overshoot, 0);
    }
  }
}

TEST(HexSearchMap, LayoutFollowsTheLinksOfEachNewMap) {
  HexTestWorld w(Scene::World);
  for (auto [x, z] : {std::pair{16, 8}, std::pair{8, 16}}) {
    w.CreateMap(x, z);
    const HexSearchMap& m = w.grid->SearchMap();
    ASSERT_EQ(m.neighbors.size(), w.grid->cells.size());
    for (const HexCell* c : w.grid->cells) {
      EXPECT_EQ(m.coordinates[static_cast<std::size_t>(c->index)], c->coordinates);
      for (std::size_t d = 0; d < 6; ++d) {
        const HexCell* n = c->neighbors[d];
        EXPECT_EQ(m.neighbors[static_cast<std::size_t>(c->index)][d], n ? n->index : -1) << c->index << " " << d;
      }
    }
  }
}

TEST(HexSearchMap, RoadKindsFollowRoadsBuiltTornUpAndLoaded) {
  HexTestWorld w(Scene::World);
  w.CreateMap(16, 16);
  // The grid compares kinds only, so stand-ins for the rules' records will do.
  const auto* fast = reinterpret_cast<const Game::UrbanImprovementType*>(0x1000);
  HexCell& a = w.Cell(3, 3);
  using Kinds = std::vector<const Game::UrbanImprovementType*>;
  EXPECT_EQ(w.grid->SearchMap().roadKinds, Kinds{});
  a.SetRoad(HexDirection::E, true);
  EXPECT_EQ(w.grid->SearchMap().roadKinds, Kinds{nullptr});
  a.SetUrbanType(fast);
  Kinds kinds = w.grid->SearchMap().roadKinds;
  std::sort(kinds.begin(), kinds.end());
  EXPECT_EQ(kinds, (Kinds{nullptr, fast}));
  a.SetRoad(HexDirection::E, false);
  EXPECT_EQ(w.grid->SearchMap().roadKinds, Kinds{});

  // A map read from bytes brings its roads along: the twelve bytes of a cell record,
  // the eleventh being the road flags (here the north-east edge).
  std::vector<std::uint8_t> bytes(12, 0);
  bytes[10] = 1;
  BinaryReader in(bytes);
  w.grid->cells.front()->Load(in, 3);
  EXPECT_EQ(w.grid->SearchMap().roadKinds, Kinds{nullptr});
}

}  // namespace
}  // namespace Kelvarin::Hex
