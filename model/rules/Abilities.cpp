/*
 * Holds the bonus records of civilizations and units: copying, comparing, and turning them to and
 * from JSON. Each record joins a kind, filters that narrow what it applies to, numbers, and flags
 * telling whether a number is a percentage or plain points. The writers and readers are pairs that
 * must agree on every key. Numbers and enumeration values are checked while being read, so the
 * rules that later use a record need not check them again.
 */
#include "model/rules/Abilities.h"

#include "model/RecordRead.h"
#include "model/enums/BuildingEnums.h"
#include "model/enums/CivilizationEnums.h"
#include "model/enums/ResourceEnums.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitDimensionEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::Game {

namespace {

// Abilities arrive inside players and units from other devices. Their kinds and filters
// pick rules by number, and their bonuses are added to and multiplied with yields and
// strengths: a bonus of ten thousand (percent or points) is far past any civilization's
// and still keeps those products inside an int.
constexpr int kMaxBonus = 10'000;

// Both signs are accepted, so a penalty can be sent as a negative bonus. At the limit of 10,000, a
// yield of up to 214,748 can be multiplied by it and still fit in a 32-bit int.
int Bonus(const Codec::JsonValue& v, std::string_view key) {
  return detail::IntIn(v, -kMaxBonus, kMaxBonus, key);
}

// Takes the number only through the check for a known enumeration value, since a plain cast would
// let a number without a meaning reach the code that picks rules by it.
template <GameEnum E>
E ReadEnumNumber(const Codec::JsonValue& v, std::string_view key) {
  return detail::KnownEnum<E>(v, key);
}

}  // namespace

// Players hold abilities through shared pointers, so changing one in place shows for every holder.
// Copy first when only one of them should change.
std::shared_ptr<CivilizationAbility> CivilizationAbility::GetCopy() const {
  return std::make_shared<CivilizationAbility>(*this);
}

// Clears the numbers but keeps the kind, filters and percent flags: 20 percent production becomes
// 0 percent production, not 0 points. Two abilities that differ only in their numbers are equal
// under IsEqual after both are reset.
void CivilizationAbility::ResetValues() {
  production = gold = search = culture = food = happy = power = defense = hp = move = 0;
  visibility = attackRange = growth = value = 0;
}

// Compares contents, so separate copies count as equal. The fields are listed by hand, and a new
// one has to be added here to make a difference.
bool CivilizationAbility::IsEqual(const CivilizationAbility& o) const {
  if (this == &o) return true;
  // Percent flags count even beside a zero: gold 0 as a percentage and gold 0 as points are
  // different abilities.
  return ability == o.ability && unitType == o.unitType && unitCategory == o.unitCategory &&
         unitDimension == o.unitDimension && unitCombatType == o.unitCombatType &&
         buildingType == o.buildingType && buildingCategory == o.buildingCategory &&
         improvementType == o.improvementType && onlyForWonder == o.onlyForWonder &&
         onlyInCapital == o.onlyInCapital && production == o.production && gold == o.gold &&
         search == o.search && culture == o.culture && food == o.food && happy == o.happy &&
         power == o.power && defense == o.defense && hp == o.hp && move == o.move &&
         visibility == o.visibility && attackRange == o.attackRange && growth == o.growth &&
         value == o.value && productionIsPercent == o.productionIsPercent &&
         goldIsPercent == o.goldIsPercent && searchIsPercent == o.searchIsPercent &&
         cultureIsPercent == o.cultureIsPercent && happyIsPercent == o.happyIsPercent &&
         foodIsPercent == o.foodIsPercent && powerIsPercent == o.powerIsPercent &&
         defenseIsPercent == o.defenseIsPercent && hpIsPercent == o.hpIsPercent &&
         growthIsPercent == o.growthIsPercent && valueIsPercent == o.valueIsPercent;
}

