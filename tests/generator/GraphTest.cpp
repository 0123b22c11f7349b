/*
 * Builds island graphs from grids of cell points by way of a Voronoi diagram, and checks the
 * polygons, corners and edges that come out. ExpectInvariants holds the rules that should be true
 * of a graph of any shape, size or seed, and several tests run it. The others look at one property
 * each: repeatability, the form of the shapes, lakes, rivers, edge lookup and very small inputs.
 * The island factor is a static value that building a graph overwrites, so tests that depend on it
 * set it or build their graph first.
 */
#include "generator/map/Graph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "generator/HexUtils.h"
#include "tests/generator/IslandPoints.h"
#include "model/enums/MapEnums.h"

namespace {

namespace Map = Kelvarin::Shared::Hex::Generator::Map;
using Kelvarin::Hex::HexIslandShapeEnum;
using Kelvarin::Hex::HexIslandSizeEnum;
using Kelvarin::Hex::Generator::Point;
using Kelvarin::Hex::Generator::Voronoi;
using Kelvarin::Hex::Generator::Testing::IslandPoints;

// An island graph as the world generator builds one.
struct Island {
  // The order of these three members matters: they are initialised as declared, the diagram reads
  // the points, and the graph reads both.
  std::vector<Point> points;
  Voronoi voronoi;
  Map::Graph graph;
  // Each cell is 8 units wide and high, so 30 x 26 cells fill a box of 240 x 208. The diagram's
  // seed is derived from the graph's but differs from it. The last argument is the island factor,
  // which is smaller for Perlin.
  Island(int xSize, int zSize, HexIslandSizeEnum size, HexIslandShapeEnum shape, std::uint32_t seed)
      : points(IslandPoints(xSize, zSize)),
        voronoi(points, {0, 0, float(8 * xSize), float(8 * zSize)}, seed ^ 0x5bd1e995u),
        graph(points, voronoi, 8 * xSize, 8 * zSize, 0.3f, size, seed, shape, 20.0f,
              shape == HexIslandShapeEnum::Perlin ? 0.35f : 1.5f) {}
};

std::string Name(HexIslandShapeEnum shape) {
  switch (shape) {
    case HexIslandShapeEnum::Square: return "Square";
    case HexIslandShapeEnum::Perlin: return "Perlin";
    case HexIslandShapeEnum::Radial: return "Radial";
    case HexIslandShapeEnum::Round: return "Round";
  }
  return "?";
}

template <typename T>
bool Owns(const std::deque<T>& list, const T* item) {
  // The index is tested against the range before it is used. Comparing addresses then rejects a
  // copy or an item of another graph that merely has the same index; null is rejected as well.
  return item && item->index >= 0 && std::size_t(item->index) < list.size() && &list[item->index] == item;
}

template <typename T, typename U>
void ExpectOwnedAndUnique(const std::deque<T>& list, const std::pmr::vector<U*>& refs, const char* what) {
  std::set<const U*> seen;
  // An insert that reports false means that the same item was already in the list.
  for (const U* r : refs) {
    EXPECT_TRUE(Owns(list, r)) << what;
    EXPECT_TRUE(seen.insert(r).second) << what << " listed twice";
  }
}

// A NaN fails both comparisons and so counts as outside.
bool In01(float v) { return v >= 0.0f && v <= 1.0f; }

// An ASSERT in here leaves only this function, so a caller that loops has to ask HasFatalFailure
// itself.
void ExpectInvariants(Map::Graph& g) {
  for (std::size_t i = 0; i < g.centers.size(); ++i) {
    const Map::Center& c = g.centers[i];
    // The index must equal the position in the list, because Owns finds items by it.
    ASSERT_EQ(c.index, int(i));
    ExpectOwnedAndUnique(g.centers, c.neighbors, "neighbour");
    ExpectOwnedAndUnique(g.edges, c.borders, "border edge");
    ExpectOwnedAndUnique(g.corners, c.corners, "polygon corner");
    if (c.border) {
      EXPECT_TRUE(c.water && c.ocean) << "border polygon " << i << " is land";
    }
    if (c.ocean) {
      EXPECT_TRUE(c.water);
    }
    EXPECT_TRUE(In01(c.elevation)) << c.elevation;
    EXPECT_TRUE(In01(c.moisture)) << c.moisture;
    bool oceanNeighbour = false, landNeighbour = false;
    for (const Map::Center* n : c.neighbors) {
      oceanNeighbour = oceanNeighbour || n->ocean;
      landNeighbour = landNeighbour || !n->water;
      // Water next to the ocean is ocean; lakes are enclosed by land.
      if (c.water && !c.ocean) {
        EXPECT_FALSE(n->ocean) << "lake " << i << " touches the ocean";
      }
    }
    // Coast means having both an ocean and a land neighbour, whatever the polygon itself is. An
    // ocean polygon beside land and more ocean is therefore coast too.
    EXPECT_EQ(c.coast, oceanNeighbour && landNeighbour);
  }
  // The starting values lie outside 0 to 1, so the first land corner replaces them all.
  float lowest = 2, highest = -1, driest = 2, wettest = -1;
  for (std::size_t i = 0; i < g.corners.size(); ++i) {
    const Map::Corner& q = g.corners[i];
    ASSERT_EQ(q.index, int(i));
    ExpectOwnedAndUnique(g.centers, q.touches, "touching polygon");
    ExpectOwnedAndUnique(g.edges, q.protrudes, "protruding edge");
    ExpectOwnedAndUnique(g.corners, q.adjacent, "adjacent corner");
    // Every corner must name a downslope corner, even at a low point, since other code follows the
    // pointer without a null check. Equal height is allowed.
    ASSERT_TRUE(Owns(g.corners, q.downslope));
    ASSERT_TRUE(Owns(g.corners, q.watershed));
    EXPECT_LE(q.downslope->elevation, q.elevation);
    EXPECT_GE(q.river, 0);
    EXPECT_GE(q.point.x, 0);
    EXPECT_LE(q.point.x, float(g.Width));
    EXPECT_GE(q.point.y, 0);
    EXPECT_LE(q.point.y, float(g.Height));
    // The comparison is exact, so a corner cut off by the box must lie precisely on its side, not
    // just near it.
    EXPECT_EQ(q.border, q.point.x == 0 || q.point.y == 0 || q.point.x == float(g.Width) || q.point.y == float(g.Height));
    if (q.border) {
      EXPECT_TRUE(q.ocean && q.water);
    }
    EXPECT_TRUE(In01(q.elevation)) << q.elevation;
    EXPECT_TRUE(In01(q.moisture)) << q.moisture;
    // Corners at the sea are fixed at height 0 and full moisture. They are left out of the spread,
    // which is measured over the land corners alone.
    if (q.ocean || q.coast) {
      EXPECT_EQ(q.elevation, 0.0f);
      EXPECT_EQ(q.moisture, 1.0f);
    } else {
      lowest = std::min(lowest, q.elevation);
      highest = std::max(highest, q.elevation);
      driest = std::min(driest, q.moisture);
      wettest = std::max(wettest, q.moisture);
    }
  }
  // Land heights and moistures are spread over the full range from 0 to 1. A single land corner
  // would have to be both ends at once, so at least two are needed.
  if (g.LandCorners().size() >= 2) {
    EXPECT_NEAR(lowest, 0.0f, 1e-6f);
    EXPECT_EQ(highest, 1.0f);
    EXPECT_EQ(driest, 0.0f);
    EXPECT_EQ(wettest, 1.0f);
  }
  for (std::size_t i = 0; i < g.edges.size(); ++i) {
    const Map::Edge& e = g.edges[i];
    ASSERT_EQ(e.index, int(i));
    // An edge may lack a polygon or a corner on either side. Where one is present the link must
    // run both ways: the polygon lists the edge among its borders, and the corner among its
    // protruding edges.
    for (const Map::Center* d : {e.d0, e.d1})
      if (d) {
        EXPECT_TRUE(Owns(g.centers, d));
        EXPECT_NE(std::find(d->borders.begin(), d->borders.end(), &e), d->borders.end());
      }
    for (const Map::Corner* v : {e.v0, e.v1})
      if (v) {
        EXPECT_TRUE(Owns(g.corners, v));
        EXPECT_NE(std::find(v->protrudes.begin(), v->protrudes.end(), &e), v->protrudes.end());
      }
    // A midpoint exists exactly when both end corners do.
    EXPECT_EQ(e.midpoint.has_value(), e.v0 && e.v1);
    EXPECT_GE(e.river, 0);
  }
}

constexpr HexIslandShapeEnum kShapes[] = {HexIslandShapeEnum::Square, HexIslandShapeEnum::Perlin,
                                          HexIslandShapeEnum::Radial, HexIslandShapeEnum::Round};

TEST(Graph, InvariantsOverManySeeds) {
  // The grids have 63, 252 and 780 cells, which keeps them within the 64, 256 and 1024 points that
  // SizeTables expects for these sizes.
  struct Size {
    int x, z;
    HexIslandSizeEnum size;
  } sizes[] = {{9, 7, HexIslandSizeEnum::Small}, {18, 14, HexIslandSizeEnum::Medium}, {30, 26, HexIslandSizeEnum::Big}};
  for (const auto& s : sizes)
    for (auto shape : kShapes)
      for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(Name(shape) + " " + std::to_string(s.x) + "x" + std::to_string(s.z) + " seed " +
                     std::to_string(seed * 7919u));
        Island island(s.x, s.z, s.size, shape, seed * 7919u);
        ASSERT_EQ(island.graph.centers.size(), std::size_t(s.x * s.z));
        ExpectInvariants(island.graph);
        // Ends the run at the first broken graph, which would otherwise be followed by the rest of
        // the 3 * 4 * 12 = 144.
        if (HasFatalFailure()) return;
      }
}

