/*
 * Taps cells of a test map and checks what follows: the selected unit, the drawn path, the unit's
 * orders, the calls the panel doubles recorded and the commands the client recorded. The tests
 * share no map; each builds its own and places its units there. What a tap does depends on what is
 * already in place: the unit the camera holds as selected, the action and target cells set on the
 * orders bar, and the path in the grid. A move therefore takes two taps on one cell, the first
 * drawing the path and the second giving the order. Pause keeps taps apart that must not count as
 * a double tap.
 */
#include "ui/hud/MapTaps.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "ai/CombatSystem.h"
#include "model/rules/GameData.h"
#include "model/services/ViewRefresh.h"
#include "net/Protocol.h"
#include "net/VDNClient.h"
#include "tests/render/MapCameraWorld.h"
#include "world/HexWorld.h"
#include "world/UIEndOfTurn.h"
#include "model/enums/BuildingEnums.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/SpaceEnums.h"
#include "model/enums/TechnologyEnums.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::UI {
namespace {

using Game::UnitActionEnum;
using Game::UnitTypeEnum;
using Hex::HexCell;
using Strings = std::vector<std::string>;

// The map under the camera with the game's scene parts the taps reach: the world
// controller, its real end-of-turn button, the combat system, the refresh batch and the
// protocol client recording what it would send.
struct HudMap : Hex::Testing::MapCameraWorld {
  HudMap() {
    Engine::Engine& e = hex.engine();
    e.CreateObject("ViewRefresh").AddComponent<Game::ViewRefresh>();
    world = &e.CreateObject("HexWorld").AddComponent<Game::HexWorld>();
    endOfTurn = &e.CreateObject("UIEndOfTurn").AddComponent<Game::UIEndOfTurn>();
    // The world reaches the button through this link, so it is set before a test gives an order
    // that should take a unit off the button's list.
    world->uiEndOfTurn = endOfTurn;
    combat = &e.CreateObject("Combat").AddComponent<Game::CombatSystem>();
    // The combat system is also found through a static instance. Tests that build several maps in
    // a row need it pointed at the current map's own.
    Game::CombatSystem::SetInstance(combat);
    taps = &e.CreateObject("MapTaps").AddComponent<MapTaps>();
    Look(Centre());
    // The whole map starts as seen, by cell index. Tests about unseen ground switch off the cells
    // they need.
    for (HexCell* c : grid().cells) user->visibility[static_cast<std::size_t>(c->index)] = true;
  }
  Game::Unit& Own(int x, int z, UnitTypeEnum type = UnitTypeEnum::Warrior) { return AddUnit(type, *user, x, z); }
  Game::Unit* Selected() { return camera->unitSelected.Get(); }
  // Counts over the whole life of the map, not since the last call, so an expected 1 also rules
  // out an earlier command with the same code.
  long Sent(const char* code) {
    return std::count_if(client.sent.begin(), client.sent.end(), [&](const Net::SentCommand& c) { return c.code == code; });
  }