// Every field listed here is written even when it is zero or false, so the record does not depend
// on the reader's defaults for them.
std::string CivilizationAbility::ToJson() const {
  Codec::RecordWriter w;
  w.BeginObject();
  w.Field("ability", ToInt(ability));
  w.Field("production", production);
  w.Field("gold", gold);
  w.Field("search", search);
  w.Field("culture", culture);
  w.Field("food", food);
  w.Field("happy", happy);
  w.Field("power", power);
  w.Field("defense", defense);
  w.Field("hp", hp);
  w.Field("move", move);
  w.Field("visibility", visibility);
  w.Field("attackRange", attackRange);
  w.Field("growth", growth);
  w.Field("value", value);
  // A leading p marks the percent flag of the number with the same name: production 15 with
  // pproduction true means 15 percent. The numbers move, visibility and attackRange have no such
  // flag.
  w.Field("pproduction", productionIsPercent);
  w.Field("pgold", goldIsPercent);
  w.Field("psearch", searchIsPercent);
  w.Field("pculture", cultureIsPercent);
  w.Field("phappy", happyIsPercent);
  w.Field("pfood", foodIsPercent);
  w.Field("ppower", powerIsPercent);
  w.Field("pdefense", defenseIsPercent);
  w.Field("php", hpIsPercent);
  w.Field("pgrowth", growthIsPercent);
  w.Field("pvalue", valueIsPercent);
  // Enumerations travel as their numbers, so renumbering one changes the meaning of records
  // already written.
  w.Field("unitType", ToInt(unitType));
  w.Field("unitCategory", ToInt(unitCategory));
  w.Field("unitDimension", ToInt(unitDimension));
  w.Field("unitCombat", ToInt(unitCombatType));
  w.Field("buildingType", ToInt(buildingType));
  w.Field("buildingCategory", ToInt(buildingCategory));
  w.Field("improvementType", ToInt(improvementType));
  w.EndObject();
  return w.Take();
}

// Starts from a default ability and overwrites what the record names; a missing key keeps its
// default and an unknown key is passed over.
std::shared_ptr<CivilizationAbility> CivilizationAbility::FromJson(const Codec::JsonValue& json) {
  auto a = std::make_shared<CivilizationAbility>();
  detail::ForEachProperty(json, [&](const std::string& k, const Codec::JsonValue& v) {
    // Keys are compared whole, so "power" and "ppower" cannot be confused whatever their order in
    // the chain.
    if (k == "ability") a->ability = ReadEnumNumber<CivilizationAbilityEnum>(v, k);
    else if (k == "production") a->production = Bonus(v, k);
    else if (k == "gold") a->gold = Bonus(v, k);
    else if (k == "search") a->search = Bonus(v, k);
    else if (k == "culture") a->culture = Bonus(v, k);
    else if (k == "food") a->food = Bonus(v, k);
    else if (k == "happy") a->happy = Bonus(v, k);
    else if (k == "power") a->power = Bonus(v, k);
    else if (k == "defense") a->defense = Bonus(v, k);
    else if (k == "hp") a->hp = Bonus(v, k);
    else if (k == "move") a->move = Bonus(v, k);
    else if (k == "visibility") a->visibility = Bonus(v, k);
    else if (k == "attackRange") a->attackRange = Bonus(v, k);
    else if (k == "growth") a->growth = Bonus(v, k);
    else if (k == "value") a->value = Bonus(v, k);
    else if (k == "pproduction") a->productionIsPercent = v.AsBool();
    else if (k == "pgold") a->goldIsPercent = v.AsBool();
    else if (k == "psearch") a->searchIsPercent = v.AsBool();
    else if (k == "pculture") a->cultureIsPercent = v.AsBool();
    else if (k == "phappy") a->happyIsPercent = v.AsBool();
    else if (k == "pfood") a->foodIsPercent = v.AsBool();
    else if (k == "ppower") a->powerIsPercent = v.AsBool();
    else if (k == "pdefense") a->defenseIsPercent = v.AsBool();
    else if (k == "php") a->hpIsPercent = v.AsBool();
    else if (k == "pgrowth") a->growthIsPercent = v.AsBool();
    else if (k == "pvalue") a->valueIsPercent = v.AsBool();
    else if (k == "unitType") a->unitType = ReadEnumNumber<UnitTypeEnum>(v, k);
    else if (k == "unitCategory") a->unitCategory = ReadEnumNumber<UnitCategoryEnum>(v, k);
    else if (k == "unitDimension") a->unitDimension = ReadEnumNumber<UnitDimensionEnum>(v, k);
    else if (k == "unitCombat") a->unitCombatType = ReadEnumNumber<UnitCombatTypeEnum>(v, k);
    else if (k == "buildingType") a->buildingType = ReadEnumNumber<BuildingTypeEnum>(v, k);
    else if (k == "buildingCategory") a->buildingCategory = ReadEnumNumber<BuildingCategoryEnum>(v, k);
    else if (k == "improvementType") a->improvementType = ReadEnumNumber<TerrainImprovementTypeEnum>(v, k);
  });
  return a;
}

