#pragma once

// The map of the game and map editor scenes: creates and owns every cell and chunk,
// wires the neighbours (welding east to west in the game scene), finds cells, and
// answers the area queries of the rules and the computer players. One grid per scene,
// reached through Instance().
//
// Cells and chunks are owned by the grid's object tree and go together when a new map
// replaces them, so the grid and the cells link to each other by plain pointers; code
// outside the map that keeps a cell across frames keeps an Engine::Handle<HexCell>.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Routine.h"
#include "model/hex/HexBinary.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexCellPriorityQueue.h"
#include "model/hex/HexCoordinates.h"
#include "model/hex/HexGridChunk.h"

namespace Kelvarin::Hex {

// The grid's scene settings. Templates are named; an empty or unregistered name makes
// the plain model object (a chunk template is where the renderer plugs in its chunk).
struct HexGridSettings {
  std::string cellPrefab = "HexCell";
  std::string cellLabelPrefab = "HexCellLabel";
  std::string chunkPrefab = "HexGridChunk";
  std::string startingPointIconPrefab = "HexStartingPointIcon";
  std::string unitPrefab = "HexUnit";
  std::shared_ptr<const NoiseTexture> noiseSource;
  int seed = 1234;
};

// A cell's terrain, and whether anything holds it, as the path searches read it, four
// bytes a cell.
struct HexSearchCell {
  static constexpr std::uint8_t kUnderwater = 1;
  static constexpr std::uint8_t kCoast = 2;
  // Something may hold the cell (a city, units, a city's territory); when clear, nothing
  // does, and only the terrain decides who may enter.
  static constexpr std::uint8_t kHeld = 4;
  std::uint8_t biome = 0;
  std::uint8_t flags = 0;
  // Bit d: a road across the edge in direction d.
  std::uint8_t roads = 0;
  std::uint8_t unused = 0;

  HexBiomeEnum Biome() const { return static_cast<HexBiomeEnum>(biome); }
  bool Underwater() const { return (flags & kUnderwater) != 0; }
  bool Coast() const { return (flags & kCoast) != 0; }
  bool Held() const { return (flags & kHeld) != 0; }
  bool Road(HexDirection d) const { return (roads >> static_cast<int>(d) & 1) != 0; }
};

// What the path searches read of the map for every cell they reach, kept compact and
// in one place rather than in the large, scattered cells: the layout, fixed once the
// grid has built and welded a map; the terrain, which the cells' setters keep in step;
// and the road kinds that occur on it, summarised again after any road or road kind
// changed (the search's estimate needs the cheapest step the map offers).
struct HexSearchMap {
  // By cell index; -1 where the cell has no neighbour.
  std::vector<std::array<std::int32_t, kHexDirectionCount>> neighbors;
  std::vector<HexCoordinates> coordinates;
  std::vector<HexSearchCell> terrain;
  // The kinds of the cells at either end of a road, each once; nullptr stands for a
  // cell without a kind. Empty when the map has no road.
  std::vector<const Game::UrbanImprovementType*> roadKinds;
  // Changes whenever the layout or any cell's terrain or roads change (not when what
  // holds a cell does), to a value no map of the process had before: what a search
  // works out from the terrain alone may be kept while it stays the same.
  std::uint64_t terrainEdition = 0;
};

// Changes whenever who holds the land may have changed: a cell's territory, a city's
// owner, a city gone. What a search works out from the holders may be kept while it
// stays the same (with the terrain edition for the land itself).
std::uint64_t HoldersEdition();
void HoldersChanged();

class HexGrid : public Engine::Component {
 public:
  explicit HexGrid(HexGridSettings settings = {});
  ~HexGrid() override;

  static HexGrid* Instance() { return instance_.Get(); }

  int cellCountX = 20;
  int cellCountZ = 15;
  int maxX = 19;
  int maxZ = 14;
  int medX = 10;
  HexGridSettings settings;
  std::vector<HexGridChunk*> chunks;
  std::vector<HexCell*> cells;
  int cellDone = 0;
  int chunkCountX = 0;
  int chunkCountZ = 0;
  int chunkNumber = 0;
  int chunkDone = 0;
  std::unique_ptr<HexCellPriorityQueue> searchFrontier;
  int searchFrontierPhase = 0;
  HexCell* currentPathFrom = nullptr;
  HexCell* currentPathTo = nullptr;
  bool currentPathExists = false;

