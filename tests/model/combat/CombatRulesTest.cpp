// Attack and defence values, the estimate, the drawn attack and interceptions.
#include <gtest/gtest.h>

#include <climits>

#include "tests/support/TestWorld.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/MapEnums.h"
#include "model/enums/ResourceEnums.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitDimensionEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::Game {
namespace {

using Hex::HexBiomeEnum;
using Testing::TestWorld;
using Testing::WorldOptions;
using A = UnitAbilityTypeEnum;
using Dim = UnitDimensionEnum;
using CT = UnitCombatTypeEnum;
using Cat = UnitCategoryEnum;

// The cases fix the order of the attack sum: the unit's power, halved where it is out of its
// element, then flat bonuses, then percentages. The result is read as a float, so nothing is
// rounded at this stage.
TEST(CombatValues, AttackAgainstUnits) {
  struct Case {
    const char* name;
    int power;
    Dim dimension;
    bool onWater;
    std::vector<std::shared_ptr<UnitAbility>> abilities;
    float expected;
  };
  TestWorld w{WorldOptions::Fights()};
  w.TwoSides();
  // The target's four fields are all set, so a filter left at None never matches it.
  UnitType& targetType = w.Type(1, 1, CT::Ranged, Dim::Land, Cat::Archery, UnitTypeEnum::Archer);
  // Kept off row 0, where the cases place their attackers, so turning an attacker's cell into
  // water leaves the target's cell alone.
  Unit& target = w.AddUnit(targetType, *w.defenderOwner, 5, 5);

  // All four filters are set on purpose. One matching filter is enough for the bonus to count, so
  // a case names the target in a single field and fills the other three with values the target
  // does not have. The power goes into the attack part of the bonus and the defence part stays 0.
  auto against = [&](UnitTypeEnum t, Dim d, CT c, Cat cat, int power, bool percent,
                     A kind = A::BonusAgainstUnitType) {
    auto a = w.Bonus(kind, power, 0, percent);
    a->againstUnitType = t;
    a->againstUnitDimension = d;
    a->againstCombatType = c;
    a->againstCategory = cat;
    return a;
  };
  // Differs from the target in all four fields, so its 5 must not show up: the case expects 4, not
  // 9.
  const auto mounted = against(UnitTypeEnum::Horseman, Dim::Naval, CT::Melee, Cat::Mounted, 5, false);
  // The percentage case lists the 50 percent ability before the flat 2, yet expects (4 + 2) * 1.5
  // = 9. Applying abilities in list order would give 4 * 1.5 + 2 = 8. The lower limit of 1 shows
  // in the boat case with power 1, where half would be 0.5. Aircraft keep their full attack over
  // land, while a ship there loses half.
  const Case cases[] = {
      {"plain", 4, Dim::Land, false, {}, 4.0f},
      {"land unit on a boat at half", 4, Dim::Land, true, {}, 2.0f},
      {"half is raised to 1", 1, Dim::Land, true, {}, 1.0f},
      {"ship in a city at half", 6, Dim::Naval, false, {}, 3.0f},
      {"aircraft over land at full", 6, Dim::Air, false, {}, 6.0f},
      {"flat bonus by unit type", 4, Dim::Land, false,
       {against(UnitTypeEnum::Archer, Dim::Naval, CT::Melee, Cat::Mounted, 2, false)}, 6.0f},
      {"flat bonus by combat type", 4, Dim::Land, false,
       {against(UnitTypeEnum::Horseman, Dim::Naval, CT::Ranged, Cat::Mounted, 2, false, A::BaseBonus)}, 6.0f},
      {"percent by dimension", 4, Dim::Land, false,
       {against(UnitTypeEnum::Horseman, Dim::Land, CT::Melee, Cat::Mounted, 50, true)}, 6.0f},
      {"percent applies to the value after flat bonuses", 4, Dim::Land, false,
       {against(UnitTypeEnum::Horseman, Dim::Naval, CT::Melee, Cat::Archery, 50, true),
        against(UnitTypeEnum::Archer, Dim::Naval, CT::Melee, Cat::Mounted, 2, false)},
       9.0f},
      {"no filter names the target", 4, Dim::Land, false, {mounted}, 4.0f},
      {"a city bonus does not count against units", 4, Dim::Land, false,
       {w.Bonus(A::CityBonus, 10, 0)}, 4.0f},
      {"an unrelated kind does not count", 4, Dim::Land, false,
       {against(UnitTypeEnum::Archer, Dim::Land, CT::Ranged, Cat::Archery, 9, false, A::RangedBonus)}, 4.0f},
  };
  int x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new type and a new column for each case keep abilities and water from leaking into the
    // next one.
    UnitType& t = w.Type(c.power, 1, CT::Melee, c.dimension);
    t.abilities = c.abilities;
    Unit& u = w.AddUnit(t, *w.attackerOwner, x, 0);
    if (c.onWater) w.SetWater(w.Cell(x, 0));
    EXPECT_FLOAT_EQ(u.CalculateAttack(target), c.expected);
    ++x;
  }
}

