/*
 * Turns a tapped cell into one action, tried in a fixed order: the selected unit's pending order,
 * a space building's target, the user's city panel, a unit on the cell, and last a move of the
 * selected unit. Moves and roads take two taps: the first draws a path on the grid, the second on
 * the same cell gives the order. lastCellSelected carries that state between taps and is written
 * after the tap is handled, so the handlers still see the previous cell.
 */
#include "ui/hud/MapTaps.h"

#include "model/cities/City.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexGrid.h"
#include "model/hex/HexGridChunk.h"
#include "model/party/Diplomacy.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/rules/Records.h"
#include "model/services/Global.h"
#include "model/units/PathSearch.h"
#include "model/units/Unit.h"
#include "model/services/TranslationManager.h"
#include "ui/common/UIMessageBox.h"
#include "world/Orders.h"
#include "world/MapPanelSlots.h"
#include "world/ScreenSlots.h"
#include "model/enums/BuildingEnums.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/SpaceEnums.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::UI {

using Game::Unit;
using Game::UnitActionEnum;
using Hex::HexCell;
using Hex::HexGrid;

namespace {

Game::Player* UserPlayer() { return Game::Global::party ? Game::Global::party->userPlayer.get() : nullptr; }

// The cell's index is its place in the user's visibility list. Without a user, or with an index
// outside the list, the cell counts as unseen.
bool UserSees(const HexCell& cell) {
  const Game::Player* user = UserPlayer();
  if (!user || cell.index < 0) return false;
  auto i = static_cast<std::size_t>(cell.index);
  return i < user->visibility.size() && user->visibility[i];
}

bool OwnedByUser(const Unit& unit) {
  const Game::Player* user = UserPlayer();
  return user && unit.player == user;
}

// True for a caravan or cargo ship whose current action is trade; Tap passes over such units of
// the user when it looks for one to select.
bool OnTrade(const Unit& unit) {
  if (!unit.type || unit.currentAction != UnitActionEnum::Trade) return false;
  return unit.type->type == Game::UnitTypeEnum::Caravan || unit.type->type == Game::UnitTypeEnum::CargoShip;
}

// Whether a foreign city or, without one, a foreign first unit on the cell belongs to a
// player the user is not at war with; own and empty cells pass.
bool PeacefulForeignPresence(const HexCell& cell, const Game::Player& user) {
  // A foreign city decides alone and the units are then not looked at. On a cell with the user's
  // own city, or with none, the first unit is checked instead.
  const Game::Player* other = nullptr;
  if (const Game::City* city = cell.city.Get(); city && city->player != &user)
    other = city->player;
  else if (!cell.units.empty())
    if (const auto* first = dynamic_cast<const Unit*>(cell.units.front().Get()); first && first->player != &user)
      other = first->player;
  if (!other) return false;
  auto relation = user.GetDiplomacy(*other);
  // No relation, or one without a record, counts as peaceful: a player the user has no dealings
  // with still turns a launcher's zone red.
  return !relation || !relation->diplomacy || relation->diplomacy->type != Game::DiplomacyTypeEnum::War;
}

Unit* Selected() {
  Game::UnitSelectionSlot* selection = Game::UnitSelectionSlot::Instance();
  return selection ? selection->SelectedUnit() : nullptr;
}

void Select(Unit& unit) {
  if (Game::UnitSelectionSlot* selection = Game::UnitSelectionSlot::Instance()) selection->SelectUnit(unit);
}

HexGrid* Grid() { return HexGrid::Instance(); }

// A move the map cannot draw says why, for a while, without holding the map: the player
// taps elsewhere, or leaves the move with Cancel or Escape.
void SayMoveRefused(const Unit& unit, const HexCell& cell) {
  if (UIMessageBox* box = UIMessageBox::Instance())
    box->Show(Utils::TranslationManager::GetTranslationOrKey("MoveRefusedTitle"),
              Utils::TranslationManager::GetTranslationOrKey(Game::Orders::MoveRefusal(unit, cell)), 3, false, nullptr,
              false);
}

// Draws the unit's path to the cell, or says why there is none.
void ShowPathOrWhyNot(HexGrid& grid, Unit& unit, HexCell& cell) {
  // With less than one move point the search is not run at all, and the refusal is shown straight
  // away.
  if (unit.CurrentMovePoints() < 1 || !Hex::FindPath(grid, unit.Location(), &cell, unit, true))
    SayMoveRefused(unit, cell);
}

}  // namespace

