/*
 * Replaces the panel slots with objects that turn reported calls into text a test can compare.
 * Every recorder derives from one slot interface and registers itself there through a Registration
 * member, so calls made on the slot land in the recorder's overrides. Most overrides append to the
 * recorder's own list, while the orders bar and the moon building list also answer questions from
 * fields that a test can write directly. RecordingPanels builds and drops them all together.
 */
#pragma once
// Stand-ins for the in-game panels that record every call (one line each, e.g. "Show
// unit 3", "Hide") and keep the little state the map's taps read back: the orders bar's
// pending order and cells, the moon building row being placed. Each is registered on its
// slot for as long as the set lives.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/Slot.h"
#include "model/cities/City.h"
#include "model/hex/HexCell.h"
#include "model/units/Unit.h"
#include "world/MapPanelSlots.h"
#include "model/enums/UnitEnums.h"

namespace Kelvarin::Game::Testing {

using Strings = std::vector<std::string>;

inline std::string Id(const Unit& u) { return "unit " + std::to_string(u.id); }

struct RecordingUnitCard : UnitCardSlot {
  Strings calls;
  // Last member, so it is built after the list and destroyed before it: the registration ends
  // while calls still exists.
  Engine::Registration registration = Register(*this);
  void Show(Unit& unit) override { calls.push_back("Show " + Id(unit)); }
  void Hide() override { calls.push_back("Hide"); }
};

struct RecordingOrdersBar : UnitOrdersBarSlot {
  Strings calls;
  UnitActionEnum actionSelected{};
  CellList targetCells;
  CellList zoneCells;
  Engine::Registration registration = Register(*this);

  // With both flags, unit 3 is recorded as "Show unit 3 ok cancel"; a false flag leaves its word
  // out.
  void Show(Unit& unit, bool withOk, bool withCancel) override {
    calls.push_back("Show " + Id(unit) + (withOk ? " ok" : "") + (withCancel ? " cancel" : ""));
  }
  // Empties the state as well as recording, so after a Hide no action is pending and IsTarget
  // answers false for any cell.
  void Hide() override {
    actionSelected = UnitActionEnum::None;
    targetCells.clear();
    zoneCells.clear();
    calls.push_back("Hide");
  }
  UnitActionEnum ActionSelected() const override { return actionSelected; }
  void SetActionSelected(UnitActionEnum action) override { actionSelected = action; }
  // Compares addresses, so a cell with equal coordinates from another grid is no target.
  bool IsTarget(const Hex::HexCell& cell) const override {
    return std::any_of(targetCells.begin(), targetCells.end(), [&](const auto& c) { return c.Get() == &cell; });
  }
  void ClearTargetCells() override { targetCells.clear(); }
  void SetZoneCells(CellList cells) override { zoneCells = std::move(cells); }
};

struct RecordingCombatPreview : CombatPreviewSlot {
  Strings calls;
  Engine::Registration registration = Register(*this);
  void Show(Unit& a, Unit& d) override { calls.push_back("Show " + Id(a) + " against " + Id(d)); }
  void Show(Unit& a, City& c) override { calls.push_back("Show " + Id(a) + " against city " + std::to_string(c.id)); }
};

struct RecordingCellInfo : CellInfoSlot {
  Strings calls;
  Engine::Registration registration = Register(*this);
  void Show(Hex::HexCell& cell) override {
    calls.push_back("Show cell " + std::to_string(cell.xPos) + "," + std::to_string(cell.zPos));
  }
};

struct RecordingTerritories : TerritoryZoneSlot {
  Strings calls;
  Engine::Registration registration = Register(*this);
  void ShowZone(const CellList& cells, Engine::Color color) override {
    // Any green share above zero counts as green, so a yellow zone would be recorded as green too.
    std::string call = color.g > 0 ? "ShowZone green" : "ShowZone red";
    call += ' ';
    call += std::to_string(cells.size());
    calls.push_back(std::move(call));
  }
};

struct RecordingMoonBuildings : MoonBuildingListSlot {
  std::optional<BuildingTypeEnum> uiSelected;
  Engine::Registration registration = Register(*this);
  std::optional<BuildingTypeEnum> SelectedBuilding() const override { return uiSelected; }
};

struct RecordingPanels {
  RecordingUnitCard uiUnit;
  RecordingOrdersBar uiUnitActions;
  RecordingCombatPreview uiCombat;
  RecordingCellInfo uiHexInfo;
  RecordingTerritories uiTerritories;
  RecordingMoonBuildings uiMoonBuildings;
};

}  // namespace Kelvarin::Game::Testing
