/*
 * Builds the land tests that shape an island: each factory returns a closure that takes one point
 * and answers true or false. Random parameters are drawn while the factory runs, from a generator
 * constructed with the caller's seed, and captured by value, so testing points draws nothing
 * further. The noise and radial closures read the static ISLAND_FACTOR on each call, so setting it
 * also changes predicates built earlier.
 */
#include "generator/map/IslandShape.h"

#include <algorithm>
#include <cmath>

#include "generator/HexUtils.h"
#include "generator/PerlinNoise.h"
#include "generator/Random.h"
#include "model/enums/MapEnums.h"

namespace Kelvarin::Shared::Hex::Generator::Map {

namespace {

using Kelvarin::Shared::Utils::Random;

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;

// The side of the size class's square of points, the unit the shapes scale by.
int SideOfSizeClass(HexIslandSizeEnum mapSize) {
  // The cast drops the fraction: a class of 1000 points would give a side of 31, not 31.6.
  return static_cast<int>(std::sqrt(static_cast<float>(Kelvarin::Hex::Utils::GetNumPointsFromHexMapSize(mapSize))));
}

}  // namespace

ShapePredicate IslandShape::makeSquare() {
  return [](Point) { return true; };
}

ShapePredicate IslandShape::makeRound(HexIslandSizeEnum mapSize, float tile_size) {
  const float a = tile_size * static_cast<float>(SideOfSizeClass(mapSize));
  return [a](Point q) {
    const double dx = static_cast<double>(q.x / a) - 0.5;
    const double dy = static_cast<double>(q.y / a) - 0.5;
    return dx * dx + dy * dy >= 0.25;
  };
}

ShapePredicate IslandShape::makePerlin2(std::uint32_t seed, HexIslandSizeEnum mapSize, float tile_size) {
  Random r(seed);
  const float offX = r.NextFloat() * 1000.0f;
  const float offY = r.NextFloat() * 1000.0f;
  const float a = tile_size * static_cast<float>(SideOfSizeClass(mapSize));
  return [offX, offY, a](Point q) {
    const float x = q.x + offX / a * 4.0f;
    const float y = q.y + offY / a * 4.0f;
    return Kelvarin::Hex::Generator::PerlinNoise(x, y) < ISLAND_FACTOR;
  };
}

ShapePredicate IslandShape::makeRadial(std::uint32_t seed) {
  Random r(seed);
  const int bumps = r.NextIntRange(1, 6);
  const float startAngle = r.NextFloat() * 2.0f * kPi;
  const float dipAngle = r.NextFloat() * 2.0f * kPi;
  const float dipWidth = r.NextFloat() * 0.5f + 0.2f;
  return [=](Point q) {
    const float angle = std::atan2(q.y, q.x);
    const float magnitude = std::sqrt(q.x * q.x + q.y * q.y);
    const double length = 0.5 * static_cast<double>(std::max(std::fabs(q.x), std::fabs(q.y)) + magnitude);
    const float b = static_cast<float>(bumps);
    double r1 = 0.5 + 0.4 * static_cast<double>(std::sin(startAngle + b * angle + std::cos((b + 3.0f) * angle)));
    double r2 = 0.7 - 0.2 * static_cast<double>(std::sin(startAngle + b * angle - std::sin((b + 2.0f) * angle)));
    // atan2 stays within -pi to pi while dipAngle is scaled by a full turn, so the difference is
    // also tried one turn up and down. With dipAngle 6.0 and angle -0.2 the plain gap is 6.2, but
    // adding kTwoPi leaves 0.08, inside a dipWidth of 0.3.
    if (std::fabs(angle - dipAngle) < dipWidth || std::fabs(angle - dipAngle + kTwoPi) < dipWidth ||
        std::fabs(angle - dipAngle - kTwoPi) < dipWidth) {
      r1 = r2 = 0.2;
    }
    // Land is a core and a ring around it. With r1 0.5, r2 0.7 and a factor of 1.07, length 0.4 is
    // core, 0.52 is water and 0.6 is ring.
    return length < r1 || (length > r1 * static_cast<double>(ISLAND_FACTOR) && length < r2);
  };
}

}  // namespace Kelvarin::Shared::Hex::Generator::Map