// A filter is compared for plain equality, even when it holds None. The worker is not an Archer,
// but its combat type and category are None and so equal the unset filters, which makes the bonus
// count: 4 + 3 = 7. Skipping unset filters would change this result to 4.
TEST(CombatValues, NoneFilterMatchesATargetWhoseFieldIsNone) {
  TestWorld w{WorldOptions::Fights()};
  w.TwoSides();
  UnitType& attackerType = w.Type(4, 1);
  auto a = w.Bonus(A::BonusAgainstUnitType, 3, 0);
  a->againstUnitType = UnitTypeEnum::Archer;  // the other three filters stay None
  attackerType.abilities = {a};
  Unit& attacker = w.AddUnit(attackerType, *w.attackerOwner, 0, 0);
  Unit& civilian = w.AddUnit(w.Type(0, 1, CT::None, Dim::Land, Cat::None, UnitTypeEnum::Worker),
                           *w.defenderOwner, 1, 0);
  EXPECT_FLOAT_EQ(attacker.CalculateAttack(civilian), 7.0f);
}

// Against a city the CityBonus abilities count and the unit type bonus does not: (4 + 2) * 1.5 =
// 9. With the 9 of the other ability included it would be 22.5.
TEST(CombatValues, AttackAgainstCities) {
  TestWorld w{WorldOptions::Fights()};
  w.TwoSides();
  UnitType& t = w.Type(4, 1);
  auto versus = w.Bonus(A::BonusAgainstUnitType, 9, 0);
  t.abilities = {w.Bonus(A::CityBonus, 2, 0), w.Bonus(A::CityBonus, 50, 0, true), versus};
  Unit& u = w.AddUnit(t, *w.attackerOwner, 0, 0);
  City& city = w.AddCity(*w.defenderOwner, {&w.Cell(1, 0)});
  EXPECT_FLOAT_EQ(u.CalculateAttack(city), 9.0f);
  // The cell is read when the attack is calculated, so the same unit gets a new value once its
  // ground changes. The halving comes before the bonuses: 4 / 2 = 2, plus 2 is 4, times 1.5 is 6.
  // Halving the finished 9 would give 4.5.
  w.SetWater(w.Cell(0, 0));
  EXPECT_FLOAT_EQ(u.CalculateAttack(city), 6.0f);
}

