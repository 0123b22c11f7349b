#pragma once

// The biome of an island polygon from its water flags, elevation and moisture, by the
// world's climate. Barren and Wet worlds have their own thresholds; every other climate
// reads as Normal.

#include "model/EnumTypes.h"

namespace Kelvarin::Shared::Hex::Generator::Map {
struct Center;
}

namespace Kelvarin::Hex::Utils {

HexBiomeEnum GetBiome(const Kelvarin::Shared::Hex::Generator::Map::Center& centre, HexWorldClimatEnum worldClimat);

// The same rule from the polygon's values alone.
HexBiomeEnum GetBiome(bool ocean, bool water, float elevation, float moisture, HexWorldClimatEnum worldClimat);

}  // namespace Kelvarin::Hex::Utils
