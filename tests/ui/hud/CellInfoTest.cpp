// The cell information panel over the small game: what a double tap on a cell shows,
// its unit rows and the army button.
#include <gtest/gtest.h>

#include "model/cities/CellYields.h"
#include "model/party/Player.h"
#include "model/rules/GameData.h"
#include "model/rules/Records.h"
#include "tests/ui/hud/ChooserFixture.h"
#include "ui/hud/ChooserFigures.h"
#include "ui/hud/UIUnit.h"
#include "ui/hud/UIUnitActions.h"
#include "model/enums/MapEnums.h"
#include "model/enums/ResourceEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::UI {
namespace {

using Game::UnitTypeEnum;
using Hex::HexBiomeEnum;
using Hex::HexCell;

// Drives the cell panel as a player would: a test prepares a cell, double taps it through the tap
// handler, lets one frame pass and compares the panel with the model's own answers. Expected names
// and yields are computed from the rules and the user, so the checks follow the game's data, with
// a few literal names as a cross-check. The tests change the cell and the user's limits or
// resources before tapping, and tap again after a change. The army button and the unit rows lead
// on to the builder, the unit card and the order bar.
struct CellInfo : Testing::ChooserFixture {
  const Game::GameData& Rules() { return *Game::GameData::instance; }
  // Falls back to the key where a biome has no translation, so a missing text still gives a name
  // to compare.
  std::string BiomeName(const HexCell& c) { return Utils::TranslationManager::GetTranslationOrKey(Rules().GetTerrainResources(c.biome)->name); }
  // The four yields as the model gives them to the user.
  std::vector<std::string> YieldsOf(const HexCell& c) {
    // The call fills these four by reference. Their order, food, production, gold, research, must
    // match the one in Shown, as the two lists are compared element by element.
    int food = 0, production = 0, gold = 0, research = 0;
    Hex::GetResourceProduction(c, food, production, gold, research, User());
    return {std::to_string(food), std::to_string(production), std::to_string(gold), std::to_string(research)};
  }
  static std::vector<std::string> Shown(const CellInfoTexts& t) { return {t.food, t.production, t.gold, t.research}; }
  // Any land cell that no one holds or stands on.
  HexCell* Free() {
    return FindCell([](const HexCell& c) { return !c.IsUnderwater() && Empty(c) && c.elevation < 3 && !c.territory; });
  }
  // The asserts return from this helper only, so after a failure the calling test still goes on to
  // its own checks.
  void DoubleTap(HexCell& c) {
    taps->CellDoubleTapped(c);
    engine->Frame();
    ASSERT_TRUE(panels.cellInfo->IsShown());
    ASSERT_EQ(panels.cellInfo->ShownCell(), &c);
  }
};

TEST_F(CellInfo, WhatTheCellIsAndYieldsForTheUser) {
  HexCell* land = Inland();
  HexCell* sea = FindCell([](const HexCell& c) { return c.biome == HexBiomeEnum::Ocean && Empty(c); });
  ASSERT_TRUE(land && sea);
  // The inland cell is still empty and unclaimed at this point, so it has to be excluded by
  // address or the search could return it again.
  HexCell* cityCell = FindCell([&](const HexCell& c) { return &c != land && !c.IsUnderwater() && Empty(c) && !c.territory; });
  ASSERT_TRUE(cityCell);
  CityOn(User(), *cityCell);
  // Cells already claimed by the user's city are passed over, and the index keeps the rival's
  // centre well after the inland cell: with land at 25, the first candidate is 66.
  HexCell* rivalCentre = FindCell([&](const HexCell& c) { return !c.IsUnderwater() && Empty(c) && !c.territory && c.index > land->index + 40; });
  ASSERT_TRUE(rivalCentre);
  CityOn(Rival(), *rivalCentre);
  // Can be found only once the rival's city has claimed its territory. The centre itself is left
  // out, so this case is plain foreign land.
  HexCell* foreign = FindCell([&](const HexCell& c) { return c.territory && c.territory->player == &Rival() && !c.city; });
  ASSERT_TRUE(foreign);

  for (HexCell* c : {land, sea, cityCell, foreign}) {
    SCOPED_TRACE(BiomeName(*c) + " cell " + std::to_string(c->index));
    DoubleTap(*c);
    const CellInfoTexts& t = panels.cellInfo->Texts();
    EXPECT_EQ(TextAt("CellInfo/Biome/Name"), BiomeName(*c));
    EXPECT_EQ(t.biomeIcon, Rules().GetTerrainResources(c->biome)->icon);
    EXPECT_EQ(Shown(t), YieldsOf(*c));
    EXPECT_EQ(TextAt("CellInfo/Yields/Food/Value"), t.food);
    EXPECT_EQ(TextAt("CellInfo/Yields/Research/Value"), t.research);
    // The model is asked for the resource as this user sees it, so one he does not have must leave
    // the icon off.
    EXPECT_EQ(Find("CellInfo/Details/Resource/Icon").ActiveSelf(), c->GetResourceType(User()) != nullptr);
    EXPECT_FALSE(Find("CellInfo/Units").ActiveSelf()) << "no unit stands there";
  }
  // Tapped again because the loop ended on another cell. The literal name also shows that a real
  // translation appears, which a comparison with BiomeName alone would not.
  DoubleTap(*sea);
  EXPECT_EQ(TextAt("CellInfo/Biome/Name"), "Ocean");
  // The city's centre yields more for its owner than the bare biome.
  EXPECT_NE(YieldsOf(*cityCell), (std::vector<std::string>{"0", "0", "0", "0"}));
}

TEST_F(CellInfo, AResourceOnlyWhenTheUserHasItAndTheImprovementAndRoad) {
  HexCell* cell = Inland();
  ASSERT_TRUE(cell);
  const Game::ResourceType* wheat = Rules().GetResourceType(Game::ResourceTypeEnum::Wheat);
  cell->SetResourceType(wheat);
  // Removes wheat if the user happens to have it and does nothing otherwise, so the first half
  // does not depend on what he starts with.
  std::erase(User().availableResources, wheat);
  DoubleTap(*cell);
  EXPECT_EQ(panels.cellInfo->Texts().resource, "");
  EXPECT_FALSE(Find("CellInfo/Details/Resource/Icon").ActiveSelf());

  User().availableResources.push_back(wheat);
  cell->improvementType = Rules().GetTerrainImprovementType(Game::TerrainImprovementTypeEnum::Farm);
  // Roads are set as the cell's urban type, apart from the farm, so both can be on one cell and
  // fill separate lines of the panel.
  cell->SetUrbanType(Rules().GetUrbanImprovementType(Game::UrbanImprovementTypeEnum::Roads));
  DoubleTap(*cell);
  EXPECT_EQ(TextAt("CellInfo/Details/Resource/Name"), "Wheat");
  EXPECT_EQ(panels.cellInfo->Texts().resourceIcon, wheat->icon);
  EXPECT_TRUE(Find("CellInfo/Details/Resource/Icon").ActiveSelf());
  EXPECT_EQ(TextAt("CellInfo/Details/Improvement/Name"), "Farm");
  EXPECT_TRUE(Find("CellInfo/Details/Improvement/Icon").ActiveSelf());
  EXPECT_EQ(TextAt("CellInfo/Details/Road/Name"), "Roads");
  EXPECT_TRUE(Find("CellInfo/Details/Road/Icon").ActiveSelf());
}

TEST_F(CellInfo, TheArmyButtonOnlyForTwoOfTheUsersUnitsThatMayMerge) {
  struct Case {
    const char* what;
    bool foreignFirst;
    // The number of the user's own warriors and the value given to his maxArmySize; a foreign unit
    // comes on top of the first.
    int warriors, limit;
    bool pressable;
  };
  const Case cases[] = {
      {"two warriors, a limit of 2", false, 2, 2, true},
      {"two warriors, a limit of 1", false, 2, 1, false},
      {"a foreign unit first", true, 2, 2, false},
      {"one warrior", false, 1, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Units from earlier cases stay on the map, so a new unoccupied cell is taken each time.
    HexCell* cell = Free();
    ASSERT_TRUE(cell);
    // Placed before the user's warriors so that it comes first on the cell. This case has the same
    // two warriors and limit of 2 as the pressable one, so the foreign unit alone makes the
    // difference.
    if (c.foreignFirst) Place(UnitTypeEnum::Warrior, Rival(), *cell);
    for (int i = 0; i < c.warriors; ++i) Place(UnitTypeEnum::Warrior, User(), *cell);
    User().maxArmySize = c.limit;
    DoubleTap(*cell);
    EXPECT_TRUE(Find("CellInfo/Units").ActiveSelf());
    EXPECT_EQ(panels.cellInfo->Rows().size(), cell->units.size()) << "foreign units have rows too";
    EXPECT_EQ(Pressable("CellInfo/Units/Army"), c.pressable);
    // Closed so that the next case's tap has to open the panel again for DoubleTap's check to
    // pass.
    panels.cellInfo->Hide();
  }
}

TEST_F(CellInfo, TheArmyButtonOpensTheBuilderAndARowSelectsItsUnit) {
  HexCell* cell = Inland();
  ASSERT_TRUE(cell);
  // Placement order sets the row order used below: this warrior is row 0, the second warrior row 1
  // and the foreign spearman row 2.
  Game::Unit& mine = Place(UnitTypeEnum::Warrior, User(), *cell);
  Place(UnitTypeEnum::Warrior, User(), *cell);
  Game::Unit& foreign = Place(UnitTypeEnum::Spearman, Rival(), *cell);
  User().maxArmySize = 2;
  DoubleTap(*cell);
  ASSERT_EQ(panels.cellInfo->Rows().size(), 3u);
  EXPECT_EQ(TextAt("CellInfo/Units/List/Viewport/Content/Row/Name"), "Warrior");
  Click("CellInfo/Units/Army");
  ASSERT_TRUE(panels.army->IsShown());
  // Three units stand on the cell, but the rival's spearman is left out of the builder.
  EXPECT_EQ(panels.army->LeftRows().size(), 2u) << "the user's units that may join";
  EXPECT_FALSE(panels.army->LeftSelected()) << "nothing picked from the cell panel";
  EXPECT_TRUE(panels.cellInfo->IsShown());
  Picture(*panels.cellInfo);
  panels.army->Hide();

  ClickOn(panels.cellInfo->Rows()[2]);
  EXPECT_FALSE(panels.cellInfo->IsShown());
  EXPECT_EQ(Selected(), &foreign);
  EXPECT_TRUE(panels.card->IsShown());
  EXPECT_FALSE(panels.bar->IsShown()) << "no orders for a foreign unit";

  // Picking a row closed the panel, so it is opened again and its rows are fetched anew before the
  // next click.
  DoubleTap(*cell);
  ClickOn(panels.cellInfo->Rows()[0]);
  EXPECT_EQ(Selected(), &mine);
  EXPECT_TRUE(panels.bar->IsShown());
}

}  // namespace
}  // namespace Kelvarin::UI
