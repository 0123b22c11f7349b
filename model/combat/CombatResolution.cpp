/*
 * Applies a fight to the model and later settles it. Start draws the attack, takes the damage off
 * both sides, decides who died and sends the record. Outcome then works from that record and the
 * current hit points: it removes the dead, pays rewards, walks a melee winner in and captures
 * cities, and it hands nuclear weapons to NuclearStrike. The recorded damage must be applied
 * before Outcome runs, as it deals none of it. The routines can pause for animations and
 * projectiles while units and cities vanish, so they hold handles and look them up again after
 * waiting.
 */
#include "model/combat/CombatResolution.h"

#include <cmath>
#include <limits>

#include "engine/Engine.h"
#include "model/cities/City.h"
#include "model/cities/CitySlots.h"
#include "model/combat/CombatSlots.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexGrid.h"
#include "model/party/SceneSlots.h"
#include "model/rules/GameData.h"
#include "model/units/Unit.h"
#include "model/units/UnitLinks.h"
#include "model/enums/BuildingEnums.h"
#include "model/enums/CivilizationEnums.h"
#include "model/enums/NotificationEnums.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/TechnologyEnums.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitDimensionEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::Game::Combat {

using Hex::HexCell;

namespace {

constexpr std::int64_t kMin = std::numeric_limits<int>::min();
constexpr std::int64_t kMax = std::numeric_limits<int>::max();

// Callers compute in 64 bits first, so 2147483647 + 1 arrives here as 2147483648 and leaves as
// 2147483647 instead of wrapping.
int Clamp32(std::int64_t v) { return static_cast<int>(v < kMin ? kMin : (v > kMax ? kMax : v)); }

bool IsBomb(const Unit& u) { return u.type && u.type->category == UnitCategoryEnum::Bomb; }
bool IsMelee(const Unit& u) { return u.type && u.type->combatType == UnitCombatTypeEnum::Melee; }
bool IsRanged(const Unit& u) { return u.type && u.type->combatType == UnitCombatTypeEnum::Ranged; }
// Goes by the exact type, not by the Bomb category, so a bomb of another type takes the ordinary
// path through Outcome.
bool IsNuclear(const Unit& u) {
  return u.type && (u.type->type == UnitTypeEnum::AtomicBomb || u.type->type == UnitTypeEnum::NuclearMissile);
}

// The false marks the death as decided on this device and not received. Without a registered world
// the unit stays, so callers must not count on it being gone.
void DestroyUnit(Unit& unit) {
  if (CombatWorldSlot* world = CombatWorldSlot::Instance()) world->DestroyUnit(unit, false);
}

// The kill reward of the winner's civilization; false when it has none.
bool AddKillGold(Player* owner) {
  if (!owner) return false;
  // The first matching ability pays and ends the search; a second one adds nothing.
  for (const auto& a : owner->abilities) {
    if (a && a->ability == CivilizationAbilityEnum::BonusUnitKilled) {
      owner->gold = AddSaturated(owner->gold, a->gold);
      owner->ShowsChanged();
      return true;
    }
  }
  return false;
}

void PayKill(Player* owner) {
  AddKillGold(owner);
}

Engine::Routine WaitProjectiles(const OutcomeOptions& options) {
  if (!options.projectilesInFlight || !options.projectilesInFlight()) co_return;
  // The function is copied into the lambda, so the wait does not depend on the caller's options
  // staying alive.
  auto landed = [f = options.projectilesInFlight] { return !f(); };
  co_await Engine::Until(landed);
}

Engine::Routine WaitDying(const Engine::Handle<Unit>& unit, const OutcomeOptions& options) {
  if (!options.shown) co_return;
  Unit* u = unit.Get();
  if (!u || !u->isDying) co_return;
  // A unit that has vanished counts as dead; otherwise the wait would hang when something else
  // removes it.
  auto dead = [unit] {
    const Unit* v = unit.Get();
    return !v || !v->isDying;
  };
  co_await Engine::Until(dead);
}

Engine::Routine WalkInto(Engine::Handle<Unit> attacker, HexCell* cell, bool fast) {
  Unit* a = attacker.Get();
  HexCell* from = a ? a->Location() : nullptr;
  if (!a || !from || !cell) co_return;
  a->Move({from, cell}, fast, false);
  // Looked up again each frame, because the attacker can be destroyed on the way. That ends the
  // loop just as arriving does.
  while (Unit* u = attacker.Get()) {
    if (!u->isMoving) break;
    co_await Engine::NextFrame();
  }
}

void Capture(Unit& attacker, City& city) {
  // Both owners are read and the notification goes out before the city changes hands, so it names
  // the old owner as the loser.
  Player* taker = attacker.player;
  Player* loser = city.player;
  CombatWorldSlot* world = CombatWorldSlot::Instance();
  if (world)
    world->SendNotification(NotificationTypeEnum::CityLost, city.location.Get(), taker, loser,
                            BuildingTypeEnum::None, TechnologyTypeEnum::None, UnitTypeEnum::None);
  // A barbarian village is not taken over but handed to TakeVillage, after which the city may be
  // gone and must not be used.
  if (loser && loser->control == PlayerControlEnum::Barbarian) {
    if (world) world->TakeVillage(city, attacker);
  } else if (taker) {
    city.SetOwner(*taker, false);
  }
}

void Rest(Unit& attacker, bool afterKill) {
  attacker.Idle();
  SetMovePointsAfterAttack(attacker, afterKill);
  attacker.NoAction();
}

// A surviving defender goes back to the posture it had, so being attacked does not end its
// defence.
void DefenderStands(Unit& defender) {
  if (defender.currentAction == UnitActionEnum::Defend) defender.Defend();
  else defender.Idle();
}

}  // namespace

