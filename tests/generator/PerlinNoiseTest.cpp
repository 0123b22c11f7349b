/*
 * Pins down the noise function's output: its range, its value at whole coordinates, its
 * smoothness, its period of 256 and its answer to extreme input.
 */
#include "generator/PerlinNoise.h"

#include <gtest/gtest.h>

#include <cmath>

#include "generator/Random.h"

namespace {

using Kelvarin::Hex::Generator::PerlinNoise;

TEST(PerlinNoise, StaysInUnitRangeAndUsesIt) {
  Kelvarin::Shared::Utils::Random rnd(3);
  // The bounds start at the wrong ends so that the first sample replaces both.
  float lo = 1, hi = 0;
  for (int i = 0; i < 100000; ++i) {
    float x = rnd.NextFloatRange(-300, 300), y = rnd.NextFloatRange(-300, 300);
    float n = PerlinNoise(x, y);
    ASSERT_GE(n, 0.0f);
    ASSERT_LE(n, 1.0f);
    lo = std::min(lo, n);
    hi = std::max(hi, n);
  }
  EXPECT_LT(lo, 0.2f);
  EXPECT_GT(hi, 0.8f);
}

TEST(PerlinNoise, LatticeContinuityAndPeriod) {
  for (float x : {-3.0f, 0.0f, 1.0f, 17.0f, 255.0f})
    for (float y : {-1.0f, 0.0f, 42.0f}) EXPECT_FLOAT_EQ(PerlinNoise(x, y), 0.5f) << x << "," << y;
  bool varies = false;
  for (float x = 0.05f; x < 10; x += 0.1f) {
    float a = PerlinNoise(x, 3.3f);
    EXPECT_NEAR(PerlinNoise(x + 1e-3f, 3.3f), a, 1e-2f);
    // Moves x by +256 and y by -256 at once, so both axes must repeat.
    EXPECT_NEAR(PerlinNoise(x + 256, 3.3f - 256), a, 1e-4f);
    varies = varies || std::fabs(a - 0.5f) > 0.05f;
  }
  EXPECT_TRUE(varies);
}

TEST(PerlinNoise, HugeAndNonFiniteInputsAreSafe) {
  // Floats this large have no fraction and exceed the int range.
  EXPECT_FLOAT_EQ(PerlinNoise(3e9f, -3e9f), 0.5f);
  EXPECT_FLOAT_EQ(PerlinNoise(NAN, 1), 0.5f);
  EXPECT_FLOAT_EQ(PerlinNoise(1, INFINITY), 0.5f);
}

}  // namespace
