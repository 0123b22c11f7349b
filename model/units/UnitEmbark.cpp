// When a unit may board a transport and where a carried unit may leave it. Boarding and
// landing themselves belong to the combat system.
#include <algorithm>

#include "model/hex/HexGrid.h"
#include "model/units/Unit.h"
#include "model/units/UnitLinks.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/MapEnums.h"
#include "model/enums/UnitDimensionEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::Game {

using Hex::HexBiomeEnum;
using Hex::HexCell;

// Matching either list is enough: a transport that lists a unit's dimension takes all types of
// that dimension, and one that lists its type takes it whatever its dimension. Without a type on
// both sides the answer is no.
bool Unit::Takes(const Unit& unit) const {
  if (!type || !unit.type) return false;
  const auto& dims = type->transportUnitDimensions;
  const auto& types = type->transportUnitTypes;
  return std::find(dims.begin(), dims.end(), unit.type->dimension) != dims.end() ||
         std::find(types.begin(), types.end(), unit.type->type) != types.end();
}

int Unit::FreeRoom() const {
  // Handles whose unit is gone take up no room: capacity 4 with three handles, one of them empty,
  // leaves 2. The result can drop below zero if the capacity shrinks under the cargo, so callers
  // test for more than zero.
  const auto carried = std::count_if(unitTransported.begin(), unitTransported.end(),
                                     [](const Engine::Handle<Unit>& u) { return static_cast<bool>(u); });
  return transportCapacity - static_cast<int>(carried);
}

std::vector<HexCell*> Unit::Reach() const {
  Hex::HexGrid* grid = Hex::HexGrid::Instance();
  HexCell* cell = location.Get();
  if (!grid || !cell || !type) return {};
  const bool aircraft = type->dimension == UnitDimensionEnum::Air &&
                        type->type != UnitTypeEnum::GuidedMissile &&
                        type->type != UnitTypeEnum::NuclearMissile;
  // Aircraft look for a transport as far as their attack range; missiles, though of the air
  // dimension, look one cell far like everything else.
  return grid->GetCellsInRadius(cell, aircraft ? attackRange : 1);
}

namespace {

// A transport of the same owner on the cell that takes the unit.
bool HoldsTransportFor(const HexCell* cell, const Unit& unit, bool needRoom) {
  for (const auto& h : cell->units) {
    const Unit* t = UnitOf(h);
    if (t && t != &unit && t->player == unit.player && t->type &&
        t->type->dimension == UnitDimensionEnum::Naval && t->Takes(unit) &&
        (!needRoom || t->FreeRoom() > 0))
      return true;
  }
  return false;
}

}  // namespace

bool Unit::CanEmbark() const {
  if (currentMovePoints_ <= 0) return false;
  // A land unit already aboard may not change ships directly; a carried aircraft may.
  if (Dimension() == UnitDimensionEnum::Land && IsCarried()) return false;
  // Room is not asked for here, so a full transport still counts, while GetPlacesToEmbark leaves
  // it out. A true answer can therefore go with an empty list of places.
  for (const HexCell* c : Reach())
    if (HoldsTransportFor(c, *this, false)) return true;
  return false;
}

std::vector<HexCell*> Unit::GetPlacesToEmbark() const {
  std::vector<HexCell*> out;
  for (HexCell* c : Reach())
    if (HoldsTransportFor(c, *this, true)) out.push_back(c);
  return out;
}

bool Unit::IsLandingPlace(const HexCell* cell) const {
  switch (cell->biome) {
    case HexBiomeEnum::Ocean:
    case HexBiomeEnum::DeepOcean:
    case HexBiomeEnum::Mountain:
    case HexBiomeEnum::Lake:
      return false;
    default:
      break;
  }
  // On another player's land a city is never a landing place, not even an ally's. Elsewhere there,
  // an alliance, a war or open borders is needed. The unit must have an owner, which
  // GetPlacesToDisembark checks before calling.
  if (Player* owner = TerritoryOwner(cell); owner && owner != player) {
    if (cell->city) return false;
    const DiplomacyTypeEnum relation = RelationOf(*player, owner);
    if (relation != DiplomacyTypeEnum::Ally && relation != DiplomacyTypeEnum::War &&
        !HasOpenBorders(*player, owner))
      return false;
  }
  // Only the first unit on the cell is judged, and it stands for the whole stack.
  const Unit* first = FirstUnitOn(cell);
  return !first || IsFriendly(*player, first->player);
}

namespace {

bool HoldsFriendlyCity(const Unit& unit, const HexCell* cell) {
  return cell->city && IsFriendly(*unit.player, CityOwnerOn(cell));
}

}  // namespace

bool Unit::CanDisembark() const {
  if (currentMovePoints_ <= 0 || !IsCarried() || !player) return false;
  return !GetPlacesToDisembark().empty();
}

std::vector<HexCell*> Unit::GetPlacesToDisembark() const {
  std::vector<HexCell*> out;
  if (!player) return out;
  // Aircraft ignore the terrain and border rules and need a friendly city within reach.
  if (Dimension() == UnitDimensionEnum::Air) {
    for (HexCell* c : Reach())
      if (HoldsFriendlyCity(*this, c)) out.push_back(c);
    return out;
  }
  Hex::HexGrid* grid = Hex::HexGrid::Instance();
  HexCell* cell = location.Get();
  if (!grid || !cell) return out;
  for (HexCell* c : grid->GetCellsInRadius(cell, 1))
    if (IsLandingPlace(c)) out.push_back(c);
  return out;
}

void Unit::LeaveTransport() {
  // Both ends of the link are cut together, and handles to units that no longer exist are swept
  // out of the carrier's list on the way.
  if (Unit* carrier = transportedInUnit.Get())
    std::erase_if(carrier->unitTransported, [this](const Engine::Handle<Unit>& h) { return !h || h.Get() == this; });
  transportedInUnit.Reset();
}

std::vector<Unit*> Unit::GetUnitsToEmbark(const HexCell* cell) const {
  std::vector<Unit*> out;
  if (!cell) return out;
  for (const auto& h : cell->units) {
    Unit* t = UnitOf(h);
    // Room and acceptance are checked here, but not this unit's move points or the carrier's
    // dimension.
    if (t && t != this && t->player == player && t->FreeRoom() > 0 && t->Takes(*this)) out.push_back(t);
  }
  return out;
}

}  // namespace Kelvarin::Game