int TruncateSaturated(float value) {
  // A NaN, such as 0 / 0 from an attack and a defence of 0, fails both range tests below and would
  // reach the cast, where its result is undefined.
  if (std::isnan(value)) return 0;
  // 2147483647 is not a float: the nearest one, 2^31, is already out of range.
  if (value >= 2147483648.0f) return static_cast<int>(kMax);
  if (value <= -2147483648.0f) return static_cast<int>(kMin);
  return static_cast<int>(value);
}

int SubtractSaturated(int a, std::int64_t b) { return Clamp32(static_cast<std::int64_t>(a) - b); }
int AddSaturated(int a, std::int64_t b) { return Clamp32(static_cast<std::int64_t>(a) + b); }

void SetMovePointsAfterAttack(Unit& attacker, bool afterKill) {
  // Without the ability nothing is left. With it, 25 points become 10 after either kind of fight,
  // while 7 stay 7 after a kill and become 0 otherwise.
  const int left = attacker.CurrentMovePoints();
  if (!attacker.HasAbility(UnitAbilityTypeEnum::NumAttackBonus)) attacker.SetCurrentMovePoints(0);
  else if (afterKill) attacker.SetCurrentMovePoints(left > 10 ? 10 : left);
  else attacker.SetCurrentMovePoints(left >= 11 ? 10 : 0);
}

