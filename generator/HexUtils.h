#pragma once

#include "model/EnumTypes.h"

namespace Kelvarin::Hex::Utils {

// Sample points of an island graph of the size class (0 for an unknown class).
int GetNumPointsFromHexMapSize(HexIslandSizeEnum size);
// The span the island shapes are scaled to, in graph units (0 for an unknown class).
int GetSizeFromHexMapSize(HexIslandSizeEnum size);

}  // namespace Kelvarin::Hex::Utils
