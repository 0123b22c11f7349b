/*
 * Turns panel calls into short text lines that RecordingPanel appends to calls in the order made;
 * nothing is drawn here. The orders bar and the end-of-turn panel also edit lists that callers
 * read back.
 */
#include "render/MapPanels.h"

#include <algorithm>

#include "model/cities/City.h"
#include "model/hex/HexCell.h"
#include "model/units/Unit.h"

namespace Kelvarin::UI {

void RecordingPanel::Record(std::string call) { calls.push_back(std::move(call)); }

void UIUnit::Show(Game::Unit& unit) { Record("Show unit " + std::to_string(unit.id)); }
void UIUnit::Hide() { Record("Hide"); }

// The flags add words in a fixed order, as in "Show unit 3 ok cancel".
void UIUnitActions::Show(Game::Unit& unit, bool withOk, bool withCancel) {
  Record("Show unit " + std::to_string(unit.id) + (withOk ? " ok" : "") + (withCancel ? " cancel" : ""));
}

void UIUnitActions::Hide() {
  actionSelected = UnitActionEnum::None;
  targetCells.clear();
  zoneCells.clear();
  Record("Hide");
}

// Compares addresses, so it is the very cell object that counts; an empty target list gives false.
bool UIUnitActions::IsTarget(const Hex::HexCell& cell) const {
  return std::any_of(targetCells.begin(), targetCells.end(),
                     [&](const auto& c) { return c.Get() == &cell; });
}

void UICombat::Show(Game::Unit& attacker, Game::Unit& defender) {
  Record("Show unit " + std::to_string(attacker.id) + " against unit " + std::to_string(defender.id));
}

void UICombat::Show(Game::Unit& attacker, Game::City& city) {
  Record("Show unit " + std::to_string(attacker.id) + " against city " + std::to_string(city.id));
}

void UIHexInfo::Show(Hex::HexCell& cell) {
  Record("Show cell " + std::to_string(cell.xPos) + "," + std::to_string(cell.zPos));
}

// The text says "centre" although the parameter is spelled center, so readers of calls must match
// that.
void UICity::Show(Game::City& city, bool center, bool openProduction) {
  Record("Show city " + std::to_string(city.id) + (center ? " centre" : "") +
         (openProduction ? " production" : ""));
}
void UICity::Hide() { Record("Hide"); }

void UIEndOfTurn::Refresh(bool select) { Record(select ? "Refresh select" : "Refresh"); }

// Also sweeps out handles that have gone empty. Nothing is recorded, and an unlisted unit is no
// error.
void UIEndOfTurn::RemoveUnitToCheck(const Game::Unit& unit) {
  std::erase_if(unitsToCheck, [&](const auto& u) { return !u || u.Get() == &unit; });
}

// Any green in the colour counts as green, so white does too. Two cells give "ShowZone green 3,4
// 3,5".
void UITerritories::ShowZone(const CellList& cells, Engine::Color color) {
  std::string call = color.g > 0 ? "ShowZone green" : "ShowZone red";
  // Appended piece by piece: at -O3 GCC 12 reports a false overlap (-Wrestrict) in
  // `" " + std::string`.
  for (const auto& c : cells) {
    if (!c) continue;
    call += ' ';
    call += std::to_string(c->xPos);
    call += ',';
    call += std::to_string(c->zPos);
  }
  Record(std::move(call));
}

}  // namespace Kelvarin::UI