CombatInfo Start(Unit& attacker, Unit* targetUnit, City* targetCity) {
  if (targetUnit) targetUnit->isAttacked = true;
  else if (targetCity) targetCity->isAttacked = true;
  else return {};

  CombatInfo info = targetUnit ? attacker.Attack(*targetUnit) : attacker.Attack(*targetCity);
  // Halved after the draw with integer division, so 7 becomes 3. It comes before the experience
  // test: a hit of 1 against the shield drops to 0 and earns nothing.
  if (targetCity && targetCity->cityShield && IsRanged(attacker)) info.damageToDefender /= 2;
  if (info.damageToDefender > 0) ++attacker.xp;
  attacker.SetCurrentHitPoints(SubtractSaturated(attacker.CurrentHitPoints(), info.damageToAttacker));
  // An attacker shot down on the way does not reach its target, so the target keeps its hit points
  // although the record still carries the drawn damage.
  if (!info.isIntercepted) {
    if (targetUnit)
      targetUnit->SetCurrentHitPoints(SubtractSaturated(targetUnit->CurrentHitPoints(), info.damageToDefender));
    else
      targetCity->SetCurrentHP(SubtractSaturated(targetCity->currentHP, info.damageToDefender));
  }
  if (targetUnit) {
    if (info.damageToAttacker > 0) ++targetUnit->xp;
    // The rule needs both sides below 0. At -3 against -8 the attacker is set to 1 and only the
    // defender dies. A tie such as -4 against -4 is settled by a draw.
    const int a = attacker.CurrentHitPoints();
    const int d = targetUnit->CurrentHitPoints();
    if (a < 0 && d < 0) {
      // Two wrecks do not both vanish: the less battered one limps on with 1.
      bool attackerLives = a > d;
      if (a == d) attackerLives = Engine::Engine::Current()->Random().RangeInt(0, 100) < 50;
      if (attackerLives) attacker.SetCurrentHitPoints(1);
      else targetUnit->SetCurrentHitPoints(1);
    }
    // Tested after the survivor rule, which may just have lifted one side to 1. A fallen city sets
    // no flag; Outcome looks at its hit points instead.
    if (targetUnit->CurrentHitPoints() < 1) info.defenderDied = true;
  }
  if (attacker.CurrentHitPoints() < 1) info.attackerDied = true;

  // Sent last, so the record holds the halved damage and the final flags.
  if (IsNetworkParty())
    if (CombatProtocolSlot* net = CombatProtocolSlot::Instance())
      net->Combat(attacker, targetUnit, targetCity, info);
  return info;
}

Engine::Routine Outcome(Engine::Handle<Unit> attacker, Engine::Handle<Unit> targetUnit,
                        Engine::Handle<City> targetCity, CombatInfo info, OutcomeOptions options) {
  Unit* a = attacker.Get();
  if (!a) co_return;

  // Tested before the nuclear branch, so a nuclear weapon that is shot down does not go off.
  if (info.isIntercepted) {
    co_await WaitProjectiles(options);
    if (Unit* u = attacker.Get()) DestroyUnit(*u);
    co_return;
  }
  if (IsNuclear(*a)) {
    HexCell* centre = nullptr;
    if (Unit* t = targetUnit.Get()) centre = t->Location();
    else if (City* c = targetCity.Get()) centre = c->location.Get();
    co_await NuclearStrike(attacker, centre, options);
    co_return;
  }

  if (!targetUnit) {
    City* city = targetCity.Get();
    // Only a melee attacker can walk in and capture; a ranged unit or a bomb that brings the city
    // to 0 leaves it with its owner.
    if (city && city->currentHP <= 0 && IsMelee(*a)) {
      co_await WalkInto(attacker, city->location.Get(), options.fast);
      a = attacker.Get();
      city = targetCity.Get();
      if (a && city) Capture(*a, *city);
    }
    if ((a = attacker.Get())) {
      if (IsBomb(*a)) DestroyUnit(*a);
      else Rest(*a, false);
    }
    co_return;
  }

  if (info.attackerDied) {
    if (Unit* d = targetUnit.Get()) d->Idle();
    co_await WaitDying(attacker, options);
    if (Unit* d = targetUnit.Get()) PayKill(d->player);
    co_await WaitProjectiles(options);
    if (Unit* u = attacker.Get()) DestroyUnit(*u);
    if (Unit* d = targetUnit.Get()) DefenderStands(*d);
    co_return;
  }

  if (info.defenderDied) {
    // Both are read now because a bomb is destroyed next, and the attacker must not be touched
    // after that.
    const bool bomb = IsBomb(*a);
    Player* winner = a->player;
    if (bomb) DestroyUnit(*a);
    else a->Idle();
    co_await WaitDying(targetUnit, options);
    PayKill(winner);
    co_await WaitProjectiles(options);
    HexCell* cell = nullptr;
    if (Unit* d = targetUnit.Get()) {
      cell = d->Location();
      DestroyUnit(*d);
    }
    if (bomb) co_return;
    a = attacker.Get();
    if (!a) co_return;
    // Another unit in the cell blocks the walk, and so does a city with hit points left. A fallen
    // city is entered and captured by a melee unit of any dimension, open ground only by a land
    // unit.
    if (cell && cell->units.empty() && IsMelee(*a)) {
      City* city = cell->city.Get();
      if (city && city->currentHP < 1) {
        co_await WalkInto(attacker, cell, options.fast);
        a = attacker.Get();
        if (a && (city = cell->city.Get())) Capture(*a, *city);
      } else if (!city && a->Dimension() == UnitDimensionEnum::Land) {
        co_await WalkInto(attacker, cell, options.fast);
      }
      a = attacker.Get();
    }
    if (a) Rest(*a, true);
    co_return;
  }

  if (Unit* d = targetUnit.Get()) DefenderStands(*d);
  if ((a = attacker.Get())) {
    // A bomb is used up even when its target survives.
    Rest(*a, false);
    if (IsBomb(*a)) DestroyUnit(*a);
  }
}

