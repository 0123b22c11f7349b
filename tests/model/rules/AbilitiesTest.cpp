/*
 * Exercises CivilizationAbility and UnitAbility as plain values. A record is filled in memory,
 * written by ToJson, parsed by ParseJson and rebuilt by FromJson, then compared with the one it
 * came from. What the text carries and what equality looks at are different sets of fields, so the
 * cases pin the fields that fall out of each. The last case pins which unit abilities can be
 * ranked against each other at all.
 */
#include "model/rules/Abilities.h"

#include <gtest/gtest.h>

#include "codec/Json.h"
#include "model/enums/BuildingEnums.h"
#include "model/enums/CivilizationEnums.h"
#include "model/enums/ResourceEnums.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitTypeEnums.h"

using namespace Kelvarin::Game;
using Kelvarin::Codec::ParseJson;

TEST(CivilizationAbility, JsonRoundTripKeepsAllButNameAndPlaceFlags) {
  CivilizationAbility a;
  a.name = "Builders";
  a.ability = CivilizationAbilityEnum::ConstructionBonus;
  a.buildingCategory = BuildingCategoryEnum::Culture;
  a.unitCombatType = UnitCombatTypeEnum::Ranged;
  a.production = 25;
  a.productionIsPercent = true;
  a.attackRange = 1;
  a.valueIsPercent = true;
  auto back = CivilizationAbility::FromJson(ParseJson(a.ToJson()));
  // Equality holds although the name was lost on the way, because IsEqual does not look at it.
  EXPECT_TRUE(back->IsEqual(a));
  EXPECT_EQ(back->name, "");

  a.onlyInCapital = true;
  back = CivilizationAbility::FromJson(ParseJson(a.ToJson()));
  EXPECT_FALSE(back->onlyInCapital);
  // The place flag is dropped by the round trip but still counts in IsEqual, so the copy differs
  // from its source.
  EXPECT_FALSE(back->IsEqual(a));
}

TEST(CivilizationAbility, EqualityResetAndEmptyJson) {
  CivilizationAbility a;
  a.ability = CivilizationAbilityEnum::CityBonus;
  a.improvementType = TerrainImprovementTypeEnum::Farm;
  a.food = 1;
  a.goldIsPercent = true;
  CivilizationAbility b = a;
  b.name = "other name";
  EXPECT_TRUE(a.IsEqual(b));
  b.happy = 1;
  EXPECT_FALSE(a.IsEqual(b));

  // The reset clears the amount, food going from 1 to 0, while the kind, the filter and the
  // percent flag stay.
  a.ResetValues();
  EXPECT_EQ(a.food, 0);
  EXPECT_EQ(a.ability, CivilizationAbilityEnum::CityBonus);
  EXPECT_EQ(a.improvementType, TerrainImprovementTypeEnum::Farm);
  EXPECT_TRUE(a.goldIsPercent);

  auto empty = CivilizationAbility::FromJson(ParseJson("{}"));
  EXPECT_TRUE(empty->IsEqual(CivilizationAbility{}));
}

TEST(CivilizationAbility, WritesTheRecordForm) {
  CivilizationAbility a;
  a.ability = CivilizationAbilityEnum::CustomStartWithMoreGold;
  a.gold = 20;
  const std::string json = a.ToJson();
  // Searching backwards from position 0 can only match at the start, so a result of 0 means the
  // text begins with this prefix. That pins the key order and the numeric form of enumerators.
  EXPECT_EQ(json.rfind("{'ability':21,'production':0,'gold':20,", 0), 0u) << json;
  EXPECT_NE(json.find("'pproduction':'False'"), std::string::npos);
  EXPECT_NE(json.find("'unitCombat':0,"), std::string::npos);
}

TEST(UnitAbility, JsonRoundTripAndEmptyObject) {
  UnitAbility a;
  a.name = "Sharp";
  a.type = UnitAbilityTypeEnum::BonusAgainstUnitType;
  a.againstUnitType = UnitTypeEnum::Knight;
  a.againstCategory = UnitCategoryEnum::Mounted;
  a.power = 50;
  a.powerIsPercent = true;
  a.mp = 10;
  a.value = 3;
  a.valueIsPerent = true;
  const std::string json = a.ToJson();
  EXPECT_NE(json.find("'valueIsPercent':'True'"), std::string::npos) << json;
  auto back = UnitAbility::FromJson(ParseJson(json));
  EXPECT_EQ(back->name, "");
  back->name = a.name;
  EXPECT_EQ(back->ToJson(), json);
  EXPECT_TRUE(back->IsSameSubType(a));

  auto empty = UnitAbility::FromJson(ParseJson("{'unknown':1}"));
  EXPECT_EQ(empty->type, UnitAbilityTypeEnum::None);
  EXPECT_EQ(empty->power, 0);
}

TEST(UnitAbility, StrengthComparison) {
  UnitAbility i30, j30, i10;
  i30.type = j30.type = i10.type = UnitAbilityTypeEnum::Interception;
  i30.value = j30.value = 30;
  i10.value = 10;
  EXPECT_TRUE(i30.IsLessPowerfulThan(j30));
  EXPECT_TRUE(j30.IsLessPowerfulThan(i30));
  EXPECT_TRUE(i30.IsLessPowerfulThan(i10));
  EXPECT_FALSE(i10.IsLessPowerfulThan(i30));

  UnitAbility flat, percent;
  flat.type = percent.type = UnitAbilityTypeEnum::BaseBonus;
  flat.power = percent.power = 10;
  percent.powerIsPercent = true;
  // A flat 10 and 10 percent share a subtype but have no common scale, so neither ranks below the
  // other.
  EXPECT_FALSE(flat.IsLessPowerfulThan(percent));
  EXPECT_FALSE(percent.IsLessPowerfulThan(flat));
  EXPECT_TRUE(flat.IsSameSubType(percent));

  UnitAbility heal;
  heal.type = UnitAbilityTypeEnum::Heal;
  EXPECT_FALSE(heal.IsLessPowerfulThan(heal));
  // Abilities of different types are not ranked either.
  EXPECT_FALSE(heal.IsLessPowerfulThan(i30));
}