// Defence follows the same order as attack, with flat bonuses before percentages. Terrain, fort
// and turns spent defending are summed into one percentage instead of being multiplied one after
// the other.
TEST(CombatValues, Defence) {
  struct Case {
    const char* name;
    int defense;
    Dim dimension;
    bool onWater;
    int turnsDefending;
    int terrainBonus;
    bool fort;
    std::vector<std::shared_ptr<UnitAbility>> abilities;
    bool withAttacker;
    float expected;
  };
  TestWorld w{WorldOptions::Fights()};
  w.TwoSides();
  // The cells hold only the address of this object, so it has to live as long as the loop that
  // uses it.
  TerrainImprovementType fort;
  fort.type = TerrainImprovementTypeEnum::Fort;
  UnitType& ranged = w.Type(1, 1, CT::Ranged, Dim::Land, Cat::Archery, UnitTypeEnum::Archer);
  // Stands well away from the grid the defenders are laid out on. All four fields that filters
  // look at are set, so the None filters left in the bonuses below do not match it by accident.
  Unit& archer = w.AddUnit(ranged, *w.attackerOwner, 15, 15);

  auto rangedBonus = [&](CT against, int d, bool percent) {
    auto a = w.Bonus(A::RangedBonus, 0, d, percent);
    a->againstCombatType = against;
    return a;
  };
  auto versusArchers = w.Bonus(A::BonusAgainstUnitType, 0, 2);
  versusArchers->againstUnitType = UnitTypeEnum::Archer;
  // Every filter is filled with something the archer is not. Leaving one out would still work
  // against this archer, but would match an attacker whose field is None.
  auto versusShips = w.Bonus(A::BaseBonus, 0, 2);
  versusShips->againstUnitType = UnitTypeEnum::Trireme;
  versusShips->againstUnitDimension = Dim::Naval;
  versusShips->againstCombatType = CT::Melee;
  versusShips->againstCategory = Cat::Civilian;

  // Each turn adds 10 percent up to 30, and the fort adds 50. Together with terrain 25 and two
  // turns that makes 25 + 50 + 20 = 95 percent, so 10 becomes 19.5. NoDefenseBonus leaves only the
  // 20 for turns, giving 12. The last case is (10 + 2) * 1.1 = 13.2, where adding the flat 2 last
  // would give 13. Aircraft are halved over land here, unlike in attack.
  const Case cases[] = {
      {"plain", 10, Dim::Land, false, 0, 0, false, {}, true, 10.0f},
      {"one turn", 10, Dim::Land, false, 1, 0, false, {}, true, 11.0f},
      {"two turns", 10, Dim::Land, false, 2, 0, false, {}, true, 12.0f},
      {"three turns", 10, Dim::Land, false, 3, 0, false, {}, true, 13.0f},
      {"seven turns stay at 30", 10, Dim::Land, false, 7, 0, false, {}, true, 13.0f},
      {"land unit on a boat", 4, Dim::Land, true, 0, 0, false, {}, true, 2.0f},
      {"half raised to 1", 1, Dim::Land, true, 0, 0, false, {}, true, 1.0f},
      {"aircraft parked on land", 4, Dim::Air, false, 0, 0, false, {}, true, 2.0f},
      {"aircraft over the sea", 4, Dim::Air, true, 0, 0, false, {}, true, 4.0f},
      {"ship in a city", 6, Dim::Naval, false, 0, 0, false, {}, true, 3.0f},
      {"terrain", 10, Dim::Land, false, 0, 25, false, {}, true, 12.5f},
      {"negative terrain", 10, Dim::Land, false, 0, -10, false, {}, true, 9.0f},
      {"fort", 10, Dim::Land, false, 0, 0, true, {}, true, 15.0f},
      {"terrain, fort and turns add up", 10, Dim::Land, false, 2, 25, true, {}, true, 19.5f},
      {"no defence bonus drops terrain and fort, not turns", 10, Dim::Land, false, 2, 25, true,
       {w.Ability(A::NoDefenseBonus)}, true, 12.0f},
      {"ranged bonus against ranged", 10, Dim::Land, false, 0, 0, false,
       {rangedBonus(CT::Ranged, 50, true)}, true, 15.0f},
      {"ranged bonus needs an attacker", 10, Dim::Land, false, 0, 0, false,
       {rangedBonus(CT::Ranged, 50, true)}, false, 10.0f},
      {"ranged bonus of another combat type", 10, Dim::Land, false, 0, 0, false,
       {rangedBonus(CT::Melee, 50, true)}, true, 10.0f},
      {"versus bonus on the attacker's type", 10, Dim::Land, false, 0, 0, false, {versusArchers}, true, 12.0f},
      {"versus bonus needs an attacker", 10, Dim::Land, false, 0, 0, false, {versusArchers}, false, 10.0f},
      {"versus bonus not naming the attacker", 10, Dim::Land, false, 0, 0, false, {versusShips}, true, 10.0f},
      {"flat before percent", 10, Dim::Land, false, 1, 0, false, {versusArchers}, true, 13.2f},
  };
  int x = 0, z = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The bonus belongs to the biome, not to the cell, so it is written again for each case.
    // Otherwise the 25 of one case would carry over to the next. Both biomes get it because a case
    // may stand on land or on water.
    w.SetTerrainBonus(HexBiomeEnum::Plain, c.terrainBonus);
    w.SetTerrainBonus(HexBiomeEnum::Ocean, c.terrainBonus);
    UnitType& t = w.Type(1, c.defense, CT::Melee, c.dimension);
    t.abilities = c.abilities;
    Unit& u = w.AddUnit(t, *w.defenderOwner, x, z);
    u.nbTurnDefending = c.turnsDefending;
    if (c.onWater) w.SetWater(w.Cell(x, z));
    w.Cell(x, z).improvementType = c.fort ? &fort : nullptr;
    // A null attacker is a valid argument. Bonuses that depend on who attacks are then left out,
    // so the cases without an attacker stay at 10 instead of reaching 15 or 12.
    EXPECT_FLOAT_EQ(u.CalculateDefense(c.withAttacker ? &archer : nullptr), c.expected);
    // Seven defenders fit in a row, at x 0 to 12, with a free cell between neighbours. The next
    // row starts two cells further on.
    if ((x += 2) >= 14) x = 0, z += 2;
  }
}

