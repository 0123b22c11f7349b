/*
 * Checks the arithmetic under the hex map: converting between offset columns, axial coordinates
 * and positions, measuring distance on a wrapping map, turning directions and classing edges. Most
 * tests run a table of inputs and expected results through one function. No engine or map is
 * created, so a failure here points at the arithmetic itself.
 */
#include <gtest/gtest.h>

#include "model/hex/HexCoordinates.h"
#include "model/hex/HexMetrics.h"

namespace Kelvarin::Hex {
namespace {

using namespace HexDirectionExtensions;
using D = HexDirection;

TEST(HexCoordinates, DistanceWrapsStrictlyPastHalfTheWidth) {
  struct Case {
    HexCoordinates a, b;
    int width, expected;
  };
  // Cases are written as column and row, then converted. For (0, 0) to (11, 0) the direct 11
  // exceeds half of 20, so the result is 20 - 11 = 9. For (0, 0) to (19, 3) column 19 counts as
  // -1, and the three rows up already cover the sideways step.
  const auto off = HexCoordinates::FromOffsetCoordinates;
  const Case cases[] = {
      {off(3, 4), off(3, 4), 20, 0},
      {off(3, 4), off(4, 4), 20, 1},
      {off(3, 4), off(3, 5), 20, 1},
      {off(0, 0), off(11, 0), 20, 9},   // wrapped
      {off(11, 0), off(0, 0), 20, 9},   // either way round
      {off(0, 0), off(10, 0), 20, 10},  // exactly half: measured directly
      {off(10, 0), off(0, 0), 20, 10},
      {off(0, 1), off(11, 1), 20, 9},  // odd rows compare as their columns do
      {off(0, 0), off(19, 3), 20, 3},  // across the seam and up
      {off(0, 0), off(0, 6), 20, 6},
      {off(2, 2), off(5, 7), 20, 6},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.a.DistanceTo(c.b, HexWrap::ForWidth(c.width)), c.expected)
        << c.a.ToString() << " to " << c.b.ToString();
}

TEST(HexCoordinates, SpaceDistanceWrapsAroundTheRing) {
  EXPECT_EQ(HexCoordinates(0, 0).SpaceDistanceTo({50000, 0}), 50000);
  // The ring is 100000 long: past half of it the other way round is shorter, 100000 - 50001 =
  // 49999.
  EXPECT_EQ(HexCoordinates(0, 0).SpaceDistanceTo({50001, 0}), 49999);
  EXPECT_EQ(HexCoordinates(99999, 0).SpaceDistanceTo({0, 0}), 1);
}

TEST(HexCoordinates, OffsetRowsTruncateTowardZero) {
  EXPECT_EQ(HexCoordinates::FromOffsetCoordinates(5, 3), HexCoordinates(4, 3));
  // The x coordinate is the column minus half the row. -3 / 2 truncates to -1, giving 5 + 1 = 6;
  // rounding down would give 7.
  EXPECT_EQ(HexCoordinates::FromOffsetCoordinates(5, -3), HexCoordinates(6, -3));
  EXPECT_EQ(HexCoordinates(3, 2).Y(), -5);
}

TEST(HexCoordinates, FromPositionFindsEveryCellCentre) {
  for (int r = 0; r < 24; ++r)
    for (int c = 0; c < 40; ++c) {
      // Odd rows sit half a column east: for row 3, 1.5 minus the integer 3 / 2 = 1 leaves 0.5.
      // The height of 123 must not affect the result.
      Engine::Vec3 centre{(static_cast<float>(c) + r * 0.5f - static_cast<float>(r / 2)) *
                              kHexColumnStep,
                          123.0f, r * kHexRowStep};
      ASSERT_EQ(HexCoordinates::FromPosition(centre), HexCoordinates::FromOffsetCoordinates(c, r))
          << "column " << c << " row " << r;
    }
}

TEST(HexCoordinates, FromPositionNearEdgesAndOutlandishPoints) {
  // Just inside a cell's corner region, either side of the edge between (0,0) and (1,0).
  EXPECT_EQ(HexCoordinates::FromPosition({8.5f, 0, 0}), HexCoordinates(0, 0));
  // 8.5 and 8.8 bracket the shared edge, so a small error in rounding would show here.
  EXPECT_EQ(HexCoordinates::FromPosition({8.8f, 0, 0}), HexCoordinates(1, 0));
  // The north corner of (0,0) lies between it and the two cells of row 1.
  EXPECT_EQ(HexCoordinates::FromPosition({0, 0, 9.5f}), HexCoordinates(0, 0));
  EXPECT_EQ(HexCoordinates::FromPosition({0.5f, 0, 10.5f}), HexCoordinates(0, 1));
  // Far or broken points give far coordinates, not undefined conversions.
  HexCoordinates far = HexCoordinates::FromPosition({std::numeric_limits<float>::infinity(), 0,
                                                     std::numeric_limits<float>::quiet_NaN()});
  // The exact cell is left open; what matters is that it lies far outside a real map.
  EXPECT_GT(std::abs(far.x) + std::abs(far.z), 1000000);
}

TEST(HexCoordinates, Texts) {
  EXPECT_EQ(HexCoordinates(3, 2).ToString(), "(3, -5, 2)");
  EXPECT_EQ(HexCoordinates(3, 2).ToStringOnSeparateLines(), "3\n-5\n2");
}

TEST(HexCoordinates, BinaryFormIsTwoLittleEndianInts) {
  BinaryWriter w;
  HexCoordinates(-2, 258).Save(w);
  // x comes first, then z; y is not stored, as it follows from them. -2 is FE FF FF FF in two's
  // complement, and 258 = 1 * 256 + 2 gives 02 01 00 00.
  EXPECT_EQ(w.Bytes(), (Codec::Bytes{0xFE, 0xFF, 0xFF, 0xFF, 0x02, 0x01, 0, 0}));
  BinaryReader r(w.Bytes());
  EXPECT_EQ(HexCoordinates::Load(r), HexCoordinates(-2, 258));
  // All eight bytes are used up, so a further load must throw instead of returning made-up
  // coordinates.
  EXPECT_THROW(HexCoordinates::Load(r), HexReadError);
}

TEST(HexDirection, Arithmetic) {
  struct Case {
    D (*op)(D);
    D in, out;
  };
  // Directions run clockwise from NE to NW, and these cases include steps over both ends: Next2 of
  // W passes NW and lands on NE.
  const Case cases[] = {
      {Next, D::NW, D::NE},      {Next, D::NE, D::E},       {Previous, D::NE, D::NW},
      {Previous, D::W, D::SW},   {Next2, D::SW, D::NW},     {Next2, D::W, D::NE},
      {Next2, D::NE, D::SE},     {Previous2, D::E, D::NW},  {Previous2, D::NE, D::W},
      {Previous2, D::SW, D::E},  {Opposite, D::SE, D::NW},  {Opposite, D::NE, D::SW},
      {Opposite, D::W, D::E},
  };
  for (const Case& c : cases) EXPECT_EQ(c.op(c.in), c.out) << static_cast<int>(c.in);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Opposite(Opposite(static_cast<D>(i))), static_cast<D>(i));
}

TEST(HexMetrics, EdgeTypes) {
  struct Case {
    int a, b;
    HexEdgeType type;
  };
  const Case cases[] = {{3, 3, HexEdgeType::Flat},  {3, 4, HexEdgeType::Slope},
                        {4, 3, HexEdgeType::Slope}, {3, 5, HexEdgeType::Cliff},
                        {5, 3, HexEdgeType::Cliff}, {0, -1, HexEdgeType::Slope}};
  for (const Case& c : cases) EXPECT_EQ(HexMetrics::GetEdgeType(c.a, c.b), c.type) << c.a << "," << c.b;
}

}  // namespace
}  // namespace Kelvarin::Hex
