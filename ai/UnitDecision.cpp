/*
 * Turns a unit's surroundings into scored candidate actions and makes the best one its order. The
 * factories fill the common fields through Make and add their own target and score.
 * GetNextDecisions calls them for the cells around the unit, and ChooseNextAction sorts the list
 * and walks it from the highest score down. Attacks and defences compete by score, while exploring
 * waits until none of them was taken.
 */
#include "ai/UnitDecision.h"

#include <algorithm>
#include <cmath>

#include "model/cities/City.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexGrid.h"
#include "model/party/Player.h"
#include "model/party/Tactic.h"
#include "model/services/Utils.h"
#include "model/units/PathSearch.h"
#include "model/units/Unit.h"
#include "model/units/UnitLinks.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/UnitEnums.h"

namespace Kelvarin::AI {

using Game::City;
using Game::DiplomacyTypeEnum;
using Game::Unit;
using Game::UnitActionEnum;
using Hex::HexCell;

namespace {

// A missing cell counts as distance 0, just like the unit's own cell, so the attack and defence
// scores that divide by it leave the finite range.
int DistanceBetween(const HexCell* a, const HexCell* b) {
  const Hex::HexGrid* grid = Hex::HexGrid::Instance();
  if (!a || !b) return 0;
  return grid ? grid->Distance(a->coordinates, b->coordinates)
              : a->coordinates.DistanceTo(b->coordinates, Hex::HexWrap{});
}

float Strength(const Unit& u) {
  return static_cast<float>(u.Power() + u.defense + u.CurrentHitPoints());
}

UnitDecision Make(Unit& from, UnitActionEnum action, HexCell* target) {
  UnitDecision d;
  d.unit = Engine::Handle<Unit>(&from);
  d.action = action;
  d.targetCell = Engine::Handle<HexCell>(target);
  d.distance = DistanceBetween(from.Location(), target);
  return d;
}

}  // namespace

UnitDecision UnitDecision::AttackUnit(Unit& fromUnit, Unit& toUnit) {
  UnitDecision d = Make(fromUnit, UnitActionEnum::Attack, toUnit.Location());
  d.targetUnit = Engine::Handle<Unit>(&toUnit);
  // Strength 30 against 20 at distance 2 gives (3 + 1.5) / 2 = 2.25. The constant keeps a weak
  // attacker's score well above zero, and the division favours near targets.
  d.point = (3.0f + Strength(fromUnit) / Strength(toUnit)) / static_cast<float>(d.distance);
  return d;
}

UnitDecision UnitDecision::AttackCity(Unit& fromUnit, City& toCity) {
  UnitDecision d = Make(fromUnit, UnitActionEnum::Attack, toCity.location.Get());
  d.targetCity = Engine::Handle<City>(&toCity);
  // Defence counts twice: strength 30 against 20 hit points and defence 5 is 30 / 30, so at
  // distance 2 the score is (2 + 1) / 2 = 1.5.
  d.point = (2.0f + Strength(fromUnit) / static_cast<float>(toCity.currentHP + 2 * toCity.defense)) /
            static_cast<float>(d.distance);
  return d;
}

UnitDecision UnitDecision::DefendUnit(Unit& fromUnit, Unit& toUnit) {
  UnitDecision d = Make(fromUnit, UnitActionEnum::Defend, toUnit.Location());
  d.targetUnit = Engine::Handle<Unit>(&toUnit);
  // The casts keep the ratio from truncating to 0: a unit with 5 of 10 hit points at distance 2
  // scores (4 + 0.5) / 2 = 2.25.
  d.point = (4.0f + static_cast<float>(toUnit.CurrentHitPoints()) / static_cast<float>(toUnit.HitPoints())) /
            static_cast<float>(d.distance);
  return d;
}

UnitDecision UnitDecision::DefendCity(Unit& fromUnit, City& toCity) {
  UnitDecision d = Make(fromUnit, UnitActionEnum::Defend, toCity.location.Get());
  d.targetCity = Engine::Handle<City>(&toCity);
  // A city at 0 hit points counts as having 1, which avoids an integer-born zero divisor. With
  // defence 10, maximum 20 and 10 left, distance 2 gives (5 + 3) / 2 = 4.
  const int hp = toCity.currentHP == 0 ? 1 : toCity.currentHP;
  d.point = (5.0f + static_cast<float>(toCity.defense + toCity.maxHP) / static_cast<float>(hp)) /
            static_cast<float>(d.distance);
  return d;
}

UnitDecision UnitDecision::DefendItSelf(Unit& fromUnit) {
  UnitDecision d = Make(fromUnit, UnitActionEnum::Defend, fromUnit.Location());
  d.targetUnit = Engine::Handle<Unit>(&fromUnit);
  d.distance = 0;
  d.point = 1.0f;
  return d;
}

UnitDecision UnitDecision::Explore(Unit& fromUnit, HexCell& targetCell) {
  UnitDecision d = Make(fromUnit, UnitActionEnum::Explore, &targetCell);
  d.point = 0.0f;
  return d;
}

std::vector<UnitDecision> GetNextDecisions(Unit& unit) {
  std::vector<UnitDecision> out;
  Game::Player* owner = unit.player;
  HexCell* here = unit.Location();
  if (!owner || !here) return out;
  if (unit.CurrentHitPoints() < unit.HitPoints()) out.push_back(UnitDecision::DefendItSelf(unit));
  // The tactic's city is a candidate however far away it is, and comes before the move point
  // check, so a unit that cannot move may still receive this order.
  if (const auto tactic = unit.tactic.lock(); tactic && tactic->action == UnitActionEnum::Attack)
    if (City* target = tactic->targetCity.Get()) out.push_back(UnitDecision::AttackCity(unit, *target));
  if (unit.CurrentMovePoints() <= 0) return out;
  Hex::HexGrid* grid = Hex::HexGrid::Instance();
  if (!grid) return out;
  // Ten move points count as one cell, and one more is added: 20 points search a radius of 3.
  for (HexCell* c : grid->GetCellsInRadius(here, unit.CurrentMovePoints() / 10 + 1)) {
    if (!c) continue;
    const auto i = static_cast<std::size_t>(c->index);
    // An index beyond the visibility list counts as unseen, so such a cell can only be explored.
    const bool seen = i < owner->visibility.size() && owner->visibility[i];
    if (!seen) {
      if (unit.IsValidDestination(c)) out.push_back(UnitDecision::Explore(unit, *c));
      continue;
    }
    // A defending unit hides the city on its cell: the city is considered only when no unit was
    // found.
    if (auto* defender = dynamic_cast<Unit*>(c->GetBestDefendingUnit(unit))) {
      if (defender->player != owner) {
        const DiplomacyTypeEnum relation = Game::RelationOf(*owner, defender->player);
        if (relation == DiplomacyTypeEnum::War) out.push_back(UnitDecision::AttackUnit(unit, *defender));
        else if (relation == DiplomacyTypeEnum::Ally && defender->isAttacked)
          out.push_back(UnitDecision::DefendUnit(unit, *defender));
      } else if (defender->isAttacked) {
        out.push_back(UnitDecision::DefendUnit(unit, *defender));
      }
    } else if (City* city = c->city.Get()) {
      if (city->player != owner) {
        const DiplomacyTypeEnum relation = Game::RelationOf(*owner, city->player);
        if (relation == DiplomacyTypeEnum::War) out.push_back(UnitDecision::AttackCity(unit, *city));
        else if (relation == DiplomacyTypeEnum::Ally && city->currentHP < city->maxHP)
          out.push_back(UnitDecision::DefendCity(unit, *city));
      } else if (city->isAttacked) {
        out.push_back(UnitDecision::DefendCity(unit, *city));
      }
    }
  }
  return out;
}

void SortByPoint(std::vector<UnitDecision>& decisions) {
  std::stable_sort(decisions.begin(), decisions.end(), [](const UnitDecision& a, const UnitDecision& b) {
    const bool an = std::isnan(a.point), bn = std::isnan(b.point);
    // A bare less-than would break the strict weak ordering std::stable_sort requires once a NaN
    // appears. Two NaNs compare as equal here.
    if (an || bn) return an && !bn;
    return a.point < b.point;
  });
}

void ChooseNextAction(Unit& unit) {
  std::vector<UnitDecision> decisions = GetNextDecisions(unit);
  if (decisions.size() >= 2) SortByPoint(decisions);
  HexCell* here = unit.Location();
  Hex::HexGrid* grid = Hex::HexGrid::Instance();
  // These pointers refer to elements of decisions, which must not be changed or resorted while
  // they are in use.
  std::vector<const UnitDecision*> explore;
  // Walking the ascending list backwards meets the best score first and, among equal scores, the
  // candidate listed last.
  for (auto it = decisions.rbegin(); it != decisions.rend(); ++it) {
    const UnitDecision& d = *it;
    HexCell* target = d.targetCell.Get();
    if (d.action == UnitActionEnum::Defend) {
      // A defence counts only for another cell that the search can reach; otherwise the next best
      // candidate gets its chance.
      if (!target || target == here || !grid || !Hex::Search(*grid, here, target, unit, 20)) continue;
    } else if (d.action == UnitActionEnum::Explore) {
      explore.push_back(&d);
      continue;
    }
    unit.SetCurrentAction(d.action);
    unit.targetCell = d.targetCell;
    return;
  }
  if (explore.size() >= 2) Utils::Utils::Shift(explore);
  if (!explore.empty()) {
    unit.SetCurrentAction(UnitActionEnum::Explore);
    unit.targetCell = explore.front()->targetCell;
  }
}

}  // namespace Kelvarin::AI
