#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <set>

#include "model/hex/HexUnit.h"
#include "tests/model/hex/HexTestWorld.h"
#include "model/enums/MapEnums.h"

namespace Kelvarin::Hex {
namespace {

using Testing::HexTestWorld;
using Testing::Scene;
using D = HexDirection;

std::vector<int> Indices(const std::vector<HexCell*>& cells) {
  std::vector<int> out;
  for (HexCell* c : cells) out.push_back(c->index);
  return out;
}

TEST(HexGrid, RefusesSizesThatAreNotMultiplesOf8AndKeepsTheOldMap) {
  HexTestWorld w;
  w.CreateMap(16, 8);
  HexCell* before = w.grid->GetCell(0, 0);
  for (auto [x, z] : {std::pair{20, 16}, {16, 12}, {0, 8}, {-8, 8}, {8, 0}}) {
    w.errors.clear();
    w.CreateMap(x, z);
    EXPECT_EQ(w.errors, std::vector<std::string>{"Unsupported map size."}) << x << "x" << z;
  }
  EXPECT_EQ(w.grid->cellCountX, 16);
  EXPECT_EQ(w.grid->GetCell(0, 0), before);
}

TEST(HexGrid, BuildsChunkRowsThenCellRowsOnePerFrame) {
  HexTestWorld w;
  HexGrid& g = *w.grid;
  Engine::RoutineHandle h = g.StartRoutine(g.CreateMap(40, 24));
  std::vector<std::pair<int, int>> progress;  // chunks done, cells done, after each frame
  while (h.IsRunning()) {
    w.engine().Frame();
    progress.emplace_back(g.chunkDone, g.cellDone);
    ASSERT_LT(progress.size(), 100u);
  }
  EXPECT_EQ(g.chunkCountX, 5);
  EXPECT_EQ(g.chunkCountZ, 3);
  EXPECT_EQ(g.chunkNumber, 15);
  EXPECT_EQ(g.medX, 20);
  EXPECT_EQ(g.maxX, 39);
  EXPECT_EQ(g.maxZ, 23);
  EXPECT_EQ(g.cells.size(), 960u);
  EXPECT_FLOAT_EQ(g.ChunksGenerationProgress(), 1.0f);
  EXPECT_FLOAT_EQ(g.CellGenerationProgress(), 1.0f);
  // The first chunk row is made when the routine starts, then one row at the end of each
  // frame; the routine ends at the end of the frame after the last cell row.
  ASSERT_EQ(progress.size(), 2u + 24u + 1u);
  EXPECT_EQ(progress[0], (std::pair{10, 0}));
  EXPECT_EQ(progress[1], (std::pair{15, 0}));
  EXPECT_EQ(progress[2], (std::pair{15, 40}));
  EXPECT_EQ(progress[25], (std::pair{15, 960}));
}

TEST(HexGrid, CellsKnowTheirPlaceAndChunk) {
  HexTestWorld w;
  w.CreateMap(24, 16);
  for (auto [x, z] : {std::pair{0, 0}, {7, 0}, {8, 0}, {5, 3}, {23, 15}, {9, 9}}) {
    HexCell& c = w.Cell(x, z);
    EXPECT_EQ(c.index, x + z * 24);
    EXPECT_EQ(c.coordinates, HexCoordinates::FromOffsetCoordinates(x, z));
    EXPECT_TRUE(c.Explorable);
    EXPECT_EQ(c.biome, HexBiomeEnum::Ocean);
    EXPECT_EQ(c.Elevation(), 0);
    EXPECT_EQ(c.chunk, w.grid->chunks[static_cast<std::size_t>(x / 8 + (z / 8) * 3)]);
    EXPECT_EQ(c.chunk->cells[static_cast<std::size_t>(x % 8 + (z % 8) * 8)], &c);
    EXPECT_EQ(&c.GetObject().Parent()->GetComponent<HexGridChunk>()[0], c.chunk);
    EXPECT_FALSE(c.HighlightShown());
    Engine::Vec3 p = c.Position();
    EXPECT_FLOAT_EQ(p.x, (x + z * 0.5f - z / 2) * kHexColumnStep);
    EXPECT_FLOAT_EQ(p.z, z * kHexRowStep);
    EXPECT_EQ(w.grid->GetCell(p), &c);
  }
}

TEST(HexGrid, NeighboursAreSymmetricAndWeldedOnlyInTheGameScene) {
  for (Scene scene : {Scene::None, Scene::World, Scene::Editor}) {
    HexTestWorld w(scene);
    w.CreateMap(16, 8);
    for (HexCell* c : w.grid->cells)
      for (int d = 0; d < 6; ++d)
        if (HexCell* n = c->neighbors[static_cast<std::size_t>(d)]) {
          ASSERT_EQ(n->GetNeighbor(HexDirectionExtensions::Opposite(static_cast<D>(d))), c);
        }
    HexCell& first2 = w.Cell(0, 2);
    HexCell& first1 = w.Cell(0, 1);
    if (scene == Scene::World) {
      EXPECT_EQ(first2.GetNeighbor(D::W), &w.Cell(15, 2));
      EXPECT_EQ(first2.GetNeighbor(D::SW), &w.Cell(15, 1));
      EXPECT_EQ(first2.GetNeighbor(D::NW), &w.Cell(15, 3));
      EXPECT_EQ(w.Cell(15, 2).GetNeighbor(D::E), &first2);
      EXPECT_EQ(first1.GetNeighbor(D::W), &w.Cell(15, 1));
      // Odd rows already reach the last column's row neighbours through their own SE/NE.
      EXPECT_EQ(first1.GetNeighbor(D::SW), &w.Cell(0, 0));
      EXPECT_EQ(first1.GetNeighbor(D::NW), &w.Cell(0, 2));
      EXPECT_EQ(w.Cell(0, 0).GetNeighbor(D::SW), nullptr);  // bottom row
      // Territory outlines leave the seam out.
      EXPECT_EQ(first2.GetNeighborsNoLeftRight().size(), 3u);
    } else {
      EXPECT_EQ(first2.GetNeighbor(D::W), nullptr);
      EXPECT_EQ(first2.GetNeighbor(D::SW), nullptr);
      EXPECT_EQ(first2.GetNeighbor(D::NW), nullptr);
    }
    EXPECT_EQ(w.Cell(4, 7).GetNeighbor(D::NE), nullptr);  // top row
    EXPECT_EQ(w.Cell(4, 3).GetDirectionTo(&w.Cell(5, 4)), D::NE);
    EXPECT_EQ(w.Cell(4, 3).GetDirectionTo(&w.Cell(6, 3)), std::nullopt);
    // Only the editor's cells carry starting-point icons.
    EXPECT_EQ(static_cast<bool>(w.Cell(3, 3).imgIcon), scene == Scene::Editor);
  }
}

TEST(HexGrid, Lookups) {
  HexTestWorld w;
  w.CreateMap(16, 8);
  HexGrid& g = *w.grid;
  EXPECT_EQ(g.GetCell(16, 0), nullptr);  // no wrap in lookups
  EXPECT_EQ(g.GetCell(-1, 0), nullptr);
  EXPECT_EQ(g.GetCell(0, 8), nullptr);
  EXPECT_EQ(g.GetCell(3, 5), g.GetCell(3 + 5 * 16));
  EXPECT_EQ(g.GetCell(HexCoordinates::FromOffsetCoordinates(3, 5)), &w.Cell(3, 5));
  EXPECT_EQ(g.GetCell(HexCoordinates(-1, 2)), &w.Cell(0, 2));
  EXPECT_EQ(g.GetCell(HexCoordinates(-2, 2)), nullptr);
  EXPECT_EQ(g.GetCell(HexCoordinates(0, -1)), nullptr);
  // A point just west of the map is off it, not the end of the row below.
  EXPECT_EQ(g.GetCell(Engine::Vec3{-9.0f, 0, 15.0f * 2}), nullptr);
  EXPECT_EQ(g.GetCell(Engine::Vec3{16 * kHexColumnStep, 0, 0}), nullptr);
  // Scene points go through the grid's own placement.
  g.GetTransform().SetPosition({100, 0, 0});
  EXPECT_EQ(g.GetCell(Engine::Vec3{100 + 2 * kHexColumnStep, 5, 0}), &w.Cell(2, 0));
}

TEST(HexGrid, DiscsListRingByRingInDirectionOrder) {
  HexTestWorld w;
  w.CreateMap(32, 24);
  HexGrid& g = *w.grid;
  HexCell& c = w.Cell(10, 10);
  std::vector<HexCell*> disc1 = g.GetCellsInRadius(&c, 1);
  std::vector<HexCell*> expected{&c};
  for (HexCell* n : c.neighbors) expected.push_back(n);
  EXPECT_EQ(disc1, expected);

  struct Case {
    int radiusMin, radiusMax;
    std::size_t size;
  };
  const Case cases[] = {{0, 0, 1},   {-3, 5, 1},  {0, 4, 1},   {1, 1, 7},   {2, 2, 19},
                        {3, 3, 37},  {5, 5, 91},  {5, 8, 156}, {1, 2, 18},  {4, 2, 61}};
  for (const Case& k : cases) {
    std::vector<HexCell*> cells = g.GetCellsInRadius(&c, k.radiusMin, k.radiusMax);
    EXPECT_EQ(cells.size(), k.size) << k.radiusMin << ".." << k.radiusMax;
    std::set<HexCell*> unique(cells.begin(), cells.end());
    EXPECT_EQ(unique.size(), cells.size());
    for (HexCell* cell : cells) {
      int d = g.Distance(c.coordinates, cell->coordinates);
      if (k.radiusMin > 0 && k.radiusMin < k.radiusMax) {
        EXPECT_GE(d, k.radiusMin);
        EXPECT_LE(d, k.radiusMax);
      }
    }
  }
  // Rings keep the disc's order: the rings 1-2 are the disc of 2 without its centre.
  std::vector<HexCell*> disc2 = g.GetCellsInRadius(&c, 2);
  std::vector<HexCell*> rings = g.GetCellsInRadius(&c, 1, 2);
  EXPECT_EQ(std::vector<HexCell*>(disc2.begin() + 1, disc2.end()), rings);
  // Ordered by ring.
  int last = 0;
  for (HexCell* cell : g.GetCellsInRadius(&c, 4)) {
    int d = g.Distance(c.coordinates, cell->coordinates);
    EXPECT_GE(d, last);
    last = d;
  }
  EXPECT_TRUE(g.GetCellsInRadius(nullptr, 3).empty());
  EXPECT_TRUE(g.GetCellsInRadius(nullptr, 1, 3).empty());

  // A received range can be any number: the disc is then the whole map, each cell once,
  // and asks for no more room than that.
  for (int radius : {26755, 100000, std::numeric_limits<int>::max()}) {
    std::vector<HexCell*> all = g.GetCellsInRadius(&c, radius);
    EXPECT_EQ(all.size(), g.cells.size()) << radius;
    EXPECT_LE(all.capacity(), g.cells.size()) << radius;
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end()) << radius;
    EXPECT_EQ(g.GetCellsInRadius(&c, 1, radius).size(), g.cells.size() - 1) << radius;
  }
}

TEST(HexGrid, DiscsStopAtTheMapEdgeAndFollowTheWeld) {
  {
    HexTestWorld w;
    w.CreateMap(16, 8);
    HexCell& top = w.Cell(5, 7);
    std::vector<HexCell*> expected{&top};
    for (HexCell* n : top.neighbors)
      if (n) expected.push_back(n);
    EXPECT_EQ(w.grid->GetCellsInRadius(&top, 1), expected);
    EXPECT_EQ(expected.size(), 5u);
    EXPECT_EQ(w.grid->GetCellsInRadius(&w.Cell(0, 4), 1).size(), 4u);  // west edge, even row
  }
  HexTestWorld w(Scene::World);
  w.CreateMap(16, 8);
  std::vector<int> disc = Indices(w.grid->GetCellsInRadius(&w.Cell(0, 4), 1));
  // NE (0,5), E (1,4), SE (0,3), then across the seam SW (15,3), W (15,4), NW (15,5).
  EXPECT_EQ(disc, (std::vector<int>{64, 80, 65, 48, 63, 79, 95}));
}

TEST(HexGrid, SurroundingCellsAreTheOuterBorder) {
  HexTestWorld w;
  w.CreateMap(32, 24);
  HexGrid& g = *w.grid;
  HexCell& c = w.Cell(10, 10);
  std::vector<HexCell*> area = g.GetCellsInRadius(&c, 2);
  std::vector<HexCell*> border = g.GetSurroundingCells(area);
  EXPECT_EQ(border.size(), 18u);
  for (HexCell* b : border) EXPECT_EQ(g.Distance(c.coordinates, b->coordinates), 3);
  // In list order, then direction order.
  std::vector<HexCell*> single = g.GetSurroundingCells({&c});
  EXPECT_EQ(single, std::vector<HexCell*>(c.neighbors.begin(), c.neighbors.end()));
  EXPECT_TRUE(g.GetSurroundingCells({}).empty());
}

TEST(HexGrid, LinesFollowTheSegmentAndWiden) {
  HexTestWorld w;
  w.CreateMap(32, 24);
  HexGrid& g = *w.grid;
  HexCell& a = w.Cell(2, 4);
  HexCell& b = w.Cell(9, 4);
  std::vector<HexCell*> line = g.GetHexLine(&a, &b, 0);
  ASSERT_EQ(line.size(), 8u);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(line[static_cast<std::size_t>(i)], &w.Cell(2 + i, 4));
  std::vector<HexCell*> wide = g.GetHexLine(&a, &b, 1);
  std::set<HexCell*> unique(wide.begin(), wide.end());
  EXPECT_EQ(unique.size(), wide.size());
  EXPECT_EQ(wide.size(), 10u + 2 * 9u);  // the row one longer each way, a row above and below
  EXPECT_TRUE(g.GetHexLine(&a, &b, -1).empty());
  // Both ends the same cell: that cell, not a division by zero.
  EXPECT_EQ(g.GetHexLine(&a, &a, 0), std::vector<HexCell*>{&a});
  // A diagonal line stays within one cell of the straight segment's length.
  std::vector<HexCell*> diagonal = g.GetHexLine(&w.Cell(3, 2), &w.Cell(8, 12), 0);
  EXPECT_EQ(diagonal.front(), &w.Cell(3, 2));
  EXPECT_EQ(diagonal.back(), &w.Cell(8, 12));
  EXPECT_EQ(diagonal.size(), static_cast<std::size_t>(
                                 g.Distance(w.Cell(3, 2).coordinates, w.Cell(8, 12).coordinates) + 1));
}

TEST(HexGrid, SightIsLimitedByElevation) {
  HexTestWorld w;
  w.CreateMap(32, 24);
  HexGrid& g = *w.grid;
  HexCell& c = w.Cell(10, 10);
  auto seen = [&](int range) {
    std::vector<HexCell*> v = g.GetVisibleCells(&c, range);
    return std::set<HexCell*>(v.begin(), v.end());
  };
  // Flat sea: range 2 sees the disc of 2, the start first.
  EXPECT_EQ(g.GetVisibleCells(&c, 2).front(), &c);
  EXPECT_EQ(seen(2).size(), 19u);

  // A neighbour at elevation 1 is seen; a cell two steps away at elevation 1 is not.
  HexCell& ne = *c.GetNeighbor(D::NE);
  HexCell& far = *ne.GetNeighbor(D::NE);
  ne.SetElevation(1);
  far.SetElevation(1);
  auto s = seen(2);
  EXPECT_TRUE(s.count(&ne));
  EXPECT_FALSE(s.count(&far));
  // A neighbour at elevation 2 stays hidden from range 2 at sea level...
  HexCell& e = *c.GetNeighbor(D::E);
  e.SetElevation(2);
  EXPECT_FALSE(seen(2).count(&e));
  // ...and is seen from a hill of elevation 1.
  c.SetElevation(1);
  EXPECT_TRUE(seen(2).count(&e));
  // Cells that cannot be explored are never seen.
  HexCell& w2 = *c.GetNeighbor(D::W);
  w2.Explorable = false;
  EXPECT_FALSE(seen(2).count(&w2));
  // Height adds reach: from elevation 1, range 4 reaches sea cells 5 steps away.
  for (HexCell* v : g.GetVisibleCells(&c, 4))
    EXPECT_LE(g.Distance(c.coordinates, v->coordinates), 5);
}

TEST(HexGrid, LegacyMapRoundTripAndCutOffFiles) {
  HexTestWorld w;
  w.CreateMap(16, 8);
  HexGrid& g = *w.grid;
  HexCell& c = w.Cell(3, 3);
  c.SetElevation(4);
  c.SetWaterLevel(2);
  c.SetTerrainTypeIndex(7);
  w.Cell(4, 3).SetElevation(4);
  c.AddRoad(D::E);
  c.SetIsExplored(true);
  c.SetOutgoingRiver(D::E);

  BinaryWriter out;
  out.WriteInt32(16);
  out.WriteInt32(8);
  for (HexCell* cell : g.cells) cell->Save(out);
  out.WriteInt32(0);

  HexTestWorld fresh;
  fresh.CreateMap(16, 8);
  fresh.Settle();
  BinaryReader in(out.Bytes());
  EXPECT_TRUE(fresh.grid->Load(in, 3));
  EXPECT_EQ(in.Remaining(), 0u);
  HexCell& r = fresh.Cell(3, 3);
  EXPECT_EQ(r.Elevation(), 4);
  EXPECT_FLOAT_EQ(r.Position().y, 8.0f);
  EXPECT_EQ(r.WaterLevel(), 2);
  EXPECT_EQ(r.TerrainTypeIndex(), 7);
  EXPECT_TRUE(r.HasOutgoingRiver());
  EXPECT_EQ(r.OutgoingRiver(), D::E);
  EXPECT_TRUE(fresh.Cell(4, 3).HasIncomingRiver());
  EXPECT_FALSE(r.HasRoadThroughEdge(D::E));  // the river took the road
  EXPECT_TRUE(r.IsExplored());
  fresh.engine().Frame();
  for (int n : fresh.Rebuilds()) EXPECT_EQ(n, 1);

  // Header 2 files carry no explored byte.
  BinaryWriter old;
  for (int i = 0; i < 128; ++i)
    for (int b = 0; b < 11; ++b) old.WriteByte(b == 1 ? 1 : 0);
  old.WriteInt32(3);
  BinaryReader oldIn(old.Bytes());
  // header 2 also reads the two leading ints: give them
  BinaryWriter old2;
  old2.WriteInt32(0);
  old2.WriteInt32(0);
  for (std::uint8_t b : old.Bytes()) old2.WriteByte(b);
  BinaryReader old2In(old2.Bytes());
  EXPECT_TRUE(fresh.grid->Load(old2In, 2));
  EXPECT_EQ(fresh.Cell(3, 3).Elevation(), 1);
  EXPECT_FALSE(fresh.Cell(3, 3).IsExplored());

  // A cut-off file is reported, not read past its end.
  Codec::Bytes cut(out.Bytes().begin(), out.Bytes().begin() + 100);
  BinaryReader cutIn(cut);
  fresh.errors.clear();
  EXPECT_FALSE(fresh.grid->Load(cutIn, 3));
  EXPECT_EQ(fresh.errors.size(), 1u);
}

TEST(HexGrid, ANewMapReplacesTheOldOne) {
  HexTestWorld w;
  w.CreateMap(16, 8);
  Engine::Handle<HexCell> old(w.Cell(0, 0));
  w.CreateMap(8, 16);
  EXPECT_FALSE(old);
  EXPECT_EQ(w.grid->cells.size(), 128u);
  EXPECT_EQ(w.grid->chunks.size(), 2u);
  EXPECT_EQ(w.grid->GetCell(0, 15)->index, 120);
}

TEST(HexGrid, IsTheSceneInstanceWhileItLives) {
  Engine::Engine engine;
  Engine::Object& o = engine.CreateObject("Grid");
  HexGrid& g = o.AddComponent<HexGrid>();
  EXPECT_EQ(HexGrid::Instance(), &g);
  o.Destroy();
  engine.Frame();
  EXPECT_EQ(HexGrid::Instance(), nullptr);
}

}  // namespace
}  // namespace Kelvarin::Hex
