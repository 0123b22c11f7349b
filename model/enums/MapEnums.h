#pragma once
// The enumerations of the map and world generation, with their values.
#include "model/EnumTypes.h"

namespace Kelvarin::Hex {

// Biome of a cell.
enum class HexBiomeEnum : int {
  Ocean = 0,
  DeepOcean = 1,
  Plain = 2,
  Grassland = 3,
  Forest = 4,
  Jungle = 5,
  Marsh = 6,
  Mountain = 7,
  Tundra = 8,
  Ice = 9,
  Lake = 10,
  Desert = 11,
  Snow = 12,
  None = 13,
};

// Size class of a generated island.
enum class HexIslandSizeEnum : int {
  None = 0,
  Small = 1,
  Medium = 2,
  Big = 3,
  ExtraBig = 4,
};

// Outline shape of a generated island.
enum class HexIslandShapeEnum : int {
  Square = 0,
  Perlin = 1,
  Radial = 2,
  Round = 3,
};

// Generation path of a world.
enum class HexWorldTypeEnum : int {
  Random = 0,
  Continents = 1,
  Fractal = 2,
  SeaInCenter = 3,
  Europe = 4,
  Earth = 5,
  Custom = 6,
  Water = 7,
  Load = 8,
};

// Climate column of the biome table.
enum class HexWorldClimatEnum : int {
  Barren = 0,
  Normal = 1,
  Wet = 2,
  Custom = 3,
  Random = 4,
};

// Named world size.
enum class HexWorldSizeEnum : int {
  VerySmall = 0,
  Small = 1,
  Medium = 2,
  Big = 3,
  Custom = 4,
};

// What the map editor places (HexMapEditor::FeatureEnum); a resource is its ResourceTypeEnum value plus 2.
enum class FeatureEnum : int {
  Nothing = 0,
  Clean = 1,
  River = 2,
  Milk = 3,
  Wheat = 4,
  Banana = 5,
  Corn = 6,
  Meat = 7,
  Fish = 8,
  Wine = 9,
  Gold = 10,
  Coal = 11,
  Horse = 12,
  Sheep = 13,
  Oil = 14,
  Uranium = 15,
  Sugar = 16,
  Iron = 17,
  Aluminium = 18,
  Stone = 19,
  Gems = 20,
  Marble = 21,
  Ivory = 22,
  Citrus = 23,
  Whale = 24,
  House = 25,
};

// Map editor brush (HexMapEditor::BrushSizeEnum): radius 0, 2 and 4 cells.
enum class BrushSizeEnum : int {
  Small = 0,
  Medium = 1,
  Big = 2,
};

// Victory condition of version-1 saved games.
enum class VictoryConditionEnum : int {
  None = 0,
  Supremacy = 1,
  Science = 2,
  Culture = 3,
  Score = 4,
};

}  // namespace Kelvarin::Hex

// Headers that hold only the declarations write `{}` for None.
static_assert(static_cast<int>(Kelvarin::Hex::HexIslandSizeEnum::None) == 0);
static_assert(static_cast<int>(Kelvarin::Hex::VictoryConditionEnum::None) == 0);