// Damage is the striker's value divided by the other side's value, times 3, cut to a whole number.
// The hit points in the result are what would be left after the blow.
TEST(CombatEstimate, AgainstUnitsAndCities) {
  TestWorld w{WorldOptions::Fights()};
  w.TwoSides();
  Unit& melee = w.AddUnit(w.Type(6, 1), *w.attackerOwner, 0, 0);
  Unit& ranged = w.AddUnit(w.Type(6, 1, CT::Ranged), *w.attackerOwner, 0, 1);
  Unit& worker = w.AddUnit(w.Type(6, 1, CT::None), *w.attackerOwner, 0, 2);
  Unit& defender = w.AddUnit(w.Type(1, 3), *w.defenderOwner, 1, 0);
  defender.SetCurrentHitPoints(8);
  melee.SetCurrentHitPoints(9);

  CombatInfo m = melee.EstimateAttack(defender);
  EXPECT_EQ(m.damageToDefender, 6);  // 6 / 3 * 3
  EXPECT_EQ(m.damageToAttacker, 1);  // 3 / 6 * 3 = 1.5
  EXPECT_EQ(m.bonusToAttacker, 0);
  EXPECT_EQ(m.bonusToDefender, 0);
  EXPECT_EQ(m.attackerHP, 8);
  EXPECT_EQ(m.defenderHP, 2);

  // A ranged attacker gets no damage back, so it keeps the 10 hit points a unit starts with here.
  CombatInfo r = ranged.EstimateAttack(defender);
  EXPECT_EQ(r.damageToDefender, 6);
  EXPECT_EQ(r.damageToAttacker, 0);
  EXPECT_EQ(r.attackerHP, 10);

  // Comparing the JSON checks all exported fields at once: a unit with combat type None gets an
  // untouched default result, with no hit points filled in either.
  EXPECT_EQ(worker.EstimateAttack(defender).ToJson(), CombatInfo{}.ToJson());

  // Defending three turns: 3 * 1.3 = 3.9, shown as a bonus of 0.9 truncated to 0.
  defender.nbTurnDefending = 3;
  m = melee.EstimateAttack(defender);
  EXPECT_EQ(m.damageToDefender, 4);  // 6 / 3.9 * 3 = 4.6
  EXPECT_EQ(m.damageToAttacker, 1);  // 3.9 / 6 * 3 = 1.95

  // The bonus is put on a biome used only by the city's cell, which keeps it out of the estimates
  // between units.
  w.SetTerrainBonus(HexBiomeEnum::Grassland, 25);
  w.Cell(3, 3).SetBiome(HexBiomeEnum::Grassland);
  City& city = w.AddCity(*w.defenderOwner, {&w.Cell(3, 3)});
  city.defense = 8;  // 8 * 1.25 = 10
  city.maxHP = 20;
  city.currentHP = 20;
  defender.nbTurnDefending = 0;
  // A city does not strike back even at a melee attacker. The bonus shown is the gain over the
  // base defence, 10 - 8 = 2. The attacker is still at 9, which shows that the earlier estimates
  // took nothing off the real unit.
  CombatInfo c = melee.EstimateAttack(city);
  EXPECT_EQ(c.damageToDefender, 1);  // 6 / 10 * 3 = 1.8
  EXPECT_EQ(c.damageToAttacker, 0);
  EXPECT_EQ(c.bonusToDefender, 2);
  EXPECT_EQ(c.attackerHP, 9);
  EXPECT_EQ(c.defenderHP, 19);
  EXPECT_EQ(worker.EstimateAttack(city).damageToDefender, 0);
}

