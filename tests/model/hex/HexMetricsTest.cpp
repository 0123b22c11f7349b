#include <gtest/gtest.h>

#include <memory>

#include "engine/Engine.h"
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

}  // namespace
}  // namespace Kelvarin::Hex