void MapTaps::OnCreate() { MapTapSlot::SetInstance(*this); }

void MapTaps::CellDoubleTapped(HexCell& cell) {
  if (!UserSees(cell)) return;
  if (Game::CellInfoSlot* info = Game::CellInfoSlot::Instance()) info->Show(cell);
}

// Tap must run before lastCellSelected changes, because SecondTap compares against the cell of the
// previous tap. Tapping A and then B draws a path to each; a second tap on B finds B stored and
// gives the order. Storing the cell first would make a first tap on B look like a confirmation
// whenever a path to A was still drawn.
void MapTaps::CellTapped(HexCell& cell) {
  if (Game::Busy()) return;
  const bool selected = Tap(cell);
  MarkTapped(cell);
  if (!selected) lastCellSelected = &cell;
}

void MapTaps::MarkTapped(HexCell& cell) {
  // The mark moves with the taps; a cell a path has taken over keeps the path's colour.
  if (HexCell* old = tapped_.Get(); old && old != &cell && old->imgHighlight == Hex::CellLabel::kTapped)
    old->DisableHighlight();
  tapped_ = &cell;
  // A highlight that can already be seen, a path's or this mark itself, is left alone. If the
  // chunk's canvas is off the highlight is hidden, so the cell is marked afresh and the chunk's UI
  // is shown.
  if (cell.HighlightShown() && cell.chunk && cell.chunk->gridCanvas && cell.chunk->gridCanvas->ActiveSelf()) return;
  cell.SetLabel({});
  cell.EnableHighlight(Hex::CellLabel::kTapped);
  if (cell.chunk) cell.chunk->ShowUI(true);
}

// The same cell is not enough: if the first tap found no path, there is nothing to confirm, and
// the second tap must search again.
bool MapTaps::SecondTap(const HexCell& cell) const {
  const HexGrid* g = Grid();
  return lastCellSelected.Get() == &cell && g && Hex::HasPath(*g);
}

bool MapTaps::Tap(HexCell& cell) {
  Unit* selected = Selected();
  const Game::UnitOrdersBarSlot* bar = Game::UnitOrdersBarSlot::Instance();
  const UnitActionEnum pending = bar ? bar->ActionSelected() : UnitActionEnum::None;

  // A pending order takes the tap whatever comes of it. Even when the selected unit is not the
  // user's, or the cell is no target, the tap does not fall through to cities or units.
  if (selected && pending != UnitActionEnum::None) {
    if (OwnedByUser(*selected)) TapPendingOrder(*selected, cell);
    return false;
  }
  // Reached with no unit selected, since the branch above takes every pending action of a selected
  // one.
  if (pending == UnitActionEnum::SelectTargetForSpaceBuilding) {
    TapSpaceBuildingTarget(cell);
    return false;
  }
  // One of the user's cities, with no unit chosen: the tap opens its panel, or turns the
  // open panel to it; a tap on the land city the panel is open on closes it and goes on
  // to the units standing there.
  if (Game::City* city = cell.city.Get(); !selected && city && city->player && city->player == UserPlayer())
    if (Game::CityPanelSlot* panel = Game::CityPanelSlot::Instance()) {
      // A floating city is shown again even when its panel is already open, so a tap neither
      // closes it nor reaches the units there.
      if (!panel->IsShown() || panel->ShownCity() != city || city->isFloating) {
        panel->Show(*city);
        return false;
      }
      // No return here: with a unit standing in a land city, the first tap opens the panel and the
      // second closes it and selects the unit.
      panel->Hide();
    }
  if (!cell.units.empty()) {
    const bool sees = UserSees(cell);
    for (const auto& h : cell.units) {
      auto* unit = dynamic_cast<Unit*>(h.Get());
      // Skipping the selected unit lets repeated taps move on: with A and B on the cell, a tap
      // selects A, the next B, the next A again.
      if (!unit || unit == selected) continue;
      // The user's own units can be chosen unless they are trading; foreign ones need the cell to
      // be in the user's sight.
      if (OwnedByUser(*unit) ? !OnTrade(*unit) : sees) {
        Select(*unit);
        return true;
      }
    }
    // An occupied cell ends the tap even if nothing on it could be selected, so a plain tap does
    // not draw a path there. The pending Move order has no such check.
    return false;
  }
  HexGrid* g = Grid();
  if (!selected || !g || !OwnedByUser(*selected) || selected->IsCarried()) return false;
  if (selected->CurrentMovePoints() < 1) {
    SayMoveRefused(*selected, cell);
    return false;
  }
  if (SecondTap(cell))
    Game::Orders::Move(*selected, cell);
  else
    ShowPathOrWhyNot(*g, *selected, cell);
  return false;
}