Engine::Routine NuclearStrike(Engine::Handle<Unit> attacker, Engine::Handle<HexCell> centre,
                              OutcomeOptions options) {
  Player* owner = nullptr;
  if (Unit* a = attacker.Get()) {
    // Kept because the weapon is destroyed first, while the kills below are still paid to its
    // owner.
    owner = a->player;
    a->SetCurrentHitPoints(0);
    DestroyUnit(*a);
  }
  HexCell* middle = centre.Get();
  if (!middle) co_return;
  CombatWorldSlot* world = CombatWorldSlot::Instance();

  City* city = middle->city.Get();
  const bool shielded = city && city->cityShield;
  bool cityStands = city != nullptr;
  if (city && !shielded) {
    // The division truncates, so size 9 still gives 0 and the city goes. Size 10 leaves 1 and size
    // 20 leaves 6.
    const int left = city->size < 9 ? 0 : (city->size - 8) / 2;
    if (left == 0) {
      if (world) world->DestroyCity(*city, false);
      // The city may no longer exist from here on, so later steps ask cityStands before they touch
      // it.
      cityStands = false;
    } else {
      city->SetSize(left);
    }
  }

  std::vector<HexCell*> blast;
  if (Hex::HexGrid* grid = Hex::HexGrid::Instance()) blast = grid->GetCellsInRadius(middle, 1);
  else blast = {middle};
  for (HexCell* cell : blast) {
    // The shield covers the centre cell only; units in the cells around it are still hit.
    if (!cell || (shielded && cell == middle)) continue;
    while (!cell->units.empty()) {
      const Engine::Handle<Hex::HexUnit> first = cell->units.front();
      Unit* u = UnitOf(first);
      if (u && world) world->DestroyUnit(*u, false);
      // Without the map operations (or for a stale entry) nothing would leave the list.
      if (!cell->units.empty() && cell->units.front() == first) cell->RemoveUnitAt(0);
      // The unit may be gone by now, so the pointer is only tested and not followed.
      if (u) AddKillGold(owner);
    }
  }

  if (shielded) {
    for (const BuildingType* b : city->buildings) {
      if (b && b->type == BuildingTypeEnum::CityShield) {
        city->RemoveBuilding(*b, false);
        // Removing the building changes the list under the loop, so the loop has to stop here.
        break;
      }
    }
  }
  if (cityStands && city) {
    city->UpdateNumbers();
    if (IsNetworkParty())
      if (CityProtocolSlot* net = CityProtocolSlot::Instance()) net->UpdateCity(*city);
  }
  co_await WaitProjectiles(options);
}

}  // namespace Kelvarin::Game::Combat
