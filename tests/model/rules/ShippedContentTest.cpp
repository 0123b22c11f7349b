// Keeps the shipped rules content live: every ability kind, filter and number the data
// carries is one that a rule reads where the record sits, and the authored numbers stay in
// the ranges where the rules that read them still mean something.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "codec/Json.h"
#include "model/rules/AdvisorData.h"
#include "model/rules/GameData.h"
#include "model/rules/RulesLoader.h"
#include "model/enums/BuildingEnums.h"
#include "model/enums/CivilizationEnums.h"
#include "model/enums/MapEnums.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/ResourceEnums.h"
#include "model/enums/SpaceEnums.h"
#include "model/enums/TechnologyEnums.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitDimensionEnums.h"
#include "model/enums/UnitTypeEnums.h"

using namespace Kelvarin;
using namespace Kelvarin::Game;

namespace {

// The path comes from a build macro, so the tests read the data folder of the source tree and not
// one beside the test program.
std::filesystem::path DataFolder() { return std::filesystem::path(VDN_SOURCE_DIR) / "data"; }

// Loads the catalogue once, on first use, with the validator's default checks. The static pointer
// keeps it alive for the rest of the run, so tests may hold pointers into its lists. If loading
// throws, the static stays uninitialised and the next test that calls this tries again.
const GameData& Shipped() {
  static std::shared_ptr<GameData> data = LoadGameData(DataFolder() / "rules");
  return *data;
}

// The file is an array of objects with a key and a value, turned into a map on first use. Emplace
// does not overwrite, so if a key occurs twice the first text stays.
const std::map<std::string, std::string>& English() {
  static const std::map<std::string, std::string> table = [] {
    std::ifstream in(DataFolder() / "Translations" / "en.json", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const Codec::JsonValue json = Codec::ParseJson(text.str());
    std::map<std::string, std::string> out;
    for (std::size_t i = 0; i < json.Size(); ++i)
      out.emplace(json.At(i).Find("key")->AsString(), json.At(i).Find("value")->AsString());
    return out;
  }();
  return table;
}

// ---- which fields a record carries ----

using UnitField = std::pair<const char*, std::function<bool(const UnitAbility&)>>;
// Pairs a field name with a test for whether a record sets that field, meaning that it differs
// from None, zero or false. ExpectUnitAbilityRead walks this list, so a field added to UnitAbility
// goes unchecked until it has a row here. The names must be spelt as in UnitAbilityReads, since
// the two tables meet only through the text.
const std::vector<UnitField>& UnitAbilityFields() {
  static const std::vector<UnitField> fields = {
      {"againstUnitType", [](const UnitAbility& a) { return a.againstUnitType != UnitTypeEnum::None; }},
      {"againstUnitDimension", [](const UnitAbility& a) { return a.againstUnitDimension != UnitDimensionEnum::None; }},
      {"againstCombatType", [](const UnitAbility& a) { return a.againstCombatType != UnitCombatTypeEnum::None; }},
      {"againstCategory", [](const UnitAbility& a) { return a.againstCategory != UnitCategoryEnum::None; }},
      {"power", [](const UnitAbility& a) { return a.power != 0; }},
      {"defense", [](const UnitAbility& a) { return a.defense != 0; }},
      {"hp", [](const UnitAbility& a) { return a.hp != 0; }},
      {"mp", [](const UnitAbility& a) { return a.mp != 0; }},
      {"visibilityRange", [](const UnitAbility& a) { return a.visibilityRange != 0; }},
      {"attackRange", [](const UnitAbility& a) { return a.attackRange != 0; }},
      {"powerIsPercent", [](const UnitAbility& a) { return a.powerIsPercent; }},
      {"defenseIsPercent", [](const UnitAbility& a) { return a.defenseIsPercent; }},
      {"hpIsPercent", [](const UnitAbility& a) { return a.hpIsPercent; }},
      {"mpIsPercent", [](const UnitAbility& a) { return a.mpIsPercent; }},
      {"value", [](const UnitAbility& a) { return a.value != 0; }},
      {"valueIsPercent", [](const UnitAbility& a) { return a.valueIsPerent; }},
  };
  return fields;
}

using CivField = std::pair<const char*, std::function<bool(const CivilizationAbility&)>>;
// The counterpart for civilization abilities. A percent flag counts as set by itself, so
// goldIsPercent beside a gold of 0 is still reported when no rule reads the flag.
const std::vector<CivField>& CivAbilityFields() {
  using C = CivilizationAbility;
  static const std::vector<CivField> fields = {
      {"unitType", [](const C& a) { return a.unitType != UnitTypeEnum::None; }},
      {"unitCategory", [](const C& a) { return a.unitCategory != UnitCategoryEnum::None; }},
      {"unitDimension", [](const C& a) { return a.unitDimension != UnitDimensionEnum::None; }},
      {"unitCombatType", [](const C& a) { return a.unitCombatType != UnitCombatTypeEnum::None; }},
      {"buildingType", [](const C& a) { return a.buildingType != BuildingTypeEnum::None; }},
      {"buildingCategory", [](const C& a) { return a.buildingCategory != BuildingCategoryEnum::None; }},
      {"improvementType", [](const C& a) { return a.improvementType != TerrainImprovementTypeEnum::None; }},
      {"onlyForWonder", [](const C& a) { return a.onlyForWonder; }},
      {"onlyInCapital", [](const C& a) { return a.onlyInCapital; }},
      {"production", [](const C& a) { return a.production != 0; }},
      {"gold", [](const C& a) { return a.gold != 0; }},
      {"search", [](const C& a) { return a.search != 0; }},
      {"culture", [](const C& a) { return a.culture != 0; }},
      {"food", [](const C& a) { return a.food != 0; }},
      {"happy", [](const C& a) { return a.happy != 0; }},
      {"power", [](const C& a) { return a.power != 0; }},
      {"defense", [](const C& a) { return a.defense != 0; }},
      {"hp", [](const C& a) { return a.hp != 0; }},
      {"move", [](const C& a) { return a.move != 0; }},
      {"visibility", [](const C& a) { return a.visibility != 0; }},
      {"attackRange", [](const C& a) { return a.attackRange != 0; }},
      {"growth", [](const C& a) { return a.growth != 0; }},
      {"value", [](const C& a) { return a.value != 0; }},
      {"productionIsPercent", [](const C& a) { return a.productionIsPercent; }},
      {"goldIsPercent", [](const C& a) { return a.goldIsPercent; }},
      {"searchIsPercent", [](const C& a) { return a.searchIsPercent; }},
      {"cultureIsPercent", [](const C& a) { return a.cultureIsPercent; }},
      {"happyIsPercent", [](const C& a) { return a.happyIsPercent; }},
      {"foodIsPercent", [](const C& a) { return a.foodIsPercent; }},
      {"powerIsPercent", [](const C& a) { return a.powerIsPercent; }},
      {"defenseIsPercent", [](const C& a) { return a.defenseIsPercent; }},
      {"hpIsPercent", [](const C& a) { return a.hpIsPercent; }},
      {"growthIsPercent", [](const C& a) { return a.growthIsPercent; }},
      {"valueIsPercent", [](const C& a) { return a.valueIsPercent; }},
  };
  return fields;
}

// ---- what the rules read, and where ----

// A unit type's abilities stay with the unit for good; a promotion's BaseBonus is spent at
// once on the unit's numbers and is never looked at again, so the two are read differently.
enum class Holder { UnitType, Promotion };

// Holder and type together are the key of a row.
struct UnitRead {
  Holder holder;
  UnitAbilityTypeEnum type;
  // Names taken from UnitAbilityFields. A name misspelt here matches nothing, and the real field
  // is then reported as unread.
  std::set<std::string> fields;
  // Used only in failure messages, to tell the author of the data which rule was consulted.
  const char* where;
};

// Lists, for each holder and ability type, the fields that some rule looks at. Most types are read
// alike for both holders and are added in the loop. BaseBonus gets a separate row for each holder
// after it. The lookup takes the first row that matches, so a second row for the same holder and
// type would have no effect.
const std::vector<UnitRead>& UnitAbilityReads() {
  using enum UnitAbilityTypeEnum;
  static const std::set<std::string> against = {"againstUnitType", "againstUnitDimension", "againstCombatType",
                                                "againstCategory"};
  // Takes the set by value, so the shared filters stay as they are and the caller gets an enlarged
  // copy: the four filters and four numbers make eight names.
  auto with = [](std::set<std::string> a, std::initializer_list<const char*> more) {
    for (const char* m : more) a.insert(m);
    return a;
  };
  static const std::vector<UnitRead> reads = [&] {
    std::vector<UnitRead> r;
    for (Holder h : {Holder::UnitType, Holder::Promotion}) {
      r.push_back({h, BonusAgainstUnitType, with(against, {"power", "powerIsPercent", "defense", "defenseIsPercent"}),
                   "combat resolution: attack value against a unit, defence value against an attacker"});
      r.push_back({h, CityBonus, {"power", "powerIsPercent"}, "combat resolution: attack value against a city"});
      r.push_back({h, RangedBonus, {"againstCombatType", "defense", "defenseIsPercent"},
                   "combat resolution: defence value against an attacker of that combat type"});
      r.push_back({h, IgnoreTerrainCost, {}, "unit step rules: step cost"});
      r.push_back({h, NoDefenseBonus, {}, "combat resolution: terrain bonus of the defence value"});
      r.push_back({h, Interception, {"value"}, "combat resolution: interception chance"});
      r.push_back({h, Evasion, {"value"}, "combat resolution: interception chance"});
      r.push_back({h, NumAttackBonus, {"value"},
                   "combat resolution: move points after an attack; the promotion chooser shows the value"});
      r.push_back({h, HealUnits, {"value"}, "unit end of turn: healing of the units on the cell"});
      r.push_back({h, Heal, {"value"}, "unit end of turn: own healing"});
    }
    r.push_back({Holder::UnitType, BaseBonus, with(against, {"power", "powerIsPercent", "defense", "defenseIsPercent"}),
                 "combat resolution: attack and defence values"});
    r.push_back({Holder::Promotion, BaseBonus,
                 {"power", "defense", "hp", "mp", "attackRange", "visibilityRange", "powerIsPercent",
                  "defenseIsPercent", "hpIsPercent", "mpIsPercent"},
                 "promotion: permanent raise of the unit's numbers"});
    return r;
  }();
  return reads;
}

// Only ships are asked whether they may sail up a river.
bool RiverAbilityIsRead(const UnitType& t) { return t.dimension == UnitDimensionEnum::Naval; }

// The ability alone is the key here, since these records have one kind of holder.
struct CivRead {
  CivilizationAbilityEnum ability;
  std::set<std::string> fields;
  const char* where;
};

// The fields of a row are the union over all places that read the ability. A field can therefore
// be listed although only some records of that kind make use of it, which is why the test for
// civilizations checks CityBonus with an improvement a second time.
const std::vector<CivRead>& CivAbilityReads() {
  using enum CivilizationAbilityEnum;
  static const std::vector<CivRead> reads = {
      {NoMaintenanceCost, {"buildingType"}, "city building contributions: maintenance"},
      // With an improvement the cell yield reads it (no percentages); without one the
      // building pass and, for a wonder-only bonus, the city's ability pass.
      {CityBonus,
       {"buildingType", "buildingCategory", "improvementType", "onlyForWonder", "onlyInCapital", "production", "gold",
        "search", "food",
        "culture", "productionIsPercent", "goldIsPercent", "searchIsPercent", "foodIsPercent", "cultureIsPercent"},
       "cell yield (with an improvement), else city building contributions and ability pass"},
      {BonusIfAlreadyInCapital, {"production", "productionIsPercent"}, "city ability pass"},
      {UnhappinessCitiesHalved, {}, "city founding: citizens per point of unhappiness"},
      {DiscountTile50, {}, "city screen: price of a cell"},
      {FreeBuilding, {"buildingType"}, "city placing: free buildings"},
      {ConstructionBonus,
       {"onlyInCapital", "onlyForWonder", "buildingCategory", "unitCategory", "unitType", "production",
        "productionIsPercent"},
       "city ability pass"},
      {LuxuryResourceBonus, {"gold", "production", "search", "food"}, "cell yield"},
      {MinerBuildingBonus, {"production", "gold"}, "city building contributions"},
      {TradeRouteBonus, {"gold"}, "city yields: trade routes"},
      {StrategicResourceBonus, {"production", "gold", "search", "food"}, "cell yield"},
      {UnitBonus,
       {"unitType", "unitDimension", "unitCombatType", "unitCategory", "onlyInCapital", "defense", "hp", "move", "power",
        "visibility", "defenseIsPercent", "hpIsPercent", "powerIsPercent"},
       "unit placing: civilization bonuses"},
      {CustomMerchant, {"gold"}, "city ability pass"},
      {CustomLandMaster, {"food"}, "city ability pass"},
      {CustomWorker, {"production"}, "city ability pass"},
      {CustomWarriorCode, {"production"}, "city ability pass"},
      {CustomFreeThought, {"search"}, "cell yield: trading posts"},
      {CustomMaritimeInfra, {"production"}, "city ability pass"},
      {CustomMerchantNavy, {"gold"}, "city building contributions: lighthouse, harbor, seaport"},
      {CustomCulturalCenters, {"culture"}, "city building contributions: cities with a world wonder"},
      {CustomStartWithMoreGold, {"gold"}, "new-game player set-up"},
      {CustomStartWithMoreTech, {"value"}, "new-game player set-up"},
      {ForestJungleBonus, {"production"}, "cell yield"},
      {DesertMaster, {}, "cell yield"},
      {BonusUnitKilled, {"gold"}, "combat resolution: outcome"},
      {ArmyBonus, {"power", "defense", "hp"}, "armies: merging"},
  };
  return reads;
}

// Checks one ability against the table row for its holder. The river ability is settled first,
// because whether it is read depends on the unit's dimension and not on a row; a null unit makes
// it fail. An assertion that stops this helper returns only from here, so the caller goes on to
// the next ability.
void ExpectUnitAbilityRead(const UnitAbility& a, Holder holder, const UnitType* on, const std::string& where) {
  if (a.type == UnitAbilityTypeEnum::CanMoveOnRiver) {
    EXPECT_TRUE(on && RiverAbilityIsRead(*on)) << where << ": only ships are asked about rivers";
    return;
  }
  auto row = std::find_if(UnitAbilityReads().begin(), UnitAbilityReads().end(),
                          [&](const UnitRead& r) { return r.holder == holder && r.type == a.type; });
  ASSERT_NE(row, UnitAbilityReads().end()) << where << ": no rule reads the ability " << EnumName(a.type) << " here";
  // For example, hp on a unit type's BaseBonus fails, because that row holds only the filters,
  // power and defense. The same hp on a promotion's BaseBonus passes.
  for (const auto& [field, set] : UnitAbilityFields()) {
    if (set(a)) {
      EXPECT_TRUE(row->fields.count(field)) << where << ": " << EnumName(a.type) << "." << field
                                            << " is not read (" << row->where << ")";
    }
  }
  EXPECT_FALSE(a.name.empty()) << where;
}

// The units a promotion is offered to: the union over its lists.
std::vector<const UnitType*> Eligible(const UnitPromotion& p) {
  std::vector<const UnitType*> out;
  auto has = [](const auto& list, auto v) { return std::find(list.begin(), list.end(), v) != list.end(); };
  for (const auto& t : Shipped().unitTypes) {
    // One match in one list is enough, and a unit that matches several lists is still added once.
    // A promotion whose four lists are empty is offered to nobody.
    if (has(p.categories, t.category) || has(p.combatTypes, t.combatType) || has(p.dimensions, t.dimension) ||
        has(p.unitTypes, t.type))
      out.push_back(&t);
  }
  return out;
}

// Needed beside Eligible, which looks only at what a unit is and so also returns types that lack
// the Promotion action.
bool CanPromote(const UnitType& t) {
  return std::find(t.actions.begin(), t.actions.end(), UnitActionEnum::Promotion) != t.actions.end();
}

// Here the filters narrow each other, unlike the lists of a promotion: all four must agree. A
// filter with the value 0, which is None, agrees with every unit, so a bonus that sets only the
// dimension Naval fits all naval types.
bool Fits(const CivilizationAbility& a, const UnitType& t) {
  auto either = [](auto filter, auto value) { return ToInt(filter) == 0 || filter == value; };
  return either(a.unitType, t.type) && either(a.unitDimension, t.dimension) && either(a.unitCombatType, t.combatType) &&
         either(a.unitCategory, t.category);
}

}  // namespace

// Unit types and promotions go through the same helper with different holders, so an ability that
// is fine on one can fail on the other.
TEST(ShippedContent, EveryUnitAbilityIsOneARuleReadsWhereItSits) {
  for (const auto& t : Shipped().unitTypes)
    for (const auto& a : t.abilities) ExpectUnitAbilityRead(*a, Holder::UnitType, &t, std::string(EnumName(t.type)));
  for (const auto& p : Shipped().unitPromotions) {
    // Ends the test on a null ability, as the lines below dereference it.
    ASSERT_NE(p.ability, nullptr) << EnumName(p.promotion);
    // A promotion's ability is read on every unit that can take it; a river ability is
    // read only if all of them are ships.
    if (p.ability->type == UnitAbilityTypeEnum::CanMoveOnRiver) {
      // Checked once for each eligible unit, so a single one that is not a ship is enough to fail.
      // With no eligible unit nothing is checked here, but the test of promotion lists rejects
      // such a promotion.
      for (const UnitType* t : Eligible(p)) ExpectUnitAbilityRead(*p.ability, Holder::Promotion, t, p.name);
    } else {
      ExpectUnitAbilityRead(*p.ability, Holder::Promotion, nullptr, p.name);
    }
  }
}

TEST(ShippedContent, EveryCivilizationAbilityIsOneARuleReads) {
  for (const auto& c : Shipped().civilizations) {
    for (const auto& a : c.abilities) {
      const std::string where = std::string(EnumName(c.type)) + " " + a->name;
      auto row = std::find_if(CivAbilityReads().begin(), CivAbilityReads().end(),
                              [&](const CivRead& r) { return r.ability == a->ability; });
      // This ends the whole test, because the row is dereferenced below. Civilizations after the
      // first unknown ability are then not looked at until that one is settled.
      ASSERT_NE(row, CivAbilityReads().end()) << where << ": no rule reads " << EnumName(a->ability);
      for (const auto& [field, set] : CivAbilityFields()) {
        if (set(*a)) {
          EXPECT_TRUE(row->fields.count(field)) << where << ": " << field << " is not read (" << row->where << ")";
        }
      }
      // The table row allows the fields of all readers of CityBonus together, so the case with an
      // improvement is narrowed here. Gold 1 on a Farm passes, while the same record with
      // goldIsPercent or onlyInCapital fails.
      if (a->ability == CivilizationAbilityEnum::CityBonus && a->improvementType != TerrainImprovementTypeEnum::None) {
        // The cell yield adds the four yields flat and ignores every other filter.
        EXPECT_FALSE(a->culture || a->happy || a->productionIsPercent || a->goldIsPercent || a->searchIsPercent ||
                     a->foodIsPercent || a->buildingType != BuildingTypeEnum::None ||
                     a->buildingCategory != BuildingCategoryEnum::None || a->onlyForWonder || a->onlyInCapital)
            << where;
      }
      // The name doubles as the key into the translation table.
      EXPECT_TRUE(English().count(a->name)) << where;
    }
  }
}

TEST(ShippedContent, PromotionsAreSingleKeyedAndRaiseEveryUnitTheyAreOfferedTo) {
  for (const auto& p : Shipped().unitPromotions) {
    // Each comparison yields 0 or 1, so the sum counts the lists in use. A promotion with no list
    // fails just as one with two does.
    const int lists = !p.unitTypes.empty() + !p.dimensions.empty() + !p.combatTypes.empty() + !p.categories.empty();
    EXPECT_EQ(lists, 1) << p.name << ": eligibility is any one of the lists, so a second list widens it";
    const auto units = Eligible(p);
    // With no eligible unit this is false as well, so a promotion that nobody can take is
    // reported.
    EXPECT_TRUE(std::any_of(units.begin(), units.end(), [](const UnitType* t) { return CanPromote(*t); })) << p.name;
    const UnitAbility& a = *p.ability;
    for (const UnitType* t : units) {
      if (!CanPromote(*t)) continue;
      if (a.type == UnitAbilityTypeEnum::BaseBonus) {
        // The raise is computed once in whole numbers: a percentage must not round to nothing.
        if (a.power > 0 && t->power > 0) { EXPECT_GE(a.powerIsPercent ? t->power * a.power / 100 : a.power, 1) << p.name << " " << t->name; }
        // Whole-number division drops the fraction: 10 percent of a defense of 9 is 90 / 100 = 0
        // and fails, while a defense of 10 gives 1. A unit whose defense is 0 is skipped, since no
        // percentage could raise it.
        if (a.defense > 0 && t->defense > 0) { EXPECT_GE(a.defenseIsPercent ? t->defense * a.defense / 100 : a.defense, 1) << p.name << " " << t->name; }
        // Hit points have no guard for zero, so a percentage on a unit with none counts as a
        // failure. Move points are treated the same way below.
        if (a.hp > 0) { EXPECT_GE(a.hpIsPercent ? t->hitPoints * a.hp / 100 : a.hp, 1) << p.name << " " << t->name; }
        if (a.mp > 0) { EXPECT_GE(a.mpIsPercent ? t->movePoints * a.mp / 100 : a.mp, 1) << p.name << " " << t->name; }
      }
      // Only a unit's first interception and evasion count: a second one is dead weight.
      if (a.type == UnitAbilityTypeEnum::Interception || a.type == UnitAbilityTypeEnum::Evasion) {
        // The kind must not be on the unit already, nor on a promotion that this one requires,
        // since whoever takes it would then hold two of that kind.
        for (const auto& own : t->abilities) { EXPECT_NE(own->type, a.type) << p.name << " " << t->name; }
        for (auto r : p.requiredPromo) {
          EXPECT_NE(Shipped().GetUnitPromotion(r)->ability->type, a.type) << p.name;
        }
      }
    }
  }
}

TEST(ShippedContent, CivilizationUnitBonusesRaiseEveryUnitTheyFit) {
  for (const auto& c : Shipped().civilizations) {
    for (const auto& a : c.abilities) {
      if (a->ability != CivilizationAbilityEnum::UnitBonus) continue;
      int fitting = 0;
      for (const auto& t : Shipped().unitTypes) {
        // The numbers below are judged only for units that pass all filters of the bonus together.
        if (!Fits(*a, t)) continue;
        ++fitting;
        // The same rounding rule as for promotions: 20 percent of a power of 4 is 80 / 100 = 0 and
        // fails, while a power of 5 gives exactly 1.
        if (a->power > 0 && t.power > 0) { EXPECT_GE(a->powerIsPercent ? t.power * a->power / 100 : a->power, 1) << a->name << " " << t.name; }
        if (a->defense > 0 && t.defense > 0) { EXPECT_GE(a->defenseIsPercent ? t.defense * a->defense / 100 : a->defense, 1) << a->name << " " << t.name; }
        if (a->hp > 0) { EXPECT_GE(a->hpIsPercent ? t.hitPoints * a->hp / 100 : a->hp, 1) << a->name << " " << t.name; }
      }
      // Catches filters that are each sensible but meet in no unit, such as a category combined
      // with a dimension in which it does not occur.
      EXPECT_GT(fitting, 0) << a->name;
    }
  }
}

TEST(ShippedContent, CombatNumbersStayInMeaningfulRanges) {
  for (const auto& t : Shipped().unitTypes) {
    for (const auto& a : t.abilities) {
      // The chance is the value plus 50: keep it a chance, even against the best evasion.
      if (a->type == UnitAbilityTypeEnum::Interception) {
        // Together the two bounds keep the value between 5 and 30: 5 gives a chance of 55 and 30
        // gives one of 80.
        EXPECT_GE(a->value + 50, 55) << t.name;
        EXPECT_LE(a->value + 50, 80) << t.name;
      }
      // A cap of 30 stays below the smallest chance of 55 that a unit type's interception may
      // have.
      if (a->type == UnitAbilityTypeEnum::Evasion) { EXPECT_LE(a->value, 30) << t.name; }
      // One more attack at most, whatever the value says.
      if (a->type == UnitAbilityTypeEnum::NumAttackBonus) { EXPECT_EQ(a->value, 1) << t.name; }
    }
    // Combat keeps only Bomb attackers from striking again; a one-shot weapon must be one.
    if (t.dimension == UnitDimensionEnum::Air && t.defense == 0 && t.power > 0) {
      // Attack without defense is what marks an air type as a one-shot weapon here, so this pair
      // of numbers decides whether the category is checked.
      EXPECT_EQ(t.category, UnitCategoryEnum::Bomb) << t.name;
    }
    // A melee attacker that empties a city moves in and takes it; aircraft must not.
    if (t.dimension == UnitDimensionEnum::Air) { EXPECT_NE(t.combatType, UnitCombatTypeEnum::Melee) << t.name; }
    // An archer line that turns into a melee line loses what it was built for; ship lines
    // go from boarding to gunnery by design.
    if (t.unitUpgrade != UnitTypeEnum::None && t.dimension == UnitDimensionEnum::Land) {
      // The target is dereferenced without a check because LoadGameData refuses a catalogue in
      // which unitUpgrade names an absent type.
      EXPECT_EQ(Shipped().GetUnitType(t.unitUpgrade)->combatType, t.combatType) << t.name;
    }
  }
  for (const auto& p : Shipped().unitPromotions) {
    // For promotions only the upper end is limited, again at a value of 30, which gives a chance
    // of 80.
    if (p.ability->type == UnitAbilityTypeEnum::Interception) { EXPECT_LE(p.ability->value + 50, 80) << p.name; }
    if (p.ability->type == UnitAbilityTypeEnum::Evasion) { EXPECT_LE(p.ability->value, 30) << p.name; }
    if (p.ability->type == UnitAbilityTypeEnum::NumAttackBonus) { EXPECT_EQ(p.ability->value, 1) << p.name; }
  }
  // An aircraft may land on a carrier that holds seven: the carrier must have room for it.
  EXPECT_GE(Shipped().GetUnitType(UnitTypeEnum::Carrier)->transportCapacity, 8);
}

// A rank costs 8 experience and a fight brings 1: what a new unit gets from the buildings
// of the city that raised it must stay below two ranks.
TEST(ShippedContent, BuildingExperienceKeepsRanksEarned) {
  const GameData& d = Shipped();
  for (const auto& c : d.civilizations) {
    for (const auto& t : d.unitTypes) {
      if (!CanPromote(t)) continue;
      // Adds up the worst case for one civilization and one unit type: every building that could
      // count stands in the same city, whatever era it comes from.
      int xp = 0;
      for (const auto& b : d.buildingTypes) {
        if (b.expPoints < 1) continue;
        // A building reserved for another civilization cannot stand in this one's city.
        if (b.onlyForCivilization != CivilizationEnum::None && b.onlyForCivilization != c.type) continue;
        // A building the civilization's own one replaces is never built beside it.
        bool replaced = false;
        // Only a replacement that belongs to this civilization removes the generic building. For
        // the others both the generic building and its experience stay in the sum.
        for (const auto& r : d.buildingTypes)
          replaced = replaced || (r.replaceBuilding == b.type && r.onlyForCivilization == c.type);
        if (replaced) continue;
        // None means that units of any dimension gain from the building. The category is tested
        // the same way, and a building that names both must match both.
        if (b.expDimension != UnitDimensionEnum::None && b.expDimension != t.dimension) continue;
        if (b.expCategory != UnitCategoryEnum::None && b.expCategory != t.category) continue;
        xp += b.expPoints;
      }
      // Two ranks cost 2 * 8 = 16, so buildings that give 15 together still pass and one more
      // point fails.
      EXPECT_LT(xp, 16) << EnumName(c.type) << " " << t.name;
    }
  }
}

namespace {

// What a building does by its kind alone, beside its numbers, as the city and cell rules
// have it. Kinds that share an entry do the same thing.
struct KindEffect {
  // Serves as the key of comparison as well as the text of the failure message. Kinds count as
  // doing the same thing only if the texts are equal to the letter, so rewording one row means
  // rewording all that share it.
  std::string what;
  // Stays 0 for an effect without a size, and then the text alone decides, as 0 is not less than
  // 0.
  int amount = 0;
};

// Repeats by hand what rules elsewhere do for particular building kinds, so it has to be changed
// together with them. A kind without a row is taken to have no effect beyond its numbers.
const std::map<BuildingTypeEnum, KindEffect>& KindEffects() {
  using enum BuildingTypeEnum;
  static const std::map<BuildingTypeEnum, KindEffect> effects = {
      {Library, {"research per two citizens"}}, {PublicSchool, {"research per two citizens"}},
      {PaperMill, {"research per two citizens"}}, {Lighthouse, {"merchant navy gold"}}, {Harbor, {"merchant navy gold"}},
      {SeaPort, {"merchant navy gold"}}, {Market, {"gold %", 25}}, {Bank, {"gold %", 25}}, {Pelourinho, {"gold %", 25}},
      {BlueSkyTower, {"gold %", 25}}, {StockExchange, {"gold %", 33}}, {SatrapCourt, {"gold %", 33}},
      {Forum, {"gold %", 30}}, {Hanse, {"gold %", 25}}, {Stable, {"production on meat, horses, sheep"}},
      {DucalStable, {"production on meat, horses, sheep"}}, {University, {"research on jungle"}},
      {Aqueduct, {"food kept on growth", 25}}, {Hammam, {"food kept on growth", 40}},
  };
  return effects;
}

// Returns the gold of the first merchant-navy ability, or 0 for a civilization without one. The
// civilization is dereferenced without a check, so it must be in the catalogue.
int MerchantNavyGold(CivilizationEnum civ) {
  for (const auto& a : Shipped().GetCivilization(civ)->abilities)
    if (a->ability == CivilizationAbilityEnum::CustomMerchantNavy) return a->gold;
  return 0;
}

}  // namespace

TEST(ShippedContent, ReplacementBuildingsKeepWhatTheyReplace) {
  const GameData& d = Shipped();
  int replacements = 0;
  for (const auto& r : d.buildingTypes) {
    if (r.replaceBuilding == BuildingTypeEnum::None) continue;
    ++replacements;
    const BuildingType& b = *d.GetBuildingType(r.replaceBuilding);
    // Amounts and percent flags of one field, for the replacement first and the replaced building
    // second. Fields that have no percent form pass false for both flags.
    struct F { const char* name; int rv, bv; bool rp, bp; };
    for (F f : {F{"gold", r.gold, b.gold, r.goldIsPercent, b.goldIsPercent},
                F{"search", r.search, b.search, r.searchIsPercent, b.searchIsPercent},
                F{"production", r.production, b.production, r.productionIsPercent, b.productionIsPercent},
                F{"food", r.food, b.food, r.foodIsPercent, b.foodIsPercent},
                F{"happy", r.happy, b.happy, r.happyIsPercent, b.happyIsPercent},
                F{"culture", r.culture, b.culture, r.cultureIsPercent, b.cultureIsPercent},
                F{"defense", r.defense, b.defense, r.defenseIsPercent, b.defenseIsPercent},
                F{"hp", r.hp, b.hp, r.hpIsPercent, b.hpIsPercent}, F{"spyDefense", r.spyDefense, b.spyDefense, false, false},
                F{"bonusProductionLandUnit", r.bonusProductionLandUnit, b.bonusProductionLandUnit, false, false},
                F{"bonusProductionNavalUnit", r.bonusProductionNavalUnit, b.bonusProductionNavalUnit, false, false},
                F{"bonusProductionAirUnit", r.bonusProductionAirUnit, b.bonusProductionAirUnit, false, false},
                F{"expPoints", r.expPoints, b.expPoints, false, false}}) {
      // What the replaced building does not give puts no demand on the replacement, which is free
      // to add it.
      if (f.bv == 0) continue;
      // The flags must agree before the amounts mean anything: 10 percent is not more than a flat
      // 5.
      EXPECT_EQ(f.rp, f.bp) << r.name << "." << f.name;
      EXPECT_GE(f.rv, f.bv) << r.name << "." << f.name << " below " << b.name;
    }
    auto own = KindEffects().find(b.type);
    if (own == KindEffects().end()) continue;
    // The replacement keeps the effect if its own kind has the same text and at least the same
    // amount. A kind with 25 for gold may be followed by one with 25 or 33, but not by one with no
    // row.
    auto kept = KindEffects().find(r.type);
    if (kept != KindEffects().end() && kept->second.what == own->second.what &&
        kept->second.amount >= own->second.amount)
      continue;
    // The harbor's merchant-navy gold can be made up in the replacement's own gold.
    if (own->second.what == "merchant navy gold") {
      // If the old building gives 2 gold and the civilization's ability adds 3 by kind, the
      // replacement must give at least 5. For a civilization without the ability this asks for no
      // more than the comparison of gold above.
      EXPECT_GE(r.gold, b.gold + MerchantNavyGold(r.onlyForCivilization)) << r.name;
      continue;
    }
    ADD_FAILURE() << r.name << " loses what " << b.name << " does by its kind: " << own->second.what;
  }
  // Without any replacement in the data the loop would check nothing and still pass.
  EXPECT_GT(replacements, 0);
}

// A grown city of 16 citizens whose cells bring 10 gold, with every generic building of
// its era and those before: it must pay for them, and its happiness buildings must not
// outrun what a city of 28 needs for the top band.
TEST(ShippedContent, AGrownCityPaysForItsEraBuildings) {
  const GameData& d = Shipped();
  // Gold percentages that come with the building kind and not from its record. They must agree
  // with the gold rows in KindEffects.
  const std::map<BuildingTypeEnum, int> goldPercentByKind = {
      {BuildingTypeEnum::Market, 25}, {BuildingTypeEnum::Bank, 25}, {BuildingTypeEnum::StockExchange, 33},
      {BuildingTypeEnum::Forum, 30}};
  // Declared outside the era loop so that each era adds to what the earlier ones brought. This
  // relies on the enumeration listing the eras in order. The percentage starts at 100, which
  // leaves the flat gold unchanged.
  int flatGold = 10, goldPercent = 100, happy = 0, maintenance = 0;
  for (const auto& e : EnumTraits<EraEnum>::Entries()) {
    int techs = 0;
    for (const auto& t : d.technologies) {
      if (t.era != e.value) continue;
      ++techs;
      for (auto bt : t.buildings) {
        // Buildings are reached through the technologies that bring them, which is what assigns
        // each to an era.
        const BuildingType& b = *d.GetBuildingType(bt);
        if (b.onlyForCivilization != CivilizationEnum::None || b.isUniqueInWorld || b.isUniqueInCivilization ||
            b.onlyOnMoon || b.onlyForFloatingCity || bt == BuildingTypeEnum::Wealth || bt == BuildingTypeEnum::Science)
          continue;
        (b.goldIsPercent ? goldPercent : flatGold) += b.gold;
        // The kind's percentage comes on top of the one in the record. With 12 flat gold and a
        // Market alone, the city gets 12 * 125 / 100 = 15.
        if (auto k = goldPercentByKind.find(bt); k != goldPercentByKind.end()) goldPercent += k->second;
        // Only flat happiness can be added up, so percentages are left out.
        if (!b.happyIsPercent) happy += b.happy;
        maintenance += b.maintenanceCost;
      }
    }
    // An era without technologies adds no buildings, so there is nothing new to judge.
    if (!techs) continue;
    // One point of happiness is lost for every seven full citizens: 16 / 7 is 2 in whole numbers.
    const int cityHappy = happy - 16 / 7;
    int gold = flatGold * goldPercent / 100;
    // From 6 points on gold rises by a tenth, and from 3 to 5 by a twentieth. The result is cut to
    // whole gold, so 20 becomes 22 or 21.
    if (cityHappy >= 6) gold = gold * 110 / 100;
    else if (cityHappy >= 3) gold = gold * 105 / 100;
    EXPECT_GE(gold - maintenance, 0) << e.name;
    // For 28 citizens 4 points are lost, so the buildings may bring at most 10 in total: 10 - 4 =
    // 6 just reaches the top band.
    EXPECT_LE(happy - 28 / 7, 6) << e.name;
  }
}

TEST(ShippedContent, EveryAuthoredNumberIsOneARuleUses) {
  const GameData& d = Shipped();
  for (const auto& b : d.buildingTypes) {
    // Energy counts only in the moon base's slots.
    if (!b.onlyOnMoon) {
      // Buildings outside the moon stop at the continue below, so the checks after this block
      // apply to moon buildings only.
      EXPECT_EQ(b.energy, 0) << b.name;
      EXPECT_EQ(b.energyRequired, 0) << b.name;
      continue;
    }
    // A moon building stands in a slot, not in a city: no city yield, upkeep or bonus reads it.
    EXPECT_FALSE(b.maintenanceCost || b.gold || b.search || b.production || b.food || b.happy || b.defense || b.culture || b.hp ||
                 b.spyDefense || b.expPoints || b.bonusProductionLandUnit || b.bonusProductionNavalUnit ||
                 b.bonusProductionAirUnit)
        << b.name;
    EXPECT_EQ(b.buildingRequired, BuildingTypeEnum::Spaceport) << b.name;
  }
  // Cells no land unit may enter cannot be worked, mined or terraformed.
  for (const auto& t : d.terrainResources) {
    // Mountain and Snow are the two biomes held to the empty lists.
    if (t.biome != Hex::HexBiomeEnum::Mountain && t.biome != Hex::HexBiomeEnum::Snow) continue;
    EXPECT_TRUE(t.resourceTypes.empty() && t.improvementTypes.empty() && t.terraformings.empty()) << t.name;
  }
  // Wonders and technologies that promise a gate are the gate.
  for (auto u : {UnitTypeEnum::AtomicBomb, UnitTypeEnum::NuclearMissile}) {
    EXPECT_EQ(d.GetUnitType(u)->buildingRequired, BuildingTypeEnum::ManhattanProject) << EnumName(u);
  }
  const auto& floating = d.GetTechnology(TechnologyTypeEnum::Floating_Cities)->units;
  EXPECT_NE(std::find(floating.begin(), floating.end(), UnitTypeEnum::DroneWorker), floating.end());
  // Each civilization's unique unit is its own.
  std::map<int, int> uniqueUnits;
  // The counter starts at 0 when a unit is first seen, so the increment gives 1. A second
  // civilization with the same unit, or one that lists it twice, gives 2 and fails.
  for (const auto& c : d.civilizations)
    for (auto u : c.uniqueUnits) { EXPECT_EQ(++uniqueUnits[ToInt(u)], 1) << EnumName(u); }
}

TEST(ShippedContent, ResearchCostsRiseEraByEra) {
  int previousDearest = 0;
  for (const auto& e : EnumTraits<EraEnum>::Entries()) {
    // The starting value lies above any plausible cost, so the first technology of the era
    // replaces it.
    int cheapest = 1 << 30, dearest = 0;
    for (const auto& t : Shipped().technologies) {
      if (t.era != e.value) continue;
      cheapest = std::min(cheapest, t.cost);
      dearest = std::max(dearest, t.cost);
    }
    // A dearest cost of 0 means that the era had no technologies, and the previous era's cost is
    // carried forward.
    if (!dearest) continue;
    // Strictly greater: if the dearest technology of one era costs 55, the cheapest of the next
    // must cost at least 56. For the first era this asks for a cost above 0.
    EXPECT_GT(cheapest, previousDearest) << e.name;
    previousDearest = dearest;
  }
}

// The computer players never build an obsolete type, and a type is obsolete only once a
// type of its upgrade line is learned: a military type a later one replaces must name it.
TEST(ShippedContent, UpgradeLinesLeadToLaterTypesOfTheSameKind) {
  const GameData& d = Shipped();
  // The position in the catalogue's list of eras serves as the order in time. An era that is not
  // listed gets -1 and so sorts before all others.
  auto eraPosition = [&](EraEnum e) {
    for (std::size_t i = 0; i < d.eras.size(); ++i)
      if (d.eras[i].era == e) return static_cast<int>(i);
    return -1;
  };
  // A type belongs to the era of the earliest technology that brings it; within an era,
  // a dearer technology is learned later.
  std::map<UnitTypeEnum, int> era, cost;
  for (const auto& t : d.technologies)
    for (UnitTypeEnum u : t.units) {
      // Emplace stores a value only for a type not seen before and otherwise returns the entry in
      // place. Both maps are filled together, so the result of the first insertion holds for the
      // second.
      auto [it, added] = era.emplace(u, eraPosition(t.era));
      auto [c, fresh] = cost.emplace(u, t.cost);
      if (!added && eraPosition(t.era) <= it->second) {
        it->second = eraPosition(t.era);
        // In the same era the cheaper technology wins, so costs of 80 and 60 leave 60. For an
        // earlier era the minimum is right as well, because costs rise from era to era, as the
        // test above demands.
        c->second = std::min(c->second, t.cost);
      }
    }
  // A conventional missile: the later missile of its kind is a nuclear one.
  const std::set<UnitTypeEnum> lastOfTheirKind = {UnitTypeEnum::GuidedMissile};
  for (const UnitType& type : d.unitTypes) {
    SCOPED_TRACE(type.name);
    // The type itself is in the set from the start, so an upgrade that names its own type is
    // caught at the first step.
    std::set<UnitTypeEnum> seen = {type.type};
    for (const UnitType* step = &type; step->unitUpgrade != UnitTypeEnum::None;) {
      const UnitType* next = d.GetUnitType(step->unitUpgrade);
      ASSERT_NE(next, nullptr) << step->name << " upgrades to a type the catalogue lacks";
      // Ends the test, since following a looped line would not come to an end.
      ASSERT_TRUE(seen.insert(next->type).second) << "the line loops back at " << next->name;
      EXPECT_EQ(next->dimension, step->dimension) << step->name << " -> " << next->name;
      // Must come before the lookups by index below: those would insert a 0 for a type without
      // technology, and later contains checks would then find it.
      ASSERT_TRUE(era.contains(step->type) && era.contains(next->type)) << step->name << " or " << next->name
                                                                        << " is brought by no technology";
      EXPECT_GE(era[next->type], era[step->type]) << step->name << " -> " << next->name;
      if (era[next->type] == era[step->type]) {
        // Within one era the order rests on cost alone, and equal costs are not enough to make the
        // upgrade the later type.
        EXPECT_GT(cost[next->type], cost[step->type]) << step->name << " -> " << next->name;
      }
      step = next;
    }
    // The check below is only for military types that a technology brings, that name no upgrade
    // and that are not listed as the last of their kind.
    if (type.category == UnitCategoryEnum::Civilian || !era.contains(type.type) ||
        type.unitUpgrade != UnitTypeEnum::None || lastOfTheirKind.contains(type.type))
      continue;
    // Without a line, nothing later may do the same work in the same element.
    for (const UnitType& later : d.unitTypes) {
      if (later.category != type.category || later.dimension != type.dimension || !era.contains(later.type)) continue;
      // A type of the same era is allowed, as is the type itself, which the loop also meets. Only
      // one from a later era shows that an upgrade is due.
      EXPECT_LE(era[later.type], era[type.type]) << later.name << " replaces it, but it names no upgrade";
    }
  }
}

TEST(ShippedContent, TextsAreCompleteAndTrue) {
  const auto& en = English();
  // What the screens and messages show through the translation table.
  for (const char* key :
       {"TURN", "YouWonCongratulations", "HaveBeenEliminated", "HaveBeenEliminatedButServer", "AskRazeCity",
        "AskDestroyBuilding", "RestartGameApplyChanges", "GameTooOldPleaseUpdate",
        "CannotContactCivilizationAlwaysAtWar", "NameAlreadyUsed", "UserNameRequired", "YouServerDisconnect",
        "ConnectedSureToQuit", "No Research", "Paused", "it's your turn", "Tutorial",
        "Do you want to activate the tutorial ?", "Enter a name for your game:", "Preparing Chunks ...",
        "Creating Hexagons ...", "Generating Islands ...", "Placing Cities and Troops ...", "Placing Forests ...",
        "Placing Resources ...", "Creating Rivers ...", "An unknown civilization",
        "{0} gold found in the village", "You have been disconnected, the game will restart.", "Against Cities",
        "Against", "Ignore Terrain Cost", "Interception", "Evasion", "Heals", "HP other units each turn",
        "HP each turn", "Must be inside your territory or an allied territory", "Resource required: ",
        "Building Required:", "Required Technology: ", "Missing Gold: ", "No Improvement Available", "No Target",
        "No city available", "No place available to embark", "Are you sure you want to delete this unit ?",
        "Cannot launch here. You must declare war first.", "Enter city's name:", "You cannot raze a floating city.",
        "You can buy only 1 troop each turn", "Production for Air Units", "Production for Land Units",
        "Production for Naval Units", "In the world", "In the civilization", "Troops", "Land", "Naval", "Nothing",
        "Offer sent, waiting on player...", "Trade", "Accepted", "Rejected", "Waiting on the response ...",
        "Make a Deal ?", "Open borders", "Share Maps", "Unknown", "Cannot be deleted. Not enough energy.", "Random",
        "Civilization", "Player {0}, select your civilization", "Already selected",
        "Select another civilization, this one is already taken", "Please enter your name:", "Error",
        "You are not part of this saved game", "Starting the server, please wait ...", "Server stopped", "ALL",
        "Big", "Generation in progress ...", "Save Map", "Load Map", "SAVE", "LOAD"}) {
    // Keys are matched to the letter, so the blanks and colons at their ends are part of them.
    EXPECT_TRUE(en.count(key)) << key;
  }
  // Formats keep the place of their argument.
  for (const char* key : {"AskRazeCity", "AskDestroyBuilding", "{0} gold found in the village"}) {
    // A missing key makes at throw and ends the test here, after the loop above has already
    // reported it by name.
    EXPECT_NE(en.at(key).find("{0}"), std::string::npos) << key;
  }
  for (const auto& [key, value] : en) {
    // Leaving off the first letter catches the word with a capital as well as without.
    EXPECT_EQ(value.find("efense"), std::string::npos) << key << ": the texts spell it defence";
    // A match at position 0 means that the text begins with this word, which marks an entry nobody
    // has written yet.
    EXPECT_NE(value.rfind("Learn ", 0), 0u) << key << " is a placeholder";
  }
  // A building's text gives the numbers the city reads from it.
  for (const auto& b : Shipped().buildingTypes) {
    const std::string& text = en.at(b.description);
    for (int v : {b.gold, b.search, b.production, b.food, b.happy, b.defense, b.culture, b.hp, b.spyDefense,
                  b.bonusProductionLandUnit, b.bonusProductionNavalUnit, b.bonusProductionAirUnit, b.energy,
                  b.energyRequired, b.expPoints}) {
      // Zero and negative amounts are not demanded of the text.
      if (v > 0) {
        // The digits may stand anywhere in the text, so an amount of 25 is met by +25 as well as
        // by 25%.
        EXPECT_NE(text.find(std::to_string(v)), std::string::npos) << b.name << ": " << text;
      }
    }
  }
  for (const auto& t : Shipped().technologies) {
    // The price is written into the description by hand, so changing a technology's cost means
    // changing its text too.
    EXPECT_NE(en.at(t.description).find(std::to_string(t.cost)), std::string::npos) << t.name;
  }
  // Unit abilities show their names.
  for (const auto& t : Shipped().unitTypes)
    for (const auto& a : t.abilities) { EXPECT_TRUE(en.count(a->name)) << t.name << " " << a->name; }
  for (const auto& p : Shipped().unitPromotions) { EXPECT_TRUE(en.count(p.ability->name)) << p.name; }
}
