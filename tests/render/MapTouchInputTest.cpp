/*
 * Drives the map camera with scripted fingers and checks which cells it reports as tapped or
 * double tapped, and what happens when a unit is selected. Touches go into the input of the world
 * `w`, frames let the camera act on them, and `RecordingTaps` keeps the cells that come back
 * through the tap slot. The selection tests call the camera directly and read the panels' recorded
 * calls.
 */
#include <gtest/gtest.h>

#include "engine/Slot.h"
#include "model/rules/GameData.h"
#include "tests/render/MapCameraWorld.h"
#include "world/HexWorld.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::Hex::Testing {
namespace {

using Game::UnitActionEnum;
using Game::UnitTypeEnum;
using Strings = std::vector<std::string>;

// The cells the camera reported, in order.
struct RecordingTaps : MapTapSlot {
  std::vector<HexCell*> taps, doubleTaps;
  Engine::Registration registration = Register(*this);
  void CellTapped(HexCell& cell) override { taps.push_back(&cell); }
  void CellDoubleTapped(HexCell& cell) override { doubleTaps.push_back(&cell); }
};

class MapTouchInput : public ::testing::Test {
 protected:
  MapTouchInput() { w.Look(w.Centre()); }
  Game::Unit& Own(int x, int z, UnitTypeEnum type = UnitTypeEnum::Warrior) {
    return w.AddUnit(type, *w.user, x, z);
  }
  Game::Unit* Selected() { return w.camera->unitSelected.Get(); }

