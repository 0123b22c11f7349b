// Reading a map file into the grid. The text is checked whole first (ParseMapFile), so a
// broken file is refused before the grid is touched; building then cannot fail.

#include <chrono>

#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/Files.h"
#include "generator/HexWorldGenerator.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexGrid.h"
#include "model/rules/GameData.h"
#include "model/enums/MapEnums.h"
#include "model/enums/ResourceEnums.h"

namespace Kelvarin::Hex {

namespace {

// The tick count cut to its low 32 bits, so that rolls differ from one load to the next.
std::uint32_t ClockSeed() {
  return static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

}  // namespace

// Reads and checks the file, then runs the builder for its version. When reading or parsing fails,
// the message goes to FailMapLoad and the routine ends before the grid is touched. The name is
// taken by value because the routine suspends at once, and a reference could outlive the caller's
// string.
Engine::Routine HexWorldGenerator::LoadCustomMap(std::string fileName) {
  co_await Engine::EndOfFrame();
  lastError.clear();
  // The version 2 builder appends to these two lists, so heights and roads of an earlier load
  // would otherwise be applied to this map.
  loadedHeights.clear();
  loadedRoads.clear();
  std::optional<std::string> text = Engine::ReadFile(fileName);
  if (!text) {
    FailMapLoad("cannot open the map file " + fileName);
    co_return;
  }
  MapFileData data;
  try {
    data = ParseMapFile(*text, worldParam ? worldParam->xSize : 0, worldParam ? worldParam->zSize : 0);
  } catch (const MapFileError& e) {
    FailMapLoad(e.what());
    co_return;
  }
  // Copied before `data` is moved into the builder, which counts islandsDone up as it places them.
  numIslands = data.numIslands;
  if (data.isV1)
    co_await LoadCustomMapV1(std::move(data));
  else
    co_await LoadCustomMapV2(std::move(data));
}

// A game (not the editor) rolls resources on a map that gives none.
void HexWorldGenerator::RollMapResource(HexCell& cell, Random& random) const {
  const Game::GameData* rules = Game::GameData::instance.get();
  if (!rules) return;
  const Game::TerrainResources* terrain = rules->GetTerrainResources(cell.biome);
  if (!terrain || terrain->resourceTypes.empty()) return;
  const int a = random.NextIntRange(0, 100);
  // The roll must not exceed resourceAmount: with an amount of 40, a 40 goes on and a 41 leaves
  // the cell as it was.
  if (worldParam->resourceAmount < a) return;
  // The list is known not to be empty here, so the upper bound is at least 0.
  const int i = random.NextIntRange(0, static_cast<double>(terrain->resourceTypes.size()) - 1);
  const Game::ResourceType* t = rules->GetResourceType(terrain->resourceTypes[static_cast<std::size_t>(i)]);
  // A second roll, against the type's rarity: the higher that value, the more often the resource
  // is placed. Without a type, nothing more is drawn from `random`.
  if (t && t->rarity >= random.NextIntRange(0, 100)) cell.SetResourceType(t);
}

Engine::Routine HexWorldGenerator::LoadCustomMapV2(MapFileData data) {
  HexGrid& grid = Grid();
  worldParam->xSize = data.xSize;
  worldParam->zSize = data.zSize;
  // The grid must have its new size before any cell is fetched. The parser checked every position
  // against these same sizes, which is why GetCell's result is dereferenced directly below.
  co_await grid.CreateMap(data.xSize, data.zSize);
  co_await Engine::EndOfFrame();
  Random random(ClockSeed());

  for (const std::vector<MapFileCell>& island : data.islands) {
    for (const MapFileCell& c : island) {
      HexCell& cell = *grid.GetCell(c.x, c.z);
      cell.SetBiome(c.biome);
      ApplyLoadedHeight(cell);
    }
    ++islandsDone;
    // Gives up the rest of the frame after each island, so a large map is built over several
    // frames with islandsDone as its progress.
    co_await Engine::EndOfFrame();
  }

  const Game::GameData* rules = Game::GameData::instance.get();
  // Taken in file order, since a section works on what earlier ones left: an ice section changes
  // only the ocean present when it is reached.
  for (const MapFileSection& section : data.sections) {
    switch (section.kind) {
      case MapFileSection::Kind::Ice:
        for (MapCellPos p : section.cells) {
          HexCell& cell = *grid.GetCell(p.x, p.z);
          cell.SetBiome(HexBiomeEnum::Ice);
          cell.SetElevation(3);
        }
        // Runs once the ice is in place and before the loop tests `coast`. Ice cells no longer
        // have the Ocean biome, so that loop leaves them alone.
        DefineBorders();
        for (HexCell* cell : grid.cells) {
          if (cell->biome == HexBiomeEnum::Ocean && !cell->coast) {
            cell->SetBiome(HexBiomeEnum::DeepOcean);
            cell->SetTerrainTypeIndex(13);
          }
        }
        break;
      case MapFileSection::Kind::Resources: {
        // Stays false when every entry is None, which counts as a map that gives no resources. A
        // single real entry is enough to prevent rolling for the whole map.
        bool any = false;
        for (std::size_t j = 0; j < section.resources.size() && j < grid.cells.size(); ++j) {
          if (section.resources[j] == Game::ResourceTypeEnum::None) continue;
          any = true;
          grid.cells[j]->SetResourceType(rules ? rules->GetResourceType(section.resources[j]) : nullptr);
        }
        if (!any && WorldScenePresent())
          for (HexCell* cell : grid.cells) RollMapResource(*cell, random);
        break;
      }
      case MapFileSection::Kind::Rivers:
        riversLoaded = true;
        for (const MapFileRiver& river : section.rivers) {
          HexCell* cell = grid.GetCell(river.x, river.z);
          for (HexDirection d : river.directions) {
            if (!cell) break;
            // `cell` walks down the river, and each step starts where the last one ended. Where
            // the neighbour is linked, the river is set on the cell directly.
            if (HexCell* next = cell->GetNeighbor(d)) {
              cell->SetOutgoingRiver(d);
              cell = next;
              continue;
            }
            // The parser checked that every step stays on the map, so a missing link is
            // the seam of an unwelded grid.
            std::optional<MapCellPos> p = MapNeighbor({cell->xPos, cell->zPos}, d, grid.cellCountX, grid.cellCountZ);
            if (!p) break;
            // The step is recorded instead of set, because the cell has no neighbour in that
            // direction yet. The river then continues on the far side: E from (63, 4) on a map 64
            // wide goes on at (0, 4).
            seamRiverSteps.push_back({{cell->xPos, cell->zPos}, d});
            cell = grid.GetCell(p->x, p->z);
          }
        }
        break;
      case MapFileSection::Kind::StartingPoints:
        for (MapCellPos p : section.cells) startingPoints.push_back(grid.GetCell(p.x, p.z));
        break;
      case MapFileSection::Kind::Heights:
        // Only stored here; ApplyLoadedHeightsAndRoads sets them on the cells. Appending keeps the
        // entries of several sections in file order.
        loadedHeights.insert(loadedHeights.end(), section.heights.begin(), section.heights.end());
        break;
      case MapFileSection::Kind::Roads:
        loadedRoads.insert(loadedRoads.end(), section.roads.begin(), section.roads.end());
        break;
    }
  }
}

// Applies what the last version 2 load stored, so it must run after that load. Entries are set in
// list order, so of two for the same cell the later is set last. After a version 1 load both lists
// are empty and nothing happens.
void HexWorldGenerator::ApplyLoadedHeightsAndRoads() {
  HexGrid& grid = Grid();
  for (const MapCellHeight& h : loadedHeights) {
    HexCell* cell = grid.GetCell(h.cell.x, h.cell.z);
    if (!cell) continue;
    cell->SetElevation(h.elevation);
    cell->SetWaterLevel(h.waterLevel);
  }
  // After the heights, so that no road climbs what has become a cliff.
  const Game::GameData* rules = Game::GameData::instance.get();
  for (const MapCellRoad& r : loadedRoads) {
    HexCell* cell = grid.GetCell(r.cell.x, r.cell.z);
    const Game::UrbanImprovementType* kind = rules ? rules->GetUrbanImprovementType(r.kind) : nullptr;
    // A road is passed over when the rules are missing or have no entry for its kind.
    if (cell && kind) cell->SetUrbanType(kind);
  }
}

// Builds islands only, as this version has no sections. Resources are rolled cell by cell while
// the islands are placed.
Engine::Routine HexWorldGenerator::LoadCustomMapV1(MapFileData data) {
  HexGrid& grid = Grid();
  worldParam->xSize = data.xSize;
  worldParam->zSize = data.zSize;
  co_await grid.CreateMap(data.xSize, data.zSize);
  co_await Engine::EndOfFrame();
  const bool inGame = WorldScenePresent();
  for (std::size_t i = 0; i < data.islands.size(); ++i) {
    // Each island gets its own generator, started from the seed in the file, so the same file
    // rolls the same resources under the same rules and resourceAmount. Changing the order of
    // cells or the number of draws changes the result.
    Random random(data.islandSeeds[i]);
    for (const MapFileCell& c : data.islands[i]) {
      HexCell& cell = *grid.GetCell(c.x, c.z);
      cell.SetBiome(c.biome);
      if (inGame) RollMapResource(cell, random);
    }
    ++islandsDone;
    co_await Engine::EndOfFrame();
  }
}

}  // namespace Kelvarin::Hex