// Flags are spelled out here, as in "powerIsPercent", unlike the short "ppower" of a
// civilization's ability, so the two kinds of record cannot be read by each other's reader.
std::string UnitAbility::ToJson() const {
  Codec::RecordWriter w;
  w.BeginObject();
  w.Field("type", ToInt(type));
  w.Field("againstUnitType", ToInt(againstUnitType));
  w.Field("againstUnitDimension", ToInt(againstUnitDimension));
  w.Field("againstCombatType", ToInt(againstCombatType));
  w.Field("againstCategory", ToInt(againstCategory));
  w.Field("power", power);
  w.Field("defense", defense);
  w.Field("hp", hp);
  w.Field("mp", mp);
  w.Field("visibilityRange", visibilityRange);
  w.Field("attackRange", attackRange);
  w.Field("powerIsPercent", powerIsPercent);
  w.Field("defenseIsPercent", defenseIsPercent);
  w.Field("hpIsPercent", hpIsPercent);
  w.Field("mpIsPercent", mpIsPercent);
  w.Field("value", value);
  // FromJson looks for the text of this key, not for the member's name; the key has to stay the
  // same on both sides.
  w.Field("valueIsPercent", valueIsPerent);
  w.EndObject();
  return w.Take();
}

// Uses the same limits and enumeration checks as the civilization abilities, and likewise leaves
// defaults for keys that are missing.
std::shared_ptr<UnitAbility> UnitAbility::FromJson(const Codec::JsonValue& json) {
  auto a = std::make_shared<UnitAbility>();
  detail::ForEachProperty(json, [&](const std::string& k, const Codec::JsonValue& v) {
    if (k == "type") a->type = ReadEnumNumber<UnitAbilityTypeEnum>(v, k);
    else if (k == "againstUnitType") a->againstUnitType = ReadEnumNumber<UnitTypeEnum>(v, k);
    else if (k == "againstUnitDimension") a->againstUnitDimension = ReadEnumNumber<UnitDimensionEnum>(v, k);
    else if (k == "againstCombatType") a->againstCombatType = ReadEnumNumber<UnitCombatTypeEnum>(v, k);
    else if (k == "againstCategory") a->againstCategory = ReadEnumNumber<UnitCategoryEnum>(v, k);
    else if (k == "power") a->power = Bonus(v, k);
    else if (k == "defense") a->defense = Bonus(v, k);
    else if (k == "hp") a->hp = Bonus(v, k);
    else if (k == "mp") a->mp = Bonus(v, k);
    else if (k == "visibilityRange") a->visibilityRange = Bonus(v, k);
    else if (k == "attackRange") a->attackRange = Bonus(v, k);
    else if (k == "powerIsPercent") a->powerIsPercent = v.AsBool();
    else if (k == "defenseIsPercent") a->defenseIsPercent = v.AsBool();
    else if (k == "hpIsPercent") a->hpIsPercent = v.AsBool();
    else if (k == "mpIsPercent") a->mpIsPercent = v.AsBool();
    else if (k == "value") a->value = Bonus(v, k);
    else if (k == "valueIsPercent") a->valueIsPerent = v.AsBool();
  });
  return a;
}

// Ignores the numbers and percent flags: 10 power and 25 power against the same unit type are one
// subtype, while a change in any of the four filters makes another.
bool UnitAbility::IsSameSubType(const UnitAbility& o) const {
  return type == o.type && againstUnitType == o.againstUnitType &&
         againstUnitDimension == o.againstUnitDimension &&
         againstCombatType == o.againstCombatType && againstCategory == o.againstCategory;
}

bool UnitAbility::IsLessPowerfulThan(const UnitAbility& o) const {
  // Abilities of different kinds have no order between them, whatever their numbers.
  if (type != o.type) return false;
  switch (type) {
    case UnitAbilityTypeEnum::BaseBonus:
    case UnitAbilityTypeEnum::BonusAgainstUnitType:
      // Filters and percent flags must match first, since 10 percent and 10 points cannot be
      // ranked. Then both power and defense must be at least o's: 20 and 5 against 10 and 10 gives
      // false whichever of the two is asked. Equal numbers give true.
      return againstUnitType == o.againstUnitType &&
             againstUnitDimension == o.againstUnitDimension &&
             againstCombatType == o.againstCombatType && againstCategory == o.againstCategory &&
             powerIsPercent == o.powerIsPercent && defenseIsPercent == o.defenseIsPercent &&
             power >= o.power && defense >= o.defense;
    case UnitAbilityTypeEnum::Interception:
    case UnitAbilityTypeEnum::Evasion:
      // These two kinds are ranked by value alone; the filters, power and defense play no part.
      return value >= o.value;
    // Any other kind is left unranked, so a new kind answers false until it is given a case here.
    default:
      return false;
  }
}

}  // namespace Kelvarin::Game
