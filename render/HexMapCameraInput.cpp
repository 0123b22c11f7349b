// The map's touch input, the tap dispatch and the one unit selection of the game.
#include <cmath>

#include "ai/CombatSystem.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "model/cities/City.h"
#include "model/hex/HexCell.h"
#include "model/party/Diplomacy.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/rules/Records.h"
#include "model/services/Global.h"
#include "model/units/PathSearch.h"
#include "model/units/Unit.h"
#include "model/units/UnitServices.h"
#include "render/HexMapCamera.h"
#include "world/HexWorld.h"

namespace Kelvarin::Hex {

using Engine::GestureKind;
using Game::Unit;
using Game::UnitActionEnum;

namespace {

Game::Player* UserPlayer() {
  return Game::Global::party ? Game::Global::party->userPlayer.get() : nullptr;
}

bool UserSees(const HexCell& cell) {
  const Game::Player* user = UserPlayer();
  if (!user || cell.index < 0) return false;
  auto i = static_cast<std::size_t>(cell.index);
  return i < user->visibility.size() && user->visibility[i];
}

bool EndOfTurn() {
  const Game::HexWorld* world = Game::HexWorld::Instance();
  return world && world->isEndOfTurn;
}

bool Attacking() {
  const Game::CombatSystem* combat = Game::CombatSystem::Instance();
  return combat && combat->isAttacking;
}

bool NetworkParty() {
  const auto& party = Game::Global::party;
  return party && (party->mode == Game::PartyModeEnum::Lan || party->mode == Game::PartyModeEnum::Online);
}

bool OwnedByUser(const Unit& unit) {
  const Game::Player* user = UserPlayer();
  return user && unit.player == user;
}

bool OnTrade(const Unit& unit) {
  if (!unit.type || unit.currentAction != UnitActionEnum::Trade) return false;
  return unit.type->type == Game::UnitTypeEnum::Caravan ||
         unit.type->type == Game::UnitTypeEnum::CargoShip;
}

// Whether a foreign city or, without one, a foreign first unit on the cell belongs to a
// player the user is not at war with; own and empty cells pass.
bool PeacefulForeignPresence(const HexCell& cell, const Game::Player& user) {
  const Game::Player* other = nullptr;
  if (const Game::City* city = cell.city.Get(); city && city->player != &user)
    other = city->player;
  else if (!cell.units.empty())
    if (const auto* first = dynamic_cast<const Unit*>(cell.units.front().Get());
        first && first->player != &user)
      other = first->player;
  if (!other) return false;
  auto relation = user.GetDiplomacy(*other);
  return !relation || !relation->diplomacy ||
         relation->diplomacy->type != Game::DiplomacyTypeEnum::War;
}

}  // namespace

void HexMapCamera::InitTouchInput() {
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
  for (auto id : subscriptions_) gestures.Unsubscribe(id);
  subscriptions_.clear();
}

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
  if (g.fingerCount != 1 || !canDrag) return;
  if (!isDraging && std::abs(g.deltaPosition.x) <= kDragThreshold &&
      std::abs(g.deltaPosition.y) <= kDragThreshold)
    return;
  isDraging = true;
  isMoving = false;
  Engine::Vec3 under = GetWorldPoint(g.position);
  // Off the map there is no point to hold under the finger; measured from the zero
  // point the step would throw the view toward the map's corner.
  if (under == Engine::Vec3::Zero()) return;
  world_delta = under - world_startPoint;
  Engine::Vec3 rig = Rig().LocalPosition();
  new_pos = {rig.x - world_delta.x, rig.y, rig.z - world_delta.z};
  Rig().SetLocalPosition(ClampPosition(new_pos));
  RefreshVisibleFrame();
}

void HexMapCamera::OnPinch(const Engine::Gesture& g) {
  if (g.pinchDelta <= kPinchThreshold && g.pinchDelta >= -kPinchThreshold) return;
  canDrag = false;
  isDraging = true;
  AdjustZoom(g.pinchDelta * kPinchZoomPerPixel);
}

void HexMapCamera::OnDoubleTap(const Engine::Gesture& g) {
  HexCell* cell = GetCell(g.position);
  if (!cell || !UserSees(*cell) || g.overUi) return;
  if (auto* info = panels.uiHexInfo.Get()) info->Show(*cell);
}

