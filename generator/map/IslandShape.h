#pragma once

#include <cstdint>
#include <functional>

#include "model/EnumTypes.h"
#include "generator/Voronoi.h"

namespace Kelvarin::Shared::Hex::Generator::Map {

using Point = Kelvarin::Hex::Generator::Point;
using Kelvarin::Hex::HexIslandSizeEnum;

// Decides which corners are land. The argument is a corner's position scaled so that
// the size class's span maps onto [-1, 1].
using ShapePredicate = std::function<bool(Point)>;

struct IslandShape {
  // Threshold of the noise and radial shapes, read each time a predicate runs; every
  // graph sets it to its own island factor when it is built.
  static inline float ISLAND_FACTOR = 1.07f;

  static ShapePredicate makeSquare();
  static ShapePredicate makeRadial(std::uint32_t seed);
  static ShapePredicate makePerlin2(std::uint32_t seed, HexIslandSizeEnum mapSize, float tile_size);
  static ShapePredicate makeRound(HexIslandSizeEnum mapSize, float tile_size);
};

}  // namespace Kelvarin::Shared::Hex::Generator::Map
