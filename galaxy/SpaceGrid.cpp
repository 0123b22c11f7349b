/*
 * Keeps the galaxy's places under lattice keys, finds them by position, ray, direction or area,
 * and searches ways along the routes between them. Single-place lookups all end in the one by
 * column and row, which gives null for an empty spot. A search keeps its marks inside the places
 * and takes its order from the bucket queue, so a grid can run one search at a time. FindPath
 * clears the old path, searches, then follows the pathFrom links back to build the ribbon.
 */
#include "galaxy/SpaceGrid.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Physics.h"
#include "engine/Renderers.h"
#include "galaxy/SpaceGridChunk.h"
#include "galaxy/SpaceRecords.h"
#include "model/enums/SpaceEnums.h"

namespace Kelvarin::Game::Space {

using Engine::Vec3;

namespace {

// Float to int the way the lattice arithmetic wants it: toward zero, and held inside a
// range no sum below can leave, so a point far off the plane cannot overflow anything.
std::int64_t Truncate(float v) {
  if (!std::isfinite(v)) return 0;
  constexpr float kLimit = 1e12f;
  return static_cast<std::int64_t>(std::clamp(v, -kLimit, kLimit));
}

// The column of axial (X, Z): X + Z/2, brought into 0..99999 as the lattice wraps.
std::int64_t ColumnOf(std::int64_t x, std::int64_t z) { return (x + z * cellCountX + z / 2) % cellCountX; }

}  // namespace

ChunkKey ChunkKeyOf(Vec3 p) {
  // Each axis is cut to its chunk's origin, then both are packed into one number: (2000, 0, 1500)
  // lies in the chunk at x 1024, z 1024, so its key is 1024 * 100000 + 1024 = 102401024.
  // RefreshObjects packs its origins the same way, and the two must agree.
  return Truncate(p.z / gridChunkSize) * gridChunkSize * cellCountX + Truncate(p.x / gridChunkSize) * gridChunkSize;
}

// The chunk key is worked out once, so moving worldPosition later would leave it stale.
Place::Place(int x, int z, Vec3 position) : xPos(x), zPos(z), worldPosition(position), chunkKey(ChunkKeyOf(position)) {}

// The route keeps plain pointers to its ends, so both places must outlive it. The grid allocates
// each place separately, which keeps its address fixed while the map grows.
std::shared_ptr<SpaceRoute> SpaceRoute::Make(int id, Place& p1, Place& p2) {
  auto r = std::make_shared<SpaceRoute>();
  r->id = id;
  r->place1 = &p1;
  r->place2 = &p2;
  const Vec3 a = p1.worldPosition, b = p2.worldPosition;
  r->distance = static_cast<int>(std::sqrt(static_cast<double>(b.x - a.x) * (b.x - a.x) +
                                           static_cast<double>(b.z - a.z) * (b.z - a.z)));
  r->segment = Geom::Segment2D(a.x, a.z, b.x, b.z);
  p1.routes.push_back(r);
  p2.routes.push_back(r);
  return r;
}

// ---- priority queue ----

Place*& PlacePriorityQueue::Head(std::int64_t p) {
  if (p < kDenseBuckets) {
    if (static_cast<std::int64_t>(list_.size()) <= p) list_.resize(static_cast<std::size_t>(p) + 1, nullptr);
    return list_[static_cast<std::size_t>(p)];
  }
  return overflow_[p];
}

// The bucket follows from the place's distance and heuristic at this moment, so both must be set
// first. A place has a single chain link and can be queued just once; Change moves it.
void PlacePriorityQueue::Enqueue(Place& place) {
  ++count_;
  const std::int64_t p = std::max<std::int64_t>(0, place.SearchPriority());
  if (p < minimum_) minimum_ = p;
  Place*& head = Head(p);
  place.nextWithSamePriority = head;
  head = &place;
}

// The count drops before anything is found, so callers check Count() first. The scan leaves
// minimum_ at the bucket it used, which spares the next call the empty ones below.
Place* PlacePriorityQueue::Dequeue() {
  --count_;
  const auto dense = static_cast<std::int64_t>(list_.size());
  for (std::int64_t p = std::max<std::int64_t>(0, minimum_); p < dense; ++p) {
    Place*& head = list_[static_cast<std::size_t>(p)];
    if (head) {
      Place* current = head;
      head = current->nextWithSamePriority;
      minimum_ = p;
      return current;
    }
  }
  minimum_ = dense;
  while (!overflow_.empty()) {
    auto it = overflow_.begin();
    if (!it->second) {
      overflow_.erase(it);
      continue;
    }
    Place* current = it->second;
    it->second = current->nextWithSamePriority;
    minimum_ = it->first;
    if (!it->second) overflow_.erase(it);
    return current;
  }
  return nullptr;
}

// Call this after the distance has changed, with the priority from before: the place still hangs
// in the old bucket, while Enqueue reads the new priority.
void PlacePriorityQueue::Change(Place& place, std::int64_t oldPriority) {
  oldPriority = std::max<std::int64_t>(0, oldPriority);
  Place** link = nullptr;
  if (oldPriority < kDenseBuckets) {
    if (oldPriority < static_cast<std::int64_t>(list_.size())) link = &list_[static_cast<std::size_t>(oldPriority)];
  } else if (auto it = overflow_.find(oldPriority); it != overflow_.end()) {
    link = &it->second;
  }
  while (link && *link && *link != &place) link = &(*link)->nextWithSamePriority;
  // The link is either the bucket's head or another place's next pointer, and both are unhooked
  // alike. Enqueue overwrites the place's own next pointer, so this must come first.
  if (link && *link == &place) *link = place.nextWithSamePriority;
  if (oldPriority >= kDenseBuckets)
    if (auto it = overflow_.find(oldPriority); it != overflow_.end() && !it->second) overflow_.erase(it);
  Enqueue(place);
  // The place was already counted, so the increment in Enqueue is taken back.
  --count_;
}

void PlacePriorityQueue::Clear() {
  list_.clear();
  overflow_.clear();
  count_ = 0;
  minimum_ = std::numeric_limits<std::int64_t>::max();
}

// ---- grid ----

void SpaceGrid::OnCreate() { instance_ = this; }


Place* SpaceGrid::AddPlace(int id, int x, int z) {
  if (!OnLattice(x, z)) return nullptr;
  const PlaceKey key = MakePlaceKey(x, z);
  if (places.contains(key)) return nullptr;
  const Vec3 position = GetPositionFromCoordinates(x, z);
  auto place = std::make_unique<Place>(x, z, position);
  place->id = id;
  // Hex coordinates of the point, not the column and row in xPos and zPos; the search's heuristic
  // measures with these.
  place->coordinates = GetCoordinatesFromPosition(position);
  Place* p = place.get();
  places.emplace(key, std::move(place));
  placeOrder_.push_back(p);
  chunkIndex_.clear();
  chunkIndexBuilt_ = false;
  return p;
}

Place* SpaceGrid::GetPlace(std::int64_t xPos, std::int64_t zPos) const {
  // The check must come before the key is made: column 100000 of row 0 would pack to the same key
  // as column 0 of row 1.
  if (!OnLattice(xPos, zPos)) return nullptr;
  auto it = places.find(MakePlaceKey(xPos, zPos));
  return it == places.end() ? nullptr : it->second.get();
}

Place* SpaceGrid::GetPlace(Vec3 position) const {
  const Hex::HexCoordinates c = GetCoordinatesFromPosition(position);
  const std::int64_t z = c.Z();
  // Rows end at the lattice's edge, while ColumnOf wraps the column: axial (-3, 8) gives (-3 +
  // 800000 + 4) % 100000, which is column 1.
  if (z < 0 || z > maxCellZ) return nullptr;
  return GetPlace(ColumnOf(c.X(), z), z);
}

Place* SpaceGrid::GetPlace(const Place& place, Hex::HexDirection direction) const {
  // The offsets fall short of the neighbour's centre but land in its hexagon: east moves 15 of the
  // 17.32 between columns.
  return GetPlace(GetPosition(place.worldPosition, direction));
}

Place* SpaceGrid::GetPlace(const Engine::Ray& ray) const {
  Engine::RaycastHit hit;
  if (!GetObject().GetEngine().GetPhysics().Raycast(ray, hit)) return nullptr;
  return GetPlace(hit.point);
}

Place* SpaceGrid::GetPlaceNew(Vec3 position) const {
  const Vec3 p = GetTransform().InverseTransformPoint(position);
  // Row and column are cut off, not rounded to the nearest hexagon. Even rows add half a column so
  // that a cell is centred on its place; odd rows already stand half a column east. At (10, 0, 31)
  // the row is 2 and the column is 18.66 / 17.32, cut to 1.
  const std::int64_t z = Truncate(p.z / kRowStep);
  const std::int64_t x = (z % 2 != 0) ? Truncate(p.x / kColumnStep) : Truncate((p.x + 8.660254f) / kColumnStep);
  Engine::Log& log = GetObject().GetEngine().GetLog();
  log.Info("Clicked At (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + ")");
  log.Info("Clicked At " + std::to_string(x) + " / " + std::to_string(z));
  return GetPlace(x, z);
}

Vec3 SpaceGrid::GetPosition(Vec3 c, Hex::HexDirection direction) {
  switch (direction) {
    case Hex::HexDirection::NE: return {c.x + 10, 0, c.z + 10};
    case Hex::HexDirection::E: return {c.x + 15, 0, c.z};
    case Hex::HexDirection::SE: return {c.x + 10, 0, c.z - 10};
    case Hex::HexDirection::SW: return {c.x - 10, 0, c.z - 10};
    case Hex::HexDirection::W: return {c.x - 15, 0, c.z};
    case Hex::HexDirection::NW: return {c.x - 10, 0, c.z + 10};
  }
  return Vec3::Zero();
}

Vec3 SpaceGrid::GetPositionFromCoordinates(int x, int z) {
  // Half of z as a float less z / 2 as an integer leaves 0 in even rows and 0.5 in odd ones.
  // Column 2 of row 3 lies at x 2.5 * 17.32 = 43.3, z 45.
  return {(static_cast<float>(x) + static_cast<float>(z) * 0.5f - static_cast<float>(z / 2)) * kColumnStep, 0,
          static_cast<float>(z) * kRowStep};
}

Hex::HexCoordinates SpaceGrid::GetCoordinatesFromPosition(Vec3 position) const {
  return Hex::HexCoordinates::FromPosition(GetTransform().InverseTransformPoint(position));
}

std::vector<Hex::HexCoordinates> SpaceGrid::GetNeighborsCoordinates(const Place* place) {
  if (!place) return {};
  return GetNeighborsCoordinates(Hex::HexCoordinates(place->xPos, place->zPos));
}

std::vector<Hex::HexCoordinates> SpaceGrid::GetNeighborsCoordinates(Hex::HexCoordinates c) {
  const int x = c.x, z = c.z;
  // Odd rows stand half a column east, so the neighbours above and below are in columns x and x +
  // 1, against x - 1 and x for even rows. Positions off the lattice are returned too; GetPlace
  // drops them later.
  if (z % 2 != 0)
    return {{x + 1, z + 1}, {x + 1, z}, {x + 1, z - 1}, {x, z - 1}, {x - 1, z}, {x, z + 1}};
  return {{x, z + 1}, {x + 1, z}, {x, z - 1}, {x - 1, z - 1}, {x - 1, z}, {x - 1, z + 1}};
}

// Spreads ring by ring over positions, not places, so an empty spot does not hide what lies behind
// it. A radius of 2 visits 1 + 6 + 12 = 19 positions.
std::vector<Place*> SpaceGrid::GetPlacesInRadius(Place* center, int radius, bool includeCenter) const {
  std::vector<Place*> result;
  if (!center) return result;
  result.push_back(center);
  std::vector<Hex::HexCoordinates> visitedOrder{{center->xPos, center->zPos}};
  if (radius >= 1) {
    std::set<std::pair<int, int>> visited{{center->xPos, center->zPos}};
    std::vector<Hex::HexCoordinates> ring;
    for (Hex::HexCoordinates n : GetNeighborsCoordinates(visitedOrder.front()))
      if (visited.insert({n.x, n.z}).second) {
        ring.push_back(n);
        visitedOrder.push_back(n);
      }
    for (int r = 2; r <= radius; ++r) {
      std::vector<Hex::HexCoordinates> next;
      for (Hex::HexCoordinates p : ring)
        for (Hex::HexCoordinates n : GetNeighborsCoordinates(p))
          if (visited.insert({n.x, n.z}).second) {
            next.push_back(n);
            visitedOrder.push_back(n);
          }
      ring = std::move(next);
    }
  }
  for (Hex::HexCoordinates c : visitedOrder)
    if (Place* p = GetPlace(c.x, c.z); p && std::find(result.begin(), result.end(), p) == result.end())
      result.push_back(p);
  if (!includeCenter) result.erase(result.begin());
  return result;
}

std::vector<Place*> SpaceGrid::GetPlacesInRectangle(Vec3 center, float radius) const {
  std::vector<Place*> result;
  const Vec3 a{center.x - radius, 0, center.z + radius * 0.5f};
  const Vec3 b{a.x + 2 * radius, 0, a.z - 2 * radius};
  // The corners' columns are kept unwrapped and each column is wrapped on its own, so a
  // rectangle over the first (or last) column reaches the places on its other side
  // instead of coming out empty.
  auto column = [](Vec3 corner, std::int64_t& row) {
    const Hex::HexCoordinates c = Hex::HexCoordinates::FromPosition(corner);
    row = c.Z();
    return static_cast<std::int64_t>(c.X()) + c.Z() / 2;
  };
  std::int64_t rowA = 0, rowB = 0;
  const std::int64_t colA = column(a, rowA), colB = column(b, rowB);
  if (colB < colA) return result;
  const std::int64_t lastCol = std::min<std::int64_t>(colB, colA + cellCountX - 1);
  const std::int64_t rowLow = std::max<std::int64_t>(rowB, 0), rowHigh = std::max<std::int64_t>(rowA, 0);
  for (std::int64_t c = colA; c <= lastCol; ++c) {
    // A negative column has a negative remainder in C++, hence the second step: -2 becomes 99998.
    const std::int64_t wrapped = ((c % cellCountX) + cellCountX) % cellCountX;
    for (std::int64_t r = rowLow; r <= rowHigh; ++r)
      if (Place* p = GetPlace(wrapped, r)) result.push_back(p);
  }
  return result;
}

bool SpaceGrid::IsRouteIntersectingOtherRoutes(const SpaceRoute& route) const {
  const Vec3 mid = (route.place1->worldPosition + route.place2->worldPosition) * 0.5f;
  std::set<const SpaceRoute*> seen;
  // Only routes with an end in this rectangle are compared. Each is listed at both ends, so the
  // set skips repeats, and routes sharing an end with this one do not count as crossing.
  for (Place* p : GetPlacesInRectangle(mid, 100))
    for (const auto& other : p->routes) {
      const SpaceRoute* o = other.get();
      if (o == &route || !seen.insert(o).second) continue;
      if (o->place1 == route.place1 || o->place1 == route.place2 || o->place2 == route.place1 ||
          o->place2 == route.place2)
        continue;
      if (Geom::Segment2D::IsIntersecting(route.segment.p1, route.segment.p2, o->segment.p1, o->segment.p2))
        return true;
    }
  return false;
}

// ---- route search ----

bool SpaceGrid::Search(Place& fromPlace, Place& toPlace, int speed) {
  // Two numbers per search keep older marks below both: the first search uses 2 for reached and 3
  // for taken out, the next 4 and 5.
  searchFrontierPhase += 2;
  currentPathFrom = &fromPlace;
  currentPathTo = &toPlace;
  if (!searchFrontier)
    searchFrontier = std::make_unique<PlacePriorityQueue>();
  else
    searchFrontier->Clear();
  const int phase = searchFrontierPhase;
  // A speed of 0 counts every step in the same turn: distances are plain sums.
  auto turnOf = [speed](std::int64_t d) { return speed > 0 ? (d - 1) / speed : 0; };

  fromPlace.searchPhase = phase;
  fromPlace.distance = 0;
  fromPlace.cost = 0;
  searchFrontier->Enqueue(fromPlace);
  while (searchFrontier->Count() > 0) {
    Place* current = searchFrontier->Dequeue();
    if (!current) break;
    current->searchPhase += 1;
    // Being reached is not enough to stop: a shorter way may still turn up while the goal waits in
    // the queue.
    if (current == &toPlace) {
      currentPathExists = true;
      return true;
    }
    const std::int64_t currentTurn = turnOf(current->distance);
    for (const auto& route : current->routes) {
      Place* neighbor = route->Other(*current);
      if (!neighbor || neighbor->searchPhase > phase) continue;
      // The goal is tested like any neighbour, so one that may not be entered is not found; the
      // start is not tested.
      if (neighbor->visibility != PlaceVisibilityEnum::CanExplore && neighbor->visibility != PlaceVisibilityEnum::Visible)
        continue;
      neighbor->cost = route->distance;
      std::int64_t d = current->distance + route->distance;
      const std::int64_t turn = turnOf(d);
      // A route that does not fit into the current turn starts afresh in a later one. At speed
      // 100, 80 travelled plus a route of 30 makes 110, which is turn 1, so the distance becomes
      // 100 + 30 = 130.
      if (turn > currentTurn) d = turn * speed + route->distance;
      if (neighbor->searchPhase < phase) {
        neighbor->searchPhase = phase;
        neighbor->distance = d;
        neighbor->pathFrom = current;
        // Lattice steps measured straight, without the ring's column wrap: a route is a
        // straight line that never wraps, and an estimate that jumps where the wrap sets
        // in is no longer consistent, so the search would settle places too early and
        // return a dearer route.
        neighbor->searchHeuristic = neighbor->coordinates.DistanceTo(toPlace.coordinates, Hex::HexWrap{});
        searchFrontier->Enqueue(*neighbor);
      } else if (d < neighbor->distance) {
        const std::int64_t oldPriority = neighbor->SearchPriority();
        neighbor->distance = d;
        neighbor->pathFrom = current;
        searchFrontier->Change(*neighbor, oldPriority);
      }
    }
  }
  currentPathExists = false;
  return false;
}

bool SpaceGrid::FindPath(Place& fromPlace, Place& toPlace, int movePoints, bool showUI) {
  // Must run before Search, because it also resets the two ends that Search sets.
  ClearPath();
  const bool exists = Search(fromPlace, toPlace, movePoints);
  currentPathExists = exists;
  if (exists && showUI) {
    std::vector<Vec3> points;
    // The links lead from goal to start, so the points are reversed below. The walk stops by
    // comparing with the start, whose own pathFrom may be left from an earlier search. Equal ends
    // give one point, and no ribbon is shown.
    for (Place* p = currentPathTo; p && p != currentPathFrom; p = p->pathFrom)
      points.push_back({p->worldPosition.x, 1, p->worldPosition.z});
    points.push_back({currentPathFrom->worldPosition.x, 1, currentPathFrom->worldPosition.z});
    std::reverse(points.begin(), points.end());
    routeSelectedLine = std::move(points);
    routeSelectedLineWidth = 5;
    DrawPathLine();
  }
  return exists;
}

void SpaceGrid::ClearPath() {
  // A failed search draws nothing but leaves both ends set, so those are reset in either case.
  if (currentPathExists) {
    routeSelectedLine.clear();
    currentPathExists = false;
    DrawPathLine();
  }
  currentPathFrom = nullptr;
  currentPathTo = nullptr;
}

void SpaceGrid::DrawPathLine() {
  Engine::Object* line = routeSelectedLineObj.Get();
  if (routeSelectedLine.size() < 2) {
    if (line) line->SetActive(false);
    return;
  }
  if (!line) {
    // In galaxy coordinates under the grid, like the chunks' route ribbons.
    line = &GetObject().GetEngine().CreateObject("Selected Route", &GetObject());
    line->AddComponent<Engine::MeshFilter>();
    auto& r = line->AddComponent<Engine::MeshRenderer>();
    if (pathMaterial) r.SetSharedMaterial(pathMaterial);
    routeSelectedLineObj = Engine::ObjectHandle(*line);
  }
  line->GetComponent<Engine::MeshFilter>()->SetSharedMesh(std::make_shared<Engine::Mesh>(
      SpaceGridChunk::LineMesh(routeSelectedLine, pathWidth * routeSelectedLineWidth, pathColor)));
  line->SetActive(true);
}

float SpaceGrid::Pow3Constrained(float x) {
  const float d = x - 0.5f;
  // The curve is flat around the middle: 0.5 stays 0.5, 0.75 gives 0.5625 and 1 gives 1.
  return std::clamp(4 * d * d * d + 0.5f, 0.0f, 1.0f);
}

// Passes zero and the seven smallest denormals on either side; a merely small value such as 1e-30
// does not pass.
bool SpaceGrid::Zero(float v) { return std::abs(v) < 8 * std::numeric_limits<float>::denorm_min(); }

float SpaceGrid::Reciprocal(float v) { return Zero(v) ? 0 : 1 / v; }

}  // namespace Kelvarin::Game::Space
