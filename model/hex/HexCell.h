#pragma once

// One cell of the map: terrain, rivers and roads, what stands on it, who owns it, its
// six neighbours and the bookkeeping of the grid's searches. Cells are made only by the
// grid and live as long as its map.
//
// Every change that shows on the map marks the mesh chunks to rebuild: Refresh() marks
// the cell's chunk and the different chunks of its neighbours (the seams between cells
// are drawn by both sides), RefreshSelfOnly() only the cell's own chunk. Both re-place
// the units standing on the cell.

#include <array>
#include <atomic>
#include <cstdint>
#include <climits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Object.h"
#include "model/enums/MapEnums.h"
#include "model/hex/HexBinary.h"
#include "model/hex/HexCoordinates.h"
#include "model/hex/HexMetrics.h"

namespace Kelvarin::Game {
class City;
struct TerrainImprovementType;
struct UrbanImprovementType;
struct ResourceType;
}  // namespace Kelvarin::Game

namespace Kelvarin::Hex {

class HexGrid;
class HexGridChunk;
class HexUnit;
// An inset corner of a cell for territory outlines, defined by the territory overlay.
class HexVertex;

// Colour of a label highlight, red, green, blue, alpha in [0, 1].
struct HexColor {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const HexColor&) const = default;
};

class HexCell : public Engine::Component {
 public:
  template <class T>
  using Six = std::array<T, kHexDirectionCount>;

  HexCell() = default;
  HexCell(const HexCell&) = delete;
  HexCell& operator=(const HexCell&) = delete;
  // From a pool of cell-sized blocks: a map makes all its cells at once.
  static void* operator new(std::size_t size);
  static void operator delete(void* p, std::size_t size) noexcept;

  // What holds the cell: a city, the units standing on it (the first one decides who
  // holds it) and the city whose territory it lies in. Read here, written only through
  // the setters (SetCity, SetTerritory, AddUnit, RemoveUnit, RemoveUnitAt, ClearUnits),
  // which keep the grid's search copy of whether anything holds the cell in step: the
  // path searches look at a cell itself only when that copy says something may hold it.
  // A city or unit destroyed behind a handle's back leaves the copy saying "held", which
  // only sends the search to the full rules.
  const Engine::Handle<Game::City>& city = city_;
  const std::vector<Engine::Handle<HexUnit>>& units = units_;
  const Engine::Handle<Game::City>& territory = territory_;
  void SetCity(Engine::Handle<Game::City> value);
  void SetTerritory(Engine::Handle<Game::City> value);
  // Stands the unit last on the cell (or at `position`, clamped to the end).
  void AddUnit(Engine::Handle<HexUnit> unit);
  void InsertUnit(std::size_t position, Engine::Handle<HexUnit> unit);
  // Takes the unit's first entry off the cell; whether there was one.
  bool RemoveUnit(const HexUnit* unit);
  void RemoveUnitAt(std::size_t position);
  void ClearUnits();
  // Takes off the entries whose units no longer exist.
  void RemoveDeadUnits();

  // Terrain the grid's search copy follows: read here, written only through the
  // setters (SetBiome, SetCoast, SetElevation, SetWaterLevel, SetRoad), which keep the
  // copy in step.
  const HexBiomeEnum& biome = biome_;
  const bool& coast = coast_;
  const int& elevation = elevation_;
  const int& waterLevel = waterLevel_;

  // Written by the searches on the cells of the path they found (and by the sight
  // flood on every cell it reaches).
  int searchPhase = 0;
  int distance = 0;
  int cost = 0;
  int searchHeuristic = 0;
  HexCell* pathFrom = nullptr;
  HexCell* nextWithSamePriority = nullptr;
  int index = 0;
  HexCoordinates coordinates;
  bool Explorable = false;
  bool hasIncomingRiver = false;
  bool hasOutgoingRiver = false;

  // Owned by the grid with this cell; none beyond the north and south edges.
  Six<HexCell*> neighbors{};
  Six<bool> roads{};
  HexDirection incomingRiver = HexDirection::NE;
  HexDirection outgoingRiver = HexDirection::NE;
  const Game::UrbanImprovementType* _urbanType = nullptr;