  Net::VDNClient client;
  Game::HexWorld* world = nullptr;
  Game::UIEndOfTurn* endOfTurn = nullptr;
  Game::CombatSystem* combat = nullptr;
  MapTaps* taps = nullptr;
};

class MapTapsTest : public ::testing::Test {
 protected:
  // A new map for each test. Unit ids start again at 1 with it, which expected strings such as
  // "Show unit 1" rely on.
  HudMap w;
};

TEST_F(MapTapsTest, TapOnAUnitSelectsItAndOpensItsPanels) {
  Game::Unit& u = w.Own(8, 7);
  w.Tap(w.Cell(8, 7));
  EXPECT_EQ(w.Selected(), &u);
  // The whole list is compared, so a second call to the panel would fail the test as surely as a
  // missing one.
  EXPECT_EQ(w.panels.uiUnit.calls, Strings{"Show unit 1"});
  EXPECT_EQ(w.panels.uiUnitActions.calls, Strings{"Show unit 1 cancel"});
  // The selecting tap leaves the last tapped cell as it was.
  EXPECT_FALSE(w.taps->lastCellSelected);
}

TEST_F(MapTapsTest, ATapGivenMoveReachesTheEndOfTurnListAndSendsOneMove) {
  w.party->mode = Game::PartyModeEnum::Lan;
  Game::Unit& u = w.Own(8, 7);
  Game::Unit& idle = w.Own(3, 3);
  // A research under way: the button asks about the units.
  w.user->currentResearch = w.rules->GetTechnology(Game::TechnologyTypeEnum::Optics);
  // The lists are filled before the button refreshes, since the refresh picks its unit from them.
  // Both units wait for an order, and u, added first, is picked.
  w.endOfTurn->RefreshLists();
  w.endOfTurn->Refresh(false);
  ASSERT_EQ(w.endOfTurn->unitsToCheck.size(), 2u);
  ASSERT_EQ(w.endOfTurn->selectedUnit.Get(), &u);

  w.Tap(w.Cell(8, 7));
  w.Pause();
  // The first tap on the target only draws the path: no order is given yet and nothing is sent.
  w.Tap(w.Cell(10, 7));
  EXPECT_TRUE(Hex::HasPath(w.grid()));
  EXPECT_EQ(u.currentAction, UnitActionEnum::None);
  EXPECT_EQ(w.Sent(Net::Codes::fc_MoveUnit), 0);
  w.Pause();
  w.Tap(w.Cell(10, 7));

  EXPECT_EQ(u.currentAction, UnitActionEnum::Move);
  EXPECT_EQ(u.targetCell.Get(), &w.Cell(10, 7));
  EXPECT_EQ(w.Selected(), nullptr);
  // The button's own list lost the unit, and its refresh, run with the frame's batch,
  // moved it on to the next unit waiting for an order.
  ASSERT_EQ(w.endOfTurn->unitsToCheck.size(), 1u);
  EXPECT_EQ(w.endOfTurn->unitsToCheck[0].Get(), &idle);
  EXPECT_EQ(w.endOfTurn->selectedUnit.Get(), &idle);
  // Shows that the refresh has already run and isn't still waiting in the batch.
  EXPECT_FALSE(Game::ViewRefresh::Pending(Game::View::EndOfTurn));
  EXPECT_EQ(w.Sent(Net::Codes::fc_MoveUnit), 1);
}

TEST_F(MapTapsTest, UnitWithoutMovePointsNeitherSearchesNorMoves) {
  Game::Unit& u = w.Own(8, 7);
  u.SetCurrentMovePoints(0);
  w.Tap(w.Cell(8, 7));
  // With move points left, these two taps would draw a path and then order the move. With none,
  // the first finds no path, so the second has nothing to confirm and the unit stays selected.
  for (int i = 0; i < 2; ++i) {
    w.Pause();
    w.Tap(w.Cell(9, 7));
  }
  EXPECT_FALSE(Hex::HasPath(w.grid()));
  EXPECT_EQ(u.currentAction, UnitActionEnum::None);
  EXPECT_EQ(w.Selected(), &u);
}

TEST(MapTaps, StackTapsAlternateBetweenEligibleUnits) {
  struct Case {
    const char* name;
    bool firstTrades;
    std::vector<int> selections;  // ids after each of three taps, 0 for none
  } cases[] = {
      {"two own units alternate", false, {1, 2, 1}},
      {"a caravan on a trade route is skipped", true, {2, 2, 2}},
  };
  for (const Case& c : cases) {
    HudMap m;
    Game::Unit& first = m.AddUnit(c.firstTrades ? UnitTypeEnum::Worker : UnitTypeEnum::Warrior, *m.user, 8, 7);
    if (c.firstTrades) {
      // Writes to the type object the unit points to, so another unit sharing that type would turn
      // into a caravan too. The second unit is a Warrior and isn't touched.
      const_cast<Game::UnitType*>(first.type)->type = UnitTypeEnum::Caravan;
      // The unit is passed over as a caravan that is trading, so the action is set together with
      // the type.
      first.currentAction = UnitActionEnum::Trade;
    }
    m.AddUnit(UnitTypeEnum::Warrior, *m.user, 8, 7);
    std::vector<int> got;
    for (int i = 0; i < 3; ++i) {
      m.Pause();
      m.Tap(m.Cell(8, 7));
      got.push_back(m.Selected() ? m.Selected()->id : 0);
    }
    EXPECT_EQ(got, c.selections) << c.name;
    // Tapping the cell of the selected unit alone never searched a path.
    EXPECT_FALSE(Hex::HasPath(m.grid())) << c.name;
  }
}

TEST_F(MapTapsTest, ForeignUnitsAreSelectedOnlyOnSeenCells) {
  Game::Unit& foreign = w.AddUnit(UnitTypeEnum::Warrior, *w.other, 5, 5);
  // The same tap is made twice, with only the cell's visibility changed in between, so the
  // different result can come from nothing else.
  w.user->visibility[static_cast<std::size_t>(w.Cell(5, 5).index)] = false;
  w.Tap(w.Cell(5, 5));
  EXPECT_EQ(w.Selected(), nullptr);
  w.user->visibility[static_cast<std::size_t>(w.Cell(5, 5).index)] = true;
  w.Pause();
  w.Tap(w.Cell(5, 5));
  EXPECT_EQ(w.Selected(), &foreign);
  // Another player's unit gets the card without the orders bar.
  EXPECT_EQ(w.panels.uiUnitActions.calls, Strings{"Hide"});
}

TEST_F(MapTapsTest, PendingOrdersActOnlyWhereTheyMay) {
  Game::Unit& u = w.Own(8, 7);
  Game::Unit& enemy = w.AddUnit(UnitTypeEnum::Warrior, *w.other, 9, 7);
  // Selects through the camera instead of by a tap, so the first tap of the test already acts on
  // the pending order.
  w.camera->SelectUnit(u);
  auto& bar = w.panels.uiUnitActions;

  // Attack: nothing outside the target cells, the preview on one.
  bar.actionSelected = UnitActionEnum::Attack;
  // Attack is pending but no target cell is listed yet, so a tap on the enemy's cell opens no
  // preview. Once the cell is added below, the same tap does.
  w.Tap(w.Cell(9, 7));
  EXPECT_TRUE(w.panels.uiCombat.calls.empty());
  bar.targetCells.emplace_back(&w.Cell(9, 7));
  w.Pause();
  w.Tap(w.Cell(9, 7));
  EXPECT_EQ(w.panels.uiCombat.calls, Strings{"Show unit 1 against unit " + std::to_string(enemy.id)});
  EXPECT_EQ(w.Selected(), &u);

  // Move pending: the second tap orders the move even without move points.
  bar.actionSelected = UnitActionEnum::Move;
  w.Pause();
  w.Tap(w.Cell(7, 7));
  ASSERT_TRUE(Hex::HasPath(w.grid()));
  // The points go only after the path is drawn. A plain tap by a unit without points does nothing,
  // but here Move was chosen on the bar and the second tap still gives the order.
  u.SetCurrentMovePoints(0);
  w.Pause();
  w.Tap(w.Cell(7, 7));
  EXPECT_EQ(u.currentAction, UnitActionEnum::Move);
  EXPECT_EQ(w.Selected(), nullptr);
}

TEST_F(MapTapsTest, RoadOrderIsConfirmedWithoutMoving) {
  Game::Unit& u = w.Own(8, 7);
  w.camera->SelectUnit(u);
  w.panels.uiUnitActions.actionSelected = UnitActionEnum::RoadTo;
  w.Tap(w.Cell(11, 7));
  ASSERT_TRUE(Hex::HasPath(w.grid()));
  w.Pause();
  w.Tap(w.Cell(11, 7));
  EXPECT_EQ(u.currentAction, UnitActionEnum::RoadTo);
  EXPECT_EQ(u.targetCell.Get(), &w.Cell(11, 7));
  // The unit keeps the order and its target but stays where it was: confirming a road doesn't move
  // it within the tap.
  EXPECT_EQ(u.Location(), &w.Cell(8, 7));
  EXPECT_EQ(w.Selected(), nullptr);
}

TEST_F(MapTapsTest, AirTransportMovesTheUnitAtOnceAndSendsIt) {
  w.party->mode = Game::PartyModeEnum::Online;
  Game::Unit& u = w.Own(8, 7);
  w.camera->SelectUnit(u);
  w.panels.uiUnitActions.actionSelected = UnitActionEnum::AirTransport;
  // The target comes from the bar's list, so one tap is enough, with no path and no second tap to
  // confirm.
  w.panels.uiUnitActions.targetCells.emplace_back(&w.Cell(12, 3));
  w.Tap(w.Cell(12, 3));
  EXPECT_EQ(u.Location(), &w.Cell(12, 3));
  EXPECT_EQ(u.CurrentMovePoints(), 0);
  // Nothing is a value of its own, different from the None a unit has before it gets an order.
  EXPECT_EQ(u.currentAction, UnitActionEnum::Nothing);
  // The unit must also leave the old cell's list, or it would stand on two cells at once.
  EXPECT_TRUE(w.Cell(8, 7).units.empty());
  EXPECT_EQ(w.Selected(), nullptr);
  EXPECT_EQ(w.Sent(Net::Codes::fc_UpdateUnit), 1);
}

TEST_F(MapTapsTest, RocketLauncherZoneTurnsRedOnAForeignPlayerAtPeace) {
  // The relation is kept by reference, so the same pair can be put at war later in the test.
  auto& peace = w.Relate(*w.user, *w.other, Game::DiplomacyTypeEnum::None);
  w.AddUnit(UnitTypeEnum::Warrior, *w.other, 9, 7);
  // The user's own unit stands in the zone as well. It is still there when the zone turns green,
  // so it isn't what makes the zone red.
  w.Own(7, 7);
  w.panels.uiUnitActions.actionSelected = UnitActionEnum::SelectTargetForSpaceBuilding;
  w.panels.uiMoonBuildings.uiSelected = Game::BuildingTypeEnum::SpaceRocketLauncher;
  w.Tap(w.Cell(8, 7));
  // The zone is the tapped cell and its six neighbours, 7 cells. The foreign unit at 9,7 lies next
  // to 8,7 and so inside it.
  EXPECT_EQ(w.panels.uiTerritories.calls, Strings{"ShowZone red 7"});
  EXPECT_EQ(w.panels.uiUnitActions.zoneCells.size(), 7u);

  peace.diplomacy = w.rules->GetDiplomacyType(Game::DiplomacyTypeEnum::War);
  w.Pause();
  w.Tap(w.Cell(8, 7));
  EXPECT_EQ(w.panels.uiTerritories.calls.back(), "ShowZone green 7");
  EXPECT_EQ(w.Selected(), nullptr);
}

TEST_F(MapTapsTest, DoubleTapOpensTheCellPanelOnSeenCells) {
  w.user->visibility[static_cast<std::size_t>(w.Cell(4, 4).index)] = false;
  w.Tap(w.Cell(4, 4));
  // No Pause between the two taps is what makes them a double tap. The cell is unseen, so the
  // panel stays shut.
  w.Tap(w.Cell(4, 4));
  EXPECT_TRUE(w.panels.uiHexInfo.calls.empty());
  w.Pause();
  w.Tap(w.Cell(6, 4));
  w.Tap(w.Cell(6, 4));
  EXPECT_EQ(w.panels.uiHexInfo.calls, Strings{"Show cell 6,4"});
}

TEST(MapTaps, ABusyGameTakesNoTap) {
  struct Case {
    const char* name;
    bool locked, fighting;
  } cases[] = {{"an end of turn", true, false}, {"a fight playing", false, true}};
  for (const Case& c : cases) {
    HudMap m;
    Game::Unit& u = m.Own(8, 7);
    m.world->isEndOfTurn = c.locked;
    m.combat->isAttacking = c.fighting;
    m.Tap(m.Cell(8, 7));
    EXPECT_EQ(m.Selected(), nullptr) << c.name;
    m.Pause();
    // A tap that selects a unit leaves lastCellSelected empty even in a free game, so the first
    // tap can't show that a busy game ignores taps. This one lands on an empty cell for that
    // reason.
    m.Tap(m.Cell(9, 7));
    EXPECT_FALSE(m.taps->lastCellSelected) << c.name;
    // With both flags down the same tap selects the unit, which proves the map was ready and only
    // the flag had held it back.
    m.world->isEndOfTurn = m.combat->isAttacking = false;
    m.Pause();
    m.Tap(m.Cell(8, 7));
    EXPECT_EQ(m.Selected(), &u) << c.name;
  }
}

TEST_F(MapTapsTest, TheTappedCellIsMarkedUntilATapLandsElsewhere) {
  HexCell& first = w.Cell(4, 4);
  HexCell& second = w.Cell(12, 9);
  w.Tap(first);
  EXPECT_TRUE(first.HighlightShown());
  EXPECT_EQ(first.imgHighlight, Hex::CellLabel::kTapped);
  w.Pause();
  w.Tap(second);
  EXPECT_FALSE(first.HighlightShown());
  EXPECT_TRUE(second.HighlightShown());
  // A drawn path keeps its own colours on the cell that was tapped to draw it.
  Game::Unit& u = w.Own(8, 7);
  w.Pause();
  w.Tap(w.Cell(8, 7));
  w.Pause();
  w.Tap(w.Cell(10, 7));
  ASSERT_EQ(w.grid().currentPathTo, &w.Cell(10, 7));
  // The end of the path keeps its red instead of taking kTapped, though this cell was the last one
  // tapped.
  EXPECT_EQ(w.Cell(10, 7).imgHighlight, (Hex::HexColor{1, 0, 0, 1}));
  EXPECT_EQ(w.Selected(), &u);
}

}  // namespace
}  // namespace Kelvarin::UI
