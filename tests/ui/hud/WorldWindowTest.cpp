// The game scene drawn off-screen with its window: the loading overlay while the world
// is made, then the map with the interface on top and the tutorial question over it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/Material.h"
#include "engine/backend/OffscreenBackend.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "generator/HexWorldGenerator.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexGrid.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/rules/GameData.h"
#include "model/rules/RulesLoader.h"
#include "model/services/Global.h"
#include "model/services/TranslationManager.h"
#include "tests/engine/Probe.h"
#include "tests/support/DrawnWorld.h"
#include "render/HexMapCamera.h"
#include "render/HexMapMaterials.h"
#include "render/SeamCopy.h"
#include "ui/common/ScreenStack.h"
#include "ui/common/UILoading.h"
#include "ui/common/UIMessageBox.h"
#include "ui/hud/DrawnCombatScene.h"
#include "ui/hud/UIHUDText.h"
#include "ui/hud/UIWorldWindow.h"
#include "model/units/Unit.h"
#include "world/HexWorld.h"
#include "world/Orders.h"
#include "world/MapPanelSlots.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::UI {
namespace {

namespace fs = std::filesystem;

struct DrawnScene : Testing::DrawnWorldFixture {
  // A new game of one person against two computer players on a small world.
  DrawnScene() {
    computerPlayers = 2;
    pictureFrames = 1;
  }
};

TEST_F(DrawnScene, TheLoadingOverlayGivesWayToTheMapWithTheInterfaceAndTheTutorialQuestion) {
  Game::HexWorld& world = BuildDrawnWorldScene(*engine, data);
  const Engine::Handle<Game::HexWorld> w(&world);
  auto* window = dynamic_cast<UIWorldWindow*>(Game::WorldDialogsSlot::Instance());
  ASSERT_TRUE(window);

  // The overlay comes on the first frames and follows the generation's phases.
  auto generating = [&] {
    const UILoading* l = window->Loading();
    return l && l->IsShown() && l->Text() != "Loading ..." && l->Amount() > 0;
  };
  ASSERT_TRUE(engine->RunUntil(generating, 5000));
  EXPECT_TRUE(w->isGenerating);
  Picture("WorldLoading");

  auto started = [&] { return !w || w->isStarted; };
  ASSERT_TRUE(engine->RunUntil(started, 20000));
  ASSERT_TRUE(w);
  EXPECT_FALSE(window->Loading()->IsShown()) << "the interface shows once the world is made";
  // The columns by the seam are drawn again past each edge of the played map.
  const Hex::SeamCopy* seam = nullptr;
  for (Engine::Object* root : engine->Roots())
    if (!seam) seam = root->GetComponentInChildren<Hex::SeamCopy>();
  ASSERT_TRUE(seam);
  EXPECT_EQ(seam->Following(), world.GetObject().GetComponentInChildren<Hex::HexGrid>());
  ASSERT_TRUE(window->Hud());
  EXPECT_TRUE(window->Hud()->ActiveSelf());
  UIInputBox* question = UIInputBox::Instance();
  ASSERT_TRUE(question);
  EXPECT_TRUE(question->IsShown());
  EXPECT_FALSE(question->WithInputField());
  Engine::Object* turn = FindPath(*window->Hud(), "TurnPanel/Turn");
  ASSERT_TRUE(turn);
  EXPECT_EQ(turn->GetComponent<Engine::Ui::Text>()->GetText(), "Turn 1") << "the translation of TURN and the turn";
  for (int i = 0; i < 30; ++i) engine->Frame();
  Picture("WorldTutorialQuestion");

  Engine::Object* ok = FindPath(question->GetObject(), "Box/Buttons/Ok");
  ASSERT_TRUE(ok);
  ClickAt(*ok);
  EXPECT_FALSE(question->IsShown());
  EXPECT_TRUE(Game::Global::party->tutorial) << "OK turns the tutorial on";

  // The unit panels serve their slots: a unit selected gets its card and orders bar.
  Game::UnitSelectionSlot* selection = Game::UnitSelectionSlot::Instance();
  ASSERT_TRUE(selection);
  ASSERT_FALSE(Game::Global::party->userPlayer->units.empty());
  selection->SelectUnit(*Game::Global::party->userPlayer->units.front().Get());
  auto* bar = dynamic_cast<UIScreen*>(Game::UnitOrdersBarSlot::Instance());
  auto* card = dynamic_cast<UIScreen*>(Game::UnitCardSlot::Instance());
  ASSERT_TRUE(bar && card);
  EXPECT_TRUE(bar->IsShown());
  EXPECT_TRUE(card->IsShown());
  EXPECT_TRUE(Game::CombatPreviewSlot::Instance());
  for (int i = 0; i < 30; ++i) engine->Frame();
  Picture("WorldUnitSelected");
}

// A fight the user sees: the shot flies, its sound plays on the map camera, and the red
// damage numbers rise over the units.
TEST_F(DrawnScene, AFightInViewShowsItsShotItsSoundAndItsDamageNumbers) {
  Game::HexWorld& world = BuildDrawnWorldScene(*engine, data);
  const Engine::Handle<Game::HexWorld> w(&world);
  ASSERT_TRUE(engine->RunUntil([&] { return !w || w->isStarted; }, 20000));
  ASSERT_TRUE(w);
  if (UIInputBox* question = UIInputBox::Instance(); question && question->IsShown()) question->Cancel();
  auto* scene = dynamic_cast<DrawnCombatScene*>(Game::CombatSceneSlot::Instance());
  ASSERT_TRUE(scene) << "the drawn scene answers the fights";

  // An archer of the user's beside a computer player's warrior, both in view.
  Game::Player& user = *Game::Global::party->userPlayer;
  Game::Player* enemy = nullptr;
  for (const auto& p : Game::Global::party->players)
    if (p && p.get() != &user && p->control == Game::PlayerControlEnum::AI) enemy = p.get();
  ASSERT_TRUE(enemy);
  Hex::HexCell* home = nullptr;
  for (const auto& u : user.units)
    if (u && u->Location()) home = u->Location();
  ASSERT_TRUE(home);
  // The grid switch has the ground draw the cells' outlines.
  auto* window = dynamic_cast<UIWorldWindow*>(Game::WorldDialogsSlot::Instance());
  ASSERT_TRUE(window && window->materials && window->materials->terrain);
  ASSERT_TRUE(w->worldGenerator);
  w->worldGenerator->gridLinesOn = true;
  engine->Frame();
  EXPECT_TRUE(window->materials->terrain->IsKeywordEnabled("GRID_ON"));

  // Close over the user's start, as a player watching his fight would be.
  Hex::HexMapCamera* rig = engine->FindComponent<Hex::HexMapCamera>();
  ASSERT_TRUE(rig);
  rig->AdjustZoom(1);
  rig->MoveToPosition(home->Position());
  for (int i = 0; i < 3; ++i) engine->Frame();
  Hex::HexCell* from = nullptr;
  Hex::HexCell* to = nullptr;
  for (Hex::HexCell* a : Hex::HexGrid::Instance()->GetCellsInRadius(home, 3)) {
    if (a->IsUnderwater() || !a->units.empty() || !scene->IsCellVisibleOnScreen(*a)) continue;
    for (int d = 0; d < 6 && !to; ++d)
      if (Hex::HexCell* b = a->GetNeighbor(static_cast<Hex::HexDirection>(d));
          b && !b->IsUnderwater() && b->units.empty() && scene->IsCellVisibleOnScreen(*b))
        to = b;
    if (to) {
      from = a;
      break;
    }
  }
  ASSERT_TRUE(from && to) << "two free land cells side by side in view";
  const Game::GameData& rules = *Game::GameData::instance;
  Game::Unit* archer = w->PlaceUnit(*rules.GetUnitType(Game::UnitTypeEnum::Archer), from->xPos, from->zPos, user,
                                    std::nullopt, false);
  Game::Unit* warrior = w->PlaceUnit(*rules.GetUnitType(Game::UnitTypeEnum::Warrior), to->xPos, to->zPos, *enemy,
                                     std::nullopt, false);
  ASSERT_TRUE(archer && warrior);
  for (int i = 0; i < 5; ++i) engine->Frame();

  ASSERT_EQ(Game::Orders::Attack(*archer, *warrior), Game::OrderOutcome::Done);
  bool shotSeen = false;
  auto numbersUp = [&] {
    for (Engine::Object* root : engine->Roots())
      if (root->Name().find("Arrow") != std::string::npos && root->ActiveSelf()) shotSeen = true;
    return !engine->FindComponents<UIHUDText>().empty();
  };
  ASSERT_TRUE(engine->RunUntil(numbersUp, 1200)) << "the numbers come once the shot lands";
  EXPECT_TRUE(shotSeen) << "the arrow flew";
  EXPECT_GE(scene->soundsPlayed, 1) << "the bow's sound";
  for (int i = 0; i < 20; ++i) engine->Frame();
  Picture("WorldFight");
  ASSERT_TRUE(engine->RunUntil([&] { return !Game::Busy(); }, 1200)) << "the fight ends";
  w->worldGenerator->gridLinesOn = false;
  engine->Frame();
  EXPECT_FALSE(window->materials->terrain->IsKeywordEnabled("GRID_ON"));
}

}  // namespace
}  // namespace Kelvarin::UI