TEST(Graph, SameInputsGiveTheSameGraph) {
  for (auto shape : kShapes) {
    SCOPED_TRACE(Name(shape));
    Island a(16, 12, HexIslandSizeEnum::Medium, shape, 424242);
    Island other(8, 8, HexIslandSizeEnum::Small, shape, 99);  // in between, to move any shared state
    Island b(16, 12, HexIslandSizeEnum::Medium, shape, 424242);
    const Map::Graph &ga = a.graph, &gb = b.graph;
    // The counts must agree first, because the loops below use the indices of one graph on the
    // other.
    ASSERT_EQ(ga.centers.size(), gb.centers.size());
    ASSERT_EQ(ga.corners.size(), gb.corners.size());
    ASSERT_EQ(ga.edges.size(), gb.edges.size());
    for (std::size_t i = 0; i < ga.centers.size(); ++i) {
      const auto &x = ga.centers[i], &y = gb.centers[i];
      // Floats are compared exactly: the same inputs must go through the same calculation.
      EXPECT_TRUE(x.point == y.point && x.water == y.water && x.ocean == y.ocean && x.coast == y.coast &&
                  x.border == y.border && x.elevation == y.elevation && x.moisture == y.moisture &&
                  x.corners.size() == y.corners.size() && x.neighbors.size() == y.neighbors.size())
          << "polygon " << i;
    }
    for (std::size_t i = 0; i < ga.corners.size(); ++i) {
      const auto &x = ga.corners[i], &y = gb.corners[i];
      // Each graph owns its corners, so downslope and watershed are compared by index and not by
      // address.
      EXPECT_TRUE(x.point == y.point && x.water == y.water && x.ocean == y.ocean && x.coast == y.coast &&
                  x.elevation == y.elevation && x.moisture == y.moisture && x.river == y.river &&
                  x.downslope->index == y.downslope->index && x.watershed->index == y.watershed->index &&
                  x.watershed_size == y.watershed_size)
          << "corner " << i;
    }
    for (std::size_t i = 0; i < ga.edges.size(); ++i) EXPECT_EQ(ga.edges[i].river, gb.edges[i].river) << "edge " << i;
  }
}

