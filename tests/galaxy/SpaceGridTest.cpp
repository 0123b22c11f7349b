/*
 * Checks the galaxy grid on small hand-made maps and then on generated ones. Places are put on the
 * lattice, routes join them, and the lookups, area queries, crossing checks and path search read
 * both. Search leaves its result in the places themselves, as distance and pathFrom, so a test has
 * to read them before it searches again. The last part runs random pairs of places through a plain
 * Dijkstra kept here and demands the same costs from the grid.
 */
#include "galaxy/SpaceGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <queue>
#include <random>
#include <set>

#include "galaxy/GalaxyFiles.h"
#include "tests/galaxy/GalaxyTestSupport.h"
#include "model/enums/SpaceEnums.h"

namespace Kelvarin::Game::Space {
namespace {

using Engine::Vec3;
using Testing::GalaxyEngine;

// gtest makes a new Grid for each test, so every test starts with an empty grid of its own.
struct Grid : ::testing::Test, GalaxyEngine {
  // Pass a free position on the lattice: AddPlace returns null for a taken or outside one, and the
  // code below needs a real place. Visible is the default because a search does not enter hidden
  // places.
  Place& Add(int id, int x, int z, PlaceVisibilityEnum v = PlaceVisibilityEnum::Visible) {
    Place* p = grid->AddPlace(id, x, z);
    EXPECT_NE(p, nullptr) << x << "," << z;
    p->visibility = v;
    return *p;
  }
};

TEST_F(Grid, KeysOfTheHighestRowsNeitherWrapNorMeetOtherPlaces) {
  // With 32-bit keys, row 21475 and up wrap, and far rows share keys with near ones.
  Place& far = Add(1, 99999, 99999);
  // 21475 * 100000 is 2,147,500,000, just past the signed 32-bit limit of 2,147,483,647.
  Place& edge = Add(2, 0, 21475);
  Place& near = Add(3, 12, 0);
  EXPECT_EQ(grid->GetPlace(99999, 99999), &far);
  EXPECT_EQ(grid->GetPlace(0, 21475), &edge);
  EXPECT_EQ(grid->GetPlace(12, 0), &near);
  EXPECT_EQ(grid->places.size(), 3u);
  // A column off the lattice is nothing, never the neighbouring row's place.
  EXPECT_EQ(grid->GetPlace(-1, 21476), nullptr);
  // With a key of row * 100000 + column, this pair would give -100000 + 100012 = 12, the key of
  // near. The column has to be checked before a key is formed.
  EXPECT_EQ(grid->GetPlace(100012, -1), nullptr);
  // Likewise 21474 * 100000 + 100000 equals 21475 * 100000, which would be edge.
  EXPECT_EQ(grid->GetPlace(100000, 21474), nullptr);
  EXPECT_EQ(grid->AddPlace(9, -1, 5), nullptr);
  EXPECT_EQ(grid->AddPlace(9, 5, 100000), nullptr);
  EXPECT_EQ(grid->AddPlace(9, 12, 0), nullptr) << "a taken position";
  // Chunk keys of far places do not wrap either.
  EXPECT_EQ(far.chunkKey, far.FindChunkKey());
  const Vec3 w = far.worldPosition;
  // Rows are 15 units apart, so row 99999 lies at z = 1,499,985 and in chunk row 1464. Its part of
  // the key is 1464 * 1024 * 100000, about 150 billion, so the casts to ChunkKey must come before
  // the multiplications.
  EXPECT_EQ(far.chunkKey, static_cast<ChunkKey>(w.z / 1024) * 1024 * 100000 + static_cast<ChunkKey>(w.x / 1024) * 1024);
  EXPECT_GT(far.chunkKey, 0);
}

TEST_F(Grid, PointLookupsFollowTheLattice) {
  Place& p = Add(1, 3, 5);
  EXPECT_EQ(grid->GetPlace(Vec3{60.6218f, 0, 75}), &p);
  EXPECT_EQ(grid->GetPlace(p.worldPosition), &p);
  const Vec3 w = SpaceGrid::GetPositionFromCoordinates(3, 5);
  // Odd rows are shifted east by half a cell. For row 5 the shift is 5 * 0.5 - 5 / 2 with integer
  // division, 2.5 - 2 = 0.5, so column 3 lies at 3.5 * 17.320507 = 60.62.
  EXPECT_NEAR(w.x, (3 + 2.5f - 2) * 17.320507f, 1e-3);
  EXPECT_EQ(w.z, 75);
  Place& east = Add(2, 4, 5);
  EXPECT_EQ(grid->GetPlace(p, Hex::HexDirection::E), &east);
  EXPECT_EQ(grid->GetPlace(p, Hex::HexDirection::W), nullptr);
  EXPECT_EQ(grid->GetPlace(Vec3{0, 0, -100}), nullptr) << "rows below the lattice";
  // 9 is no side of a hex, and the answer is then the zero vector.
  EXPECT_EQ(SpaceGrid::GetPosition({1, 0, 1}, static_cast<Hex::HexDirection>(9)), Vec3::Zero());
}

TEST_F(Grid, NeighboursAndAreas) {
  using C = Hex::HexCoordinates;
  // The order runs clockwise from the north-east. Row 3 is odd and shifted east, so its diagonal
  // neighbours are in columns 4 and 5; for the even row 2 below they are in columns 3 and 4.
  EXPECT_EQ(SpaceGrid::GetNeighborsCoordinates(C(4, 3)),
            (std::vector<C>{{5, 4}, {5, 3}, {5, 2}, {4, 2}, {3, 3}, {4, 4}}));
  EXPECT_EQ(SpaceGrid::GetNeighborsCoordinates(C(4, 2)),
            (std::vector<C>{{4, 3}, {5, 2}, {4, 1}, {3, 1}, {3, 2}, {3, 3}}));
  EXPECT_TRUE(SpaceGrid::GetNeighborsCoordinates(nullptr).empty());

  Place& c = Add(1, 10, 10);
  Place& n1 = Add(2, 11, 10);
  Place& n2 = Add(3, 12, 10);
  Add(4, 20, 20);
  // Whole vectors are compared, so the order counts as well: the centre comes first if it is
  // wanted, then the nearer place before the farther one.
  EXPECT_EQ(grid->GetPlacesInRadius(&c, 0, true), std::vector<Place*>{&c});
  EXPECT_TRUE(grid->GetPlacesInRadius(&c, 0, false).empty());
  EXPECT_EQ(grid->GetPlacesInRadius(&c, 1, true), (std::vector<Place*>{&c, &n1}));
  EXPECT_EQ(grid->GetPlacesInRadius(&c, 2, false), (std::vector<Place*>{&n1, &n2}));
  EXPECT_TRUE(grid->GetPlacesInRadius(nullptr, 3, true).empty());

  // The rectangle reaches 0.5 x radius north and 1.5 x radius south of its centre.
  const Vec3 centre = c.worldPosition;
  // Only membership is checked here; the order of the box is left open. n2 lies 2 * 17.32 = 34.6
  // units east of the centre.
  std::vector<Place*> box = grid->GetPlacesInRectangle(centre, 40);
  EXPECT_NE(std::find(box.begin(), box.end(), &c), box.end());
  EXPECT_NE(std::find(box.begin(), box.end(), &n2), box.end());
  Place& north = Add(5, 10, 12);  // 30 units north: beyond 0.5 x 40
  Place& south = Add(6, 10, 7);   // 45 units south: within 1.5 x 40
  box = grid->GetPlacesInRectangle(centre, 40);
  EXPECT_EQ(std::find(box.begin(), box.end(), &north), box.end());
  EXPECT_NE(std::find(box.begin(), box.end(), &south), box.end());
}

TEST_F(Grid, RoutesThatShareAnEndNeverCross) {
  Place& a = Add(1, 10, 10);
  Place& b = Add(2, 14, 10);
  Place& c = Add(3, 12, 12);
  Place& d = Add(4, 12, 8);
  SpaceRoute& ab = grid->AddRoute(1, a, b);
  grid->AddRoute(2, a, c);
  // ac touches ab only at their common place a, which does not count as a crossing, and neither
  // does ab compared with itself.
  EXPECT_FALSE(grid->IsRouteIntersectingOtherRoutes(ab));
  // Runs straight down column 12 from row 12 to row 8, so it cuts ab halfway along and shares no
  // end with it.
  grid->AddRoute(3, c, d);
  EXPECT_TRUE(grid->IsRouteIntersectingOtherRoutes(ab));
  EXPECT_EQ(a.routes.size(), 2u);
  // Four columns make 69.28 units, and the distance is cut to a whole 69.
  EXPECT_EQ(ab.distance, static_cast<int>(4 * 17.320507f));
}

TEST_F(Grid, RoutesCrossingNearTheFirstAndLastColumnsAreFound) {
  // Two crossing routes at the first columns and two at the last ones: the search
  // rectangle there runs over the column wrap and must still reach them.
  struct Case {
    // west is the first column used and id the base for place and route ids, which keeps the two
    // cases apart in the one grid. The second case ends at 99995 + 4 = 99999, the last column.
    int west, id;
  };
  for (Case k : {Case{0, 10}, Case{99995, 20}}) {
    SCOPED_TRACE(k.west);
    Place& a = Add(k.id + 1, k.west, 4);
    Place& b = Add(k.id + 2, k.west + 4, 4);
    Place& c = Add(k.id + 3, k.west + 2, 6);
    Place& d = Add(k.id + 4, k.west + 2, 2);
    SpaceRoute& ab = grid->AddRoute(k.id + 1, a, b);
    SpaceRoute& cd = grid->AddRoute(k.id + 2, c, d);
    EXPECT_TRUE(grid->IsRouteIntersectingOtherRoutes(ab));
    EXPECT_TRUE(grid->IsRouteIntersectingOtherRoutes(cd));
    // Whichever end place1 is, c lies two columns across, 34.6 units, and two rows up, 30 units.
    // That is within the 0.5 * 100 the box reaches north.
    const std::vector<Place*> box = grid->GetPlacesInRectangle(ab.place1->worldPosition, 100);
    EXPECT_NE(std::find(box.begin(), box.end(), &c), box.end());
  }
  // A place just west of the first column is reached from it.
  Place& first = Add(31, 0, 3);
  // Columns 99999 and 0 are neighbours over the wrap, although their world positions lie a whole
  // galaxy's width apart. Comparing world x alone would miss this place.
  Place& last = Add(32, 99999, 3);
  const std::vector<Place*> box = grid->GetPlacesInRectangle(first.worldPosition, 40);
  EXPECT_NE(std::find(box.begin(), box.end(), &first), box.end());
  EXPECT_NE(std::find(box.begin(), box.end(), &last), box.end());
}

TEST(PlaceQueue, LowestPriorityFirstAndTheLastOfABucketFirst) {
  Place a, b, c, d;
  a.distance = 5;
  b.distance = 5;
  c.distance = 2;
  d.distance = PlacePriorityQueue::kDenseBuckets + 10;  // a path far longer than the galaxy
  PlacePriorityQueue q;
  EXPECT_EQ(q.Dequeue(), nullptr);
  q.Clear();
  for (Place* p : {&a, &b, &c, &d}) q.Enqueue(*p);
  // The far priority of d must not create a bucket for each number below it; the other three need
  // no more than buckets 0 to 5.
  EXPECT_LT(q.BucketCount(), 10u);
  EXPECT_EQ(q.Count(), 4);
  // The distance is changed first, and Change is then told the old priority, 5, because that is
  // the bucket where a still sits. b shares that bucket and must stay in it. The new 1 is below
  // the 2 of c, so a has to come out first.
  a.distance = 1;
  q.Change(a, 5);
  EXPECT_EQ(q.Count(), 4);
  EXPECT_EQ(q.Dequeue(), &a);
  EXPECT_EQ(q.Dequeue(), &c);
  EXPECT_EQ(q.Dequeue(), &b);
  EXPECT_EQ(q.Dequeue(), &d);
  EXPECT_EQ(q.Dequeue(), nullptr);
}

TEST_F(Grid, SearchEdgeCases) {
  Place& a = Add(1, 0, 0);
  Place& hidden = Add(2, 5, 0, PlaceVisibilityEnum::Hidden);
  Place& behind = Add(3, 10, 0);
  Place& explore = Add(4, 0, 6, PlaceVisibilityEnum::CanExplore);
  grid->AddRoute(1, a, hidden);
  grid->AddRoute(2, hidden, behind);
  grid->AddRoute(3, a, explore);
  // The visibility of the start does not matter, only that of the places entered after it.
  EXPECT_TRUE(grid->Search(hidden, hidden, 0)) << "from and to the same place, whatever it shows";
  EXPECT_FALSE(grid->Search(a, behind, 0)) << "only through a hidden place";
  EXPECT_FALSE(grid->currentPathExists);
  // CanExplore is enough for a place to be entered.
  EXPECT_TRUE(grid->Search(a, explore, 0));
  EXPECT_EQ(explore.pathFrom, &a);

  EXPECT_FALSE(grid->FindPath(a, behind, 0, true));
  EXPECT_TRUE(grid->routeSelectedLine.empty());
  EXPECT_TRUE(grid->FindPath(a, explore, 0, true));
  // Stops the test here if the line is too short, since its first point is read next.
  ASSERT_EQ(grid->routeSelectedLine.size(), 2u);
  // The line takes x and z from the place but is drawn at a height of 1.
  EXPECT_EQ(grid->routeSelectedLine[0], (Vec3{a.worldPosition.x, 1, a.worldPosition.z}));
  grid->ClearPath();
  EXPECT_TRUE(grid->routeSelectedLine.empty());
  EXPECT_EQ(grid->currentPathFrom, nullptr);
}

TEST_F(Grid, AStepThatEndsInALaterTurnCountsFromThatTurn) {
  // 70 units, then 60: with speed 100 the second step starts the second turn: 100 + 60.
  Place a, b, c;
  a.visibility = b.visibility = c.visibility = PlaceVisibilityEnum::Visible;
  // These places are not added to the grid, so the search has to get by on the routes hanging from
  // the places themselves. The lengths are then set by hand.
  auto r1 = SpaceRoute::Make(1, a, b);
  auto r2 = SpaceRoute::Make(2, b, c);
  r1->distance = 70;
  r2->distance = 60;
  EXPECT_TRUE(grid->Search(a, c, 100));
  EXPECT_EQ(c.distance, 160);
  // Speed 0 means that there are no turns, so the cost is the plain sum 70 + 60.
  EXPECT_TRUE(grid->Search(a, c, 0));
  EXPECT_EQ(c.distance, 130);
}

// ---- against a plain search ----

// The cost of a step after `d` units, as the search counts it.
std::int64_t Step(std::int64_t d, int length, int speed) {
  std::int64_t next = d + length;
  // Subtracting 1 keeps a step that ends exactly on a turn's limit inside that turn: with speed
  // 100, 40 + 60 stays 100. From 70 a step of 60 ends at 130, in turn 1, and counts as 100 + 60 =
  // 160. A step longer than a turn is counted from the turn it ends in: 250 from 0 gives 200 + 250
  // = 450.
  if (speed > 0 && (next - 1) / speed > (d - 1) / speed) next = (next - 1) / speed * speed + length;
  return next;
}

// Dijkstra without any estimate: the least cost of reaching `to`, or -1.
std::int64_t ReferenceCost(const SpaceGrid& grid, Place& from, Place& to, int speed) {
  std::unordered_map<const Place*, std::int64_t> best;
  using Item = std::pair<std::int64_t, Place*>;
  std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
  best[&from] = 0;
  open.push({0, &from});
  std::set<const Place*> done;
  while (!open.empty()) {
    auto [d, p] = open.top();
    open.pop();
    // A place is pushed again whenever a cheaper way to it turns up, so older entries remain in
    // the queue. The first one popped is the cheapest, because Step never gives a lower result for
    // a higher start, and later ones are skipped.
    if (!done.insert(p).second) continue;
    if (p == &to) return d;
    for (const auto& r : p->routes) {
      Place* n = r->Other(*p);
      // Only the place being entered is checked, so a hidden start is allowed and a hidden target
      // is out of reach unless it is also the start. Search has to follow the same rule.
      if (n->visibility != PlaceVisibilityEnum::CanExplore && n->visibility != PlaceVisibilityEnum::Visible) continue;
      const std::int64_t nd = Step(d, r->distance, speed);
      auto it = best.find(n);
      if (it == best.end() || nd < it->second) {
        best[n] = nd;
        open.push({nd, n});
      }
    }
  }
  (void)grid;
  return -1;
}

struct RandomGalaxy {
  GalaxyShape shape;
  int speed;
};

class RandomGalaxies : public ::testing::TestWithParam<RandomGalaxy> {};

TEST_P(RandomGalaxies, SearchFindsTheCheapestValidRoute) {
  GalaxyEngine g;
  const RandomGalaxy& param = GetParam();
  MakeGalaxy(*g.grid, param.shape);
  // The shape's own seed drives the choices below, so a failing pair comes up again on the next
  // run.
  std::mt19937 rng(param.shape.seed);
  const std::vector<Place*>& all = g.grid->PlacesInOrder();
  for (Place* p : all)
    if (rng() % 10 == 0) p->visibility = PlaceVisibilityEnum::Hidden;
  int found = 0;
  for (int i = 0; i < 40; ++i) {
    // Either end may be hidden and both may be the same place; the reference covers those cases
    // too. Two separate statements fix the order of the random draws.
    Place& from = *all[rng() % all.size()];
    Place& to = *all[rng() % all.size()];
    const std::int64_t expected = ReferenceCost(*g.grid, from, to, param.speed);
    const bool exists = g.grid->Search(from, to, param.speed);
    ASSERT_EQ(exists, expected >= 0) << "pair " << i;
    if (!exists) continue;
    ++found;
    EXPECT_EQ(to.distance, expected) << "pair " << i << " from " << from.id << " to " << to.id;
    // The route back through pathFrom uses real routes and adds up to the cost found.
    std::vector<Place*> path{&to};
    while (path.back() != &from) {
      ASSERT_NE(path.back()->pathFrom, nullptr);
      // A path longer than the number of places would mean that pathFrom runs in a circle, so this
      // ends the loop.
      ASSERT_LE(path.size(), all.size());
      path.push_back(path.back()->pathFrom);
    }
    std::reverse(path.begin(), path.end());
    std::int64_t cost = 0;
    for (std::size_t k = 1; k < path.size(); ++k) {
      const auto& routes = path[k - 1]->routes;
      auto r = std::find_if(routes.begin(), routes.end(), [&](const auto& r) { return r->Other(*path[k - 1]) == path[k]; });
      ASSERT_NE(r, routes.end()) << "no route between two steps of the path";
      EXPECT_NE(path[k]->visibility, PlaceVisibilityEnum::Hidden);
      // Added up with Step from the start onwards, because with turns the cost is not the plain
      // sum of the distances.
      cost = Step(cost, (*r)->distance, param.speed);
    }
    EXPECT_EQ(cost, to.distance);
  }
  // Without enough connected pairs among the 40, the cost checks above would prove little.
  EXPECT_GT(found, 10);
}

INSTANTIATE_TEST_SUITE_P(
    Galaxies, RandomGalaxies,
    ::testing::Values(RandomGalaxy{{300, 60, 60, 3, 1}, 0}, RandomGalaxy{{300, 60, 60, 3, 2}, 100},
                      RandomGalaxy{{600, 200, 120, 4, 3}, 250}, RandomGalaxy{{2000, 400, 400, 3, 4}, 0},
                      // Across the whole width: the estimate's column wrap comes into play.
                      RandomGalaxy{{8000, 100000, 100000, 5, 7}, 0}, RandomGalaxy{{3000, 100000, 100000, 4, 6}, 1000}));

}  // namespace
}  // namespace Kelvarin::Game::Space