  // The wrap that distances on this map use.
  HexWrap Wrap() const { return HexWrap{cellCountX, medX}; }
  int Distance(HexCoordinates a, HexCoordinates b) const { return a.DistanceTo(b, Wrap()); }

  // Builds a new map over several frames: one row of chunks per frame, then one row of
  // cells per frame. Sizes must be positive multiples of 8; others are refused.
  Engine::Routine CreateMap(int x, int z);
  float ChunksGenerationProgress() const;
  float CellGenerationProgress() const;

  HexCell* GetCell(int index) const { return cells[static_cast<std::size_t>(index)]; }
  // Offset column and row; no wrap in lookups.
  HexCell* GetCell(int x, int z) const;
  HexCell* GetCell(HexCoordinates coordinates) const;
  // A point in scene space.
  HexCell* GetCell(Engine::Vec3 position) const;
  // The cell under the nearest hit of the ray on the scene's colliders (the terrain
  // chunks among them); nullptr when nothing is hit or the hit is off the map.
  HexCell* GetCell(const Engine::Ray& ray) const;
  Engine::Vec3 GetPositionFromCoordinates(float x, float z) const {
    return {x * kHexColumnStep, 0.0f, z * kHexRowStep};
  }
  void ShowUI(bool visible);

  // The disc of `radius` steps: centre first, then ring by ring in discovery order.
  std::vector<HexCell*> GetCellsInRadius(HexCell* center, int radius);
  // Rings radiusMin to radiusMax, in the disc's order; see the .cpp for the small cases.
  std::vector<HexCell*> GetCellsInRadius(HexCell* center, int radiusMin, int radiusMax);
  // The cells around an area: every neighbour of a listed cell not itself listed.
  std::vector<HexCell*> GetSurroundingCells(const std::vector<HexCell*>& area);
  // The cells under the straight segment between two cells, each widened to a disc.
  std::vector<HexCell*> GetHexLine(HexCell* fromCell, HexCell* toCell, int radius);
  // The cells seen from a cell: straight lines of sight, limited by elevation.
  std::vector<HexCell*> GetVisibleCells(HexCell* fromCell, int range);

  // The old map editor's binary map. Returns false when the bytes end too early (the
  // cells read so far keep what they read).
  bool Load(BinaryReader& reader, int header);

  void ClearPath();

  // Brought up to date with the cells first.
  const HexSearchMap& SearchMap();
  // Called by a cell of this grid whose terrain, or what holds it, changed.
  void CellTerrainChanged(const HexCell& cell);

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  void PrepareSharedGeometry();
  Engine::Routine CreateChunks();
  Engine::Routine CreateCells();
  void CreateCell(int x, int z, int i);
  void WeldWorldLeftRightBorders();
  void DestroyChunks();
  HexCell* CellAtLocal(Engine::Vec3 local) const;
  // Marks for the area queries: a fresh stamp per query, no clearing of the map.
  std::uint32_t NextMark();
  bool Marked(const HexCell* c, std::uint32_t mark) const {
    return marks_[static_cast<std::size_t>(c->index)] == mark;
  }
  void Mark(const HexCell* c, std::uint32_t mark) {
    marks_[static_cast<std::size_t>(c->index)] = mark;
  }
  void AppendRings(HexCell* center, int radiusMin, int radiusMax, std::vector<HexCell*>& out);

  static inline Engine::Handle<HexGrid> instance_;
  std::vector<std::uint32_t> marks_;
  std::uint32_t mark_ = 0;
  std::vector<std::uint32_t> resultMarks_;
  std::uint32_t resultMark_ = 0;
  std::vector<HexCell*> ring_;
  std::vector<HexCell*> nextRing_;
  bool createdOnce_ = false;
  HexSearchMap searchMap_;
  bool searchLayoutStale_ = true;
  std::uint64_t searchRoadsEdition_ = UINT64_MAX;
};

}  // namespace Kelvarin::Hex
