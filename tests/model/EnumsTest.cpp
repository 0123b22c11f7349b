/*
 * Checks the lookups between enum values, their names and their numbers, which rest on one table
 * per enum type. The first three tests try single lookups: hits, misses that yield an empty
 * result, and an alias. The last test walks ten whole tables through ExpectUniqueTable, because a
 * lookup is no better than the entries behind it. The tests share no state and can run in any
 * order.
 */
#include "model/enums/BuildingEnums.h"
#include "model/enums/CivilizationEnums.h"
#include "model/enums/MapEnums.h"
#include "model/enums/NotificationEnums.h"
#include "model/enums/ResourceEnums.h"
#include "model/enums/TechnologyEnums.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitTypeEnums.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace Kelvarin;
using Game::BuildingTypeEnum;
using Game::UnitTypeEnum;
using Hex::HexBiomeEnum;

TEST(Enums, NamesAndNumbersRoundTrip) {
  EXPECT_EQ(EnumName(HexBiomeEnum::None), "None");
  EXPECT_EQ(ParseEnum<HexBiomeEnum>("Snow"), HexBiomeEnum::Snow);
  EXPECT_EQ(ParseEnum<UnitTypeEnum>("DroneWorker"), UnitTypeEnum::DroneWorker);
  EXPECT_EQ(EnumFromInt<BuildingTypeEnum>(133), BuildingTypeEnum::EnergyModule);
  EXPECT_EQ(ToInt(Game::TechnologyTypeEnum::Vertical_Farming), 81);
}

TEST(Enums, UnknownNamesAndNumbersFailCleanly) {
  EXPECT_FALSE(ParseEnum<HexBiomeEnum>("snow"));  // names are case-sensitive
  EXPECT_FALSE(ParseEnum<HexBiomeEnum>(""));
  EXPECT_FALSE(ParseEnum<UnitTypeEnum>("Granary"));
  EXPECT_FALSE(EnumFromInt<HexBiomeEnum>(14));
  EXPECT_FALSE(EnumFromInt<HexBiomeEnum>(-1));
  // The cast makes a value with no table entry; its name comes back as an empty string instead of
  // as an error.
  EXPECT_EQ(EnumName(static_cast<HexBiomeEnum>(99)), "");
}

TEST(Enums, AliasSharesTheNumberButNotTheName) {
  EXPECT_EQ(BuildingTypeEnum::ChichenItza, BuildingTypeEnum::HagiaSofia);
  // A value carries its number, not the name it was written with, so the reverse lookup gives the
  // one name that the table holds for that number.
  EXPECT_EQ(EnumName(BuildingTypeEnum::ChichenItza), "HagiaSofia");
  EXPECT_FALSE(ParseEnum<BuildingTypeEnum>("ChichenItza"));
}

// A table with a repeated name or number would make a saved number read back as
// another value; check every table the data files and saved games go through.
template <class E>
void ExpectUniqueTable() {
  std::set<int> numbers;
  std::set<std::string> names;
  // Starting at -1 lets a first entry numbered 0 pass while a negative number fails.
  int previous = -1;
  for (const auto& entry : EnumTraits<E>::Entries()) {
    EXPECT_TRUE(numbers.insert(ToInt(entry.value)).second) << EnumTraits<E>::typeName;
    EXPECT_TRUE(names.insert(std::string(entry.name)).second) << EnumTraits<E>::typeName;
    EXPECT_GT(ToInt(entry.value), previous) << EnumTraits<E>::typeName << " " << entry.name;
    previous = ToInt(entry.value);
  }
}

TEST(Enums, TablesHaveUniqueNamesAndNumbersInOrder) {
  ExpectUniqueTable<HexBiomeEnum>();
  ExpectUniqueTable<UnitTypeEnum>();
  ExpectUniqueTable<BuildingTypeEnum>();
  ExpectUniqueTable<Game::TechnologyTypeEnum>();
  ExpectUniqueTable<Game::ResourceTypeEnum>();
  ExpectUniqueTable<Game::IconTypeEnum>();
  ExpectUniqueTable<Game::CivilizationEnum>();
  ExpectUniqueTable<Game::UnitPromotionEnum>();
  ExpectUniqueTable<Game::TerrainImprovementTypeEnum>();
  ExpectUniqueTable<Game::CivilizationAbilityEnum>();
}
