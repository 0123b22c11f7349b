/*
 * Works out, from the state of a unit and its surroundings, which orders its buttons offer and
 * which cells its targeting orders may pick. OfferedOrders walks the fixed list of OrderButtons,
 * puts each order to DecideOrder and keeps those marked as shown. DecideOrder first requires the
 * order in the unit type's own list, then applies one rule per order with the help of the small
 * predicates. HoldsEnemyAtWar is the shared test behind the Attack button and EnemyCells, so the
 * two agree on what an enemy is. Apart from the button list, nothing is kept between calls.
 */
#include "ui/hud/UnitOrderRules.h"

#include <algorithm>

#include "model/cities/CellYields.h"
#include "model/cities/City.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexGrid.h"
#include "model/party/Diplomacy.h"
#include "model/party/Player.h"
#include "model/rules/Records.h"
#include "model/units/Unit.h"
#include "model/units/UnitLinks.h"
#include "model/enums/BuildingEnums.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitDimensionEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::UI {

using Game::UnitActionEnum;
using Game::UnitDimensionEnum;
using Hex::HexCell;

// An order added to this list is put to DecideOrder by OfferedOrders; without a case there it
// takes the default rule.
const std::vector<UnitActionEnum>& OrderButtons() {
  // Every order a button can give; the tactic orders and the boat wait are the
  // computer players' own and have no button.
  static const std::vector<UnitActionEnum> buttons = {
      UnitActionEnum::Move,      UnitActionEnum::Attack,       UnitActionEnum::Bombarde,
      UnitActionEnum::City,      UnitActionEnum::Improve,      UnitActionEnum::AutoImprove,
      UnitActionEnum::RoadTo,    UnitActionEnum::Terraform,    UnitActionEnum::Trade,
      UnitActionEnum::Embark,    UnitActionEnum::Disembark,    UnitActionEnum::AirTransport,
      UnitActionEnum::Nothing,   UnitActionEnum::Defend,       UnitActionEnum::Alert,
      UnitActionEnum::Rest,      UnitActionEnum::Explore,      UnitActionEnum::Repair,
      UnitActionEnum::Clean,     UnitActionEnum::Army,         UnitActionEnum::Promotion,
      UnitActionEnum::Upgrade,   UnitActionEnum::Disband,
  };
  return buttons;
}

bool HoldsEnemyAtWar(const Game::Unit& unit, const HexCell& cell) {
  if (!unit.player) return false;
  const Game::Player* other = nullptr;
  if (!cell.units.empty()) {
    // A front entry that is the player's own, or no Game::Unit at all, settles the answer here; a
    // city on the same cell is not looked at.
    const auto* first = dynamic_cast<const Game::Unit*>(cell.units.front().Get());
    if (!first || first->player == unit.player) return false;
    other = first->player;
  } else if (const Game::City* city = cell.city.Get()) {
    if (city->player == unit.player) return false;
    other = city->player;
  }
  // An empty cell without a city leaves the other side null, as does an ownerless unit or city,
  // and none of these counts as an enemy.
  return other && Game::RelationOf(*unit.player, other) == Game::DiplomacyTypeEnum::War;
}

// Null cells are skipped, and a cell given twice keeps its first place: A, B, A with enemies on
// both gives A, B.
std::vector<HexCell*> EnemyCells(const Game::Unit& unit, const std::vector<HexCell*>& cells) {
  std::vector<HexCell*> found;
  for (HexCell* c : cells)
    if (c && HoldsEnemyAtWar(unit, *c) && std::ranges::find(found, c) == found.end()) found.push_back(c);
  return found;
}

namespace {

// The limit is inclusive: 10 move points pass, 9 do not.
bool FullStep(const Game::Unit& unit) { return unit.CurrentMovePoints() >= 10; }

UnitDimensionEnum DimensionOf(const Game::Unit& unit) {
  return unit.type ? unit.type->dimension : UnitDimensionEnum::None;
}

bool AirportCity(const Game::City* city) { return city && city->HasBuilding(Game::BuildingTypeEnum::Airport); }

bool EnemyNear(const Game::Unit& unit, Hex::HexGrid& grid) {
  HexCell* cell = unit.Location();
  if (!cell) return false;
  for (HexCell* c : grid.GetCellsInRadius(cell, 1))
    if (c && HoldsEnemyAtWar(unit, *c)) return true;
  return false;
}

// True when another unit on the cell has the same player and type and the two sizes fit together.
// With a maxArmySize of 3, sizes 1 and 2 join (3), while 2 and 2 do not (4).
bool ArmyPartner(const Game::Unit& unit) {
  const HexCell* cell = unit.Location();
  if (!cell || cell->units.size() < 2 || !unit.type || !unit.player) return false;
  for (const auto& h : cell->units) {
    const auto* other = dynamic_cast<const Game::Unit*>(h.Get());
    if (!other || other == &unit || other->player != unit.player || !other->type) continue;
    if (other->type->type == unit.type->type && other->armySize + unit.armySize <= unit.player->maxArmySize)
      return true;
  }
  return false;
}

bool OffersWork(const Game::Unit& unit) {
  const HexCell* cell = unit.Location();
  if (!cell || !unit.player) return false;
  return !Hex::GetAvailableImprovements(*cell, *unit.player).empty() ||
         !Hex::GetAvailableUrbanImprovements(*cell, *unit.player).empty();
}

}  // namespace

