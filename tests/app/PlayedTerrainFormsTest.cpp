// The played game's map camera drives the terrain's forms: zoomed fully out, the chunks
// are rebuilt coarse over a few frames; zoomed back in, in full again. Left unwired, the
// player's far view would draw the full form's triangles.
#include <gtest/gtest.h>

#include <cstddef>

#include "app/GameScreens.h"
#include "engine/Graphics.h"
#include "model/hex/HexGrid.h"
#include "render/HexMapCamera.h"
#include "render/TerrainChunk.h"
#include "tests/ui/menus/MenuFixture.h"
#include "ui/hud/UIWorldWindow.h"
#include "world/HexWorld.h"

namespace Kelvarin::UI::Testing {
namespace {

struct PlayedMap : MenuFixture {
  PlayedMap() {
    engine->GetGraphics().SetAssets(assets);
    MainMenuSetup setup{assets, ShippedRules(), {}};
    // As the program's run command builds the played scene.
    setup.buildWorld = [root = assets.Root()](Engine::Engine& e) { App::BuildPlayedWorldScene(e, root); };
    RegisterGameScenes(*engine, std::move(setup));
  }
};

std::size_t ChunksOfForm(const Hex::HexGrid& grid, Hex::ChunkForm form) {
  std::size_t n = 0;
  for (const Hex::HexGridChunk* chunk : grid.chunks)
    if (const auto* c = dynamic_cast<const Hex::TerrainChunk*>(chunk); c && c->Form() == form) ++n;
  return n;
}

TEST_F(PlayedMap, ZoomedFullyOutTheTerrainIsRebuiltCoarseAndZoomedInFullAgain) {
  if (!offscreen) GTEST_SKIP() << "no off-screen drawing here";
  ASSERT_TRUE(OpenMenu());
  NewGameForOnePerson(*ShippedRules(), 7);
  engine->LoadScene("World");
  ASSERT_TRUE(WorldStarted());
  engine->RunFrames(3);
  Hex::HexMapCamera* rig = Hex::HexMapCamera::Instance();
  const Hex::HexGrid* grid = Hex::HexGrid::Instance();
  ASSERT_TRUE(rig && grid && !grid->chunks.empty());
  const std::size_t chunks = grid->chunks.size();
  EXPECT_EQ(ChunksOfForm(*grid, Hex::ChunkForm::Full), chunks) << "the game starts half zoomed, in the full form";

  rig->AdjustZoom(-rig->zoom);
  EXPECT_TRUE(engine->RunUntil([&] { return ChunksOfForm(*grid, Hex::ChunkForm::Coarse) == chunks; }, 300));
  rig->AdjustZoom(0.5f - rig->zoom);
  EXPECT_TRUE(engine->RunUntil([&] { return ChunksOfForm(*grid, Hex::ChunkForm::Full) == chunks; }, 300));
}

}  // namespace
}  // namespace Kelvarin::UI::Testing
