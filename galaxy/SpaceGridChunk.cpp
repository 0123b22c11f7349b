/*
 * Builds scene objects for the part of the galaxy in view, one square of 1024 units at a time, and
 * removes them when the view moves on. RefreshObjects first creates the missing chunks, then
 * destroys those that Cross no longer finds in the rectangle. Init starts a routine that spreads a
 * chunk's stars, routes and ships over several frames, so Destroy can come while it is still
 * loading; the isDestroying flag links the two. Places and ships hold handles to their models,
 * which Destroy clears for the next view.
 */
#include "galaxy/SpaceGridChunk.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <unordered_set>

#include "engine/Engine.h"
#include "engine/Renderers.h"
#include "galaxy/SpaceRecords.h"
#include "model/services/Utils.h"
#include "model/enums/SpaceEnums.h"

namespace Kelvarin::Game::Space {

using Engine::Vec2;
using Engine::Vec3;

namespace {

std::int64_t Truncate(float v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<std::int64_t>(std::clamp(v, -1e12f, 1e12f));
}

// Chunk origins are world points: they are held to the galaxy plane's world extent,
// not to the lattice's column and row counts.
std::int64_t ClampX(std::int64_t v) { return std::clamp<std::int64_t>(v, 0, kWorldMaxX); }
std::int64_t ClampZ(std::int64_t v) { return std::clamp<std::int64_t>(v, 0, kWorldMaxZ); }

// Is there a point lo + k x 1024 (k >= 0) inside [a, b]?
bool SampleIn(std::int64_t lo, std::int64_t a, std::int64_t b) {
  const std::int64_t from = std::max(a, lo);
  if (from > b) return false;
  // Rounds up to the first sample not below the range. With lo 100 and the range 1024 to 2047, k
  // is (924 + 1023) / 1024 = 1 and the sample 1124 lies inside; for 1200 to 1300 it is 2148, too
  // far.
  const std::int64_t k = (from - lo + gridChunkSize - 1) / gridChunkSize;
  return lo + k * gridChunkSize <= b;
}

void AddMeshObject(Engine::Object& o, Engine::Mesh mesh, const std::shared_ptr<Engine::Material>& material) {
  o.AddComponent<Engine::MeshFilter>().SetSharedMesh(std::make_shared<Engine::Mesh>(std::move(mesh)));
  auto& r = o.AddComponent<Engine::MeshRenderer>();
  if (material) r.SetSharedMaterial(material);
}

}  // namespace

// ---- the grid's chunk operations ----

void SpaceGrid::RefreshObjects(Vec3 bottomLeft, Vec3 topLeft, Vec3 bottomRight, Vec3 topRight, int extraChunk) {
  const std::int64_t extra = static_cast<std::int64_t>(extraChunk) * gridChunkSize;
  // The four points need not form a rectangle, so the outermost value on each side is taken. Each
  // extra chunk widens the area by 1024 on every side.
  RefreshObjects(Truncate(std::min(bottomLeft.x, topLeft.x)) - extra, Truncate(std::min(bottomLeft.z, bottomRight.z)) - extra,
                 Truncate(std::max(bottomRight.x, topRight.x)) + extra, Truncate(std::max(topLeft.z, topRight.z)) + extra);
}

void SpaceGrid::RefreshObjects(std::int64_t minX, std::int64_t minZ, std::int64_t maxX, std::int64_t maxZ) {
  Engine::Engine& engine = GetObject().GetEngine();
  for (auto [x, z] : GetChunkKeys(minX, minZ, maxX, maxZ)) {
    const ChunkKey key = x + static_cast<ChunkKey>(z) * cellCountX;
    // An entry whose handle has gone empty does not count, and its chunk is made anew.
    if (auto it = gridChunks.find(key); it != gridChunks.end() && it->second) continue;
    Engine::Object& o = engine.CreateObject(std::to_string(key), allChunkObj.Get());
    auto& chunk = o.AddComponent<SpaceGridChunk>();
    chunk.grid = this;
    gridChunks[key] = &chunk;
    chunk.Init(x, z);
    engine.GetLog().Info("Chunk " + o.Name() + " added");
  }
  for (auto it = gridChunks.begin(); it != gridChunks.end();) {
    SpaceGridChunk* chunk = it->second.Get();
    if (chunk && chunk->Cross(minX, minZ, maxX, maxZ)) {
      ++it;
      continue;
    }
    it = gridChunks.erase(it);
    if (!chunk) continue;
    // The name is copied for the log before Destroy hands the object to the engine.
    const std::string name = chunk->GetObject().Name();
    chunk->Destroy();
    engine.GetLog().Info("Chunk " + name + " destroyed");
  }
}

std::vector<std::pair<int, int>> SpaceGrid::GetChunkKeys(std::int64_t minX, std::int64_t minZ, std::int64_t maxX,
                                                         std::int64_t maxZ) {
  std::vector<std::pair<int, int>> keys;
  std::set<std::pair<int, int>> seen;
  // The walk goes on from the clamped value, so a minimum far below 0 costs one step, not
  // thousands: from -1000000 it goes to 0 and then to 1024.
  for (std::int64_t x = minX / gridChunkSize * gridChunkSize; x <= maxX;) {
    const std::int64_t xc = ClampX(x);
    const int column = static_cast<int>(xc / gridChunkSize * gridChunkSize);
    for (std::int64_t z = minZ / gridChunkSize * gridChunkSize; z <= maxZ;) {
      const std::int64_t zc = ClampZ(z);
      const std::pair<int, int> origin{column, static_cast<int>(zc / gridChunkSize * gridChunkSize)};
      // The last step before the plane's edge can repeat an origin: after 1731584 the walk is held
      // to 1732050, which belongs to the same chunk, and the set drops it.
      if (seen.insert(origin).second) keys.push_back(origin);
      if (zc == kWorldMaxZ) break;
      z = zc + gridChunkSize;
    }
    // Needed to end the loop: past the edge, x would be clamped to the same value again and never
    // exceed a larger maxX.
    if (xc == kWorldMaxX) break;
    x = xc + gridChunkSize;
  }
  return keys;
}

// Builds a text key with each origin padded to five digits, so (3000, 500) gives 0204800000. The
// chunk map uses the numeric key instead.
std::string SpaceGrid::GetChunkKey(int xPos, int zPos) {
  auto part = [](int v) {
    std::string s = std::to_string(v / gridChunkSize * gridChunkSize);
    const bool negative = !s.empty() && s[0] == '-';
    std::string digits = negative ? s.substr(1) : s;
    if (digits.size() < 5) digits.insert(0, 5 - digits.size(), '0');
    return (negative ? "-" : "") + digits;
  };
  return part(xPos) + part(zPos);
}

std::vector<Place*> SpaceGrid::GetPlacesForChunk(ChunkKey chunkKey) const {
  if (!chunkIndexBuilt_) {
    chunkIndex_.clear();
    for (Place* p : placeOrder_) chunkIndex_[p->chunkKey].push_back(p);
    chunkIndexBuilt_ = true;
  }
  auto it = chunkIndex_.find(chunkKey);
  // Returned as a copy, which LoadObjects relies on: it walks the list over many frames, and
  // AddPlace may clear the index in between.
  return it == chunkIndex_.end() ? std::vector<Place*>{} : it->second;
}

std::vector<SolarSystem*> SpaceGrid::GetSolarSystemsForChunk(ChunkKey chunkKey) const {
  std::vector<SolarSystem*> out;
  for (const auto& [id, ss] : solarSystems)
    if (ss->place && ss->place->chunkKey == chunkKey) out.push_back(ss.get());
  return out;
}

std::shared_ptr<SolarSystem> SpaceGrid::AddSolarSystem(int id, SpaceGridChunk& chunk, Place& place) {
  Engine::Engine& engine = GetObject().GetEngine();
  const SpaceData* data = SpaceData::instance.get();
  if (!data || data->starTypes.empty() || data->starTypes.front().prefabs3D.empty()) return nullptr;
  Engine::ObjectHandle model = engine.Instantiate(data->starTypes.front().prefabs3D.front(), place.worldPosition,
                                                  Engine::Quat::Identity(), &chunk.GetObject());
  if (!model) return nullptr;
  auto ss = std::make_shared<SolarSystem>();
  ss->id = id;
  ss->objectType = SpaceObjectTypeEnum::SolarSystem;
  ss->starType = SpaceData::StarTypeOf(StarTypeEnum::RedStar);
  ss->sceneObject = model;
  // The model already exists when the id proves to be taken, so it is removed again. The place is
  // linked only after this point and stays unchanged on failure.
  if (!solarSystems.emplace(id, ss).second) {
    engine.Destroy(model.Get());
    return nullptr;
  }
  ss->place = &place;
  place.spaceObject = ss;
  return ss;
}

// ---- the chunk ----

void SpaceGridChunk::Init(int x1, int z1) {
  xMin = x1;
  // Bounds are inclusive: the chunk at 0 ends at 1023 and the next begins at 1024.
  xMax = x1 + gridChunkSize - 1;
  zMin = z1;
  zMax = z1 + gridChunkSize - 1;
  key = x1 + static_cast<ChunkKey>(z1) * cellCountX;
  // Comes last because the routine looks up its places by the key set above.
  StartRoutine(LoadObjects(), "LoadObjects");
}

Engine::Routine SpaceGridChunk::LoadObjects() {
  co_await Engine::NextFrame();
  SpaceGrid* g = Grid();
  if (!g) co_return;
  std::unordered_set<int> routeIds;
  for (Place* place : g->GetPlacesForChunk(key)) {
    place->chunk = this;
    // Recorded before the visibility test, so Destroy also detaches places of which nothing is
    // shown.
    places.push_back(place);
    if (place->visibility != PlaceVisibilityEnum::CanExplore && place->visibility != PlaceVisibilityEnum::Visible)
      continue;
    if (auto* ss = dynamic_cast<SolarSystem*>(place->spaceObject.get())) {
      // A copy, so changes to the place's own list cannot disturb the loop.
      const std::vector<std::shared_ptr<SpaceRoute>> routes = ss->place ? ss->place->routes : place->routes;
      for (const auto& route : routes) {
        // Both ends of a route may lie in this chunk; the set keeps it from being drawn twice
        // here. Another chunk holding one end keeps its own set.
        if (routeIds.contains(route->id)) continue;
        if (isDestroying) co_return;
        if (route->place1->visibility == PlaceVisibilityEnum::Visible ||
            route->place2->visibility == PlaceVisibilityEnum::Visible) {
          PlaceRoute(*route);
          routeIds.insert(route->id);
        }
      }
      if (isDestroying) co_return;
      // A star or ship that cannot be made ends the loading of the whole chunk, not just of this
      // place.
      if (!PlaceSolarSystem(*ss)) co_return;
    }
    const std::vector<std::shared_ptr<SpaceShip>> ships = [&] {
      std::vector<std::shared_ptr<SpaceShip>> v;
      for (const auto& [id, s] : place->spaceShips) v.push_back(s);
      return v;
    }();
    for (const auto& ship : ships) {
      if (isDestroying) co_return;
      if (!PlaceSpaceShip(ship)) co_return;
    }
    // One shown place is built per frame; places skipped above cost no frame.
    co_await Engine::NextFrame();
  }
}

void SpaceGridChunk::Destroy() {
  // Set before anything is removed: the loading routine checks it before making each star, route
  // or ship.
  isDestroying = true;
  Engine::Engine& engine = GetObject().GetEngine();
  for (Place* place : places) {
    place->chunk = nullptr;
    if (place->spaceObject) {
      if (Engine::Object* o = place->spaceObject->sceneObject.Get()) engine.Destroy(o);
      place->spaceObject->sceneObject = nullptr;
    }
    for (auto& [id, ship] : place->spaceShips) {
      if (Engine::Object* o = ship->sceneObject.Get()) engine.Destroy(o);
      // Besides dropping the old model, this resets the slot count in PlaceSpaceShip, which counts
      // ships that have one.
      ship->sceneObject = nullptr;
    }
  }
  for (const Engine::ObjectHandle& h : spaceRoutesObj)
    if (Engine::Object* o = h.Get()) engine.Destroy(o);
  engine.Destroy(&GetObject());
  if (SpaceGrid* g = Grid()) g->chunkDestroyed.fetch_add(1);
}

Engine::Mesh SpaceGridChunk::RouteMesh(const SpaceRoute& route, float width, Engine::Color color) {
  const Vec3 p1 = route.place1->worldPosition, p2 = route.place2->worldPosition;
  const Vec3 d = p2 - p1;
  // The vector is as long as the route before scaling, so width is a fraction of the length: 100
  // units at 0.005 reach 0.5 to each side.
  const Vec3 s{-d.z * width, 0, d.x * width};
  const float length = d.Length();
  const Vec3 dir = length > 0 ? d / length : Vec3::Zero();
  const Vec3 a = length > 10 ? p1 + dir * 10 : p2;
  const Vec3 b = length > 10 ? p2 - dir * 10 : p1;
  const Vec3 m = (p1 + p2) * 0.5f;
  Engine::Mesh mesh("Route " + std::to_string(route.id));
  mesh.SetVertices({p1, a - s, a + s, m - s, m + s, b - s, b + s, p2});
  mesh.SetUv(0, {{0.5f, 0}, {0, 0.1f}, {1, 0.1f}, {0, 0.5f}, {1, 0.5f}, {0, 0.9f}, {1, 0.9f}, {0.5f, 1}});
  // The ribbon is faint at its tips and strongest in the middle; the alpha of the colour passed in
  // is not used.
  const float alpha[] = {0.1f, 0.2f, 0.2f, 0.5f, 0.5f, 0.2f, 0.2f, 0.1f};
  std::vector<Engine::Color> colors;
  for (float al : alpha) colors.push_back({color.r, color.g, color.b, al});
  mesh.SetColors(std::move(colors));
  mesh.SetIndices({0, 2, 1, 2, 3, 1, 2, 4, 3, 5, 3, 4, 5, 4, 6, 7, 5, 6});
  return mesh;
}

Engine::Mesh SpaceGridChunk::LineMesh(const std::vector<Vec3>& points, float width, Engine::Color color) {
  Engine::Mesh mesh("Line");
  if (points.size() < 2) return mesh;
  std::vector<Vec3> v;
  std::vector<std::uint32_t> idx;
  const float half = width * 0.5f;
  for (std::size_t i = 0; i < points.size(); ++i) {
    // An inner point takes its direction from both neighbours, so the two segments share one pair
    // of vertices at a bend; an end point uses its single segment.
    const Vec3 prev = points[i == 0 ? 0 : i - 1], next = points[i + 1 < points.size() ? i + 1 : i];
    Vec3 t = next - prev;
    t.y = 0;
    const float len = t.Length();
    // Coinciding neighbours give no direction, and the ribbon narrows to a point there instead of
    // dividing by zero.
    const Vec3 side = len > 0 ? Vec3{-t.z / len * half, 0, t.x / len * half} : Vec3::Zero();
    v.push_back(points[i] - side);
    v.push_back(points[i] + side);
    if (i > 0) {
      // Each point adds two vertices, so point 1 joins 0 and 1 to 2 and 3 with two triangles.
      const auto k = static_cast<std::uint32_t>(2 * i);
      idx.insert(idx.end(), {k - 2, k - 1, k, k - 1, k + 1, k});
    }
  }
  mesh.SetVertices(std::move(v));
  mesh.SetColors(std::vector<Engine::Color>(mesh.VertexCount(), color));
  mesh.SetIndices(std::move(idx));
  return mesh;
}

void SpaceGridChunk::PlaceRoute(const SpaceRoute& route) {
  SpaceGrid* g = Grid();
  Engine::Object& o = GetObject().GetEngine().CreateObject("Route " + std::to_string(route.id), &GetObject());
  AddMeshObject(o, RouteMesh(route, g ? g->routeWidth : 0.005f, g ? g->routeColor : Engine::Color::White()),
                g ? g->routeMaterial : nullptr);
  spaceRoutesObj.push_back(Engine::ObjectHandle(o));
}

bool SpaceGridChunk::PlaceSolarSystem(SolarSystem& ss) {
  Engine::Engine& engine = GetObject().GetEngine();
  const SpaceData* data = SpaceData::instance.get();
  if (!data || data->starTypes.empty() || data->starTypes.front().prefabs3D.empty()) {
    engine.GetLog().Error("galaxy: the definitions hold no star model");
    return false;
  }
  Place* place = ss.place;
  // A system without a place is passed over and loading goes on, unlike the failures that return
  // false.
  if (!place) return true;
  Engine::ObjectHandle model = engine.Instantiate(data->starTypes.front().prefabs3D.front(), place->worldPosition,
                                                  Engine::Quat::Identity(), &GetObject());
  if (!model) {
    engine.GetLog().Error("galaxy: the star model cannot be made");
    return false;
  }
  // Must be set before the rings, which are attached to this model. Their radii are multiples of
  // circleDistance, as are the ships' distances in PlaceSpaceShip.
  ss.sceneObject = model;
  const int n = static_cast<int>(place->spaceShips.size());
  if (n >= 1)
    for (int k = 1; k <= n / nbShipsPerCircle + 1; ++k) AddCircleRenderer(ss, static_cast<float>(circleDistance * k));
  return true;
}

void SpaceGridChunk::AddCircleRenderer(SolarSystem& ss, float distance) {
  Engine::Object* parent = ss.sceneObject.Get();
  if (!parent || !ss.place) return;
  const Vec3 p = ss.place->worldPosition;
  std::vector<Vec3> points;
  // 32 steps of 11.25 degrees make 360, so the 33rd point repeats the first and closes the ring.
  for (int i = 0; i <= 32; ++i) {
    const float a = 11.25f * static_cast<float>(i) * 0.017453292f;
    points.push_back({p.x + std::sin(a) * distance, p.y, p.z + std::cos(a) * distance});
  }
  // The ring is drawn in galaxy coordinates, so its object sits at the origin.
  Engine::Object& o = GetObject().GetEngine().CreateObject("Ring " + std::to_string(static_cast<int>(distance)), parent);
  o.GetTransform().SetPosition(Vec3::Zero());
  o.GetTransform().SetRotation(Engine::Quat::Identity());
  SpaceGrid* g = Grid();
  AddMeshObject(o, LineMesh(points, 0.5f, Engine::Color::White()), g ? g->starCircleMat : nullptr);
}

bool SpaceGridChunk::PlaceSpaceShip(const std::shared_ptr<SpaceShip>& ss) {
  Engine::Engine& engine = GetObject().GetEngine();
  Place* place = ss->place;
  if (!place) return true;
  if (!ss->hull || ss->hull->prefabFile.empty() || !engine.HasTemplate(ss->hull->prefabFile)) {
    engine.GetLog().Error("galaxy: ship " + std::to_string(ss->id) + " has no model");
    return false;
  }
  // Ships already shown at the place give the new one its slot. The integer division by
  // nbShipsPerCircle picks the ring and k * 45 the angle: the first ship stands at circleDistance
  // and 0 degrees, the fourth is turned to 135.
  int k = 0;
  for (const auto& [id, other] : place->spaceShips)
    if (other != ss && other->sceneObject) ++k;
  const Vec3 position = Utils::Utils::GetPositionAroundPointXZ(
      place->worldPosition, static_cast<float>(k / nbShipsPerCircle * circleDistance + circleDistance),
      static_cast<float>(k * 45));
  Engine::ObjectHandle model = engine.Instantiate(ss->hull->prefabFile, position, Engine::Quat::Identity(), &GetObject());
  if (!model) return false;
  model->GetTransform().LookAt(place->worldPosition);
  ss->sceneObject = model;
  if (auto* b = model->GetComponent<SpaceObjectBehaviour>()) b->spaceObject = ss;
  return true;
}

bool SpaceGridChunk::Cross(std::int64_t x1, std::int64_t z1, std::int64_t x2, std::int64_t z2) const {
  if (xMax < x1 || zMax < z1 || xMin > x2 || zMin > z2) return false;
  // Some point x1 + i x 1024, z1 + j x 1024 of the rectangle (below x2, z2) in the square.
  if (x1 < x2 && z1 < z2 && SampleIn(x1, xMin, std::min<std::int64_t>(xMax, x2 - 1)) &&
      SampleIn(z1, zMin, std::min<std::int64_t>(zMax, z2 - 1)))
    return true;
  // Samples can step over a chunk that the rectangle's far side barely reaches, so chunks over its
  // other three corners are kept here. With x from 100 to 1100, the samples 100 and 1124 miss the
  // chunk at 1024. The corner at x1, z1 is itself the first sample.
  return (xMin <= x1 && zMax >= z2) || (xMax >= x2 && zMax >= z2) || (xMax >= x2 && zMin <= z1);
}

// The four quarters of a texture split two by two. Each lists its corners with u running first,
// then v.
std::vector<std::array<Vec2, 4>> SpaceGridChunk::GetStarMaterialUVS() {
  return {{Vec2{0, 0}, Vec2{0.5f, 0}, Vec2{0, 0.5f}, Vec2{0.5f, 0.5f}},
          {Vec2{0.5f, 0}, Vec2{1, 0}, Vec2{0.5f, 0.5f}, Vec2{1, 0.5f}},
          {Vec2{0, 0.5f}, Vec2{0.5f, 0.5f}, Vec2{0, 1}, Vec2{0.5f, 1}},
          {Vec2{0.5f, 0.5f}, Vec2{1, 0.5f}, Vec2{0.5f, 1}, Vec2{1, 1}}};
}

}  // namespace Kelvarin::Game::Space
