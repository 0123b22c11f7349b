/*
 * Reads the tiny fixture catalogue and checks what the lookups of GameData return. Lookups hand
 * out pointers into the catalogue, with null for a key that is not there, so cases assert on the
 * pointer before they use a record. Some cases change the catalogue after reading it, by adding
 * records or setting a rarity, and look again to see which record or total results.
 */
#include "model/rules/GameData.h"

#include <gtest/gtest.h>

#include "model/rules/RulesLoader.h"
#include "model/rules/RulesValidator.h"
#include "tests/model/rules/RulesTestUtil.h"
#include "model/enums/MapEnums.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/ResourceEnums.h"
#include "model/enums/TechnologyEnums.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitTypeEnums.h"

using namespace Kelvarin;
using namespace Kelvarin::Game;
using Hex::HexBiomeEnum;

namespace {

std::shared_ptr<GameData> Tiny() { return ReadGameData(RulesTest::TinyFolder()); }

}  // namespace

TEST(GameData, TinyFixtureReadsAndValidates) {
  auto data = Tiny();
  // The check for records the code relies on is switched off, since the tiny fixture holds only a
  // few types and would fail it.
  EXPECT_TRUE(ValidateGameData(*data, {.requireCodeIds = false}).empty());
  EXPECT_EQ(data->unitTypes.size(), 3u);
  EXPECT_EQ(data->armySize3Mat, "Materials/Army3");

  const UnitType* warrior = data->GetUnitType(UnitTypeEnum::Warrior);
  ASSERT_NE(warrior, nullptr);
  EXPECT_EQ(warrior->unitUpgrade, UnitTypeEnum::Spearman);
  EXPECT_FLOAT_EQ(warrior->moveSpeed, 1.5f);
  ASSERT_EQ(warrior->abilities.size(), 1u);
  EXPECT_EQ(warrior->abilities[0]->type, UnitAbilityTypeEnum::BaseBonus);
  EXPECT_TRUE(warrior->abilities[0]->defenseIsPercent);

  const TechnologyType* pottery = data->GetTechnology(TechnologyTypeEnum::Pottery);
  ASSERT_NE(pottery, nullptr);
  EXPECT_EQ(pottery->techTreePos, Engine::Vec2(1, 0));
  EXPECT_EQ(pottery->requiredTechs, std::vector{TechnologyTypeEnum::Agriculture});

  // A resource's improvement takes what the data leaves out from the improvement record.
  const ResourceType* wheat = data->GetResourceType(ResourceTypeEnum::Wheat);
  ASSERT_EQ(wheat->improvements.size(), 1u);
  EXPECT_EQ(wheat->improvements[0].icon, "Icons/Farm");
  EXPECT_EQ(wheat->improvements[0].food, 1);
}

TEST(GameData, LookupsFindTheFirstMatchOrNothing) {
  auto data = Tiny();
  EXPECT_EQ(data->GetResourceType(ResourceTypeEnum::None), nullptr);
  EXPECT_EQ(data->GetUnitType(UnitTypeEnum::Carrier), nullptr);
  EXPECT_EQ(data->GetTerrainResources(HexBiomeEnum::Desert), nullptr);
  EXPECT_NE(data->GetTerrainResources(HexBiomeEnum::Plain), nullptr);

  // Two records with the same key: the earlier one wins.
  data->unitTypes.push_back(data->unitTypes[0]);
  data->unitTypes.back().name = "Later";
  // The copied record is the Settler, so its key now occurs twice and the name tells which of the
  // two was found.
  EXPECT_EQ(data->GetUnitType(UnitTypeEnum::Settler)->name, "Settler");
  // With a record for None, None is found like any other key.
  ResourceType nothing;
  nothing.name = "Nothing";
  data->resourceTypes.push_back(nothing);
  ASSERT_NE(data->GetResourceType(ResourceTypeEnum::None), nullptr);
  EXPECT_EQ(data->GetResourceType(ResourceTypeEnum::None)->name, "Nothing");
}

TEST(GameData, RankingsByIndexAndCountriesByExactName) {
  auto data = Tiny();
  EXPECT_EQ(data->GetRanking(0)->icon, "Ranks/0");
  EXPECT_EQ(data->GetRanking(2)->icon, "Ranks/2");
  // Rankings are found by position. The fixture has them at 0 to 2, so 3 is the first index past
  // the end.
  EXPECT_EQ(data->GetRanking(3), nullptr);
  EXPECT_EQ(data->GetRanking(-1), nullptr);

  EXPECT_NE(data->GetCountry("FR"), nullptr);
  EXPECT_EQ(data->GetCountry("fr"), nullptr);
  EXPECT_NE(data->GetCountry("de"), nullptr);
  // Country names are matched letter for letter: the fixture holds FR in capitals and de in small
  // letters, and the other spelling of each finds nothing.
  EXPECT_EQ(data->GetCountry("DE"), nullptr);
  EXPECT_EQ(data->GetCountry(""), nullptr);
}

TEST(GameData, EraCitySizeStages) {
  auto data = Tiny();
  const Era* era = data->GetEra(EraEnum::Ancient);
  ASSERT_NE(era, nullptr);
  struct Case { int size; int stage; };
  // Sizes 0 to 3 fall in the first stage, 4 to 7 in the second and 8 upwards in the last.
  // Comparing addresses shows that the result points into the era's own list.
  for (Case c : {Case{0, 0}, Case{1, 0}, Case{3, 0}, Case{4, 1}, Case{5, 1}, Case{7, 1}, Case{8, 2}, Case{20, 2}}) {
    EXPECT_EQ(era->GetCitySize(c.size), &era->citySizes[c.stage]) << "size " << c.size;
  }
  // An era without stages has nothing to point to and returns null.
  EXPECT_EQ(Era{}.GetCitySize(3), nullptr);
}

TEST(GameData, ImprovementCopyIsIndependent) {
  auto data = Tiny();
  const TerrainImprovementType* farm = data->GetTerrainImprovementType(TerrainImprovementTypeEnum::Farm);
  auto copy = farm->GetCopy();
  copy->food += 5;
  EXPECT_EQ(farm->food, 1);
  EXPECT_EQ(copy->food, 6);
  EXPECT_EQ(copy->modelFile, farm->modelFile);
}

TEST(GameData, ChangedRaritiesRebuildTheRunningTotals) {
  auto data = Tiny();
  data->SetResourceRarity(ResourceTypeEnum::Wheat, 10);
  EXPECT_EQ(data->GetResourceType(ResourceTypeEnum::Wheat)->rarity, 10);
  // Totals are cumulative: the first resource contributes 10 and the second 40, which gives 10 and
  // 50.
  EXPECT_EQ(data->GetTerrainResources(HexBiomeEnum::Grassland)->resourceRarity, (std::vector{10, 50}));
  EXPECT_EQ(data->GetTerrainResources(HexBiomeEnum::Ocean)->resourceRarity, (std::vector{40}));
  EXPECT_TRUE(data->GetTerrainResources(HexBiomeEnum::Plain)->resourceRarity.empty());
  // The validator compares rarities with the running totals, so it would report lists left stale
  // by the change.
  EXPECT_TRUE(ValidateGameData(*data, {.requireCodeIds = false}).empty());
}
