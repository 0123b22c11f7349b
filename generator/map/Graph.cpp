/*
 * Turns a Voronoi diagram into a linked graph of polygons, edges and corners, then derives sea,
 * lakes, coast, elevation, rivers and moisture from it. The constructor runs the whole chain, and
 * each step reads fields that earlier steps left on the same objects, so the calls depend on their
 * order. The island shape marks corners as water, elevation grows inward from the map's border,
 * and the sea floods in from there. Rivers then follow the downslope links, and moisture spreads
 * from rivers and lakes. Polygon elevation and moisture are means over the polygon's corners.
 */
#include "generator/map/Graph.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "generator/HexUtils.h"
#include "model/enums/MapEnums.h"

namespace Kelvarin::Shared::Hex::Generator::Map {

namespace {

// Keeps the order of first insertion and ignores null, so callers can pass a corner that was
// clipped away. The search is linear, which suits lists of a handful of items.
template <typename T>
void AddUnique(std::pmr::vector<T*>& list, T* item) {
  if (item && std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

// Matching is by exact bits, which works because the diagram reports its sites as copies of the
// input points. Adding 0.0f turns -0 into 0, so the two share a key.
std::uint64_t PointKey(Point p) {
  return (static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(p.x + 0.0f)) << 32) |
         std::bit_cast<std::uint32_t>(p.y + 0.0f);
}

// i / (n - 1), the rank of a sorted corner as a fraction. A lone corner is the top of
// its range rather than 0 / 0.
float Rank(std::size_t i, std::size_t n) {
  if (n < 2) return 1.0f;
  // With n = 5 the ranks are 0, 0.25, 0.5, 0.75 and 1.
  return static_cast<float>(i) / static_cast<float>(n - 1);
}

}  // namespace

Graph::Graph(std::span<const Point> points, const Kelvarin::Hex::Generator::Voronoi& voronoi, int width, int height,
             float lakeThreshold, HexIslandSizeEnum mapSize, std::uint32_t seed, HexIslandShapeEnum islandShape,
             float tile_size, float islandFactor)
    : // About what a polygon's lists and its two corners' take, so the store grows rarely.
      memory_(std::max<std::size_t>(4096, points.size() * 512)),
      Width(width),
      Height(height),
      _mapSize(mapSize),
      _tile_size(tile_size),
      _islandFactor(islandFactor),
      _width(static_cast<int>(std::sqrt(static_cast<float>(Kelvarin::Hex::Utils::GetNumPointsFromHexMapSize(mapSize))))),
      rnd(seed) {
  // This value lies outside the graph and is shared by all graphs, so building another one
  // overwrites it. It is set before the shape is made.
  IslandShape::ISLAND_FACTOR = islandFactor;
  // The shapes draw from their own generator, so they leave rnd untouched.
  switch (islandShape) {
    case HexIslandShapeEnum::Perlin: inside = IslandShape::makePerlin2(seed, mapSize, tile_size); break;
    case HexIslandShapeEnum::Radial: inside = IslandShape::makeRadial(seed); break;
    case HexIslandShapeEnum::Round: inside = IslandShape::makeRound(mapSize, tile_size); break;
    case HexIslandShapeEnum::Square:
    default: inside = IslandShape::makeSquare(); break;
  }

  BuildGraph(points, voronoi);
  AssignCornerElevations();
  AssignOceanCoastAndLand(lakeThreshold);
  RedistributeElevations();
  AssignPolygonElevations();
  CalculateDownslopes();
  CalculateWatersheds();
  CreateRivers();
  AssignCornerMoisture();
  RedistributeMoisture();
  AssignPolygonMoisture();
}

// Creates all polygons first, so that each edge can find its two by site. Pointers to polygons,
// edges and corners are kept while their containers still grow, so those containers must never
// move their elements.
void Graph::BuildGraph(std::span<const Point> points, const Kelvarin::Hex::Generator::Voronoi& voronoi) {
  // Corner keys run from 0 to Width + 1 for a diagram clipped to the graph's box.
  if (Width >= 0 && Width < (1 << 20)) _cornerBuckets.resize(static_cast<std::size_t>(Width) + 2);
  std::unordered_map<std::uint64_t, Center*> centerAt;
  centerAt.reserve(points.size());
  for (const Point& p : points) {
    Center& c = centers.emplace_back(&memory_);
    c.index = static_cast<int>(centers.size()) - 1;
    c.point = p;
    // Hex cells have six sides; reserving once saves most of the graph's allocations.
    c.neighbors.reserve(8);
    c.borders.reserve(8);
    c.corners.reserve(8);
    centerAt[PointKey(p)] = &c;  // a later equal point takes over
  }

  auto centerOf = [&](Point p) -> Center* {
    auto it = centerAt.find(PointKey(p));
    return it == centerAt.end() ? nullptr : it->second;
  };
  for (const auto& ve : voronoi.Edges()) {
    Edge& e = edges.emplace_back();
    e.index = static_cast<int>(edges.size()) - 1;
    e.v0 = MakeCorner(ve.p0);
    e.v1 = MakeCorner(ve.p1);
    e.d0 = centerOf(ve.site0);
    e.d1 = centerOf(ve.site1);
    // An edge wholly outside the box has no corners and no midpoint, yet still links its two
    // polygons as neighbours below.
    if (e.v0 && e.v1) e.midpoint = Point{(ve.p0->x + ve.p1->x) * 0.5f, (ve.p0->y + ve.p1->y) * 0.5f};

    if (e.d0) AddUnique(e.d0->borders, &e);
    if (e.d1) AddUnique(e.d1->borders, &e);
    if (e.v0) AddUnique(e.v0->protrudes, &e);
    if (e.v1) AddUnique(e.v1->protrudes, &e);
    if (e.d0 && e.d1) {
      AddUnique(e.d0->neighbors, e.d1);
      AddUnique(e.d1->neighbors, e.d0);
    }
    if (e.v0 && e.v1) {
      AddUnique(e.v0->adjacent, e.v1);
      AddUnique(e.v1->adjacent, e.v0);
    }
    for (Center* d : {e.d0, e.d1}) {
      if (!d) continue;
      AddUnique(d->corners, e.v0);
      AddUnique(d->corners, e.v1);
    }
    for (Corner* v : {e.v0, e.v1}) {
      if (!v) continue;
      AddUnique(v->touches, e.d0);
      AddUnique(v->touches, e.d1);
    }
  }
}

// Returns the existing corner within 0.001 of the point (squared distance below 1e-6) or creates
// one; without this, edges that meet would not be connected. For x = 3.9999 keys 2 to 4 are
// searched, so a corner at 4.0001, filed under 4, is found. A reused corner keeps its first
// position.
Corner* Graph::MakeCorner(const std::optional<Point>& point) {
  if (!point) return nullptr;
  const Point p = *point;
  // Ends computed for different edges meet within rounding; the key window catches
  // neighbours whose integer part of x differs by one.
  for (int key = static_cast<int>(p.x - 1.0f); key <= static_cast<int>(p.x + 1.0f); ++key) {
    const std::pmr::vector<Corner*>* bucket = CornersAtKey(key, false);
    if (!bucket) continue;
    for (Corner* c : *bucket) {
      const float dx = p.x - c->point.x;
      const float dy = p.y - c->point.y;
      if (static_cast<double>(dx * dx + dy * dy) < 1e-6) return c;
    }
  }
  Corner& c = corners.emplace_back(&memory_);
  c.index = static_cast<int>(corners.size()) - 1;
  c.point = p;
  c.touches.reserve(4);
  c.protrudes.reserve(4);
  c.adjacent.reserve(4);
  // Exact comparison works because clipping gives border points the side's exact coordinate. It
  // expects a box from (0, 0) to (Width, Height).
  c.border = p.x == 0 || p.y == 0 || p.x == static_cast<float>(Width) || p.y == static_cast<float>(Height);
  CornersAtKey(static_cast<int>(p.x), true)->push_back(&c);
  return &c;
}

// Keys inside the bucket range use the vector; others go to the overflow map, which serves every
// key when the vector was left empty. With create false the map is not changed and the result may
// be null.
std::pmr::vector<Corner*>* Graph::CornersAtKey(int key, bool create) {
  if (key >= 0 && static_cast<std::size_t>(key) < _cornerBuckets.size()) return &_cornerBuckets[static_cast<std::size_t>(key)];
  if (create) return &_cornerOverflow[key];
  auto it = _cornerOverflow.find(key);
  return it == _cornerOverflow.end() ? nullptr : &it->second;
}

void Graph::AssignCornerElevations() {
  const float size = static_cast<float>(Kelvarin::Hex::Utils::GetSizeFromHexMapSize(_mapSize));
  std::deque<Corner*> queue;
  for (Corner& c : corners) {
    // Maps the position to -1..1 for the shape test: with size 100, x = 75 becomes 0.5.
    const Point q{static_cast<float>(2.0 * (static_cast<double>(c.point.x / size) - 0.5)),
                  static_cast<float>(2.0 * (static_cast<double>(c.point.y / size) - 0.5))};
    c.water = !inside(q);
  }
  for (Corner& c : corners) {
    if (c.border) {
      c.elevation = 0;
      queue.push_back(&c);
    } else {
      c.elevation = std::numeric_limits<float>::infinity();
    }
  }
  // Relaxes outward from the border, queuing a corner again whenever a cheaper path is found. A
  // step costs 1.01 between two land corners and 0.01 otherwise, so a land corner next to the
  // border's water gets 0.01 and the next land corner 1.02. A corner with no path from the border
  // stays infinite until RedistributeElevations replaces it.
  while (!queue.empty()) {
    Corner* c = queue.front();
    queue.pop_front();
    for (Corner* s : c->adjacent) {
      // Water corners add only a little, so lakes stay flat and the land climbs from them.
      float e = c->elevation + 0.01f;
      if (!c->water && !s->water) e += 1.0f;
      if (e < s->elevation) {
        s->elevation = e;
        queue.push_back(s);
      }
    }
  }
}

void Graph::AssignOceanCoastAndLand(float lakeThreshold) {
  std::deque<Center*> queue;
  for (Center& p : centers) {
    int numWater = 0;
    for (Corner* q : p.corners) {
      if (q->border) {
        p.border = true;
        p.ocean = true;
        q->water = true;
        queue.push_back(&p);
      }
      if (q->water) ++numWater;
    }
    // With 6 corners and a threshold of 0.3 the limit is 1.8, so two water corners make a polygon
    // water. One without corners also counts as water.
    p.water = p.ocean || static_cast<float>(p.corners.size()) * lakeThreshold <= static_cast<float>(numWater);
  }
  // Sea spreads through adjoining water polygons only; water it does not reach remains a lake. The
  // flag is set before queuing, so the flood does not revisit a polygon.
  while (!queue.empty()) {
    Center* p = queue.front();
    queue.pop_front();
    for (Center* r : p->neighbors) {
      if (r->water && !r->ocean) {
        r->ocean = true;
        queue.push_back(r);
      }
    }
  }
  for (Center& p : centers) {
    bool oceanNeighbour = false, landNeighbour = false;
    for (Center* r : p.neighbors) {
      oceanNeighbour = oceanNeighbour || r->ocean;
      landNeighbour = landNeighbour || !r->water;
    }
    // The polygon's own kind is not tested, so a sea polygon beside land can be coast too.
    p.coast = oceanNeighbour && landNeighbour;
  }
  for (Corner& q : corners) {
    std::size_t numOcean = 0, numLand = 0;
    for (Center* p : q.touches) {
      if (p->ocean) ++numOcean;
      if (!p->water) ++numLand;
    }
    q.ocean = numOcean == q.touches.size();
    q.coast = numOcean > 0 && numLand > 0;
    // Replaces the flags set from the island shape. A corner touching two land polygons and a lake
    // becomes water; with sea in place of the lake it is coast and, off the border, not water.
    q.water = q.border || (numLand != q.touches.size() && !q.coast);
  }
}

// Lake corners are included, since only sea and coast are left out. The pointers allow the callers
// to sort without moving the corners themselves.
std::vector<Corner*> Graph::LandCorners() {
  std::vector<Corner*> out;
  for (Corner& q : corners)
    if (!q.ocean && !q.coast) out.push_back(&q);
  return out;
}

void Graph::RedistributeElevations() {
  // Reshapes the elevations so that low land is common and peaks are rare.
  constexpr float kSqrtScale = 1.0488088f;  // sqrt(1.1) in single precision
  std::vector<Corner*> land = LandCorners();
  std::sort(land.begin(), land.end(), [](const Corner* a, const Corner* b) { return a->elevation < b->elevation; });
  for (std::size_t i = 0; i < land.size(); ++i) {
    const float y = Rank(i, land.size());
    // Only the rank counts, not the raw elevation: rank 0 gives 0, 0.5 gives about 0.31, 0.75
    // about 0.52, and 1 would give 1.05, hence the cap.
    const float x = kSqrtScale - std::sqrt((1.0f - y) * 1.1f);
    land[i]->elevation = std::min(x, 1.0f);
  }
  for (Corner& q : corners)
    if (q.ocean || q.coast) q.elevation = 0;
}

void Graph::AssignPolygonElevations() {
  for (Center& p : centers) {
    float sum = 0;
    for (Corner* q : p.corners) sum += q->elevation;
    p.elevation = p.corners.empty() ? 0.0f : sum / static_cast<float>(p.corners.size());
  }
}

// Needs the final elevations, in which sea and coast are 0. On a tie the later neighbour wins, and
// a corner lower than all its neighbours points to itself.
void Graph::CalculateDownslopes() {
  for (Corner& q : corners) {
    Corner* r = &q;
    for (Corner* s : q.adjacent)
      if (s->elevation <= r->elevation) r = s;
    q.downslope = r;
  }
}

void Graph::CalculateWatersheds() {
  for (Corner& q : corners) {
    q.watershed = &q;
    if (!q.ocean && !q.coast) q.watershed = q.downslope;
  }
  // Each pass carries the coast corner further up the slope: if a drains to b and b to coast
  // corner c, a's watershed goes from b to c. A corner in a hollow never gets a coast watershed
  // and sets changed every time, so the limit of 100 ends the loop.
  for (int pass = 0; pass < 100; ++pass) {
    bool changed = false;
    for (Corner& q : corners) {
      if (!q.ocean && !q.coast && !q.watershed->coast) {
        Corner* r = q.downslope->watershed;
        if (!r->ocean) q.watershed = r;
        changed = true;
      }
    }
    if (!changed) break;
  }
  for (Corner& q : corners) q.watershed->watershed_size += 1;
}

void Graph::CreateRivers() {
  if (Width + Height < 4 || corners.empty()) return;
  const int attempts = (Width + Height) / 4;
  const double last = static_cast<double>(corners.size()) - 1;
  for (int i = 0; i < attempts; ++i) {
    Corner* q = &corners[static_cast<std::size_t>(rnd.NextIntRange(0, last))];
    const double e = q->elevation;
    // A rejected start uses up its attempt, so there can be fewer rivers than attempts. The limits
    // admit land ranks from about 0.49 to 0.98.
    if (q->ocean || e < 0.3 || e > 0.9) continue;
    // Land corners never neighbour ocean corners (the flood has made every water polygon
    // around them ocean), so the walk meets the coast before it could reach the sea.
    while (!q->coast) {
      Corner* down = q->downslope;
      if (down == q) break;
      if (Edge* edge = lookupEdgeFromCorner(q, down)) edge->river += 1;
      // Both ends are counted at each step, so corners along the way gain 2 per river and the
      // first and last gain 1. AssignCornerMoisture scales these counts.
      q->river += 1;
      down->river += 1;
      q = down;
    }
  }
}

// Expects two different corners: with q equal to s the first edge would match, and CreateRivers
// stops before asking that.
Edge* Graph::lookupEdgeFromCorner(const Corner* q, const Corner* s) {
  for (Edge* e : q->protrudes)
    if (e->v0 == s || e->v1 == s) return e;
  return nullptr;
}

void Graph::AssignCornerMoisture() {
  std::deque<Corner*> queue;
  for (Corner& q : corners) {
    if ((q.water || q.river > 0) && !q.ocean) {
      // A count of 2 gives 0.4, and the cap of 3 is reached at 15. The river count takes
      // precedence over the lake value of 1.
      q.moisture = q.river > 0 ? std::min(3.0f, static_cast<float>(q.river) * 0.2f) : 1.0f;
      queue.push_back(&q);
    } else {
      q.moisture = 0;
    }
  }
  while (!queue.empty()) {
    Corner* q = queue.front();
    queue.pop_front();
    for (Corner* r : q->adjacent) {
      const float m = q->moisture * 0.9f;
      if (m > r->moisture) {
        r->moisture = m;
        queue.push_back(r);
      }
    }
  }
  // Set after the spread, so that the sea does not act as a source of moisture for the land.
  for (Corner& q : corners)
    if (q.ocean || q.coast) q.moisture = 1.0f;
}

void Graph::RedistributeMoisture() {
  std::vector<Corner*> land = LandCorners();
  std::sort(land.begin(), land.end(), [](const Corner* a, const Corner* b) { return a->moisture < b->moisture; });
  // Spreads land moisture evenly over 0 to 1, whatever the raw values were: the driest corner gets
  // 0 and the wettest 1.
  for (std::size_t i = 0; i < land.size(); ++i) land[i]->moisture = Rank(i, land.size());
}

void Graph::AssignPolygonMoisture() {
  for (Center& p : centers) {
    float sum = 0;
    for (Corner* q : p.corners) {
      if (q->moisture > 1.0f) q->moisture = 1.0f;
      sum += q->moisture;
    }
    p.moisture = p.corners.empty() ? 0.0f : sum / static_cast<float>(p.corners.size());
  }
}

}  // namespace Kelvarin::Shared::Hex::Generator::Map