// Dividing by a zero value gives infinity, which becomes INT_MAX, and zero by zero gives NaN,
// which becomes 0. Converting either straight to int would be undefined behaviour in C++.
TEST(CombatEstimate, SaturatesInfiniteAndUndefinedRatios) {
  struct Case {
    const char* name;
    int power, defense, attackerHP, defenderHP;
    int damageToDefender, damageToAttacker, attackerAfter, defenderAfter;
  };
  // 10 - INT_MAX still fits in an int. Starting from -5 it would be -2147483652, below the lowest
  // int, so that case expects INT_MIN.
  const Case cases[] = {
      {"no defence", 5, 0, 10, 10, INT_MAX, 0, 10, 10 - INT_MAX},
      {"no attack", 0, 5, 10, 10, 0, INT_MAX, 10 - INT_MAX, 10},
      {"nothing against nothing", 0, 0, 10, 10, 0, 0, 10, 10},
      {"no defence, hit points already below zero", 5, 0, 10, -5, INT_MAX, 0, 10, INT_MIN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWorld w{WorldOptions::Fights()};
    w.TwoSides();
    Unit& a = w.AddUnit(w.Type(c.power, 1), *w.attackerOwner, 0, 0);
    Unit& d = w.AddUnit(w.Type(1, c.defense), *w.defenderOwner, 1, 0);
    a.SetCurrentHitPoints(c.attackerHP);
    d.SetCurrentHitPoints(c.defenderHP);
    const CombatInfo e = a.EstimateAttack(d);
    EXPECT_EQ(e.damageToDefender, c.damageToDefender);
    EXPECT_EQ(e.damageToAttacker, c.damageToAttacker);
    EXPECT_EQ(e.attackerHP, c.attackerAfter);
    EXPECT_EQ(e.defenderHP, c.defenderAfter);

    // The draws around a saturated damage are beyond the 32-bit range too, and the
    // hit points taken off stop at the bottom of it.
    w.random->floats = {3.0e9f, 3.0e9f};
    const CombatInfo r = Combat::Start(a, &d, nullptr);
    if (c.damageToDefender == INT_MAX) {
      EXPECT_EQ(r.damageToDefender, INT_MAX);
      EXPECT_TRUE(r.defenderDied);
    }
    if (c.damageToAttacker == INT_MAX) {
      EXPECT_EQ(r.damageToAttacker, INT_MAX);
    }
    EXPECT_GE(a.CurrentHitPoints(), INT_MIN);
  }
  // The cut is towards zero, so -2.9 becomes -2 where rounding down would give -3.
  EXPECT_EQ(Combat::TruncateSaturated(-3.0e9f), INT_MIN);
  EXPECT_EQ(Combat::TruncateSaturated(-2.9f), -2);
}

TEST(CombatEstimate, ChoosesTheBestDefenderOfACell) {
  TestWorld w{WorldOptions::Fights()};
  w.TwoSides();
  Unit& attacker = w.AddUnit(w.Type(6, 1), *w.attackerOwner, 0, 0);
  Unit& weak = w.AddUnit(w.Type(1, 1), *w.defenderOwner, 1, 0);
  Unit& strong = w.AddUnit(w.Type(1, 6), *w.defenderOwner, 1, 0);
  Unit& alsoStrong = w.AddUnit(w.Type(1, 6), *w.defenderOwner, 1, 0);
  // The weak unit would end at 10 - 18 = -8, both strong ones at 10 - 3 = 7. The two strong units
  // tie on the attacker's side as well, and a complete tie keeps the one found first.
  EXPECT_EQ(w.Cell(1, 0).GetBestDefendingUnit(attacker), &strong);
  // Equal defender hit points: the later one wins when the attacker would keep more.
  alsoStrong.defense = 5;
  // With defence 5 the damage is 6 / 5 * 3 = 3.6, cut to 3, so the defender still ends at 7. The
  // attacker now loses 2 instead of 3 and keeps 8, which decides the tie.
  EXPECT_EQ(w.Cell(1, 0).GetBestDefendingUnit(attacker), &alsoStrong);
  (void)weak;
}

// The list of draws is part of the contract: an extra, missing or swapped draw would hand later
// rolls different numbers from the same random sequence.
TEST(CombatAttack, DrawsDamagesInOrder) {
  struct Case {
    const char* name;
    CT combat;
    int power, defense;
    std::vector<std::string> draws;
    int damageToDefender, damageToAttacker;
  };
  // The range runs from half to one and a half times the estimate after it was cut to a whole
  // number: 6 gives 3 to 9, and 1.5 is cut to 1 first, giving 0.5 to 1.5. In the fourth case the
  // attacker's damage is 1 / 9 * 3 = 0.33, cut to 0, so it is not drawn.
  const Case cases[] = {
      {"melee: defender first, then attacker", CT::Melee, 6, 3, {"f 3 9", "f 0.5 1.5"}, 4, 1},
      {"ranged: the attacker takes nothing", CT::Ranged, 6, 3, {"f 3 9"}, 4, 0},
      {"a zero damage is still drawn", CT::Melee, 0, 3, {"f 0 0", "f 1073741824 3221225472"}, 0, 1073741824},
      {"no draw when the attacker's damage is below 1", CT::Melee, 9, 1, {"f 13.5 40.5"}, 13, 0},
      {"a unit that cannot fight draws nothing", CT::None, 6, 3, {}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWorld w{WorldOptions::Fights()};
    w.TwoSides();
    Unit& a = w.AddUnit(w.Type(c.power, 1, c.combat), *w.attackerOwner, 0, 0);
    Unit& d = w.AddUnit(w.Type(1, c.defense), *w.defenderOwner, 1, 0);
    // A scripted value outside the requested range ends up at its nearer end: 4.9 in 13.5 to 40.5
    // counts as 13.5 and yields 13, and in 0 to 0 it yields 0.
    w.random->floats = {4.9f, 1.2f};
    const CombatInfo info = a.Attack(d);
    EXPECT_EQ(w.random->draws, c.draws);
    EXPECT_EQ(info.damageToDefender, c.damageToDefender);
    EXPECT_EQ(info.damageToAttacker, c.damageToAttacker);
    // Drawing changes no hit points.
    EXPECT_EQ(a.CurrentHitPoints(), 10);
    EXPECT_EQ(d.CurrentHitPoints(), 10);
  }
}

// A bomber flies from (0,0) to a target at (6,0); interceptors wait along row 0.
struct Flight {
  TestWorld w{WorldOptions::Fights()};
  // These point at units and a type held by the world, so they rely on earlier ones staying in
  // place when a test adds more.
  Unit* bomber = nullptr;
  Unit* target = nullptr;
  UnitType* interceptorType = nullptr;

  // A negative evasion means the bomber gets no Evasion ability at all, which differs from having
  // one with value 0. As the bomber is ranged, the target deals it no damage, so any damage to it
  // in these tests comes from interceptors.
  explicit Flight(int evasion = -1) {
    w.TwoSides();
    UnitType& b = w.Type(6, 2, CT::Ranged, Dim::Air, Cat::Bomb, UnitTypeEnum::Bomber);
    if (evasion >= 0) {
      auto e = w.Ability(A::Evasion);
      e->value = evasion;
      b.abilities = {e};
    }
    bomber = &w.AddUnit(b, *w.attackerOwner, 0, 0);
    UnitType& fighter = w.Type(4, 1, CT::Melee, Dim::Air, Cat::None, UnitTypeEnum::Fighter);
    auto i = w.Ability(A::Interception);
    i->value = 0;  // a chance of 50
    fighter.abilities = {i};
    interceptorType = &fighter;
    target = &w.AddUnit(w.Type(1, 6), *w.defenderOwner, 6, 0);
  }
  Unit& Interceptor(int x, Player* owner = nullptr) {
    return w.AddUnit(*interceptorType, owner ? *owner : *w.defenderOwner, x, 0);
  }
};

TEST(CombatInterception, WalksTheFlightLine) {
  // The bomber's own damage is 6 / 6 * 3 = 3. Over land an aircraft defends at half, so
  // a fighter's damage against it is 4 / 1 * 3 = 12.
  struct Case {
    const char* name;
    std::vector<int> ints;
    std::vector<float> floats;
    int evasion;
    std::vector<std::string> draws;
    int entries;
    int damageToAttacker;
    int countersLeft;
  };
  // A roll below the chance hits, so 49 hits and 50 misses. Evasion 20 lowers the 50 to 30, so 29
  // still hits and 35 does not. The damage to the target is drawn before the interception roll. A
  // miss uses up the interceptor's turn too, but adds no entry to the result.
  const Case cases[] = {
      {"hit", {49}, {3.0f, 7.0f}, -1, {"f 1.5 4.5", "i 0 100", "f 6 18"}, 1, 7, 0},
      {"miss at the chance", {50}, {3.0f}, -1, {"f 1.5 4.5", "i 0 100"}, 0, 0, 0},
      {"evasion lowers the chance", {35}, {3.0f}, 20, {"f 1.5 4.5", "i 0 100"}, 0, 0, 0},
      {"evasion still leaves a chance", {29}, {3.0f, 8.0f}, 20, {"f 1.5 4.5", "i 0 100", "f 6 18"}, 1, 8, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Flight f(c.evasion);
    Unit& fighter = f.Interceptor(3);
    f.w.random->ints.assign(c.ints.begin(), c.ints.end());
    f.w.random->floats.assign(c.floats.begin(), c.floats.end());
    const CombatInfo info = f.bomber->Attack(*f.target);
    EXPECT_EQ(f.w.random->draws, c.draws);
    EXPECT_EQ(info.interceptions.size(), static_cast<std::size_t>(c.entries));
    EXPECT_EQ(info.damageToAttacker, c.damageToAttacker);
    EXPECT_EQ(fighter.numInterceptions, c.countersLeft);
    // The bomber survives with 10 - 7 = 3 or 10 - 8 = 2 hit points. Being hit is not enough for
    // this flag.
    EXPECT_FALSE(info.isIntercepted);
  }
}

TEST(CombatInterception, PassesOverUnitsThatCannotIntercept) {
  Flight f;
  Player& neutral = f.w.AddPlayer(3);
  // A relation of None is not war, so this player's fighter lets the bomber pass.
  f.w.Relate(*f.w.attackerOwner, neutral, DiplomacyTypeEnum::None);
  Unit& own = f.Interceptor(1, f.w.attackerOwner);
  Unit& atPeace = f.Interceptor(2, &neutral);
  Unit& spent = f.Interceptor(3);
  spent.numInterceptions = 0;
  Unit& unarmed = f.w.AddUnit(f.w.Type(4, 1, CT::Melee, Dim::Air), *f.w.defenderOwner, 4, 0);
  // The target itself never intercepts the attack on it.
  f.target->abilities.assign(f.interceptorType->abilities.begin(), f.interceptorType->abilities.end());
  f.bomber->Attack(*f.target);
  // The only draw is the damage to the target. No chance roll was made, so all five were passed
  // over before any dice, and their turns were left as they were.
  EXPECT_EQ(f.w.random->draws, std::vector<std::string>{"f 1.5 4.5"});
  for (Unit* u : {&own, &atPeace, &unarmed, f.target}) EXPECT_EQ(u->numInterceptions, 1);
  EXPECT_EQ(spent.numInterceptions, 0);
}

// Eligibility is settled before the damage is known. The roll of 0 succeeds, but a unit with
// combat type None deals nothing, so there is no damage draw and no entry, yet its turn is gone.
TEST(CombatInterception, ACandidateThatCannotHurtSpendsItsTurn) {
  Flight f;
  UnitType& harmless = f.w.Type(0, 1, CT::None, Dim::Air);
  harmless.abilities = f.interceptorType->abilities;
  Unit& u = f.w.AddUnit(harmless, *f.w.defenderOwner, 2, 0);
  f.w.random->ints = {0};
  const CombatInfo info = f.bomber->Attack(*f.target);
  EXPECT_EQ(f.w.random->draws, (std::vector<std::string>{"f 1.5 4.5", "i 0 100"}));
  EXPECT_TRUE(info.interceptions.empty());
  EXPECT_EQ(u.numInterceptions, 0);
}

TEST(CombatInterception, StopsOnceTheAttackerIsDownAndTheLastKeepsItsTurn) {
  Flight f;
  Unit& first = f.Interceptor(2);
  Unit& second = f.Interceptor(3);
  Unit& third = f.Interceptor(4);
  f.bomber->SetCurrentHitPoints(12);
  f.w.random->ints = {0, 0, 0};
  // The fourth value is there for the third fighter and must stay unused. Exactly 12 damage
  // against 12 hit points leaves 0, which already counts as down.
  f.w.random->floats = {3.0f, 6.0f, 6.0f, 9.0f};  // the target's damage, then twice 6: exactly 12
  const CombatInfo info = f.bomber->Attack(*f.target);
  ASSERT_EQ(info.interceptions.size(), 2u);
  EXPECT_EQ(info.interceptions[0].unit.Get(), &first);
  EXPECT_EQ(info.interceptions[1].unit.Get(), &second);
  EXPECT_TRUE(info.isIntercepted);
  EXPECT_EQ(info.damageToAttacker, 12);
  EXPECT_EQ(first.numInterceptions, 0);
  // The turn is taken off only when the flight goes on, so the fighter that brings the bomber down
  // keeps its turn. The third one is not asked at all.
  EXPECT_EQ(second.numInterceptions, 1);
  EXPECT_EQ(third.numInterceptions, 1);
  // One draw for the target's damage, then a roll and a damage for each of the first two fighters.
  EXPECT_EQ(f.w.random->draws.size(), 5u);
}

TEST(CombatInterception, AgainstACityOnlyTheAttackerIsExcluded) {
  Flight f;
  City& city = f.w.AddCity(*f.w.defenderOwner, {&f.w.Cell(6, 1)}, 7);
  city.defense = 2;
  f.target->abilities.assign(f.interceptorType->abilities.begin(), f.interceptorType->abilities.end());
  // The unit moves into the city's cell and is the only possible interceptor. In an attack on the
  // unit itself it would be left out, but here the city is the target, so it may act.
  f.target->SetLocation(&f.w.Cell(6, 1));
  f.w.random->ints = {0};
  f.w.random->floats = {3.0f, 4.0f};
  const CombatInfo info = f.bomber->Attack(city);
  ASSERT_EQ(info.interceptions.size(), 1u);
  EXPECT_EQ(info.interceptions[0].unit.Get(), f.target);
  // The unit's 1 against the bomber's halved defence, 2 / 2 = 1, gives 3 and a range of 1.5 to
  // 4.5, so the scripted 4 is used as it is.
  EXPECT_EQ(info.damageToAttacker, 4);
}

}  // namespace
}  // namespace Kelvarin::Game
