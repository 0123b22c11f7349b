#pragma once
// The galaxy's lattice: places (star systems) on a pointy-top hex lattice of 100000 by
// 100000 positions, of which only the listed ones exist, joined by straight routes.
// The grid keeps the places by key, answers the lookups and area queries, and searches
// routes with an A* over a bucket queue. Everything here runs on the main thread.
//
// Keys are 64-bit and every coordinate is held to the lattice, so no two positions
// share a key and no key wraps; a lookup outside the lattice finds nothing.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/Routine.h"
#include "engine/Object.h"
#include "model/enums/SpaceEnums.h"
#include "model/hex/HexCoordinates.h"
#include "render/Segment2D.h"

namespace Kelvarin::Engine {
struct Ray;
class Material;
}  // namespace Kelvarin::Engine

namespace Kelvarin::Game::Space {

class SpaceObject;
class SpaceShip;
class SBuilding;
class SolarSystem;
class SpaceGridChunk;
struct SpaceRoute;

// Lattice constants: fixed, not settings.
inline constexpr int maxCellX = 99999;
inline constexpr int maxCellZ = 99999;
inline constexpr int cellCountX = 100000;
inline constexpr int cellCountZ = 100000;
inline constexpr int cellCountXMed = 50000;
inline constexpr int gridChunkSize = 1024;
inline constexpr float kColumnStep = 17.320507f;
inline constexpr float kRowStep = 15.0f;

// The galaxy plane in world units: from 0 to past the last column (odd rows sit half a
// column east) and to the last row. The chunk views and the camera's bounds reach this
// far, so every place of the lattice can be shown.
inline constexpr std::int64_t kWorldMaxX = static_cast<std::int64_t>((maxCellX + 1) * static_cast<double>(kColumnStep));
inline constexpr std::int64_t kWorldMaxZ = static_cast<std::int64_t>(maxCellZ * static_cast<double>(kRowStep));

using PlaceKey = std::int64_t;
using ChunkKey = std::int64_t;

constexpr bool OnLattice(std::int64_t x, std::int64_t z) {
  return x >= 0 && x <= maxCellX && z >= 0 && z <= maxCellZ;
}
constexpr PlaceKey MakePlaceKey(std::int64_t x, std::int64_t z) { return x + z * cellCountX; }
// The display chunk holding a world point: its origin's x plus its origin's z x 100000.
// Origins' x stay below 1024 x 100000, so no two chunks share a key.
static_assert(kWorldMaxX < std::int64_t{gridChunkSize} * cellCountX);
ChunkKey ChunkKeyOf(Engine::Vec3 worldPosition);

struct Place {
  int id = 0;
  int xPos = 0, zPos = 0;
  std::shared_ptr<SpaceObject> spaceObject;
  std::map<int, std::shared_ptr<SpaceShip>> spaceShips;
  std::map<int, std::shared_ptr<SBuilding>> buildings;
  PlaceVisibilityEnum visibility = PlaceVisibilityEnum::None;
  Engine::Vec3 worldPosition;
  Hex::HexCoordinates coordinates;
  // The routes ending here, in the order they were made; each route is shared by its
  // two ends.
  std::vector<std::shared_ptr<SpaceRoute>> routes;
  Engine::Handle<SpaceGridChunk> chunk;  // the view showing the place, or none
  ChunkKey chunkKey = 0;

  // Search marks: a search's phase number tells whether a place was reached (phase)
  // or taken out (phase + 1) by the current search, so nothing is cleared between them.
  int searchPhase = 0;
  std::int64_t distance = 0;
  int cost = 0;
  int searchHeuristic = 0;
  Place* nextWithSamePriority = nullptr;
  Place* pathFrom = nullptr;

  std::int64_t SearchPriority() const { return distance + searchHeuristic; }

  Place() = default;
  Place(int x, int z, Engine::Vec3 position);
  ChunkKey FindChunkKey() const { return ChunkKeyOf(worldPosition); }
};

struct SpaceRoute {
  int id = 0;
  Place* place1 = nullptr;
  Place* place2 = nullptr;
  int distance = 0;  // straight-line length, truncated
  Geom::Segment2D segment;

  // Enters the route in both places' lists (p1 first).
  static std::shared_ptr<SpaceRoute> Make(int id, Place& p1, Place& p2);
  Place* Other(const Place& p) const { return place1 == &p ? place2 : place1; }
};

// Buckets by priority, each a chain through `nextWithSamePriority`; the last place in
// a bucket comes out first. Priorities up to kDenseBuckets index a list; larger ones
// (a path many times the galaxy's width) go to an ordered overflow, so a long path can
// never make the list grow without bound.
class PlacePriorityQueue {
 public:
  static constexpr std::int64_t kDenseBuckets = std::int64_t{1} << 22;

  int Count() const { return count_; }
  void Enqueue(Place& place);
  Place* Dequeue();
  void Change(Place& place, std::int64_t oldPriority);
  void Clear();
  std::size_t BucketCount() const { return list_.size(); }

 private:
  Place*& Head(std::int64_t priority);
  std::vector<Place*> list_;
  std::map<std::int64_t, Place*> overflow_;
  int count_ = 0;
  std::int64_t minimum_ = std::numeric_limits<std::int64_t>::max();
};

class SpaceGrid : public Engine::Component {
 public:
  static SpaceGrid* Instance() { return instance_.Get(); }

  // ---- scene settings (the chunk views and the path line) ----
  Engine::Color routeColor{0.55f, 0.75f, 1.0f, 1};
  float routeWidth = 0.005f;
  std::shared_ptr<Engine::Material> routeMaterial, starMaterial, shipMaterial, starCircleMat, pathMaterial;
  Engine::ObjectHandle allChunkObj;  // parent of the chunk objects

