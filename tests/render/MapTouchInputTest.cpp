#include <gtest/gtest.h>

#include "ai/CombatSystem.h"
#include "model/rules/GameData.h"
#include "tests/render/MapCameraWorld.h"

namespace Kelvarin::Hex::Testing {
namespace {

using Game::UnitActionEnum;
using Game::UnitTypeEnum;
using Strings = std::vector<std::string>;

class MapTouchInput : public ::testing::Test {
 protected:
  MapTouchInput() {
    w.Look(w.Centre());
    for (HexCell* c : w.grid().cells) w.user->visibility[static_cast<std::size_t>(c->index)] = true;
  }
  Game::Unit& Own(int x, int z, UnitTypeEnum type = UnitTypeEnum::Warrior) {
    return w.AddUnit(type, *w.user, x, z);
  }
  Game::Unit* Selected() { return w.camera->unitSelected.Get(); }

  MapCameraWorld w;
};

TEST_F(MapTouchInput, TapOnAUnitSelectsItAndOpensItsPanels) {
  Game::Unit& u = Own(8, 7);
  w.Tap(w.Cell(8, 7));
  EXPECT_EQ(Selected(), &u);
  EXPECT_EQ(w.uiUnit->calls, Strings{"Show unit 1"});
  EXPECT_EQ(w.uiUnitActions->calls, Strings{"Show unit 1 cancel"});
  ASSERT_TRUE(w.camera->unitSelector);
  EXPECT_TRUE(w.camera->unitSelector->ActiveSelf());
  // The selecting tap leaves the last tapped cell as it was.
  EXPECT_FALSE(w.camera->lastCellSelected);

  w.camera->UnSelectUnit();
  EXPECT_EQ(Selected(), nullptr);
  EXPECT_FALSE(w.camera->unitSelector->ActiveSelf());
  EXPECT_EQ(w.uiUnit->calls.back(), "Hide");
}

TEST_F(MapTouchInput, DragOverUnitsPansAndSelectsNone) {
  Own(8, 7);
  Vec3 before = w.camera->GetTransform().Position();
  w.Drag(w.ScreenOf(w.Cell(8, 7)), {12, 0}, 5);
  EXPECT_EQ(Selected(), nullptr);
  EXPECT_TRUE(w.uiUnit->calls.empty());
  // The grabbed point stays under the finger: the rig moved west as the finger went east.
  EXPECT_LT(w.camera->GetTransform().Position().x, before.x - 1);
  EXPECT_FALSE(w.camera->isDraging);
}

TEST_F(MapTouchInput, MovementOfExactlyTheThresholdIsStillATap) {
  Game::Unit& u = Own(8, 7);
  Vec2 at = w.ScreenOf(w.Cell(8, 7));
  w.hex.engine().GetInput().GetGestures().Settings().tapMovement = 100;
  w.Drag(at - Vec2(6, 0), {3, 0}, 2);
  EXPECT_EQ(Selected(), &u);
}

TEST_F(MapTouchInput, PinchZoomsAndItsReleaseIsNoTap) {
  Own(8, 7);
  Vec2 at = w.ScreenOf(w.Cell(8, 7));
  w.camera->AdjustZoom(-0.5f);
  w.input().FingerDown(1, at);
  w.input().FingerDown(2, at + Vec2(100, 0));
  w.Frame();
  w.input().FingerMoved(2, at + Vec2(150, 0));
  w.Frame();
  EXPECT_NEAR(w.camera->zoom, 0.55f, 1e-4f);
  w.input().FingerUp(2, at + Vec2(150, 0));
  w.Frame();
  w.input().FingerUp(1, at);
  w.Frame();
  EXPECT_EQ(Selected(), nullptr);
  // The next touch is a tap again.
  w.Pause();
  w.Tap(w.Cell(8, 7));
  EXPECT_NE(Selected(), nullptr);
}

TEST_F(MapTouchInput, TouchFromTheInterfaceIsNoTapAndTheNextStartsClean) {
  Game::Unit& u = Own(8, 7);
  Vec2 at = w.ScreenOf(w.Cell(8, 7));
  Vec2 panel = at + Vec2(0, 40);
  w.input().SetOverUiTest([panel](Vec2 p) { return p == panel; });
  w.hex.engine().GetInput().GetGestures().Settings().tapMovement = 100;
  w.input().FingerDown(1, panel);
  w.Frame();
  w.input().FingerMoved(1, at);
  w.Frame();
  w.input().FingerUp(1, at);
  w.Frame();
  EXPECT_EQ(Selected(), nullptr);
  w.Pause();
  w.Tap(at);
  EXPECT_EQ(Selected(), &u);
}

TEST_F(MapTouchInput, TapOffTheMapNamesNoCell) {
  w.camera->AdjustZoom(-1);
  w.Look(w.Centre());
  w.Tap(w.Cell(3, 3));
  ASSERT_EQ(w.camera->lastCellSelected.Get(), &w.Cell(3, 3));
  w.Pause();
  w.Tap({2, 2});  // beside the map, where the zero point would name cell 0, 0
  EXPECT_EQ(w.camera->lastCellSelected.Get(), &w.Cell(3, 3));
}

TEST_F(MapTouchInput, FirstTapOnAnEmptyCellDrawsThePathAndTheSecondOrdersTheMove) {
  Game::Unit& u = Own(8, 7);
  w.Tap(w.Cell(8, 7));
  w.uiEndOfTurn->unitsToCheck.emplace_back(&u);
  w.Pause();
  w.Tap(w.Cell(9, 7));
  EXPECT_TRUE(HasPath(w.grid()));
  EXPECT_EQ(u.currentAction, UnitActionEnum::None);
  w.Pause();
  w.Tap(w.Cell(9, 7));
  EXPECT_EQ(u.currentAction, UnitActionEnum::Move);
  EXPECT_EQ(u.targetCell.Get(), &w.Cell(9, 7));
  EXPECT_EQ(Selected(), nullptr);
  EXPECT_TRUE(w.uiEndOfTurn->unitsToCheck.empty());
  EXPECT_EQ(w.uiEndOfTurn->calls, Strings{"Refresh"});
}

TEST_F(MapTouchInput, UnitWithoutMovePointsNeitherSearchesNorMoves) {
  Game::Unit& u = Own(8, 7);
  u.SetCurrentMovePoints(0);
  w.Tap(w.Cell(8, 7));
  for (int i = 0; i < 2; ++i) {
    w.Pause();
    w.Tap(w.Cell(9, 7));
  }
  EXPECT_FALSE(HasPath(w.grid()));
  EXPECT_EQ(u.currentAction, UnitActionEnum::None);
  EXPECT_EQ(Selected(), &u);
}

TEST_F(MapTouchInput, StackTapsAlternateBetweenEligibleUnits) {
  struct Case {
    const char* name;
    bool firstTrades;
    bool cellSeen;
    std::vector<int> selections;  // ids after each of three taps, 0 for none
  } cases[] = {
      {"two own units alternate", false, true, {1, 2, 1}},
      {"a caravan on a trade route is skipped", true, true, {2, 2, 2}},
  };
  for (const Case& c : cases) {
    MapCameraWorld m;
    m.Look(m.Centre());
    m.user->visibility.assign(m.grid().cells.size(), c.cellSeen);
    Game::Unit& first = m.AddUnit(c.firstTrades ? UnitTypeEnum::Worker : UnitTypeEnum::Warrior, *m.user, 8, 7);
    if (c.firstTrades) {
      const_cast<Game::UnitType*>(first.type)->type = UnitTypeEnum::Caravan;
      first.currentAction = UnitActionEnum::Trade;
    }
    m.AddUnit(UnitTypeEnum::Warrior, *m.user, 8, 7);
    std::vector<int> got;
    for (int i = 0; i < 3; ++i) {
      m.Pause();
      m.Tap(m.Cell(8, 7));
      got.push_back(m.camera->unitSelected ? m.camera->unitSelected->id : 0);
    }
    EXPECT_EQ(got, c.selections) << c.name;
    // Tapping the cell of the selected unit alone never searched a path.
    EXPECT_FALSE(HasPath(m.grid())) << c.name;
  }
}

TEST_F(MapTouchInput, ForeignUnitsAreSelectedOnlyOnSeenCells) {
  Game::Unit& foreign = w.AddUnit(UnitTypeEnum::Warrior, *w.other, 5, 5);
  w.user->visibility[static_cast<std::size_t>(w.Cell(5, 5).index)] = false;
  w.Tap(w.Cell(5, 5));
  EXPECT_EQ(Selected(), nullptr);
  w.user->visibility[static_cast<std::size_t>(w.Cell(5, 5).index)] = true;
  w.Pause();
  w.Tap(w.Cell(5, 5));
  EXPECT_EQ(Selected(), &foreign);
  // Another player's unit gets the card without the orders bar.
  EXPECT_EQ(w.uiUnitActions->calls, Strings{"Hide"});
}

TEST_F(MapTouchInput, PendingOrdersActOnlyWhereTheyMay) {
  Game::Unit& u = Own(8, 7);
  Game::Unit& enemy = w.AddUnit(UnitTypeEnum::Warrior, *w.other, 9, 7);
  w.camera->SelectUnit(u);

  // Attack: nothing outside the target cells, the preview on one.
  w.uiUnitActions->actionSelected = UnitActionEnum::Attack;
  w.Tap(w.Cell(9, 7));
  EXPECT_TRUE(w.uiCombat->calls.empty());
  w.uiUnitActions->targetCells.emplace_back(&w.Cell(9, 7));
  w.Pause();
  w.Tap(w.Cell(9, 7));
  EXPECT_EQ(w.uiCombat->calls, Strings{"Show unit 1 against unit " + std::to_string(enemy.id)});
  EXPECT_EQ(Selected(), &u);

  // Move pending: the second tap orders the move even without move points.
  w.uiUnitActions->actionSelected = UnitActionEnum::Move;
  w.Pause();
  w.Tap(w.Cell(7, 7));
  ASSERT_TRUE(HasPath(w.grid()));
  u.SetCurrentMovePoints(0);
  w.Pause();
  w.Tap(w.Cell(7, 7));
  EXPECT_EQ(u.currentAction, UnitActionEnum::Move);
  EXPECT_EQ(Selected(), nullptr);
}

TEST_F(MapTouchInput, RoadOrderIsConfirmedWithoutMovingAndReselectingShowsItsPath) {
  Game::Unit& u = Own(8, 7);
  w.camera->SelectUnit(u);
  w.uiUnitActions->actionSelected = UnitActionEnum::RoadTo;
  w.Tap(w.Cell(11, 7));
  ASSERT_TRUE(HasPath(w.grid()));
  w.Pause();
  w.Tap(w.Cell(11, 7));
  EXPECT_EQ(u.currentAction, UnitActionEnum::RoadTo);
  EXPECT_EQ(u.targetCell.Get(), &w.Cell(11, 7));
  EXPECT_EQ(u.Location(), &w.Cell(8, 7));
  EXPECT_EQ(Selected(), nullptr);

  w.camera->SelectUnit(u);
  EXPECT_TRUE(HasPath(w.grid()));
  EXPECT_EQ(w.grid().currentPathTo, &w.Cell(11, 7));
  EXPECT_EQ(w.uiUnitActions->actionSelected, UnitActionEnum::Move);
}

TEST_F(MapTouchInput, AirTransportMovesTheUnitAtOnce) {
  Game::Unit& u = Own(8, 7);
  w.camera->SelectUnit(u);
  w.uiUnitActions->actionSelected = UnitActionEnum::AirTransport;
  w.uiUnitActions->targetCells.emplace_back(&w.Cell(12, 3));
  w.Tap(w.Cell(12, 3));
  EXPECT_EQ(u.Location(), &w.Cell(12, 3));
  EXPECT_EQ(u.CurrentMovePoints(), 0);
  EXPECT_EQ(u.currentAction, UnitActionEnum::Nothing);
  EXPECT_TRUE(w.Cell(8, 7).units.empty());
  EXPECT_EQ(Selected(), nullptr);
}

TEST_F(MapTouchInput, RocketLauncherZoneTurnsRedOnAForeignPlayerAtPeace) {
  auto& peace = w.Relate(*w.user, *w.other, Game::DiplomacyTypeEnum::None);
  w.AddUnit(UnitTypeEnum::Warrior, *w.other, 9, 7);
  Own(7, 7);
  w.uiUnitActions->actionSelected = UnitActionEnum::SelectTargetForSpaceBuilding;
  w.uiMoonBuildings->uiSelected = Game::BuildingTypeEnum::SpaceRocketLauncher;
  w.Tap(w.Cell(8, 7));
  ASSERT_EQ(w.uiTerritories->calls.size(), 1u);
  EXPECT_EQ(w.uiTerritories->calls[0].rfind("ShowZone red", 0), 0u);
  EXPECT_EQ(w.uiUnitActions->zoneCells.size(), 7u);

  peace.diplomacy = w.data->GetDiplomacyType(Game::DiplomacyTypeEnum::War);
  w.Pause();
  w.Tap(w.Cell(8, 7));
  EXPECT_EQ(w.uiTerritories->calls[1].rfind("ShowZone green", 0), 0u);
  EXPECT_EQ(Selected(), nullptr);
}

TEST_F(MapTouchInput, DoubleTapOpensTheCellPanelOnSeenCells) {
  w.user->visibility[static_cast<std::size_t>(w.Cell(4, 4).index)] = false;
  w.Tap(w.Cell(4, 4));
  w.Tap(w.Cell(4, 4));
  EXPECT_TRUE(w.uiHexInfo->calls.empty());
  w.Pause();
  w.Tap(w.Cell(6, 4));
  w.Tap(w.Cell(6, 4));
  EXPECT_EQ(w.uiHexInfo->calls, Strings{"Show cell 6,4"});
}

TEST_F(MapTouchInput, BusyCombatBlocksTaps) {
  Game::Unit& u = Own(8, 7);
  auto& combat = w.hex.engine().CreateObject("Combat").AddComponent<Game::CombatSystem>();
  Game::CombatSystem::SetInstance(&combat);
  combat.isAttacking = true;
  w.Tap(w.Cell(8, 7));
  EXPECT_EQ(Selected(), nullptr);
  combat.isAttacking = false;
  w.Pause();
  w.Tap(w.Cell(8, 7));
  EXPECT_EQ(Selected(), &u);
}

}  // namespace
}  // namespace Kelvarin::Hex::Testing