  // Declared before `reported`, so the world stands before the recorder registers and is torn down
  // after it.
  MapCameraWorld w;
  RecordingTaps reported;
};

TEST_F(MapTouchInput, ATapReportsTheCellUnderTheFinger) {
  w.Tap(w.Cell(8, 7));
  EXPECT_EQ(reported.taps, std::vector<HexCell*>{&w.Cell(8, 7)});
  EXPECT_TRUE(reported.doubleTaps.empty());
}

TEST_F(MapTouchInput, SelectionOpensTheUnitsPanelsAndIsTheGamesOne) {
  Game::Unit& u = Own(8, 7);
  EXPECT_EQ(Game::UnitSelectionSlot::Instance(), w.camera);
  w.camera->SelectUnit(u);
  EXPECT_EQ(Selected(), &u);
  EXPECT_EQ(w.panels.uiUnit.calls, Strings{"Show unit 1"});
  EXPECT_EQ(w.panels.uiUnitActions.calls, Strings{"Show unit 1 cancel"});
  ASSERT_TRUE(w.camera->unitSelector);
  EXPECT_TRUE(w.camera->unitSelector->ActiveSelf());

  w.camera->UnSelectUnit();
  EXPECT_EQ(Selected(), nullptr);
  EXPECT_FALSE(w.camera->unitSelector->ActiveSelf());
  EXPECT_EQ(w.panels.uiUnit.calls.back(), "Hide");
}

TEST_F(MapTouchInput, SelectionIsIgnoredDuringAnEndOfTurn) {
  Game::Unit& u = Own(8, 7);
  // The flag is on before the selection is asked for; the empty call list below shows that the
  // panel is not even opened and closed again.
  auto& world = w.hex.engine().CreateObject("HexWorld").AddComponent<Game::HexWorld>();
  world.isEndOfTurn = true;
  w.camera->SelectUnit(u);
  EXPECT_EQ(Selected(), nullptr);
  EXPECT_TRUE(w.panels.uiUnit.calls.empty());
}

TEST_F(MapTouchInput, ReselectingARoadOrderShowsItsPathAndLeavesMovePending) {
  Game::Unit& u = Own(8, 7);
  u.currentAction = UnitActionEnum::RoadTo;
  u.targetCell = &w.Cell(11, 7);
  w.camera->SelectUnit(u);
  EXPECT_TRUE(HasPath(w.grid()));
  EXPECT_EQ(w.grid().currentPathTo, &w.Cell(11, 7));
  EXPECT_EQ(w.panels.uiUnitActions.actionSelected, UnitActionEnum::Move);
}

TEST_F(MapTouchInput, DragPansAndIsNoTap) {
  Vec3 before = w.camera->GetTransform().Position();
  w.Drag(w.ScreenOf(w.Cell(8, 7)), {12, 0}, 5);
  EXPECT_TRUE(reported.taps.empty());
  // The grabbed point stays under the finger: the rig moved west as the finger went east.
  EXPECT_LT(w.camera->GetTransform().Position().x, before.x - 1);
  EXPECT_FALSE(w.camera->isDraging);
}

TEST_F(MapTouchInput, MovementOfExactlyTheThresholdIsStillATap) {
  Vec2 at = w.ScreenOf(w.Cell(8, 7));
  w.hex.engine().GetInput().GetGestures().Settings().tapMovement = 100;
  // Starts 6 pixels west and takes two steps of 3, so the finger lifts exactly on the cell's
  // screen point.
  w.Drag(at - Vec2(6, 0), {3, 0}, 2);
  EXPECT_EQ(reported.taps, std::vector<HexCell*>{&w.Cell(8, 7)});
}

TEST_F(MapTouchInput, PinchZoomsAndItsReleaseIsNoTap) {
  Vec2 at = w.ScreenOf(w.Cell(8, 7));
  w.camera->AdjustZoom(-0.5f);
  w.input().FingerDown(1, at);
  w.input().FingerDown(2, at + Vec2(100, 0));
  // This frame lets the camera see both fingers 100 pixels apart; the move then widens the gap to
  // 150.
  w.Frame();
  w.input().FingerMoved(2, at + Vec2(150, 0));
  w.Frame();
  EXPECT_NEAR(w.camera->zoom, 0.55f, 1e-4f);
  // The fingers lift in separate frames, so for a while a single finger is down, and its release
  // must not pass for a tap.
  w.input().FingerUp(2, at + Vec2(150, 0));
  w.Frame();
  w.input().FingerUp(1, at);
  w.Frame();
  EXPECT_TRUE(reported.taps.empty());
  // The next touch is a tap again.
  w.Pause();
  w.Look(w.Centre());
  w.Tap(w.Cell(8, 7));
  EXPECT_EQ(reported.taps.size(), 1u);
}

TEST_F(MapTouchInput, TouchFromTheInterfaceIsNoTapAndTheNextStartsClean) {
  Vec2 at = w.ScreenOf(w.Cell(8, 7));
  Vec2 panel = at + Vec2(0, 40);
  // Only the exact starting point counts as interface. The finger lifts over open map, so a check
  // made at the release alone would let the tap through.
  w.input().SetOverUiTest([panel](Vec2 p) { return p == panel; });
  w.hex.engine().GetInput().GetGestures().Settings().tapMovement = 100;
  w.input().FingerDown(1, panel);
  w.Frame();
  w.input().FingerMoved(1, at);
  w.Frame();
  w.input().FingerUp(1, at);
  w.Frame();
  EXPECT_TRUE(reported.taps.empty());
  w.Pause();
  w.Tap(at);
  EXPECT_EQ(reported.taps, std::vector<HexCell*>{&w.Cell(8, 7)});
}

TEST_F(MapTouchInput, TapOffTheMapNamesNoCell) {
  w.camera->AdjustZoom(-1);
  w.Look(w.Centre());
  w.Tap({2, 2});  // beside the map, where the zero point would name cell 0, 0
  EXPECT_TRUE(reported.taps.empty());
}

TEST_F(MapTouchInput, DoubleTapReportsItsCellUnlessOverTheInterface) {
  Vec2 at = w.ScreenOf(w.Cell(6, 4));
  w.input().SetOverUiTest([at](Vec2 p) { return p == at; });
  w.Tap(at);
  w.Tap(at);
  EXPECT_TRUE(reported.doubleTaps.empty());
  // An empty function takes the interface away, so the same point is now open map.
  w.input().SetOverUiTest({});
  w.Pause();
  w.Tap(at);
  w.Tap(at);
  EXPECT_EQ(reported.doubleTaps, std::vector<HexCell*>{&w.Cell(6, 4)});
}

}  // namespace
}  // namespace Kelvarin::Hex::Testing
