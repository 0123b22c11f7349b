#pragma once
// The in-game panels as the world and the map's taps reach them. The panels live in the
// interface layers above; each registers itself on its slot while it lives, and a slot
// without one reads empty, so callers do without (and the slot notes the call, which the
// assembled-program test refuses). The end-of-turn button is the world's own
// (`UIEndOfTurn`) and needs no slot.
#include <optional>
#include <vector>

#include "engine/Color.h"
#include "engine/Handle.h"
#include "engine/Slot.h"
#include "model/EnumTypes.h"

namespace Kelvarin::Hex {
class HexCell;
}

namespace Kelvarin::Game {

class City;
class Unit;

using CellList = std::vector<Engine::Handle<Hex::HexCell>>;

// The map camera's touch handlers, which leaving the scene takes away.
class MapTouchSlot : public Engine::Upward<MapTouchSlot, "MapTouchSlot"> {
 public:
  virtual ~MapTouchSlot() = default;
  virtual void ResetTouchInput() = 0;
};

// The game's one unit selection (the map camera keeps it).
class UnitSelectionSlot : public Engine::Upward<UnitSelectionSlot, "UnitSelectionSlot"> {
 public:
  virtual ~UnitSelectionSlot() = default;
  virtual void SelectUnit(Unit& unit) = 0;
  virtual void UnSelectUnit() = 0;
  virtual Unit* SelectedUnit() const = 0;
};

// The unit card.
class UnitCardSlot : public Engine::Upward<UnitCardSlot, "UnitCardSlot"> {
 public:
  virtual ~UnitCardSlot() = default;
  virtual void Show(Unit& unit) = 0;
  virtual void Hide() = 0;
};

// The unit orders bar: the order waiting for a target on the map, and its cells.
class UnitOrdersBarSlot : public Engine::Upward<UnitOrdersBarSlot, "UnitOrdersBarSlot"> {
 public:
  virtual ~UnitOrdersBarSlot() = default;
  virtual void Show(Unit& unit, bool withOk, bool withCancel) = 0;
  // Also drops the pending order, its target cells and the zone.
  virtual void Hide() = 0;
  virtual UnitActionEnum ActionSelected() const = 0;
  virtual void SetActionSelected(UnitActionEnum action) = 0;
  virtual bool IsTarget(const Hex::HexCell& cell) const = 0;
  virtual void ClearTargetCells() = 0;
  virtual void SetZoneCells(CellList cells) = 0;
};

// The combat preview, whose Fight button starts the fight.
class CombatPreviewSlot : public Engine::Upward<CombatPreviewSlot, "CombatPreviewSlot"> {
 public:
  virtual ~CombatPreviewSlot() = default;
  virtual void Show(Unit& attacker, Unit& defender) = 0;
  virtual void Show(Unit& attacker, City& city) = 0;
};

// The cell information panel.
class CellInfoSlot : public Engine::Upward<CellInfoSlot, "CellInfoSlot"> {
 public:
  virtual ~CellInfoSlot() = default;
  virtual void Show(Hex::HexCell& cell) = 0;
};

// The territory outlines, of which the map's taps use the zone outline.
class TerritoryZoneSlot : public Engine::Upward<TerritoryZoneSlot, "TerritoryZoneSlot"> {
 public:
  virtual ~TerritoryZoneSlot() = default;
  virtual void ShowZone(const CellList& cells, Engine::Color color) = 0;
  virtual void HideZone() { ShowZone({}, Engine::Color{}); }
};

// The moon building list: the row whose target is being chosen on the map.
class MoonBuildingListSlot : public Engine::Upward<MoonBuildingListSlot, "MoonBuildingListSlot"> {
 public:
  virtual ~MoonBuildingListSlot() = default;
  virtual std::optional<BuildingTypeEnum> SelectedBuilding() const = 0;
  // The chosen row's slot among the user's moon buildings, and the row's removal once its
  // building is spent.
  virtual std::optional<int> SelectedSlot() const { return std::nullopt; }
  virtual void RemoveBuilding(int /*slot*/) {}
};

}  // namespace Kelvarin::Game
