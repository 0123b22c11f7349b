#include <gtest/gtest.h>

#include "engine/Object.h"
#include "engine/Texture.h"
#include "model/hex/HexCell.h"
#include "render/HexCellShaderData.h"
#include "tests/model/hex/HexTestWorld.h"

namespace Kelvarin::Hex::Testing {
namespace {

struct HexCellShaderDataTest : ::testing::Test {
  HexCellShaderDataTest() {
    w.CreateMap(16, 8);
    data = &w.engine().CreateObject("Cell Data").AddComponent<HexCellShaderData>();
  }
  int AlphaAt(int x, int z) const { return data->cellTexture->GetPixels32()[static_cast<std::size_t>(z * 16 + x)].a; }

  HexTestWorld w{Scene::World};
  HexCellShaderData* data = nullptr;
};

TEST_F(HexCellShaderDataTest, InitializeMakesAPointSampledTextureOfOneTexelPerCell) {
  data->Initialize(16, 8);
  ASSERT_TRUE(data->cellTexture);
  EXPECT_EQ(data->cellTexture->Width(), 16);
  EXPECT_EQ(data->cellTexture->Height(), 8);
  EXPECT_EQ(data->cellTexture->Filter(), Engine::FilterMode::Point);
  EXPECT_EQ(data->cellTexture->Wrap(), Engine::WrapMode::Clamp);
  EXPECT_FLOAT_EQ(data->cellTextureTexelSize.x, 1.0f / 16);
  EXPECT_FLOAT_EQ(data->cellTextureTexelSize.y, 1.0f / 8);
  EXPECT_FLOAT_EQ(data->cellTextureTexelSize.z, 16);
  EXPECT_FLOAT_EQ(data->cellTextureTexelSize.w, 8);
  EXPECT_EQ(data->cellTextureData.size(), 128u);
  EXPECT_TRUE(data->ImmediateMode);

  // The same size keeps the texture and zeroes the data; another size makes a new one.
  std::shared_ptr<Engine::Texture> first = data->cellTexture;
  data->RefreshTerrain(w.Cell(3, 2));
  data->Initialize(16, 8);
  EXPECT_EQ(data->cellTexture, first);
  EXPECT_EQ(data->cellTextureData[static_cast<std::size_t>(w.Cell(3, 2).index)].a, 0);
  data->Initialize(8, 8);
  EXPECT_NE(data->cellTexture, first);
  EXPECT_EQ(data->cellTextureData.size(), 64u);
}

TEST_F(HexCellShaderDataTest, TerrainReachesTheTextureAfterTheFrameUnlessGenerating) {
  data->Initialize(16, 8);
  HexCell& cell = w.Cell(5, 3);
  cell.terrainTypeIndex = 9;
  w.world->generating = true;
  data->RefreshTerrain(cell);
  data->ViewElevationChanged();
  w.engine().Frame();
  EXPECT_EQ(AlphaAt(5, 3), 0);
  EXPECT_TRUE(data->Enabled());
  EXPECT_TRUE(data->needsVisibilityReset);

  w.world->generating = false;
  w.engine().Frame();
  EXPECT_EQ(AlphaAt(5, 3), 9);
  EXPECT_FALSE(data->needsVisibilityReset);
  // Nothing is in transition, so it rests until the next change.
  EXPECT_FALSE(data->Enabled());

  // A terrain index beyond the byte it is kept in is held at its top, not wrapped.
  cell.terrainTypeIndex = 300;
  data->RefreshTerrain(cell);
  EXPECT_TRUE(data->Enabled());
  w.engine().Frame();
  EXPECT_EQ(AlphaAt(5, 3), 255);
}

}  // namespace
}  // namespace Kelvarin::Hex::Testing
