#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/Engine.h"
#include "engine/Texture.h"
#include "model/hex/HexMetrics.h"

namespace Kelvarin::Hex {
namespace {

TEST(HexMetrics, DerivedConstantsAreSinglePrecision) {
  EXPECT_EQ(HexMetrics::blendFactor, 0.19999999f);
  EXPECT_EQ(HexMetrics::terraceSteps, 5);
  EXPECT_EQ(HexMetrics::horizontalTerraceStepSize, 0.2f);
  EXPECT_EQ(HexMetrics::verticalTerraceStepSize, 0.33333334f);
}

TEST(HexMetrics, HashGridIsSeededAndLeavesTheGameSequenceAlone) {
  Engine::Engine engine;
  Engine::Engine reference;
  HexMetrics::InitializeHashGrid(42);
  std::vector<HexHash> first = HexMetrics::HashGrid();
  ASSERT_EQ(first.size(), 65536u);
  // The next draw is the one the untouched generator gives.
  EXPECT_EQ(engine.Random().RangeInt(0, 1000000), reference.Random().RangeInt(0, 1000000));

  HexMetrics::InitializeHashGrid(42);
  const auto& second = HexMetrics::HashGrid();
  for (std::size_t i = 0; i < first.size(); ++i) {
    ASSERT_EQ(first[i].a, second[i].a);
    ASSERT_EQ(first[i].e, second[i].e);
  }
  for (const HexHash& h : second) {
    ASSERT_LT(h.a, 1.0f);
    ASSERT_LT(h.e, 1.0f);
    ASSERT_GE(h.d, 0.0f);
  }
}

// With no engine alive (all destroyed, in any order) the grid still comes from the seed.
TEST(HexMetrics, HashGridWithoutAnEngineIsTheSameGrid) {
  std::vector<HexHash> withEngine;
  {
    Engine::Engine engine;
    HexMetrics::InitializeHashGrid(42);
    withEngine = HexMetrics::HashGrid();
  }
  {
    auto a = std::make_unique<Engine::Engine>();
    auto b = std::make_unique<Engine::Engine>();
    a.reset();
    b.reset();
  }
  ASSERT_EQ(Engine::Engine::Current(), nullptr);
  HexMetrics::InitializeHashGrid(42);
  const auto& without = HexMetrics::HashGrid();
  ASSERT_EQ(without.size(), withEngine.size());
  for (std::size_t i = 0; i < without.size(); ++i) ASSERT_EQ(without[i].c, withEngine[i].c);
}

TEST(HexMetrics, HashGridSamplingWrapsEvery1024Units) {
  Engine::Engine engine;
  HexMetrics::InitializeHashGrid(7);
  const auto& grid = HexMetrics::HashGrid();
  auto same = [](HexHash a, HexHash b) { return a.a == b.a && a.b == b.b && a.e == b.e; };
  EXPECT_TRUE(same(HexMetrics::SampleHashGrid({-1, 0, 0}), grid[0]));  // -0.25 truncates to 0
  EXPECT_TRUE(same(HexMetrics::SampleHashGrid({-4, 0, 0}), grid[255]));
  EXPECT_TRUE(same(HexMetrics::SampleHashGrid({1024, 0, 0}), grid[0]));
  EXPECT_TRUE(same(HexMetrics::SampleHashGrid({4, 0, 8}), grid[1 + 2 * 256]));
}

// The same point drawn at home and one map width east or west (the strips built past
// the last column, the columns drawn again) must move alike, or the land parts at the
// seam; and the noise must not jump where its repeat closes. Maps that do not wrap keep
// the texture's own noise.
TEST(HexMetrics, NoiseRepeatsAtTheWidthOfAWeldedMapAndStaysSmoothAtItsSeam) {
  auto texture = std::make_shared<Engine::Texture>(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const float r = static_cast<float>((x * 37 + y * 11) % 64) / 63, b = static_cast<float>((x * 5 + y * 23) % 64) / 63;
      texture->SetPixel(x, y, {r, 0.5f, b, 1});
    }
  HexMetrics::noiseSource = std::make_shared<NoiseTexture>(texture);
  auto differ = [](Engine::Vec4 a, Engine::Vec4 b) {
    return std::max({std::abs(a.x - b.x), std::abs(a.y - b.y), std::abs(a.z - b.z), std::abs(a.w - b.w)});
  };
  auto texel = [&](float x, float z) {
    return HexMetrics::noiseSource->Sample(x * HexMetrics::noiseScale, z * HexMetrics::noiseScale);
  };
  const float width = 32 * 2 * HexMetrics::innerRadius;
  HexMetrics::wrapWidth = 0;
  EXPECT_EQ(HexMetrics::SampleNoise({width + 30, 0, 40}), texel(width + 30, 40));

  HexMetrics::wrapWidth = width;
  for (float x : {-8.6f, -0.01f, 0.0f, 3.0f, 120.0f, width - 30, width - 0.01f}) {
    const Engine::Vec4 home = HexMetrics::SampleNoise({x, 0, 40});
    EXPECT_LT(differ(HexMetrics::SampleNoise({x + width, 0, 40}), home), 1e-3f) << x;
    EXPECT_LT(differ(HexMetrics::SampleNoise({x - width, 0, 40}), home), 1e-3f) << x;
  }
  EXPECT_EQ(HexMetrics::SampleNoise({120, 0, 40}), texel(120, 40)) << "away from the seam, the map's own noise";
  // Across the seam the noise changes no more than between two neighbouring samples.
  for (float z : {0.0f, 40.0f, 333.0f}) {
    const float step = 0.05f;
    EXPECT_LT(differ(HexMetrics::SampleNoise({width - step, 0, z}), HexMetrics::SampleNoise({width + step, 0, z})),
              differ(texel(0, z), texel(2 * step, z)) + 0.05f)
        << z;
  }
  HexMetrics::wrapWidth = 0;
  HexMetrics::noiseSource.reset();
}

}  // namespace
}  // namespace Kelvarin::Hex
