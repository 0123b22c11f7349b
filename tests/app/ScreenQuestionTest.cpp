// The game scene the program plays answers the world's screen question through its map
// camera: what the camera shows is on screen, the rest is not, and the camera follows
// where the world sends it. Left unanswered, everything others do would run unseen.
#include <gtest/gtest.h>

#include "app/GameScreens.h"
#include "engine/Graphics.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexGrid.h"
#include "render/HexMapCamera.h"
#include "tests/ui/menus/MenuFixture.h"
#include "ui/hud/UIWorldWindow.h"
#include "world/HexWorld.h"

namespace Kelvarin::UI::Testing {
namespace {

struct PlayedScene : MenuFixture {
  PlayedScene() {
    engine->GetGraphics().SetAssets(assets);
    MainMenuSetup setup{assets, ShippedRules(), {}};
    // As the program's run command builds the played scene.
    setup.buildWorld = [root = assets.Root()](Engine::Engine& e) { App::BuildPlayedWorldScene(e, root); };
    RegisterGameScenes(*engine, std::move(setup));
  }
};

TEST_F(PlayedScene, TheWorldSeesWhatTheMapCameraShowsAndSendsTheCameraWhereItAsks) {
  if (!offscreen) GTEST_SKIP() << "no off-screen drawing here";
  ASSERT_TRUE(OpenMenu());
  NewGameForOnePerson(*ShippedRules(), 7);
  engine->LoadScene("World");
  Game::HexWorld* world = WorldStarted();
  ASSERT_TRUE(world);
  engine->RunFrames(3);
  Hex::HexMapCamera* rig = Hex::HexMapCamera::Instance();
  Hex::HexGrid* grid = Hex::HexGrid::Instance();
  ASSERT_TRUE(rig && grid);

  int shown = 0, hidden = 0;
  for (const Hex::HexCell* c : grid->cells) (world->IsCellVisibleOnScreen(*c) ? shown : hidden) += 1;
  EXPECT_GT(shown, 0) << "the cells in the camera's view are on screen";
  EXPECT_GT(hidden, 0) << "the camera does not show the whole world";

  // Sent to a cell it does not show, the camera goes there: that cell is then on screen.
  const Hex::HexCell* away = nullptr;
  for (const Hex::HexCell* c : grid->cells)
    if (!away && !world->IsCellVisibleOnScreen(*c) && c->xPos > 3 && c->xPos < grid->cellCountX - 4 && c->zPos > 3 &&
        c->zPos < grid->cellCountZ - 4)
      away = c;
  ASSERT_TRUE(away);
  world->MoveToHexCell(*away);
  engine->RunFrames(2);
  EXPECT_TRUE(world->IsCellVisibleOnScreen(*away)) << "the camera followed the world's request";
}

}  // namespace
}  // namespace Kelvarin::UI::Testing
