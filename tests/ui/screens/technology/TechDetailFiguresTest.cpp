// The figures of the technology detail's unit and building rows, without widgets, over
// the shipped rules with a few records changed.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <optional>

#include "model/rules/GameData.h"
#include "model/rules/Records.h"
#include "model/rules/RulesLoader.h"
#include "ui/screens/technology/TechDetailFigures.h"
#include "model/enums/BuildingEnums.h"
#include "model/enums/ResourceEnums.h"
#include "model/enums/SpaceEnums.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitDimensionEnums.h"

namespace Kelvarin::UI {
namespace {

using Game::BuildingTypeEnum;
using Game::ResourceTypeEnum;
using Game::TerrainImprovementTypeEnum;

// The rules are loaded on the first call and kept in a static for the rest of the run, so every
// test in this file reads the same object. It is handed out as const: a test that needs other
// figures fills in its own record instead of changing the shared one.
const Game::GameData& Shipped() {
  static const std::shared_ptr<Game::GameData> rules =
      Game::LoadGameData(std::filesystem::path(VDN_SOURCE_DIR) / "data" / "rules");
  return *rules;
}

// The text is built from up to three parts in a fixed order. A building is followed by ";", the
// resources are joined by "," and closed by one ";", and the improvement ends the text with no
// mark after it. Barracks, Iron and Mine give "Requirements:Barracks;Iron;Mine"; a part that is
// not needed leaves no stray separator.
TEST(TechDetailFigures, TheRequirementsReadBuildingResourcesAndImprovementWithoutBlanks) {
  struct Case {
    const char* what;
    BuildingTypeEnum building;
    std::vector<ResourceTypeEnum> resources;
    TerrainImprovementTypeEnum improvement;
    // No text and an empty text are different results: with nothing required the value is nullopt,
    // not "Requirements:" with nothing behind it.
    std::optional<std::string> text;
  };
  const Case cases[] = {
      {"nothing needed: no text at all", BuildingTypeEnum::None, {}, TerrainImprovementTypeEnum::None, std::nullopt},
      {"a building and two resources", BuildingTypeEnum::Barracks, {ResourceTypeEnum::Iron, ResourceTypeEnum::Horse},
       TerrainImprovementTypeEnum::None, "Requirements:Barracks;Iron,Horse;"},
      {"one resource", BuildingTypeEnum::None, {ResourceTypeEnum::Iron}, TerrainImprovementTypeEnum::None,
       "Requirements:Iron;"},
      {"an improvement alone", BuildingTypeEnum::None, {}, TerrainImprovementTypeEnum::Mine, "Requirements:Mine"},
      {"all three", BuildingTypeEnum::Barracks, {ResourceTypeEnum::Iron}, TerrainImprovementTypeEnum::Mine,
       "Requirements:Barracks;Iron;Mine"},
  };
  for (const Case& c : cases) {
    Game::BuildingType b;
    b.buildingRequired = c.building;
    b.resourceRequired = c.resources;
    b.improvementRequired = c.improvement;
    EXPECT_EQ(RequirementsText(Shipped(), b), c.text) << c.what;
    // The row's figures must carry the same optional through unchanged, including the nullopt of
    // the first case.
    EXPECT_EQ(BuildingDetail(Shipped(), b).requirements, c.text) << c.what;
  }
}

TEST(TechDetailFigures, EachPercentFlagMarksItsOwnYieldAndSpyDefenceHasNone) {
  struct Flag {
    // A pointer to member lets one loop set a different flag of the record on each pass.
    bool Game::BuildingType::*flag;
    BuildingYield yield;
  };
  const Flag flags[] = {
      {&Game::BuildingType::goldIsPercent, BuildingYield::Gold},
      {&Game::BuildingType::searchIsPercent, BuildingYield::Search},
      {&Game::BuildingType::productionIsPercent, BuildingYield::Production},
      {&Game::BuildingType::foodIsPercent, BuildingYield::Food},
      {&Game::BuildingType::cultureIsPercent, BuildingYield::Culture},
      {&Game::BuildingType::defenseIsPercent, BuildingYield::Defense},
      {&Game::BuildingType::hpIsPercent, BuildingYield::HP},
      {&Game::BuildingType::happyIsPercent, BuildingYield::Happy},
  };
  Game::BuildingType b;
  // Every yield a different number, so a yield read from the wrong field shows.
  b.gold = 1, b.search = 2, b.production = 3, b.food = 4, b.culture = 5, b.defense = 6, b.hp = 7, b.happy = 8;
  // Spy defence has no entry in the flags above, so its "9" must stay bare on every pass of the
  // loop.
  b.spyDefense = 9;
  // The order here is the order of BuildingYield, since the loop below uses the enum's value as
  // the index into this array.
  const std::array<std::string, kBuildingYields> plain = {"1", "2", "3", "4", "5", "6", "7", "8", "9"};
  EXPECT_EQ(BuildingDetail(Shipped(), b).yields, plain);
  for (const Flag& f : flags) {
    // Each pass starts from a copy of the plain record, so exactly one flag is set at a time. With
    // the gold flag the expected row is "1%", "2", "3" and so on; comparing the whole array also
    // catches a flag that marks a second yield.
    Game::BuildingType one = b;
    one.*f.flag = true;
    std::array<std::string, kBuildingYields> expected = plain;
    expected[static_cast<std::size_t>(f.yield)] += "%";
    EXPECT_EQ(BuildingDetail(Shipped(), one).yields, expected) << static_cast<int>(f.yield);
  }
  // A negative yield keeps its sign in front of the number and the percent sign behind it, and a
  // zero is written out as "0" rather than left blank.
  EXPECT_EQ(YieldText(-10, true), "-10%");
  EXPECT_EQ(YieldText(0, false), "0");
}

TEST(TechDetailFigures, ABuildingsCategoryGivesItsIcon) {
  const struct {
    Game::BuildingCategoryEnum category;
    const char* icon;
  } categories[] = {
      {Game::BuildingCategoryEnum::Health, "Icons/UI/Health"},
      {Game::BuildingCategoryEnum::Culture, "Icons/UI/Culture"},
      {Game::BuildingCategoryEnum::Military, "Icons/UI/Military"},
      {Game::BuildingCategoryEnum::Marketing, "Icons/UI/Marketing"},
      {Game::BuildingCategoryEnum::Research, "Icons/UI/Research"},
      {Game::BuildingCategoryEnum::Manufacturing, "Icons/UI/Manufacturing"},
      {Game::BuildingCategoryEnum::None, ""},
  };
  for (const auto& c : categories) {
    Game::BuildingType b;
    b.category = c.category;
    // A building without a category gets an empty icon name, which a row can take as having no
    // picture to show.
    EXPECT_EQ(BuildingDetail(Shipped(), b).categoryIcon, c.icon) << static_cast<int>(c.category);
  }
}

TEST(TechDetailFigures, AUnitRowCostsItsBuyingPriceAndShowsItsDimensionAndWayOfFighting) {
  // The two icons are chosen independently of each other: Space has no dimension icon yet keeps
  // its Melee icon, while Air with no way of fighting keeps only its dimension icon.
  const struct {
    Game::UnitDimensionEnum dimension;
    Game::UnitCombatTypeEnum combat;
    const char* dimensionIcon;
    const char* combatIcon;
  } cases[] = {
      {Game::UnitDimensionEnum::Land, Game::UnitCombatTypeEnum::Melee, "Icons/UI/Land", "Icons/UI/Melee"},
      {Game::UnitDimensionEnum::Naval, Game::UnitCombatTypeEnum::Ranged, "Icons/UI/Naval", "Icons/UI/Ranged"},
      {Game::UnitDimensionEnum::Air, Game::UnitCombatTypeEnum::None, "Icons/UI/Air", ""},
      {Game::UnitDimensionEnum::Space, Game::UnitCombatTypeEnum::Melee, "", "Icons/UI/Melee"},
      {Game::UnitDimensionEnum::None, Game::UnitCombatTypeEnum::None, "", ""},
  };
  for (const auto& c : cases) {
    Game::UnitType u;
    u.dimension = c.dimension;
    u.combatType = c.combat;
    const UnitDetailFigures f = UnitDetail(Shipped(), u);
    EXPECT_EQ(f.dimensionIcon, c.dimensionIcon) << static_cast<int>(c.dimension);
    EXPECT_EQ(f.combatTypeIcon, c.combatIcon) << static_cast<int>(c.combat);
  }
  Game::UnitType u;
  // The figures all differ from one another, so one read from the wrong field shows. The cost is
  // the only one that is calculated: 25 points of construction times 4 gold gives "100".
  u.constructionCost = 25;
  u.power = 7;
  u.defense = 5;
  u.attackRange = 2;
  u.visibilityRange = 3;
  u.image = "Images/Units/Archer";
  u.icon = "Icons/Units/Archer";
  const UnitDetailFigures f = UnitDetail(Shipped(), u);
  EXPECT_EQ(f.cost, "100") << "four gold a point of construction";
  EXPECT_EQ(f.power, "7");
  EXPECT_EQ(f.defense, "5");
  EXPECT_EQ(f.attackRange, "2");
  EXPECT_EQ(f.visibility, "3");
  // The picture comes from the image field; the icon was set to another path above so that a
  // mix-up of the two would fail here.
  EXPECT_EQ(f.image, "Images/Units/Archer");
}

}  // namespace
}  // namespace Kelvarin::UI