void HexMapCamera::OnTouchUp(const Engine::Gesture& g) {
  if (isDraging) {
    isDraging = false;
    wasOnGUI = false;
    return;
  }
  bool tap = g.fingerCount == 1 && !g.overUi && !wasOnGUI && !EndOfTurn() && !Attacking();
  HexCell* cell = tap ? GetCell(g.position) : nullptr;
  if (cell && onCellTapped) onCellTapped(*cell);
  if (cell && Tap(*cell)) return;
  if (cell) lastCellSelected = cell;
  wasOnGUI = false;
}

bool HexMapCamera::SecondTap(const HexCell& cell) const {
  const HexGrid* g = Grid();
  return lastCellSelected.Get() == &cell && g && HasPath(*g);
}

bool HexMapCamera::Tap(HexCell& cell) {
  Unit* selected = unitSelected.Get();
  UI::UIUnitActions* bar = panels.uiUnitActions.Get();
  UnitActionEnum pending = bar ? bar->actionSelected : UnitActionEnum::None;

  if (selected && pending != UnitActionEnum::None) {
    if (OwnedByUser(*selected)) TapPendingOrder(*selected, cell);
    return false;
  }
  if (pending == UnitActionEnum::SelectTargetForSpaceBuilding) {
    TapSpaceBuildingTarget(cell);
    return false;
  }
  if (!cell.units.empty()) {
    bool sees = UserSees(cell);
    for (const auto& h : cell.units) {
      auto* unit = dynamic_cast<Unit*>(h.Get());
      if (!unit || unit == selected) continue;
      bool eligible = OwnedByUser(*unit) ? !OnTrade(*unit) : sees;
      if (eligible) {
        SelectUnit(*unit);
        return true;
      }
    }
    return false;
  }
  HexGrid* g = Grid();
  if (!selected || !g || !OwnedByUser(*selected) || selected->IsCarried()) return false;
  if (SecondTap(cell)) {
    if (selected->CurrentMovePoints() >= 1) {
      selected->currentAction = UnitActionEnum::Move;
      selected->targetCell = &cell;
      selected->MoveTo(&cell, false);
      CompleteOrder(*selected);
    }
  } else if (selected->CurrentMovePoints() >= 1) {
    FindPath(*g, selected->Location(), &cell, *selected, true);
  }
  return false;
}

void HexMapCamera::TapPendingOrder(Unit& unit, HexCell& cell) {
  UI::UIUnitActions& bar = *panels.uiUnitActions.Get();
  HexGrid* g = Grid();
  switch (bar.actionSelected) {
    case UnitActionEnum::Move:
      if (unit.IsCarried() || !g) return;
      if (SecondTap(cell)) {
        unit.currentAction = UnitActionEnum::Move;
        unit.targetCell = &cell;
        unit.MoveTo(&cell, false);
        CompleteOrder(unit);
      } else if (unit.CurrentMovePoints() >= 1) {
        FindPath(*g, unit.Location(), &cell, unit, true);
      }
      return;
    case UnitActionEnum::Attack:
    case UnitActionEnum::Bombarde: {
      if (!bar.IsTarget(cell)) return;
      if (unit.IsCarried() && unit.mainObject) unit.mainObject->SetActive(true);
      UI::UICombat* combat = panels.uiCombat.Get();
      if (!combat) return;
      if (auto* defender = dynamic_cast<Unit*>(cell.GetBestDefendingUnit(unit)))
        combat->Show(unit, *defender);
      else if (Game::City* city = cell.city.Get())
        combat->Show(unit, *city);
      return;
    }
    case UnitActionEnum::RoadTo:
      if (unit.IsCarried() || !g) return;
      if (SecondTap(cell) && g->currentPathTo == &cell) {
        unit.currentAction = UnitActionEnum::RoadTo;
        unit.targetCell = &cell;
        CompleteOrder(unit);
      } else {
        FindPathMaxPoints(*g, unit.Location(), &cell, unit, true);
      }
      return;
    case UnitActionEnum::AirTransport:
      if (unit.IsCarried() || !bar.IsTarget(cell)) return;
      unit.currentAction = UnitActionEnum::Nothing;
      unit.SetLocation(&cell);
      unit.SetCurrentMovePoints(0);
      if (auto* eot = panels.uiEndOfTurn.Get()) eot->RemoveUnitToCheck(unit);
      if (NetworkParty())
        if (auto* client = Game::UnitProtocolHooks::Instance()) client->UpdateUnit(unit);
      UnSelectUnit();
      if (auto* eot = panels.uiEndOfTurn.Get()) eot->Refresh(false);
      return;
    case UnitActionEnum::Embark: {
      if (!bar.IsTarget(cell)) return;
      std::vector<Unit*> transports = unit.GetUnitsToEmbark(&cell);
      Game::CombatSystem* combat = Game::CombatSystem::Instance();
      if (transports.empty() || !combat) return;
      combat->EmbarkUnit(unit, *transports.front(), false, false);
      CompleteOrder(unit);
      return;
    }
    case UnitActionEnum::Disembark: {
      Game::CombatSystem* combat = Game::CombatSystem::Instance();
      if (!bar.IsTarget(cell) || !combat) return;
      combat->DisembarkUnit(unit, cell, false, false);
      CompleteOrder(unit);
      return;
    }
    default:
      return;
  }
}

