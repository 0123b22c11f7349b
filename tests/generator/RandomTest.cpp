/*
 * Fixes the exact number sequence of the generator and the rounding of the forms derived from it.
 * Each draw multiplies the state by 16807, cuts the product to 32 bits and reduces it by
 * 2147483647, and the float, double and range forms each use up one such draw.
 */
#include "generator/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Kelvarin::Shared::Utils::Random;

TEST(Random, SequenceWrapsTheProductAt32Bits) {
  Random rnd(1);
  // The third value differs from the textbook generator (1622650073), whose product
  // does not wrap.
  const std::vector<std::uint32_t> expected{16807, 282475249, 1622647863, 947787490, 1578127215, 13566058};
  // 282475249 * 16807 = 4747561509943 leaves 1622647863 after the cut to 32 bits. The next product
  // leaves 3095271137, above the modulus, so 2147483647 is taken off and 947787490 remains.
  for (std::uint32_t want : expected) EXPECT_EQ(rnd.NextInt(), want);
  EXPECT_EQ(rnd.seed, 13566058u);
  EXPECT_EQ(Random(1).Gen(), 16807u);
}

TEST(Random, DerivedForms) {
  // After two draws, a and b both give 1622647863 next. Floats of that size are 128 apart, which
  // makes 1622647808 the nearest.
  Random a(1), b(1), c(1);
  a.NextInt();
  a.NextInt();
  b.NextInt();
  b.NextInt();
  // The state rounds to the nearest float before the exact scaling by 2^-31.
  EXPECT_EQ(a.NextFloat(), std::ldexp(1622647808.0f, -31));
  EXPECT_EQ(b.NextDouble(), 1622647863 / 2147483647.0);
  EXPECT_EQ(c.NextDoubleRange(10, 20), 10 * (16807 / 2147483647.0) + 10);
  // This is the second draw of c, 282475249, whose nearest float is 282475264.
  EXPECT_EQ(c.NextFloatRange(1, 3), 2 * std::ldexp(282475264.0f, -31) + 1);
}

TEST(Random, ZeroStateStaysZero) {
  Random rnd(0);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(rnd.NextInt(), 0u);
    EXPECT_EQ(rnd.NextIntRange(3, 9), 3);
    EXPECT_EQ(rnd.NextFloat(), 0.0f);
    EXPECT_EQ(rnd.NextDoubleRange(-1, 1), -1.0);
  }
}

TEST(Random, RangeRoundsHalvesToEven) {
  // From state 0 the draw is exactly min - 0.4999, which these bounds make a half.
  struct Case {
    double min;
    int want;
  } cases[] = {{2.9999, 2}, {3.9999, 4}, {-2.0001, -2}, {-3.0001, -4}};
  // The draws are 2.5, 3.5, -2.5 and -3.5, and each goes to its even neighbour.
  for (const auto& c : cases) EXPECT_EQ(Random(0).NextIntRange(c.min, 10), c.want) << c.min;
}

TEST(Random, RangeBounds) {
  Random rnd(20240611);
  int ones = 0, twos = 0, lows = 0, highs = 0;
  for (int i = 0; i < 20000; ++i) {
    // A copy of the generator shows the draw that the next call will use without advancing rnd
    // itself.
    Random peek = rnd;
    const double r = peek.NextDouble();
    const int v = rnd.NextIntRange(1, 2);
    EXPECT_EQ(v, r < 0.5 ? 1 : 2) << r;
    (v == 1 ? ones : twos)++;
    EXPECT_EQ(rnd.NextIntRange(5, 5), 5);
    const int inverted = rnd.NextIntRange(0, -1);
    ASSERT_TRUE(inverted == -1 || inverted == 0);
    (inverted == -1 ? lows : highs)++;
    const int die = rnd.NextIntRange(1, 6);
    ASSERT_GE(die, 1);
    ASSERT_LE(die, 6);
  }
  EXPECT_GT(ones, 9000);
  EXPECT_GT(twos, 9000);
  EXPECT_GT(lows, 9000);
  EXPECT_GT(highs, 9000);
}

TEST(Random, UnsignedRangeClampsNegativesToZero) {
  // State 0 draws the low end of the range, which the signed form returns as it is.
  EXPECT_EQ(Random(0).NextUIntRange(-5, 3), 0u);
  EXPECT_EQ(Random(0).NextIntRange(-5, 3), -5);
  Random rnd(77);
  for (int i = 0; i < 1000; ++i) EXPECT_LE(rnd.NextUIntRange(0, 4), 4u);
  // Bounds far outside int saturate instead of overflowing.
  EXPECT_EQ(Random(0).NextIntRange(1e12, 2e12), 2147483647);
  EXPECT_EQ(Random(0).NextUIntRange(1e12, 2e12), 4294967295u);
}

TEST(Random, StateStaysBelowModulus) {
  // The last two seeds lie at and above the modulus, and must still lead to states below it.
  for (std::uint32_t seed : {1u, 2u, 2147483646u, 2147483647u, 0xFFFFFFFFu}) {
    Random rnd(seed);
    for (int i = 0; i < 10000; ++i) {
      ASSERT_LT(rnd.NextInt(), 2147483647u);
      ASSERT_LT(rnd.NextDouble(), 1.0);
    }
  }
}

TEST(Random, FloatReachesOneAtTheTopOfTheRange) {
  // 909106096 * 16807 wraps to 2147483600, which rounds to 2^31 as a float.
  Random rnd(909106096u);
  EXPECT_EQ(rnd.NextFloat(), 1.0f);
  EXPECT_EQ(rnd.seed, 2147483600u);
}

}  // namespace
