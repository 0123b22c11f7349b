#pragma once

// Positions on the map: axial hex coordinates (x, z, with y = -x - z), the six
// neighbour directions and the relief across an edge.
//
// Rows run along the map's z axis (north = larger row), columns along x (east = larger
// column). The map wraps east to west, so distances need the map's width: it is passed
// in (HexGrid::Wrap() gives it) instead of being looked up, since distances are taken in
// the tightest loops of the searches and the computer players.

#include <cstdint>
#include <string>

#include "engine/Math.h"
#include "model/hex/HexBinary.h"

namespace Kelvarin::Hex {

// Numbered clockwise from north-east; indexes the six-slot neighbour and road arrays.
enum class HexDirection : int { NE = 0, E = 1, SE = 2, SW = 3, W = 4, NW = 5 };

inline constexpr int kHexDirectionCount = 6;

// Distance between the centres of two cells of a row, and between two rows.
inline constexpr float kHexColumnStep = 17.320507f;
inline constexpr float kHexRowStep = 15.0f;

enum class HexEdgeType : int { Flat = 0, Slope = 1, Cliff = 2 };

namespace HexDirectionExtensions {

constexpr HexDirection Opposite(HexDirection d) {
  int i = static_cast<int>(d);
  return static_cast<HexDirection>(i < 3 ? i + 3 : i - 3);
}
constexpr HexDirection Next(HexDirection d) {
  return d == HexDirection::NW ? HexDirection::NE : static_cast<HexDirection>(static_cast<int>(d) + 1);
}
constexpr HexDirection Previous(HexDirection d) {
  return d == HexDirection::NE ? HexDirection::NW : static_cast<HexDirection>(static_cast<int>(d) - 1);
}
constexpr HexDirection Next2(HexDirection d) {
  int i = static_cast<int>(d) + 2;
  return static_cast<HexDirection>(i > 5 ? i - 6 : i);
}
constexpr HexDirection Previous2(HexDirection d) {
  int i = static_cast<int>(d) - 2;
  return static_cast<HexDirection>(i < 0 ? i + 6 : i);
}

}  // namespace HexDirectionExtensions

// The east-west wrap of a map: its width in columns and the largest X difference that
// is measured the direct way (half the width, truncated).
struct HexWrap {
  std::int32_t width = 0;
  std::int32_t med = 0;

  static constexpr HexWrap ForWidth(std::int32_t columns) { return {columns, columns / 2}; }
};

struct HexCoordinates {
  std::int32_t x = 0;
  std::int32_t z = 0;

  constexpr HexCoordinates() = default;
  constexpr HexCoordinates(std::int32_t x_, std::int32_t z_) : x(x_), z(z_) {}

  constexpr std::int32_t X() const { return x; }
  constexpr std::int32_t Z() const { return z; }
  constexpr std::int32_t Y() const { return -x - z; }

  // Hex distance on a map that wraps east to west. The wrap is strict: an X difference
  // of exactly `wrap.med` is measured the direct way.
  constexpr int DistanceTo(HexCoordinates other, HexWrap wrap) const {
    HexCoordinates a = *this;
    HexCoordinates b = other;
    std::int32_t dx = a.x - b.x;
    if (dx < 0 && -dx > wrap.med)
      b.x -= wrap.width;
    else if (dx > 0 && dx > wrap.med)
      a.x -= wrap.width;
    return (Abs(a.x - b.x) + Abs(a.Y() - b.Y()) + Abs(a.z - b.z)) / 2;
  }

  // The fewest steps between two cells of a map welded east to west: the plain hex
  // distance to the nearer of the other cell's copies one map width to either side.
  // DistanceTo compares axial x, which drifts by half a column per row, so across the
  // seam it can count more steps than the map needs; the path search's estimate must
  // never do that. On a map that is not welded this is still no more than the steps.
  constexpr int StepsTo(HexCoordinates other, HexWrap wrap) const {
    const std::int64_t dz = static_cast<std::int64_t>(z) - other.z;
    const std::int64_t dx = static_cast<std::int64_t>(x) - other.x;
    auto steps = [dz](std::int64_t ddx) {
      return (Abs64(ddx) + Abs64(dz) + Abs64(ddx + dz)) / 2;
    };
    std::int64_t best = steps(dx);
    if (wrap.width > 0) {
      const std::int64_t east = steps(dx + wrap.width);
      const std::int64_t west = steps(dx - wrap.width);
      if (east < best) best = east;
      if (west < best) best = west;
    }
    return best > INT32_MAX ? INT32_MAX : static_cast<int>(best);
  }

  // Distance on the galaxy prototype's ring, a fixed 100000 columns around.
  constexpr int SpaceDistanceTo(HexCoordinates other) const {
    return DistanceTo(other, HexWrap{100000, 50000});
  }

  // Offset column and row to axial; the row's half is truncated toward zero.
  static constexpr HexCoordinates FromOffsetCoordinates(std::int32_t column, std::int32_t row) {
    return {column - row / 2, row};
  }

  // The cell containing a point of the grid's local plane (y is ignored).
  static HexCoordinates FromPosition(Engine::Vec3 position);

  std::string ToString() const;
  std::string ToStringOnSeparateLines() const;

  void Save(BinaryWriter& writer) const;
  static HexCoordinates Load(BinaryReader& reader);

  constexpr bool IsEqualTo(HexCoordinates other) const { return x == other.x && z == other.z; }
  constexpr bool operator==(const HexCoordinates&) const = default;

 private:
  static constexpr std::int32_t Abs(std::int32_t v) { return v < 0 ? -v : v; }
  static constexpr std::int64_t Abs64(std::int64_t v) { return v < 0 ? -v : v; }
};

}  // namespace Kelvarin::Hex
