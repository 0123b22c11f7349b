#pragma once
// The settings a world is made from, or was made by: size, layout, island counts,
// climate and biome weights, resources, fog of war, seed and custom map file. The party
// owns one by value; the new-game screens fill it, the generator reads it and the
// saved-game and map readers write into it. Only the six fields that lobby lists show
// travel in the party's JSON.
//
// Also the small records of world generation: one island to make and a step along a
// coast.
#include <cstdint>
#include <string>
#include <vector>

#include "codec/Json.h"
#include "model/enums/MapEnums.h"

namespace Kelvarin::Engine {
class RandomGenerator;
}

namespace Kelvarin::Hex {

class HexCell;
struct HexIslandType;

// The running totals of one biome's resource weights that a new game chose (entry i
// belongs to the biome's i-th resource of the rules catalogue).
struct BiomeResourceRarity {
  HexBiomeEnum biome = HexBiomeEnum::None;
  std::vector<int> totals;
  bool operator==(const BiomeResourceRarity&) const = default;
};

struct HexWorldParam {
  int xSize = 0;  // columns, a positive multiple of 8 once set
  int zSize = 0;  // rows, likewise
  int numExtraBigIslands = 0;
  int numBigIslands = 0;
  int numMediumIslands = 0;
  int numSmallIslands = 0;
  HexWorldClimatEnum climat = HexWorldClimatEnum::Barren;
  HexWorldTypeEnum worldType = HexWorldTypeEnum::Random;
  bool randomBiome = false;
  int plainPercent = 0;
  int grassPercent = 0;
  int forestPercent = 0;
  int desertPercent = 0;
  int lakePercent = 0;
  int junglePercent = 0;
  int marshPercent = 0;
  int mountainPercent = 0;
  int tundraPercent = 0;
  int numTrees = 0;
  // Only games saved before version 2 fill these two.
  std::vector<VictoryConditionEnum> victories;
  int victoryTurns = 0;
  int resourceAmount = 0;  // percent chance that a cell rolls a resource
  bool useResourceRarity = false;
  // The new game's own totals, read instead of the catalogue's for the biomes listed;
  // the catalogue itself is never rewritten for one game. Not saved, not sent.
  std::vector<BiomeResourceRarity> resourceRarities;
  bool useFogOfWar = false;
  std::uint32_t worldSeed = 0;  // 0: the generator draws one and stores it here
  std::string worldMapFile;     // map file of a Custom world; empty for none

  // {'xSize':..,'zSize':..,'climat':..,'worldType':..,'useFogOfWar':'True'|'False',
  //  'resourceAmount':..}
  std::string ToJson() const;
  // A new instance with the defaults, then the six keys above in any order; other keys
  // are ignored. A value of the wrong kind throws Codec::JsonError.
  static HexWorldParam FromJson(const Codec::JsonValue& json);

  // The island counts the new-game screen gives the layout in `worldType`: drawn for a
  // Random world, fixed for Continents and Fractal, untouched for the others. When no
  // island of those counts could be placed on a world of xSize x zSize, the whole count
  // goes to the largest size class that can be, so that a small world still gets land.
  void SetNewGameIslandCounts(Engine::RandomGenerator& random, const std::vector<HexIslandType>& islandTypes);

  // The Random climate: each of the nine biome shares drawn from 10 to 89, in the order
  // desert, forest, grass, jungle, lake, marsh, mountain, plain, tundra, and the biomes
  // assigned by them.
  void DrawRandomClimate(Engine::RandomGenerator& random);

  bool operator==(const HexWorldParam&) const = default;
};

// One island to make.
struct HexIsland {
  const HexIslandType* islandType = nullptr;
  int xSize = 0;
  int zSize = 0;
  HexIslandShapeEnum shape = HexIslandShapeEnum::Square;
  std::uint32_t seed = 0;        // the island's own random and its Voronoi diagram
  std::uint32_t islandSeed = 0;  // the island graph and its outline
};

// A position on a coast while the foam is drawn along it: the cell, and the direction of
// its coast edge. Holds the cell only for the walk that made it.
struct NextCoastInfo {
  HexCell* center = nullptr;
  int coast = 0;

  NextCoastInfo() = default;
  NextCoastInfo(HexCell* c, int i) : center(c), coast(i) {}
};

}  // namespace Kelvarin::Hex