TEST(Graph, SeedsChangeTheNoisyShapes) {
  // Only the shapes that are made from a seed are tried; makeSquare and makeRound take none.
  for (auto shape : {HexIslandShapeEnum::Perlin, HexIslandShapeEnum::Radial}) {
    Island a(16, 16, HexIslandSizeEnum::Medium, shape, 1);
    Island b(16, 16, HexIslandSizeEnum::Medium, shape, 2);
    int differ = 0;
    // Adds 1 for each polygon that is water in one graph and land in the other.
    for (std::size_t i = 0; i < a.graph.centers.size(); ++i) differ += a.graph.centers[i].water != b.graph.centers[i].water;
    EXPECT_GT(differ, 0) << Name(shape);
  }
}

TEST(Graph, SquareAndRoundAreLandInsideAnOceanRim) {
  for (auto shape : {HexIslandShapeEnum::Square, HexIslandShapeEnum::Round}) {
    Island island(12, 10, HexIslandSizeEnum::Small, shape, 5);
    for (const auto& c : island.graph.centers) {
      // The points run row by row, 12 to a row: polygon 35 is column 11 of row 2 and so on the
      // rim. Of the 120 polygons, 120 - 10 * 8 = 40 form the rim.
      const int x = c.index % 12, z = c.index / 12;
      const bool rim = x == 0 || x == 11 || z == 0 || z == 9;
      EXPECT_EQ(c.border, rim) << Name(shape) << " polygon " << c.index;
      EXPECT_EQ(c.ocean, rim) << Name(shape) << " polygon " << c.index;
      EXPECT_EQ(c.water, rim) << Name(shape) << " polygon " << c.index;
    }
  }
}