  // ---- the galaxy ----
  std::unordered_map<PlaceKey, std::unique_ptr<Place>> places;
  std::map<ChunkKey, Engine::Handle<SpaceGridChunk>> gridChunks;
  std::map<int, std::shared_ptr<SolarSystem>> solarSystems;

  // ---- route search ----
  int searchFrontierPhase = 0;
  std::unique_ptr<PlacePriorityQueue> searchFrontier;
  Place* currentPathFrom = nullptr;
  Place* currentPathTo = nullptr;
  bool currentPathExists = false;
  // The drawn path, start first (empty when none is shown), and the ribbon that shows
  // it: `pathWidth` galaxy units times the width multiplier across, in `pathColor`.
  std::vector<Engine::Vec3> routeSelectedLine;
  float routeSelectedLineWidth = 1;
  float pathWidth = 1;
  Engine::Color pathColor{0.4f, 1.0f, 0.5f, 1};
  Engine::ObjectHandle routeSelectedLineObj;

  std::atomic<int> chunkDestroyed{0};  // chunk views destroyed since the last touch release

  // Places a new place on the lattice; none when the coordinates leave it or the key is
  // taken.
  Place* AddPlace(int id, int x, int z);

  Place* GetPlace(std::int64_t xPos, std::int64_t zPos) const;
  Place* GetPlace(Engine::Vec3 position) const;
  Place* GetPlace(const Place& place, Hex::HexDirection direction) const;
  Place* GetPlace(const Engine::Ray& ray) const;
  Place* GetPlaceNew(Engine::Vec3 position) const;
  static Engine::Vec3 GetPosition(Engine::Vec3 center, Hex::HexDirection direction);
  static Engine::Vec3 GetPositionFromCoordinates(int x, int z);
  Hex::HexCoordinates GetCoordinatesFromPosition(Engine::Vec3 position) const;

  // Offset positions (column in x, row in z) of the six neighbours, NE first.
  static std::vector<Hex::HexCoordinates> GetNeighborsCoordinates(const Place* place);
  static std::vector<Hex::HexCoordinates> GetNeighborsCoordinates(Hex::HexCoordinates coord);
  std::vector<Place*> GetPlacesInRadius(Place* center, int radius, bool includeCenter) const;
  std::vector<Place*> GetPlacesInRectangle(Engine::Vec3 center, float radius) const;
  bool IsRouteIntersectingOtherRoutes(const SpaceRoute& route) const;

  bool Search(Place& fromPlace, Place& toPlace, int speed);
  bool FindPath(Place& fromPlace, Place& toPlace, int movePoints, bool showUI);
  void ClearPath();

  static float Pow3Constrained(float x);
  static bool Zero(float v);
  static float Reciprocal(float v);

  // ---- the galaxy files ----
  // Told the percentage and, when it changes, the message of the loading panel.
  using Progress = std::function<void(int percent, const std::string* message)>;
  // Fills the grid from the folder's galaxy files, giving the frame back about a
  // hundred times a file; a fault stops it, logged and kept in `loadError`.
  Engine::Routine LoadGalaxy(std::filesystem::path folder, Progress progress = {});
  // The same at once; throws GalaxyFileError.
  void LoadGalaxyNow(const std::filesystem::path& folder);
  bool loaded = false;
  std::string loadError;
  // Opens the first place and its neighbours and gives it ten scout ships.
  void Test(Place* firstPlace);
  void AddSpaceShip(Place& place);
  // A route between two places, entered in both; kept in the order made.
  SpaceRoute& AddRoute(int id, Place& p1, Place& p2);
  const std::vector<std::shared_ptr<SpaceRoute>>& RoutesInOrder() const { return routeOrder_; }

  // ---- chunk views ----
  void RefreshObjects(Engine::Vec3 bottomLeft, Engine::Vec3 topLeft, Engine::Vec3 bottomRight, Engine::Vec3 topRight,
                      int extraChunk = 0);
  void RefreshObjects(std::int64_t minX, std::int64_t minZ, std::int64_t maxX, std::int64_t maxZ);
  static std::vector<std::pair<int, int>> GetChunkKeys(std::int64_t minX, std::int64_t minZ, std::int64_t maxX,
                                                       std::int64_t maxZ);
  static std::string GetChunkKey(int xPos, int zPos);
  // In the order the places were added; indexed by chunk once, on the first call after
  // a place was added, so a new chunk does not walk the whole galaxy.
  std::vector<Place*> GetPlacesForChunk(ChunkKey chunkKey) const;
  std::vector<SolarSystem*> GetSolarSystemsForChunk(ChunkKey chunkKey) const;
  // A red star system at the place, its model made under the chunk; none, with the
  // model gone again, when the id is taken or the definitions give no star model.
  std::shared_ptr<SolarSystem> AddSolarSystem(int id, SpaceGridChunk& chunk, Place& place);
  // The places in the order they were added.
  const std::vector<Place*>& PlacesInOrder() const { return placeOrder_; }

 protected:
  void OnCreate() override;

 private:
  // Gives the path ribbon the points of `routeSelectedLine` (none: hidden).
  void DrawPathLine();

  static inline Engine::Handle<SpaceGrid> instance_;
  std::vector<Place*> placeOrder_;  // the places in the order they were added
  std::vector<std::shared_ptr<SpaceRoute>> routeOrder_;
  mutable std::unordered_map<ChunkKey, std::vector<Place*>> chunkIndex_;
  mutable bool chunkIndexBuilt_ = false;
};

}  // namespace Kelvarin::Game::Space