void HexMapCamera::TapSpaceBuildingTarget(HexCell& cell) {
  UI::UIUnitActions& bar = *panels.uiUnitActions.Get();
  UI::UIMoonBuildings* moon = panels.uiMoonBuildings.Get();
  HexGrid* g = Grid();
  const Game::Player* user = UserPlayer();
  if (!moon || !moon->uiSelected || !g || !user) return;
  bool launcher = *moon->uiSelected == Game::BuildingTypeEnum::SpaceRocketLauncher;
  if (!launcher && *moon->uiSelected != Game::BuildingTypeEnum::ResourceExtractor) return;
  bar.zoneCells.clear();
  bool green = true;
  for (HexCell* c : g->GetCellsInRadius(&cell, 1)) {
    bar.zoneCells.emplace_back(c);
    if (launcher && green && PeacefulForeignPresence(*c, *user)) green = false;
  }
  if (auto* territories = panels.uiTerritories.Get())
    territories->ShowZone(bar.zoneCells, green ? Engine::Color::Green() : Engine::Color::Red());
}

void HexMapCamera::CompleteOrder(Unit& unit) {
  if (auto* eot = panels.uiEndOfTurn.Get()) eot->RemoveUnitToCheck(unit);
  UnSelectUnit();
  if (auto* eot = panels.uiEndOfTurn.Get()) eot->Refresh(false);
}

void HexMapCamera::SelectUnit(Unit& unit) {
  if (EndOfTurn()) return;
  unitSelected = &unit;
  HexGrid* g = Grid();
  if (g) g->ClearPath();
  if (auto* card = panels.uiUnit.Get()) card->Show(unit);
  UI::UIUnitActions* bar = panels.uiUnitActions.Get();
  if (OwnedByUser(unit)) {
    if (bar) bar->Show(unit, false, true);
    HexCell* target = unit.targetCell.Get();
    bool routed = unit.currentAction == UnitActionEnum::Move || unit.currentAction == UnitActionEnum::RoadTo;
    if (routed && target && target != unit.Location() && g) {
      if (unit.CurrentMovePoints() >= 1)
        FindPath(*g, unit.Location(), target, unit, true);
      else
        FindPathMaxPoints(*g, unit.Location(), target, unit, true);
      // A road order is confirmed like a move: a tap on its target.
      if (bar) bar->actionSelected = UnitActionEnum::Move;
    }
  } else if (bar) {
    bar->Hide();
  }
  Engine::Engine& engine = GetObject().GetEngine();
  if (!unitSelector) {
    unitSelector = engine.HasTemplate(unitSelectorPrefab) ? engine.Instantiate(unitSelectorPrefab)
                                                         : Engine::ObjectHandle(engine.CreateObject("UnitSelector"));
  }
  if (unitSelector) {
    unitSelector->GetTransform().SetPosition(unit.GetTransform().Position());
    unitSelector->SetActive(true);
  }
}

void HexMapCamera::UnSelectUnit() {
  unitSelected.Reset();
  if (HexGrid* g = Grid()) g->ClearPath();
  if (unitSelector) unitSelector->SetActive(false);
  if (auto* bar = panels.uiUnitActions.Get()) bar->Hide();
  if (auto* card = panels.uiUnit.Get()) card->Hide();
}

}  // namespace Kelvarin::Hex
