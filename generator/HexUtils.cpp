/*
 * Two lookup tables keyed by island size class: each step up multiplies the points by four and the
 * span by two, so points per unit of area stay equal, and unlisted sizes give 0.
 */
#include "generator/HexUtils.h"
#include "model/enums/MapEnums.h"

namespace Kelvarin::Hex::Utils {

int GetNumPointsFromHexMapSize(HexIslandSizeEnum size) {
  switch (size) {
    case HexIslandSizeEnum::Small: return 64;
    case HexIslandSizeEnum::Medium: return 256;
    case HexIslandSizeEnum::Big: return 1024;
    case HexIslandSizeEnum::ExtraBig: return 4096;
    default: return 0;
  }
}

int GetSizeFromHexMapSize(HexIslandSizeEnum size) {
  switch (size) {
    case HexIslandSizeEnum::Small: return 98;
    case HexIslandSizeEnum::Medium: return 196;
    case HexIslandSizeEnum::Big: return 392;
    case HexIslandSizeEnum::ExtraBig: return 784;
    default: return 0;
  }
}

}  // namespace Kelvarin::Hex::Utils
