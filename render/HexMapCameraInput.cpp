// The map's touch input and the one unit selection of the game.
#include <cmath>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "model/hex/HexCell.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/services/Global.h"
#include "model/units/PathSearch.h"
#include "model/units/Unit.h"
#include "render/HexMapCamera.h"
#include "world/Orders.h"
#include "world/MapPanelSlots.h"
#include "model/enums/UnitEnums.h"

namespace Kelvarin::Hex {

using Engine::GestureKind;
using Game::Unit;
using Game::UnitActionEnum;

namespace {

// With no party or no user player nothing counts as owned, not even a unit whose own player is
// null.
bool OwnedByUser(const Unit& unit) {
  const Game::Player* user = Game::Global::party ? Game::Global::party->userPlayer.get() : nullptr;
  return user && unit.player == user;
}

}  // namespace

void HexMapCamera::InitTouchInput() {
  // Dropping the old subscriptions first lets this be called again without each gesture being
  // handled twice.
  ResetTouchInput();
  Engine::Gestures& gestures = GetObject().GetEngine().GetInput().GetGestures();
  auto add = [&](GestureKind kind, void (HexMapCamera::*handler)(const Engine::Gesture&)) {
    subscriptions_.push_back(
        gestures.Subscribe(kind, [this, handler](const Engine::Gesture& g) { (this->*handler)(g); }, this));
  };
  add(GestureKind::TouchStart, &HexMapCamera::OnTouchStart);
  add(GestureKind::TouchDown, &HexMapCamera::OnTouchDown);
  add(GestureKind::Pinch, &HexMapCamera::OnPinch);
  add(GestureKind::TouchUp, &HexMapCamera::OnTouchUp);
  add(GestureKind::DoubleTap, &HexMapCamera::OnDoubleTap);
}

void HexMapCamera::ResetTouchInput() {
  Engine::Gestures& gestures = GetObject().GetEngine().GetInput().GetGestures();
  // The ids are cleared after use, so a second reset, such as the one on destruction, finds
  // nothing to remove.
  for (auto id : subscriptions_) gestures.Unsubscribe(id);
  subscriptions_.clear();
}

// The start of a touch decides what the rest of it may do: canDrag gates the panning in
// OnTouchDown, and wasOnGUI keeps OnTouchUp from taking a touch begun over the interface as a tap,
// even if the finger has since left it.
void HexMapCamera::OnTouchStart(const Engine::Gesture& g) {
  isDraging = false;
  world_startPoint = GetWorldPoint(g.position);
  if (world_startPoint == Engine::Vec3::Zero()) {
    canDrag = false;
  } else if (g.overUi) {
    canDrag = false;
    wasOnGUI = true;
  } else {
    canDrag = true;
    wasOnGUI = false;
  }
}

void HexMapCamera::OnTouchDown(const Engine::Gesture& g) {
  if (g.fingerCount != 1 || !canDrag || !DragMoves(g.deltaPosition)) return;
  // The finger takes over from a glide, which would otherwise go on moving the rig in OnUpdate.
  isMoving = false;
  Engine::Vec3 under = GetWorldPoint(g.position);
  // Off the map there is no point to hold under the finger; measured from the zero
  // point the step would throw the view toward the map's corner.
  if (under == Engine::Vec3::Zero()) return;
  Rig().SetLocalPosition(ClampPosition(DragTarget(Rig().LocalPosition(), under)));
  RefreshVisibleFrame();
}

void HexMapCamera::OnPinch(const Engine::Gesture& g) { PinchZoom(g.pinchDelta); }

void HexMapCamera::OnDoubleTap(const Engine::Gesture& g) {
  if (g.overUi) return;
  HexCell* cell = GetTappedCell(g.position);
  MapTapSlot* taps = MapTapSlot::Instance();
  if (cell && taps) taps->CellDoubleTapped(*cell);
}

void HexMapCamera::OnTouchUp(const Engine::Gesture& g) {
  // Worked out before the flags are cleared for the next touch; after the two resets below a drag
  // would look like a tap.
  const bool tap = !isDraging && g.fingerCount == 1 && !g.overUi && !wasOnGUI;
  isDraging = false;
  wasOnGUI = false;
  HexCell* cell = tap ? GetTappedCell(g.position) : nullptr;
  MapTapSlot* taps = MapTapSlot::Instance();
  if (cell && taps) taps->CellTapped(*cell);
}

void HexMapCamera::SelectUnit(Unit& unit) {
  // Leaving before anything is written keeps the earlier selection, path and panels whole.
  if (Game::Busy().locked) return;
  unitSelected = &unit;
  HexGrid* g = Grid();
  // The old unit's path goes first, since the search below may show a new one.
  if (g) g->ClearPath();
  // However the unit was chosen (a tap, the end-of-turn button's next idle unit, a list),
  // the mark goes to its own cell, not the one tapped last.
  if (MapTapSlot* taps = MapTapSlot::Instance(); taps && unit.Location()) taps->MarkCell(*unit.Location());
  if (auto* card = Game::UnitCardSlot::Instance()) card->Show(unit);
  Game::UnitOrdersBarSlot* bar = Game::UnitOrdersBarSlot::Instance();
  if (OwnedByUser(unit)) {
    if (bar) bar->Show(unit, false, true);
    HexCell* target = unit.targetCell.Get();
    bool routed = unit.currentAction == UnitActionEnum::Move || unit.currentAction == UnitActionEnum::RoadTo;
    // A route is shown again only for a moving or road-building unit that still has somewhere to
    // go; a target equal to its own cell needs no path.
    if (routed && target && target != unit.Location() && g) {
      // With 1 point or more the normal search runs; with 0 the unit cannot step this turn, and
      // FindPathMaxPoints is used instead.
      if (unit.CurrentMovePoints() >= 1)
        FindPath(*g, unit.Location(), target, unit, true);
      else
        FindPathMaxPoints(*g, unit.Location(), target, unit, true);
      // A road order is confirmed like a move: a tap on its target.
      if (bar) bar->SetActionSelected(UnitActionEnum::Move);
    }
  } else if (bar) {
    // Another player's unit keeps its card but gets no orders bar, so orders left from an earlier
    // selection do not stay on screen.
    bar->Hide();
  }
  Engine::Engine& engine = GetObject().GetEngine();
  // The marker is made on the first selection and reused after that; one whose handle has gone
  // empty is made again.
  if (!unitSelector) {
    unitSelector = engine.HasTemplate(unitSelectorPrefab) ? engine.Instantiate(unitSelectorPrefab)
                                                         : Engine::ObjectHandle(engine.CreateObject("UnitSelector"));
  }
  if (unitSelector) {
    // The position is copied once, at selection; nothing here makes the marker follow the unit.
    unitSelector->GetTransform().SetPosition(unit.GetTransform().Position());
    unitSelector->SetActive(true);
  }
}

void HexMapCamera::UnSelectUnit() {
  // The selection is emptied before the panels are told, so SelectedUnit already gives none while
  // they hide. The marker is only switched off, ready for the next selection.
  unitSelected.Reset();
  if (HexGrid* g = Grid()) g->ClearPath();
  if (unitSelector) unitSelector->SetActive(false);
  if (auto* bar = Game::UnitOrdersBarSlot::Instance()) bar->Hide();
  if (auto* card = Game::UnitCardSlot::Instance()) card->Hide();
}

}  // namespace Kelvarin::Hex