// Each result is the pair shown, enabled; an empty one hides the order. The type check has to stay
// first, because the cases below read unit.type without testing it again.
OfferedOrder DecideOrder(const Game::Unit& unit, UnitActionEnum order, Hex::HexGrid& grid) {
  if (!unit.type || std::ranges::find(unit.type->actions, order) == unit.type->actions.end()) return {};
  // Being carried hides most orders. Bombarde, Disband, Promotion, Embark and Disembark do not
  // depend on this flag.
  const bool free = !unit.IsCarried();
  HexCell* cell = unit.Location();
  switch (order) {
    case UnitActionEnum::Move:
      return {free, FullStep(unit)};
    case UnitActionEnum::Attack:
      return {free, FullStep(unit) && EnemyNear(unit, grid)};
    case UnitActionEnum::Bombarde:
      return {true, FullStep(unit)};
    case UnitActionEnum::Improve:
      // A naval unit needs an underwater cell before the available work counts; units of other
      // dimensions go straight to OffersWork.
      return {free, (DimensionOf(unit) != UnitDimensionEnum::Naval || (cell && cell->IsUnderwater())) &&
                        OffersWork(unit)};
    case UnitActionEnum::Rest:
      // Hidden at full health: a unit with 18 of 20 hit points sees the button, one with 20 of 20
      // does not.
      return {free && unit.CurrentHitPoints() < unit.HitPoints(), std::nullopt};
    case UnitActionEnum::Repair:
    case UnitActionEnum::Clean:
      return {};
    case UnitActionEnum::City:
      return {free, FullStep(unit) && (unit.CanBuildCity(nullptr) || unit.CanBuildFloatingCity(nullptr))};
    case UnitActionEnum::Trade: {
      const Game::City* city = cell ? cell->city.Get() : nullptr;
      return {free, city && city->player == unit.player};
    }
    case UnitActionEnum::Disband:
      return {true, std::nullopt};
    case UnitActionEnum::Upgrade:
      return {free && unit.type->unitUpgrade != Game::UnitTypeEnum::None, FullStep(unit)};
    case UnitActionEnum::Promotion: {
      // One answer serves both halves, so this button is never shown greyed.
      const bool can = unit.CanPromote();
      return {can, can};
    }
    case UnitActionEnum::RoadTo:
      return {free, unit.player && !unit.player->availableUrbans.empty()};
    case UnitActionEnum::AirTransport:
      // The conditions all sit in the shown half, so failing one hides the button instead of
      // greying it. Whether there is anywhere to fly to is left to AirTransportTargets.
      return {free && unit.unitTransported.empty() && DimensionOf(unit) != UnitDimensionEnum::Naval &&
                  FullStep(unit) && cell && AirportCity(cell->city.Get()),
              std::nullopt};
    case UnitActionEnum::Terraform:
      return {free, unit.CanTerraform(cell)};
    case UnitActionEnum::Army: {
      const Game::UnitTypeEnum key = unit.type->type;
      // These lasting conditions decide whether the button appears; having no partner on the cell
      // at the moment only greys it.
      const bool shown = free && unit.type->category != Game::UnitCategoryEnum::Civilian &&
                         key != Game::UnitTypeEnum::AtomicBomb && key != Game::UnitTypeEnum::NuclearMissile &&
                         unit.player && unit.player->maxArmySize >= 2;
      return {shown, ArmyPartner(unit)};
    }
    case UnitActionEnum::Embark:
      return {unit.CanEmbark() && !(unit.IsCarried() && DimensionOf(unit) == UnitDimensionEnum::Land),
              std::nullopt};
    case UnitActionEnum::Disembark:
      return {unit.CanDisembark(), std::nullopt};
    default:
      // Orders without a rule of their own, such as Defend, Alert and Explore, are shown whenever
      // the unit is not carried.
      return {free, std::nullopt};
  }
}

std::vector<ShownOrder> OfferedOrders(const Game::Unit& unit, Hex::HexGrid& grid) {
  std::vector<ShownOrder> shown;
  for (UnitActionEnum order : OrderButtons()) {
    const OfferedOrder o = DecideOrder(unit, order, grid);
    if (o.shown) shown.push_back({order, o.enabled.value_or(true)});
  }
  return shown;
}

std::vector<HexCell*> AirTransportTargets(const Game::Unit& unit, const Game::Player* user) {
  std::vector<HexCell*> targets;
  if (!unit.player) return targets;
  const HexCell* here = unit.Location();
  // Own and allied cities both pass through here, so a city without a cell or an airport is
  // refused and no cell is listed twice.
  auto add = [&](const Game::City* city) {
    HexCell* centre = city ? city->location.Get() : nullptr;
    if (centre && AirportCity(city) && std::ranges::find(targets, centre) == targets.end()) targets.push_back(centre);
  };
  for (const auto& h : unit.player->cities)
    if (const Game::City* city = h.Get(); city && city->location.Get() != here) add(city);
  for (const auto& d : unit.player->diplomacies) {
    if (!d || d->Type() != Game::DiplomacyTypeEnum::Ally) continue;
    std::shared_ptr<Game::Player> one = d->player1.lock(), two = d->player2.lock();
    // The unit's player may stand on either side of the treaty, so the ally is whichever side is
    // not that player. The two locked pointers keep the ally alive while its cities are read.
    const Game::Player* ally = one.get() == unit.player ? two.get() : one.get();
    if (!ally) continue;
    for (const auto& h : ally->cities) {
      const Game::City* city = h.Get();
      const HexCell* centre = city ? city->location.Get() : nullptr;
      // Without a user no allied city can count as seen, so only the player's own cities remain.
      // An index past the end of the visibility list also counts as unseen: index 40 in a list of
      // 40.
      if (!centre || !user || centre->index < 0) continue;
      const auto i = static_cast<std::size_t>(centre->index);
      if (i < user->visibility.size() && user->visibility[i]) add(city);
    }
  }
  return targets;
}

}  // namespace Kelvarin::UI