// Called from Tap once the bar has reported a pending action, so the bar's instance exists and is
// used without a test.
void MapTaps::TapPendingOrder(Unit& unit, HexCell& cell) {
  const Game::UnitOrdersBarSlot& bar = *Game::UnitOrdersBarSlot::Instance();
  HexGrid* g = Grid();
  switch (bar.ActionSelected()) {
    case UnitActionEnum::Move:
      if (unit.IsCarried() || !g) return;
      // The order stands even without move points: the walk then goes nowhere.
      if (SecondTap(cell))
        Game::Orders::Move(unit, cell);
      else
        ShowPathOrWhyNot(*g, unit, cell);
      return;
    case UnitActionEnum::Attack:
    case UnitActionEnum::Bombarde: {
      if (!bar.IsTarget(cell)) return;
      // A carried attacker shows its model while it fights from its boat.
      if (unit.IsCarried() && unit.mainObject) unit.mainObject->SetActive(true);
      Game::CombatPreviewSlot* preview = Game::CombatPreviewSlot::Instance();
      if (!preview) return;
      // An attack is not carried out here; the tap opens the preview. A defending unit is shown
      // ahead of the city it stands in, and the city when no unit defends.
      if (auto* defender = dynamic_cast<Unit*>(cell.GetBestDefendingUnit(unit)))
        preview->Show(unit, *defender);
      else if (Game::City* city = cell.city.Get())
        preview->Show(unit, *city);
      return;
    }
    case UnitActionEnum::RoadTo:
      if (unit.IsCarried() || !g) return;
      // A road also needs the drawn path to end on this cell, a stricter test than a move's.
      if (SecondTap(cell) && g->currentPathTo == &cell)
        Game::Orders::RoadTo(unit, cell);
      else
        Hex::FindPathMaxPoints(*g, unit.Location(), &cell, unit, true);
      return;
    case UnitActionEnum::AirTransport:
      if (!unit.IsCarried() && bar.IsTarget(cell)) Game::Orders::AirTransport(unit, cell);
      return;
    case UnitActionEnum::Embark: {
      if (!bar.IsTarget(cell)) return;
      std::vector<Unit*> transports = unit.GetUnitsToEmbark(&cell);
      // With several transports in reach, the first in the list is taken.
      if (!transports.empty()) Game::Orders::Embark(unit, *transports.front());
      return;
    }
    case UnitActionEnum::Disembark:
      if (bar.IsTarget(cell)) Game::Orders::Disembark(unit, cell);
      return;
    default:
      return;
  }
}

void MapTaps::TapSpaceBuildingTarget(HexCell& cell) {
  Game::UnitOrdersBarSlot& bar = *Game::UnitOrdersBarSlot::Instance();
  const Game::MoonBuildingListSlot* moon = Game::MoonBuildingListSlot::Instance();
  Game::BuildingTypeEnum building = Game::BuildingTypeEnum::None;
  if (moon)
    if (const std::optional<Game::BuildingTypeEnum> row = moon->SelectedBuilding()) building = *row;
  HexGrid* g = Grid();
  const Game::Player* user = UserPlayer();
  if (!g || !user) return;
  const bool launcher = building == Game::BuildingTypeEnum::SpaceRocketLauncher;
  // Without a building list or a chosen row the building is still None, and the tap ends here with
  // the zone unchanged.
  if (!launcher && building != Game::BuildingTypeEnum::ResourceExtractor) return;
  Game::CellList zone;
  bool green = true;
  // The loop goes on after green turns false, because the zone must hold all the cells in radius
  // 1; just the presence check is skipped from then on. A resource extractor's zone is not checked
  // and stays green.
  for (HexCell* c : g->GetCellsInRadius(&cell, 1)) {
    zone.emplace_back(c);
    if (launcher && green && PeacefulForeignPresence(*c, *user)) green = false;
  }
  if (Game::TerritoryZoneSlot* territories = Game::TerritoryZoneSlot::Instance())
    territories->ShowZone(zone, green ? Engine::Color::Green() : Engine::Color::Red());
  // The zone is moved into the bar, so it has to be shown before this line; afterwards the list
  // can no longer be relied on.
  bar.SetZoneCells(std::move(zone));
}

}  // namespace Kelvarin::UI
