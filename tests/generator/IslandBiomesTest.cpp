/*
 * Checks GetBiome against a hand-written table, then against itself. The table fixes one expected
 * biome for each set of water flags, e, m and climate, with rows on both sides of the 0.8
 * boundary. The second test takes the Normal climate as the reference for Custom and Random.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "generator/IslandBiomes.h"
#include "model/enums/MapEnums.h"

namespace Kelvarin::Hex {
namespace {

using Utils::GetBiome;
constexpr auto Barren = HexWorldClimatEnum::Barren;
constexpr auto Normal = HexWorldClimatEnum::Normal;
constexpr auto Wet = HexWorldClimatEnum::Wet;

// Rows fill these fields by position, and swapped flags or swapped floats would still compile, so
// a new row must keep this order.
struct BiomeCase {
  bool ocean, water;
  float e, m;
  HexWorldClimatEnum climat;
  HexBiomeEnum expected;
};

TEST(IslandBiomes, ClimateTable) {
  // The largest float below 0.8f, one step away, so the two rows with m at 0.7 show the switch
  // from Mountain to Tundra exactly at the boundary.
  const float justBelow08 = std::nextafter(0.8f, 0.0f);
  const BiomeCase cases[] = {
      {true, true, 0.5f, 0.5f, Normal, HexBiomeEnum::Ocean},
      {false, true, 0.15f, 0.5f, Wet, HexBiomeEnum::Marsh},
      {false, true, 0.15f, 0.5f, Normal, HexBiomeEnum::Lake},
      {false, true, 0.15f, 0.5f, Barren, HexBiomeEnum::Lake},
      {false, true, 0.9f, 0.5f, Normal, HexBiomeEnum::Snow},
      // The float nearest 0.8 widens to a double above 0.8: the top band.
      {false, false, 0.8f, 0.7f, Normal, HexBiomeEnum::Mountain},
      {false, false, justBelow08, 0.7f, Normal, HexBiomeEnum::Tundra},
      {false, false, justBelow08, 0.5f, Normal, HexBiomeEnum::Desert},
      {false, false, 0.9f, 0.6f, Wet, HexBiomeEnum::Tundra},
      {false, false, 0.9f, 0.05f, Barren, HexBiomeEnum::Plain},
      {false, false, 0.5f, 0.7f, Normal, HexBiomeEnum::Forest},
      {false, false, 0.2f, 0.7f, Normal, HexBiomeEnum::Jungle},
      {false, false, 0.5f, 0.4f, Normal, HexBiomeEnum::Grassland},
      {false, false, 0.5f, 0.1f, Normal, HexBiomeEnum::Plain},
      {false, false, 0.5f, 0.01f, Normal, HexBiomeEnum::Desert},
      {false, false, 0.5f, 0.85f, Barren, HexBiomeEnum::Grassland},
      {false, false, 0.5f, 0.7f, Barren, HexBiomeEnum::Plain},
      {false, false, 0.5f, 0.03f, Wet, HexBiomeEnum::Plain},
  };
  for (const BiomeCase& c : cases)
    EXPECT_EQ(GetBiome(c.ocean, c.water, c.e, c.m, c.climat), c.expected)
        << "e=" << c.e << " m=" << c.m << " climate=" << static_cast<int>(c.climat);
}

TEST(IslandBiomes, CustomAndRandomClimatesReadAsNormal) {
  // Twenty pairs of e and m, on land; comparing with the Normal result means no biome has to be
  // listed here.
  for (float e : {0.1f, 0.35f, 0.7f, 0.9f})
    for (float m : {0.0f, 0.2f, 0.5f, 0.7f, 0.95f}) {
      EXPECT_EQ(GetBiome(false, false, e, m, HexWorldClimatEnum::Custom), GetBiome(false, false, e, m, Normal));
      EXPECT_EQ(GetBiome(false, false, e, m, HexWorldClimatEnum::Random), GetBiome(false, false, e, m, Normal));
    }
}

}  // namespace
}  // namespace Kelvarin::Hex
