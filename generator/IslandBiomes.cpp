#include "generator/IslandBiomes.h"

#include "generator/map/Graph.h"
#include "model/enums/MapEnums.h"

namespace Kelvarin::Hex::Utils {

namespace {

// The thresholds of one climate column. Comparisons are strict and made on the float
// values widened to double, so a float just above a mark counts as above it.
struct ClimateMarks {
  double lakeMarsh;       // water below this elevation is marsh
  double peakMountain;    // moisture marks of the top band
  double peakTundra;
  double highTundra;      // 0.6 < e <= 0.8
  double lowWet;          // e <= 0.6 bands
  double lowGrass;
  double lowPlain;
};

constexpr ClimateMarks kBarren{0.1, 0.5, 0.1, 0.8, 0.9, 0.8, 0.6};
constexpr ClimateMarks kNormal{0.1, 0.5, 0.33, 0.66, 0.64, 0.32, 0.04};
constexpr ClimateMarks kWet{0.2, 0.7, 0.5, 0.3, 0.5, 0.2, 0.02};

const ClimateMarks& MarksOf(HexWorldClimatEnum climat) {
  switch (climat) {
    case HexWorldClimatEnum::Barren: return kBarren;
    case HexWorldClimatEnum::Wet: return kWet;
    default: return kNormal;
  }
}

}  // namespace

HexBiomeEnum GetBiome(bool ocean, bool water, float elevation, float moisture, HexWorldClimatEnum worldClimat) {
  const ClimateMarks& k = MarksOf(worldClimat);
  const double e = elevation;
  const double m = moisture;
  if (ocean) return HexBiomeEnum::Ocean;
  if (water) {
    if (e < k.lakeMarsh) return HexBiomeEnum::Marsh;
    if (e > 0.8) return HexBiomeEnum::Snow;
    return HexBiomeEnum::Lake;
  }
  if (e > 0.8) {
    if (m > k.peakMountain) return HexBiomeEnum::Mountain;
    if (m > k.peakTundra) return HexBiomeEnum::Tundra;
    return HexBiomeEnum::Plain;
  }
  if (e > 0.6) return m > k.highTundra ? HexBiomeEnum::Tundra : HexBiomeEnum::Desert;
  if (m > k.lowWet) return e > 0.3 ? HexBiomeEnum::Forest : HexBiomeEnum::Jungle;
  if (m > k.lowGrass) return HexBiomeEnum::Grassland;
  if (m > k.lowPlain) return HexBiomeEnum::Plain;
  return HexBiomeEnum::Desert;
}

HexBiomeEnum GetBiome(const Kelvarin::Shared::Hex::Generator::Map::Center& centre, HexWorldClimatEnum worldClimat) {
  return GetBiome(centre.ocean, centre.water, centre.elevation, centre.moisture, worldClimat);
}

}  // namespace Kelvarin::Hex::Utils
