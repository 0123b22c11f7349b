/*
 * Checks Voronoi diagrams against an answer worked out directly from distances. For a pair of
 * sites the reference clips their bisector against the other sites and the box sides in long
 * double. The comparison walks the builder's edges first, recording the visible ones, and then the
 * pairs of sites, so both surplus and missing edges show up. Regions are checked separately, by
 * total area and by sampled points. The tests feed this comparison random and special layouts, or
 * check degenerate input and exact border coordinates directly.
 */
#include "generator/Voronoi.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "generator/Random.h"
#include "tests/generator/IslandPoints.h"

namespace {

using Kelvarin::Hex::Generator::Point;
using Kelvarin::Hex::Generator::Rect;
using Kelvarin::Hex::Generator::Voronoi;
using Kelvarin::Shared::Utils::Random;
using Kelvarin::Hex::Generator::Testing::IslandPoints;

using LD = long double;

struct Piece {
  bool exists = false;
  Point p0, p1;
  LD length = 0;
};

// Brute force: the part of the bisector of a and b, oriented like the builder's edges,
// where a and b are nearer than every other site and which lies inside the box.
Piece BruteEdge(const std::vector<Point>& sites, std::size_t ia, std::size_t ib, const Rect& box) {
  const Point a = sites[ia], b = sites[ib];
  // Points on the bisector are m + t * d, with m the midpoint and d the vector from a to b turned
  // by 90 degrees. For a = (10, 40) and b = (30, 40), m is (20, 40) and d is (0, 20). A box from y
  // = 0 to 80 leaves t from -2 to 2, so the ends are (20, 0) and (20, 80) and the length is 4 * 20
  // = 80.
  const LD mx = (LD(a.x) + b.x) / 2, my = (LD(a.y) + b.y) / 2;
  const LD dx = LD(a.y) - b.y, dy = LD(b.x) - a.x;
  LD lo = -1e30L, hi = 1e30L;
  // keep t where alpha * t <= beta
  auto keep = [&](LD alpha, LD beta) {
    if (std::fabs(alpha) < 1e-18L) {
      // With alpha near 0 the bound does not depend on t, so it holds for the whole line or for
      // none of it. Sites at x = 10 and 55.5 on one level, with another at x = 30 between them,
      // give beta = -510 and thus no edge. The range stays empty because later calls can just
      // raise lo or lower hi.
      if (beta < 0) lo = 1, hi = 0;
      return;
    }
    LD r = beta / alpha;
    if (alpha > 0) hi = std::min(hi, r);
    else lo = std::max(lo, r);
  };
  for (std::size_t c = 0; c < sites.size(); ++c) {
    // A copy of a or b sets no bound of its own: alpha and beta would both be 0, and rounding beta
    // below 0 would wrongly empty the range.
    if (c == ia || c == ib || sites[c] == a || sites[c] == b) continue;
    const LD cx = LD(sites[c].x) - a.x, cy = LD(sites[c].y) - a.y;
    // A point p is nearer to a than to c when 2 * p . (c - a) <= |c|^2 - |a|^2. Putting p = m + t
    // * d turns this into a bound on t. Testing against a is enough, since b is equally far from
    // points on the bisector.
    const LD rhs = (LD(sites[c].x) * sites[c].x + LD(sites[c].y) * sites[c].y) - (LD(a.x) * a.x + LD(a.y) * a.y);
    keep(2 * (dx * cx + dy * cy), rhs - 2 * (mx * cx + my * cy));
  }
  keep(-dx, mx - box.x);
  keep(dx, LD(box.x) + box.width - mx);
  keep(-dy, my - box.y);
  keep(dy, LD(box.y) + box.height - my);
  Piece piece;
  // lo equal to hi still counts as a piece, with length 0: diagonal sites of a square touch at its
  // centre. Callers therefore compare lengths with a tolerance.
  if (lo > hi) return piece;
  piece.exists = true;
  piece.p0 = {float(mx + lo * dx), float(my + lo * dy)};
  piece.p1 = {float(mx + hi * dx), float(my + hi * dy)};
  piece.length = (hi - lo) * std::sqrt(dx * dx + dy * dy);
  return piece;
}

// Packs the bit patterns of x and y into one key, so a lookup succeeds for exactly the same floats
// and not for merely close ones.
std::uint64_t Bits(Point p) {
  return (std::uint64_t(std::bit_cast<std::uint32_t>(p.x)) << 32) | std::bit_cast<std::uint32_t>(p.y);
}

// Shoelace sum, positive for counter-clockwise corners and 0 for an empty polygon. The sign is
// kept, so a region wound the other way would lower the total in the tiling check.
LD Area(const std::vector<Point>& poly) {
  LD a = 0;
  for (std::size_t i = 0; i < poly.size(); ++i) {
    const Point p = poly[i], q = poly[(i + 1) % poly.size()];
    a += LD(p.x) * q.y - LD(q.x) * p.y;
  }
  return a / 2;
}

// Compares the diagram with the brute force over every pair of sites, and the regions
// with the nearest-site rule.
void ExpectMatchesBruteForce(const std::vector<Point>& sites, Rect box, const std::string& name) {
  SCOPED_TRACE(name);
  Voronoi vd(sites, box, 7);
  // Boxes up to 100 on a side get 0.001, larger ones proportionally more: 0.0016 for a width of
  // 160.
  const float tol = 1e-3f * std::max(1.0f, std::max(box.width, box.height) / 100);

  std::map<std::uint64_t, std::size_t> index;
  for (std::size_t i = 0; i < sites.size(); ++i) index.emplace(Bits(sites[i]), i);

  std::set<std::pair<std::size_t, std::size_t>> seen;
  for (const auto& e : vd.Edges()) {
    auto ia = index.find(Bits(e.site0));
    auto ib = index.find(Bits(e.site1));
    ASSERT_TRUE(ia != index.end() && ib != index.end()) << "edge site is not an input point";
    ASSERT_EQ(e.p0.has_value(), e.p1.has_value());
    // The sites go in the edge's own order, because swapping them would reverse d and exchange p0
    // with p1.
    Piece brute = BruteEdge(sites, ia->second, ib->second, box);
    if (!e.p0) {
      EXPECT_TRUE(!brute.exists || brute.length < tol) << "edge " << ia->second << "-" << ib->second << " missed";
      continue;
    }
    // No tolerance here: a clipped end may lie on the box side but not beyond it.
    for (Point p : {*e.p0, *e.p1}) {
      EXPECT_GE(p.x, box.x);
      EXPECT_LE(p.x, box.x + box.width);
      EXPECT_GE(p.y, box.y);
      EXPECT_LE(p.y, box.y + box.height);
    }
    ASSERT_TRUE(brute.exists) << "edge " << ia->second << "-" << ib->second << " should not be there";
    EXPECT_NEAR(e.p0->x, brute.p0.x, tol);
    EXPECT_NEAR(e.p0->y, brute.p0.y, tol);
    EXPECT_NEAR(e.p1->x, brute.p1.x, tol);
    EXPECT_NEAR(e.p1->y, brute.p1.y, tol);
    // The smaller index goes first, to match the {a, b} keys with a < b looked up below.
    seen.insert(std::minmax(ia->second, ib->second));
  }
  // Every pair that shares a stretch of boundary inside the box has a visible edge.
  for (std::size_t a = 0; a < sites.size(); ++a)
    for (std::size_t b = a + 1; b < sites.size(); ++b) {
      if (sites[a] == sites[b]) continue;
      Piece brute = BruteEdge(sites, a, b, box);
      if (brute.exists && brute.length > tol) {
        EXPECT_TRUE(seen.count({a, b})) << "missing edge " << a << "-" << b;
      }
    }

  // Regions tile the box, and each holds the samples nearest to its site.
  LD total = 0;
  // Equal sites share one region, so its area must be counted once.
  std::set<std::uint64_t> distinct;
  for (const Point& s : sites)
    if (distinct.insert(Bits(s)).second) total += Area(vd.Region(s));
  EXPECT_NEAR(double(total), double(box.width) * box.height, 1e-3 * box.width * box.height);
  Random rnd(12345);
  for (int n = 0; n < 200; ++n) {
    Point q{box.x + rnd.NextFloat() * box.width, box.y + rnd.NextFloat() * box.height};
    std::size_t best = 0;
    LD bestD = 1e30L, second = 1e30L;
    for (std::size_t i = 0; i < sites.size(); ++i) {
      LD d = std::hypot(LD(q.x) - sites[i].x, LD(q.y) - sites[i].y);
      if (d < bestD) {
        // The old best becomes the runner-up. A copy of the best site is kept out of second, as it
        // would make the gap 0 and skip the sample.
        second = bestD, bestD = d, best = i;
      } else if (d < second && !(sites[i] == sites[best])) {
        second = d;
      }
    }
    if (second - bestD < tol) continue;  // too close to a boundary to decide
    auto region = vd.Region(sites[best]);
    ASSERT_GE(region.size(), 3u);
    for (std::size_t i = 0; i < region.size(); ++i) {
      const Point p = region[i], r = region[(i + 1) % region.size()];
      // Not negative when q lies to the left of the side from p to r, which holds for all sides of
      // a counter-clockwise convex region around q.
      LD cross = (LD(r.x) - p.x) * (LD(q.y) - p.y) - (LD(r.y) - p.y) * (LD(q.x) - p.x);
      EXPECT_GE(double(cross), -1e-3) << "sample outside the region of its nearest site";
    }
  }
}

std::vector<Point> RandomPoints(std::uint32_t seed, int n, Rect box) {
  Random rnd(seed);
  std::vector<Point> pts;
  for (int i = 0; i < n; ++i) pts.push_back({box.x + rnd.NextFloat() * box.width, box.y + rnd.NextFloat() * box.height});
  return pts;
}

TEST(Voronoi, MatchesBruteForceOnRandomPointSets) {
  const Rect box{0, 0, 100, 80};
  // Mixing n into the seed gives each size its own points instead of a longer run of the same
  // ones: seed 1 becomes 33 for n = 2 and 34 for n = 3.
  for (int n : {2, 3, 4, 7, 15, 40})
    for (std::uint32_t seed : {1u, 99u, 4242u})
      ExpectMatchesBruteForce(RandomPoints(seed * 31 + n, n, box), box,
                              "n=" + std::to_string(n) + " seed=" + std::to_string(seed));
}

TEST(Voronoi, MatchesBruteForceOnSpecialLayouts) {
  const Rect box{0, 0, 100, 80};
  // The island boxes measure 8 units per count, so 13 x 6 needs 104 x 48.
  struct Case {
    const char* name;
    std::vector<Point> sites;
    Rect box;
  } cases[] = {
      // Parallel bisectors that leave the box at both ends.
      {"collinear", {{10, 40}, {30, 40}, {55.5f, 40}, {90, 40}}, box},
      {"diagonal", {{10, 10}, {20, 20}, {30, 30}}, box},
      // Four cocircular sites: one vertex where four cells meet.
      {"square", {{40, 30}, {60, 30}, {40, 50}, {60, 50}}, box},
      {"sites on the border", {{0, 0}, {100, 0}, {0, 80}, {100, 80}, {50, 0}, {0, 40}, {50, 40}}, box},
      // Coordinates that are not multiples of any coarse grid.
      {"awkward floats", {{9.99999905f, 0.1f}, {10.0000010f, 79.9f}, {33.333332f, 40.000004f}, {66.66667f, 12.3456f}}, box},
      {"offset box", RandomPoints(5, 12, {-50, 20, 30, 30}), {-50, 20, 30, 30}},
      {"island 8x8", IslandPoints(8, 8), {0, 0, 64, 64}},
      {"island 13x6", IslandPoints(13, 6), {0, 0, 104, 48}},
      {"island 20x12", IslandPoints(20, 12), {0, 0, 160, 96}},
  };
  for (const auto& c : cases) ExpectMatchesBruteForce(c.sites, c.box, c.name);
}

TEST(Voronoi, DegenerateInputs) {
  const Rect box{0, 0, 10, 10};
  {
    Voronoi vd(std::vector<Point>{}, box);
    EXPECT_TRUE(vd.Edges().empty());
    EXPECT_TRUE(vd.Region({1, 1}).empty());
  }
  {
    // A lone site owns the whole box.
    Voronoi vd(std::vector<Point>{{3, 4}}, box);
    EXPECT_TRUE(vd.Edges().empty());
    EXPECT_NEAR(double(Area(vd.Region({3, 4}))), 100.0, 1e-9);
    // Region looks up a site, not the cell around a position, so a point inside the box that is no
    // site gives an empty result.
    EXPECT_TRUE(vd.Region({4, 3}).empty());
  }
  {
    // Equal points share one region; every edge still names input points.
    std::vector<Point> pts{{2, 2}, {8, 8}, {2, 2}};
    Voronoi vd(pts, box);
    // The bisector x + y = 10 cuts the 10 x 10 box into two triangles of 50.
    ASSERT_EQ(vd.Edges().size(), 1u);
    EXPECT_NEAR(double(Area(vd.Region({2, 2}))), 50.0, 1e-4);
  }
  {
    // -0 and 0 are the same point.
    Voronoi vd(std::vector<Point>{{0.0f, 0}, {5, 5}}, box);
    EXPECT_FALSE(vd.Region({-0.0f, 0}).empty());
  }
  EXPECT_THROW(Voronoi(std::vector<Point>{{NAN, 1}}, box), std::invalid_argument);
  EXPECT_THROW(Voronoi(std::vector<Point>{{1, INFINITY}}, box), std::invalid_argument);
}

TEST(Voronoi, EndsOnTheBoxSidesAreExact) {
  // Corner recognition downstream compares border coordinates by equality.
  auto pts = IslandPoints(9, 7);
  const Rect box{0, 0, 72, 56};
  Voronoi vd(pts, box);
  int onSides = 0;
  for (const auto& e : vd.Edges()) {
    if (!e.p0) continue;
    for (Point p : {*e.p0, *e.p1}) {
      bool near = std::fabs(p.x) < 1e-3 || std::fabs(p.x - 72) < 1e-3 || std::fabs(p.y) < 1e-3 || std::fabs(p.y - 56) < 1e-3;
      bool exact = p.x == 0 || p.x == 72 || p.y == 0 || p.y == 56;
      // An end within 0.001 of a side must have that side's coordinate exactly; a value such as
      // 71.9999 would fail.
      EXPECT_EQ(near, exact) << p.x << "," << p.y;
      onSides += exact;
    }
  }
  // Without an end on a side the comparison above would prove nothing.
  EXPECT_GT(onSides, 0);
}

}  // namespace