TEST(Graph, LakeThresholdDecidesWaterPolygons) {
  // 0: every polygon counts as water and the flood makes all of it ocean. Above 1: no
  // polygon has enough water corners, so only the rim is water.
  for (auto shape : {HexIslandShapeEnum::Perlin, HexIslandShapeEnum::Radial}) {
    for (float threshold : {0.0f, 2.0f}) {
      // 16 cells of 8 units give the box of 128 used below.
      auto points = IslandPoints(16, 16);
      Voronoi vd(points, {0, 0, 128, 128}, 4);
      Map::Graph g(points, vd, 128, 128, threshold, HexIslandSizeEnum::Medium, 4, shape, 20, 1.5f);
      for (const auto& c : g.centers) {
        if (threshold == 0.0f) {
          EXPECT_TRUE(c.ocean) << Name(shape) << " polygon " << c.index;
        } else {
          EXPECT_EQ(c.water, c.border) << Name(shape) << " polygon " << c.index;
        }
      }
    }
  }
}

// The factor belongs to no single graph: the one built last decides what the noise shape reads
// from then on, even through a predicate made earlier.
TEST(Graph, SetsTheSharedIslandFactor) {
  Island perlin(8, 8, HexIslandSizeEnum::Small, HexIslandShapeEnum::Perlin, 1);
  EXPECT_EQ(Map::IslandShape::ISLAND_FACTOR, 0.35f);
  Island radial(8, 8, HexIslandSizeEnum::Small, HexIslandShapeEnum::Radial, 1);
  EXPECT_EQ(Map::IslandShape::ISLAND_FACTOR, 1.5f);
}

TEST(Graph, LakesStayApartFromTheOcean) {
  // Radial islands have an inner ring of water; some seeds close it off from the sea.
  int lakes = 0;
  // Stops at the first seed that gives a lake, so usually few graphs are built; 60 is the limit.
  for (std::uint32_t seed = 1; seed <= 60 && lakes == 0; ++seed) {
    Island island(24, 24, HexIslandSizeEnum::Medium, HexIslandShapeEnum::Radial, seed);
    for (const auto& c : island.graph.centers) lakes += c.water && !c.ocean;
    // Run on each graph tried, including the one with the lake, where the rule that no lake
    // touches the ocean has something to check.
    ExpectInvariants(island.graph);
  }
  EXPECT_GT(lakes, 0);
}

