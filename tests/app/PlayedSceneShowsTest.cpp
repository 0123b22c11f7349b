// The game scene the program plays answers the world's screen question through its map
// camera: what the camera shows is on screen, the rest is not, and the camera follows
// where the world sends it. Left unanswered, everything others do would run unseen. A
// tapped notification shows its line in the window's message box, over the world menu.
#include <gtest/gtest.h>

#include "app/GameScreens.h"
#include "engine/Graphics.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexGrid.h"
#include "model/party/Player.h"
#include "ui/common/UIMessageBox.h"
#include "ui/common/ScreenStack.h"
#include "ui/hud/UINotifications.h"
#include "engine/ui/Text.h"
#include "render/HexMapCamera.h"
#include "tests/support/PlayedGame.h"
#include "ui/hud/UIWorldWindow.h"
#include "world/HexWorld.h"
#include "model/enums/NotificationEnums.h"

namespace Kelvarin::UI::Testing {
namespace {

struct PlayedScene : MenuFixture {
  PlayedScene() { RegisterPlayedGame(*this); }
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

TEST_F(PlayedScene, ATappedNotificationShowsItsLineAndGoes) {
  if (!offscreen) GTEST_SKIP() << "no off-screen drawing here";
  ASSERT_TRUE(OpenMenu());
  NewGameForOnePerson(*ShippedRules(), 7);
  engine->LoadScene("World");
  Game::HexWorld* world = WorldStarted();
  ASSERT_TRUE(world);
  if (UIInputBox* question = UIInputBox::Instance(); question && question->IsShown()) question->ForceCloseNoEnd();
  engine->RunFrames(3);
  Game::Player& user = *Game::Global::party->userPlayer;
  Game::Player* other = nullptr;
  for (const auto& p : Game::Global::party->players)
    if (p && p.get() != &user && !other) other = p.get();
  ASSERT_TRUE(other);
  world->notifications.clear();
  world->AddNotification({Game::NotificationTypeEnum::War, nullptr, other, &user});
  engine->RunFrames(2);
  std::vector<UINotifications*> rows = engine->FindComponents<UINotifications>();
  ASSERT_EQ(rows.size(), 1u);
  ASSERT_FALSE(engine->FindComponents<UIWorldWindow>().empty());
  stack = engine->FindComponents<UIWorldWindow>().front()->GetObject().GetComponent<ScreenStack>();
  ASSERT_TRUE(stack);
  Engine::Object* icon = FindPath(rows.front()->GetObject(), "Row/Icon0");
  ASSERT_TRUE(icon);
  ClickOn(*icon);
  engine->RunFrames(1);
  EXPECT_TRUE(world->notifications.empty()) << "the icon goes";
  UIMessageBox* box = UIMessageBox::Instance();
  ASSERT_TRUE(box);
  EXPECT_TRUE(box->IsVisible() && box->GetObject().ActiveInHierarchy());
  Engine::Object* text = FindPath(box->GetObject(), "Box/Message");
  ASSERT_TRUE(text);
  EXPECT_NE(text->GetComponent<Engine::Ui::Text>()->GetText().find("declares war on"), std::string::npos)
      << text->GetComponent<Engine::Ui::Text>()->GetText();
}

}  // namespace
}  // namespace Kelvarin::UI::Testing