  const Game::TerrainImprovementType* improvementType = nullptr;
  Engine::Handle<Engine::Component> treeCreator;
  int treeVertexIndex = 0;
  int treeVertexCount = 0;
  Engine::ObjectHandle resourceObj;
  Engine::ObjectHandle improvementObj;
  Engine::ObjectHandle shadowObj;
  // The label object on the chunk's canvas, its text and its highlight.
  Engine::ObjectHandle uiRect;
  std::string txtMovePoint;
  HexColor imgHighlight;
  // The starting-point icon; only the map editor's cells have one.
  Engine::ObjectHandle imgIcon;
  bool startingPoint = false;
  HexGridChunk* chunk = nullptr;
  int xPos = 0;
  int zPos = 0;
  Six<bool> isCoast{};
  Six<bool> coastIsDrawn{};
  Six<std::shared_ptr<HexVertex>> territoryVertices{};
  int resExtract = 0;
  Engine::Handle<Engine::Component> resourceOnMap;
  const Game::ResourceType* _resourceType = nullptr;
  int terrainTypeIndex = 0;
  int urbanLevel = 0;
  int farmLevel = 0;
  int plantLevel = 0;
  int specialIndex = 0;
  bool explored = false;
  bool walled = false;

  // ---- terrain; setters do nothing when the value is unchanged ----
  void SetBiome(HexBiomeEnum value);
  void SetCoast(bool value);
  int Elevation() const { return elevation; }
  void SetElevation(int value);
  int WaterLevel() const { return waterLevel; }
  void SetWaterLevel(int value);
  int TerrainTypeIndex() const { return terrainTypeIndex; }
  void SetTerrainTypeIndex(int value);
  int UrbanLevel() const { return urbanLevel; }
  void SetUrbanLevel(int value);
  int FarmLevel() const { return farmLevel; }
  void SetFarmLevel(int value);
  int PlantLevel() const { return plantLevel; }
  void SetPlantLevel(int value);
  int SpecialIndex() const { return specialIndex; }
  // Refused on a cell with a river; a special feature takes the cell's roads away.
  void SetSpecialIndex(int value);
  bool Walled() const { return walled; }
  void SetWalled(bool value);

  const Game::UrbanImprovementType* urbanType() const { return _urbanType; }
  // Joins roads toward every neighbour that has a road kind too; never removes any.
  void SetUrbanType(const Game::UrbanImprovementType* value);
  const Game::ResourceType* resourceType() const { return _resourceType; }
  void SetResourceType(const Game::ResourceType* value) { _resourceType = value; }
  const Game::ResourceType* GetResourceTypeForAdmin() const { return _resourceType; }
  // The resource as `player` sees it: only one the player can use.
  template <class PlayerT>
  const Game::ResourceType* GetResourceType(const PlayerT& player) const;

  bool IsExplored() const { return explored && Explorable; }
  void SetIsExplored(bool value) { explored = value; }
  int Distance() const { return distance; }
  void SetDistance(int value) { distance = value; }
  int Cost() const { return cost; }
  void SetCost(int value) { cost = value; }
  int SearchPriority() const { return distance + searchHeuristic; }
  int ViewElevation() const { return elevation >= waterLevel ? elevation : waterLevel; }
  bool IsUnderwater() const { return elevation < waterLevel; }
  bool IsSpecial() const { return specialIndex > 0; }
  // Grid-local: (column position, elevation x 2, row position).
  Engine::Vec3 Position() const { return GetTransform().LocalPosition(); }
  float StreamBedY() const {
    return (elevation + HexMetrics::streamBedElevationOffset) * HexMetrics::elevationStep;
  }
  float RiverSurfaceY() const {
    return (elevation + HexMetrics::waterElevationOffset) * HexMetrics::elevationStep;
  }
  float WaterSurfaceY() const {
    return (waterLevel + HexMetrics::waterElevationOffset) * HexMetrics::elevationStep;
  }

