#pragma once

// The custom map file (".vdnm"): UTF-8 text, one item per line, ";" between the values of
// a line. The map editor writes it and the world generator reads it; the built-in maps
// are text resources in the same form.
//
// Reading is split in two: ParseMapFile checks the whole text and turns it into a
// MapFileData, without touching any grid, so that a broken file is refused before a
// single cell changes; the generator then builds the grid from the parsed data.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "model/enums/MapEnums.h"
#include "model/enums/ResourceEnums.h"
#include "model/hex/HexCoordinates.h"

namespace Kelvarin::Hex {

// What a map file says is wrong with it; what() is the message shown after "Error: ".
struct MapFileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct MapCellPos {
  int x = 0;
  int z = 0;
  bool operator==(const MapCellPos&) const = default;
};

// A river's step out of cell `from` in `direction`.
struct MapRiverStep {
  MapCellPos from;
  HexDirection direction = HexDirection::NE;
};

struct MapFileCell {
  HexBiomeEnum biome = HexBiomeEnum::Ocean;
  int x = 0;
  int z = 0;
};

struct MapFileRiver {
  int x = 0;
  int z = 0;
  std::vector<HexDirection> directions;
};

// A cell whose heights the editor set by hand rather than by its biome.
struct MapCellHeight {
  MapCellPos cell;
  int elevation = 0;
  int waterLevel = 0;
  bool operator==(const MapCellHeight&) const = default;
};

// A cell with a road of some kind; it joins the neighbouring cells that have one.
struct MapCellRoad {
  MapCellPos cell;
  Game::UrbanImprovementTypeEnum kind = Game::UrbanImprovementTypeEnum::Roads;
  bool operator==(const MapCellRoad&) const = default;
};

// The highest elevation and water level a map file may give a cell.
inline constexpr int kMaxMapHeight = 6;

// One keyword section after the islands, kept in file order because the ice section also
// settles coasts and deep ocean on what the sections before it left.
struct MapFileSection {
  // Heights and Roads come after the others; readers that do not know them skip them.
  enum class Kind { Ice, Resources, Rivers, StartingPoints, Heights, Roads };
  Kind kind = Kind::Ice;
  std::vector<MapCellPos> cells;             // Ice, StartingPoints
  std::vector<Game::ResourceTypeEnum> resources;   // Resources: one per cell, index order
  std::vector<MapFileRiver> rivers;          // Rivers
  std::vector<MapCellHeight> heights;        // Heights
  std::vector<MapCellRoad> roads;            // Roads
};

struct MapFileData {
  float version = 0;
  int numIslands = 0;
  int xSize = 0;
  int zSize = 0;
  bool isV1 = false;
  std::vector<std::vector<MapFileCell>> islands;
  std::vector<std::uint32_t> islandSeeds;  // version 1 only, one per island
  std::vector<MapFileSection> sections;    // version 2 only
};

// The version line "2.0" and the largest side a map may have: larger grids would take
// more memory than any device has, so such a file is refused rather than half built.
inline constexpr const char* kMapVersion = "2.0";
inline constexpr int kMaxMapSide = 512;

// Checks and parses a whole map file. `fallbackX` and `fallbackZ` are the sizes a version
// 1 file with an unknown size name keeps. Throws MapFileError.
MapFileData ParseMapFile(std::string_view text, int fallbackX = 0, int fallbackZ = 0);

// The neighbour of offset cell (x, z) in direction d on a map `width` columns wide whose
// east and west edges meet; nothing beyond the northern and southern rows.
std::optional<MapCellPos> MapNeighbor(MapCellPos cell, HexDirection d, int width, int height);

// The name with its extension forced to ".vdnm" (added, or put in place of another one);
// the extension is that of the last segment after `separator`.
std::string ForceMapExtension(std::string_view fileName, char separator = '/');

}  // namespace Kelvarin::Hex
