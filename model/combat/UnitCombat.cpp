// The attack and defence values of units, the deterministic estimate of a fight and the
// drawn attack with its interceptions.
#include <limits>

#include "engine/Engine.h"
#include "model/cities/City.h"
#include "model/combat/CombatResolution.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexGrid.h"
#include "model/rules/GameData.h"
#include "model/units/Unit.h"
#include "model/units/UnitLinks.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/ResourceEnums.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitDimensionEnums.h"

namespace Kelvarin::Game {

using Hex::HexCell;

namespace {

// An aircraft counts as misplaced only when it defends over dry land, not when it attacks. A unit
// off the map or without a type is not penalised.
bool OnWrongMedium(const Unit& unit, bool defending) {
  const HexCell* cell = unit.Location();
  if (!cell || !unit.type) return false;
  switch (unit.type->dimension) {
    case UnitDimensionEnum::Land:
      return cell->IsUnderwater();
    case UnitDimensionEnum::Naval:
      return !cell->IsUnderwater();
    case UnitDimensionEnum::Air:
      return defending && !cell->IsUnderwater();
    default:
      return false;
  }
}

// On the wrong medium 7 becomes 3.5, and 1 would become 0.5 but is held at 1. The floor applies
// only to a halved value.
float BaseValue(int base, bool wrongMedium) {
  float value = static_cast<float>(base);
  if (wrongMedium) {
    value *= 0.5f;
    if (value < 1.0f) value = 1.0f;
  }
  return value;
}

// An ability aimed at a kind of unit applies when any one of its four filters names the
// other side's; a filter of None matches a side whose field is None too.
bool Aims(const UnitAbility& a, const UnitType* other) {
  if (!other) return false;
  return a.againstUnitType == other->type || a.againstCombatType == other->combatType ||
         a.againstUnitDimension == other->dimension || a.againstCategory == other->category;
}

// BaseBonus is not unconditional despite its name: both kinds count only when Aims finds a match.
bool IsVersusKind(UnitAbilityTypeEnum t) {
  return t == UnitAbilityTypeEnum::BaseBonus || t == UnitAbilityTypeEnum::BonusAgainstUnitType;
}

UnitCombatTypeEnum CombatTypeOf(const Unit& u) {
  return u.type ? u.type->combatType : UnitCombatTypeEnum::None;
}

// Units of other combat types get a zeroed estimate, and no damage of their own is drawn for them.
bool Fights(const Unit& u) {
  const UnitCombatTypeEnum t = CombatTypeOf(u);
  return t == UnitCombatTypeEnum::Melee || t == UnitCombatTypeEnum::Ranged;
}

// A percentage; it is 0 off the map, before the rules are loaded or for a biome without rules.
int TerrainBonus(const HexCell* cell) {
  const GameData* data = GameData::instance.get();
  if (!cell || !data) return 0;
  const TerrainResources* rules = data->GetTerrainResources(cell->biome);
  return rules ? rules->bonusDefense : 0;
}

// A damage of 10 is drawn between 5 and 15. The callers truncate the result, so a damage of 1,
// drawn between 0.5 and 1.5, can end up as 0.
float DrawAround(int d) {
  const float f = static_cast<float>(d);
  return Engine::Engine::Current()->Random().RangeFloat(0.5f * f, 1.5f * f);
}

const UnitAbility* FirstAbility(const Unit& u, UnitAbilityTypeEnum kind) {
  for (const auto& a : u.abilities)
    if (a && a->type == kind) return a.get();
  return nullptr;
}

// Walks the units along the flight from the attacker's cell to the target's; returns the
// damage they dealt.
int Intercept(Unit& attacker, const Unit* targetUnit, HexCell* targetCell, CombatInfo& info) {
  Hex::HexGrid* grid = Hex::HexGrid::Instance();
  HexCell* from = attacker.Location();
  // The attacker needs an owner for the war test below. If any of these is missing, the flight
  // goes undisturbed.
  if (!grid || !from || !targetCell || !attacker.player) return 0;
  const UnitAbility* evasion = FirstAbility(attacker, UnitAbilityTypeEnum::Evasion);
  // These are the hit points from before the fight, since Start takes the damage off only after
  // the attack is drawn.
  const int hitPoints = attacker.CurrentHitPoints();
  Engine::RandomGenerator& random = Engine::Engine::Current()->Random();
  int total = 0;
  for (HexCell* cell : grid->GetHexLine(from, targetCell, 1)) {
    if (!cell || cell->units.empty()) continue;
    // Copied: nothing here changes the list, but the handles must not be walked while a
    // callee could.
    const auto units = cell->units;
    for (const auto& h : units) {
      Unit* u = UnitOf(h);
      // The target is passed over because its own answer is already part of the estimate.
      if (!u || u == &attacker || u == targetUnit || u->player == attacker.player || !u->player) continue;
      if (u->numInterceptions < 1) continue;
      if (RelationOf(*u->player, attacker.player) != DiplomacyTypeEnum::War) continue;
      const UnitAbility* interception = FirstAbility(*u, UnitAbilityTypeEnum::Interception);
      if (!interception) continue;

      // An interception of 20 without evasion gives 70, and an evasion of 30 lowers that to 40. At
      // 0 or below it cannot succeed; above 100 it cannot fail.
      const int chance = interception->value + 50 - (evasion ? evasion->value : 0);
      if (random.RangeInt(0, 100) >= chance) {
        // A failed try uses up an interception just as a hit does, and so does one too weak to do
        // damage.
        --u->numInterceptions;
        continue;
      }
      // The estimate is used and not Attack, so the interceptor takes no damage back and cannot be
      // intercepted in turn.
      const int d = u->EstimateAttack(attacker).damageToDefender;
      if (d < 1) {
        --u->numInterceptions;
        continue;
      }
      InterceptionInfo entry;
      entry.unit = u;
      // A draw that truncates to 0 is still recorded as an interception.
      entry.damageToAttacker = Combat::TruncateSaturated(DrawAround(d));
      total = Combat::AddSaturated(total, entry.damageToAttacker);
      info.interceptions.push_back(std::move(entry));
      // Only damage from interceptors counts here, not the target's answer. With 10 hit points,
      // draws of 4 and 7 reach 11 and end the flight, and units further along no longer act.
      if (total >= hitPoints) {
        // The interceptor that finished the attacker keeps its interception.
        info.isIntercepted = true;
        return total;
      }
      --u->numInterceptions;
    }
  }
  return total;
}

}  // namespace

// ---- values ----

float Unit::CalculateAttack(const Unit& target) const {
  // Flat bonuses are added to the value while percentages are summed apart and applied once at the
  // end, so the order of the abilities does not matter. Power 10 with +2 and twice 25 percent
  // gives 12 + 6 = 18.
  float value = BaseValue(power, OnWrongMedium(*this, false));
  int percent = 0;
  for (const auto& a : abilities) {
    if (!a || !IsVersusKind(a->type) || !Aims(*a, target.type)) continue;
    if (a->powerIsPercent) percent += a->power;
    else value += static_cast<float>(a->power);
  }
  return value + static_cast<float>(percent) * value / 100.0f;
}

float Unit::CalculateAttack(const City&) const {
  // Against a city only CityBonus abilities count, and their filters are not looked at.
  float value = BaseValue(power, OnWrongMedium(*this, false));
  int percent = 0;
  for (const auto& a : abilities) {
    if (!a || a->type != UnitAbilityTypeEnum::CityBonus) continue;
    if (a->powerIsPercent) percent += a->power;
    else value += static_cast<float>(a->power);
  }
  return value + static_cast<float>(percent) * value / 100.0f;
}

// With a null attacker the abilities aimed at an opponent drop out; the base value, the turns
// spent defending and the terrain remain.
float Unit::CalculateDefense(const Unit* attacker) const {
  float value = BaseValue(defense, OnWrongMedium(*this, true));
  // Ten percent for each turn spent defending, up to 30: two turns give 20 and five give 30.
  int percent = nbTurnDefending <= 3 ? nbTurnDefending * 10 : 30;
  bool terrain = true;
  for (const auto& a : abilities) {
    if (!a) continue;
    bool applies = false;
    // Takes away the terrain and fort shares only; the turns spent defending still count. Terrain
    // is settled after the loop, so the ability's place in the list does not matter.
    if (a->type == UnitAbilityTypeEnum::NoDefenseBonus) terrain = false;
    else if (IsVersusKind(a->type)) applies = attacker && Aims(*a, attacker->type);
    else if (a->type == UnitAbilityTypeEnum::RangedBonus)
      applies = attacker && CombatTypeOf(*attacker) == a->againstCombatType;
    if (!applies) continue;
    if (a->defenseIsPercent) percent += a->defense;
    else value += static_cast<float>(a->defense);
  }
  if (terrain) {
    const HexCell* cell = Location();
    percent += TerrainBonus(cell);
    if (cell && cell->improvementType && cell->improvementType->type == TerrainImprovementTypeEnum::Fort)
      percent += 50;
  }
  // Defense 10 after two turns of defending, in a fort on terrain worth 25, has 20 + 25 + 50 = 95
  // percent and comes to 19.5.
  return value + value * static_cast<float>(percent) / 100.0f;
}

// ---- estimates ----

CombatInfo Unit::EstimateAttack(const Unit& target) const {
  CombatInfo info;
  // The hit point fields stay 0 as well in this case, so they tell nothing about either side.
  if (!Fights(*this)) return info;
  const float attack = CalculateAttack(target);
  const float defence = target.CalculateDefense(this);
  // Equal values give 3. Attack 20 against defence 10 deals 6, and a melee attacker takes 1.5
  // back, truncated to 1; a ranged one takes nothing.
  info.damageToDefender = Combat::TruncateSaturated(attack / defence * 3.0f);
  if (CombatTypeOf(*this) == UnitCombatTypeEnum::Melee)
    info.damageToAttacker = Combat::TruncateSaturated(defence / attack * 3.0f);
  // The bonus can be negative: a unit of power 10 on the wrong medium, with no abilities that
  // apply, shows -5.
  info.bonusToAttacker = Combat::TruncateSaturated(attack - static_cast<float>(power));
  info.bonusToDefender = Combat::TruncateSaturated(defence - static_cast<float>(target.defense));
  info.attackerHP = Combat::SubtractSaturated(CurrentHitPoints(), info.damageToAttacker);
  info.defenderHP = Combat::SubtractSaturated(target.CurrentHitPoints(), info.damageToDefender);
  return info;
}

CombatInfo Unit::EstimateAttack(const City& target) const {
  CombatInfo info;
  if (!Fights(*this)) return info;
  const float attack = CalculateAttack(target);
  // Only terrain raises a city's defence: with a bonus of 25, a defense of 20 counts as 25.
  const float defence = static_cast<float>(TerrainBonus(target.location.Get()) + 100) / 100.0f *
                        static_cast<float>(target.defense);
  info.damageToDefender = Combat::TruncateSaturated(attack / defence * 3.0f);
  info.bonusToAttacker = Combat::TruncateSaturated(attack - static_cast<float>(power));
  info.bonusToDefender = Combat::TruncateSaturated(defence - static_cast<float>(target.defense));
  // A city does not strike back, so the attacker's hit points stay as they are.
  info.attackerHP = CurrentHitPoints();
  info.defenderHP = Combat::SubtractSaturated(target.currentHP, info.damageToDefender);
  return info;
}

Hex::HexAttackEstimate Unit::EstimateAttack(const Hex::HexUnit& defender) const {
  // The map layer knows only the base type; a unit of another kind gets a default estimate.
  const auto* target = dynamic_cast<const Unit*>(&defender);
  if (!target) return {};
  const CombatInfo info = EstimateAttack(*target);
  return {info.attackerHP, info.defenderHP};
}

// ---- drawn attacks ----

CombatInfo Unit::Attack(Unit& target) {
  CombatInfo info = EstimateAttack(target);
  if (Fights(*this)) {
    info.damageToDefender = Combat::TruncateSaturated(DrawAround(info.damageToDefender));
    // A zero is not drawn, so a ranged attacker takes no second number from the random generator
    // here.
    if (info.damageToAttacker >= 1)
      info.damageToAttacker = Combat::TruncateSaturated(DrawAround(info.damageToAttacker));
  }
  // Intercept fills the list and isIntercepted in info but leaves damageToAttacker alone, so the
  // order in which the two arguments are evaluated does not matter.
  if (Dimension() == UnitDimensionEnum::Air)
    info.damageToAttacker =
        Combat::AddSaturated(info.damageToAttacker, Intercept(*this, &target, target.Location(), info));
  return info;
}

CombatInfo Unit::Attack(City& target) {
  CombatInfo info = EstimateAttack(target);
  if (Fights(*this)) info.damageToDefender = Combat::TruncateSaturated(DrawAround(info.damageToDefender));
  // No unit is named as the target, so enemy units standing in the city's own cell may intercept
  // too.
  if (Dimension() == UnitDimensionEnum::Air)
    info.damageToAttacker =
        Combat::AddSaturated(info.damageToAttacker, Intercept(*this, nullptr, target.location.Get(), info));
  return info;
}

}  // namespace Kelvarin::Game