TEST(Graph, RiversRunDownhillToTheCoast) {
  Island island(20, 20, HexIslandSizeEnum::Medium, HexIslandShapeEnum::Square, 31337);
  int riverEdges = 0;
  for (const auto& e : island.graph.edges) {
    if (e.river == 0) continue;
    ++riverEdges;
    ASSERT_TRUE(e.v0 && e.v1);
    // Either end may be the upper one, so both directions are accepted, but one corner must drain
    // straight into the other.
    EXPECT_TRUE(e.v0->downslope == e.v1 || e.v1->downslope == e.v0);
    EXPECT_GT(e.v0->river, 0);
    EXPECT_GT(e.v1->river, 0);
  }
  // Without this, an island that has no rivers would pass unnoticed.
  EXPECT_GT(riverEdges, 0);
}

TEST(Graph, LookupEdgeFromCorner) {
  Island island(6, 6, HexIslandSizeEnum::Small, HexIslandShapeEnum::Square, 3);
  // Picks an edge with two different corners, since the lookup is given a pair of them.
  const Map::Edge& e = *std::find_if(island.graph.edges.begin(), island.graph.edges.end(),
                                      [](const Map::Edge& x) { return x.v0 && x.v1 && x.v0 != x.v1; });
  EXPECT_EQ(Map::Graph::lookupEdgeFromCorner(e.v0, e.v1), &e);
  EXPECT_EQ(Map::Graph::lookupEdgeFromCorner(e.v1, e.v0), &e);
  const Map::Corner* far = &island.graph.corners.back();
  // The last corner might happen to adjoin v0, and then null would not be the right answer.
  if (std::find(e.v0->adjacent.begin(), e.v0->adjacent.end(), far) == e.v0->adjacent.end()) {
    EXPECT_EQ(Map::Graph::lookupEdgeFromCorner(e.v0, far), nullptr);
  }
}

TEST(Graph, CornersAreSharedWhateverTheBoxSize) {
  // Ends of neighbouring edges meet in one corner, also where corners lie beyond the
  // width the graph was given.
  auto points = IslandPoints(12, 12);
  Voronoi vd(points, {0, 0, 96, 96});
  Map::Graph full(points, vd, 96, 96, 0.3f, HexIslandSizeEnum::Small, 1, HexIslandShapeEnum::Square, 20, 1.5f);
  // Given a width of 40 although the diagram spans 96. If the matching of corners depended on the
  // width, corners beyond 40 would split or merge, and the counts compared below would differ.
  Map::Graph narrow(points, vd, 40, 96, 0.3f, HexIslandSizeEnum::Small, 1, HexIslandShapeEnum::Square, 20, 1.5f);
  ASSERT_EQ(full.corners.size(), narrow.corners.size());
  for (std::size_t i = 0; i < full.corners.size(); ++i) {
    EXPECT_EQ(full.corners[i].point, narrow.corners[i].point);
    EXPECT_EQ(full.corners[i].adjacent.size(), narrow.corners[i].adjacent.size());
  }
  // Every corner of an interior hex cell is shared by three cells.
  std::size_t threeWay = 0;
  for (const auto& q : full.corners) threeWay += q.touches.size() == 3;
  // Corners at the rim touch fewer than three cells, so only a majority is asked for.
  EXPECT_GT(threeWay, full.corners.size() / 2);
}