  // ---- rivers ----
  bool HasIncomingRiver() const { return hasIncomingRiver; }
  bool HasOutgoingRiver() const { return hasOutgoingRiver; }
  bool HasRiver() const { return hasIncomingRiver || hasOutgoingRiver; }
  bool HasRiverBeginOrEnd() const { return hasIncomingRiver != hasOutgoingRiver; }
  bool RiverBegin() const { return hasOutgoingRiver && !hasIncomingRiver; }
  bool RiverEnd() const { return hasIncomingRiver && !hasOutgoingRiver; }
  HexDirection RiverBeginOrEndDirection() const {
    return hasIncomingRiver ? incomingRiver : outgoingRiver;
  }
  HexDirection IncomingRiver() const { return incomingRiver; }
  HexDirection OutgoingRiver() const { return outgoingRiver; }
  bool HasRiverThroughEdge(HexDirection d) const {
    return (hasIncomingRiver && incomingRiver == d) || (hasOutgoingRiver && outgoingRiver == d);
  }
  bool IsValidRiverDestination(const HexCell* neighbor) const;
  void ValidateRivers();
  void RemoveOutgoingRiver();
  void RemoveIncomingRiver();
  void RemoveRiver();
  // Refused toward an invalid destination; takes the road across that edge away.
  void SetOutgoingRiver(HexDirection d);

  // ---- roads ----
  bool HasRoads() const;
  bool HasRoadThroughEdge(HexDirection d) const { return roads[Slot(d)]; }
  // Refused across a river, toward or from a special cell, or up or down a cliff.
  void AddRoad(HexDirection d);
  void SetRoad(HexDirection d, bool state);
  // Counts changes of roads and road kinds on any map, so that the grid knows when its
  // summary of the roads for the path search is out of date.
  static inline std::atomic<std::uint64_t> roadsEdition{0};
  void RemoveRoads();

  // ---- neighbours ----
  HexCell* GetNeighbor(HexDirection d) const { return neighbors[Slot(d)]; }
  // Links both ways.
  void SetNeighbor(HexDirection d, HexCell* cell);
  // The neighbours, leaving out those across the east-west seam, so that territory
  // outlines never run around the back of the map.
  std::vector<HexCell*> GetNeighborsNoLeftRight() const;
  std::optional<HexDirection> GetDirectionTo(const HexCell* cell) const;
  // Flat when there is no neighbour that way.
  HexEdgeType GetEdgeType(HexDirection d) const;
  HexEdgeType GetEdgeType(const HexCell& otherCell) const {
    return HexMetrics::GetEdgeType(elevation, otherCell.elevation);
  }
  // 0 when there is no neighbour that way.
  int GetElevationDifference(HexDirection d) const;

  // ---- labels ----
  void SetLabel(std::string text) { txtMovePoint = std::move(text); }
  void EnableHighlight(HexColor color);
  void DisableHighlight();
  bool HighlightShown() const;
  void ShowIcon();
  void HideIcon();

  // ---- units ----
  // The unit that defends the cell against `attacker`, or nullptr.
  HexUnit* GetBestDefendingUnit(const HexUnit& attacker) const;

  void Refresh();
  void RefreshSelfOnly();

  // ---- the old map editor's byte record ----
  void Save(BinaryWriter& writer) const;
  void Load(BinaryReader& reader, int header);

  std::string ToString() const;

 private:
  friend class HexGrid;
  static std::size_t Slot(HexDirection d) { return static_cast<std::size_t>(d); }
  // Tells the grid that made the cell that its search copy of the cell is out of date.
  void TerrainChanged();

  Engine::Handle<Game::City> city_;
  std::vector<Engine::Handle<HexUnit>> units_;
  Engine::Handle<Game::City> territory_;
  HexBiomeEnum biome_ = HexBiomeEnum::Ocean;
  bool coast_ = false;
  // The smallest int until first set, so that the first assignment always takes effect.
  int elevation_ = INT_MIN;
  int waterLevel_ = 0;
  HexGrid* grid_ = nullptr;
  void PlaceAtElevation();
  void ValidateUnits();
};

template <class PlayerT>
const Game::ResourceType* HexCell::GetResourceType(const PlayerT& player) const {
  if (!_resourceType) return nullptr;
  for (const auto& available : player.availableResources)
    if (&*available == _resourceType) return _resourceType;
  return nullptr;
}

}  // namespace Kelvarin::Hex