TEST(Graph, TinyInputsStayFinite) {
  {
    std::vector<Point> none;
    Voronoi vd(none, {0, 0, 8, 8});
    Map::Graph g(none, vd, 8, 8, 0.3f, HexIslandSizeEnum::Small, 1, HexIslandShapeEnum::Radial, 20, 1.5f);
    EXPECT_TRUE(g.centers.empty());
  }
  {
    // A lone polygon has no edge and so no corner.
    std::vector<Point> one{{4, 4}};
    Voronoi vd(one, {0, 0, 8, 8});
    Map::Graph g(one, vd, 8, 8, 0.3f, HexIslandSizeEnum::Small, 1, HexIslandShapeEnum::Square, 20, 1.5f);
    ASSERT_EQ(g.centers.size(), 1u);
    // There are no corners to take values from, so both must come out as 0; a NaN would fail these
    // comparisons.
    EXPECT_EQ(g.centers[0].elevation, 0.0f);
    EXPECT_EQ(g.centers[0].moisture, 0.0f);
  }
  // Only the 3 x 3 grid has a cell that is not on the rim. With so little land there may be fewer
  // than two land corners, a case ExpectInvariants allows for.
  for (auto [x, z] : {std::pair{1, 1}, {2, 2}, {3, 1}, {3, 3}}) {
    Island island(x, z, HexIslandSizeEnum::Small, HexIslandShapeEnum::Perlin, 8);
    ExpectInvariants(island.graph);
  }
}

TEST(IslandShape, Predicates) {
  // The square accepts every point, even one far outside the range from -1 to 1; the ocean rim
  // comes from the graph, not from the shape.
  EXPECT_TRUE(Map::IslandShape::makeSquare()({5, -7}));
  auto round = Map::IslandShape::makeRound(HexIslandSizeEnum::Small, 20);
  // Steps of 0.25 are exact in binary, so the loops include both ends and try 9 * 9 = 81 points.
  for (float x = -1; x <= 1; x += 0.25f)
    for (float y = -1; y <= 1; y += 0.25f) EXPECT_TRUE(round({x, y}));

  // The factor is shared by the whole test program, so it is put back at the end.
  const float saved = Map::IslandShape::ISLAND_FACTOR;
  Map::IslandShape::ISLAND_FACTOR = 1.5f;
  auto radial = Map::IslandShape::makeRadial(77);
  EXPECT_TRUE(radial({0, 0}));
  EXPECT_FALSE(radial({1, 1}));
  auto again = Map::IslandShape::makeRadial(77);
  // Goes once round a circle of radius 0.5, a full turn being about 6.28, to show that the same
  // seed gives the same coastline.
  for (float a = 0; a < 6.3f; a += 0.1f) {
    Point q{0.5f * std::cos(a), 0.5f * std::sin(a)};
    EXPECT_EQ(radial(q), again(q));
  }
  // The noise shape reads the factor at each call.
  auto perlin = Map::IslandShape::makePerlin2(77, HexIslandSizeEnum::Medium, 20);
  Map::IslandShape::ISLAND_FACTOR = 1.01f;
  EXPECT_TRUE(perlin({0.3f, -0.2f}));
  // The same predicate is called again with only the factor changed, and its answer turns from
  // land to water.
  Map::IslandShape::ISLAND_FACTOR = 0.0f;
  EXPECT_FALSE(perlin({0.3f, -0.2f}));
  Map::IslandShape::ISLAND_FACTOR = saved;
}

TEST(HexUtils, SizeTables) {
  // From one size to the next the number of points is multiplied by four and the span doubles: 64
  // to 256, and 98 to 196. None and a number outside the enumeration both give 0.
  struct Row {
    HexIslandSizeEnum size;
    int points, span;
  } rows[] = {{HexIslandSizeEnum::Small, 64, 98},   {HexIslandSizeEnum::Medium, 256, 196},
              {HexIslandSizeEnum::Big, 1024, 392},  {HexIslandSizeEnum::ExtraBig, 4096, 784},
              {HexIslandSizeEnum::None, 0, 0},      {HexIslandSizeEnum(9), 0, 0}};
  for (const auto& r : rows) {
    EXPECT_EQ(Kelvarin::Hex::Utils::GetNumPointsFromHexMapSize(r.size), r.points);
    EXPECT_EQ(Kelvarin::Hex::Utils::GetSizeFromHexMapSize(r.size), r.span);
  }
}

}  // namespace
