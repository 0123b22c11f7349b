// The army builder, the promotion chooser and the upgrade dialog over the small game,
// opened from the orders bar and driven through the event system.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "model/party/Player.h"
#include "model/rules/Abilities.h"
#include "model/rules/GameData.h"
#include "model/rules/Records.h"
#include "tests/ui/hud/ChooserFixture.h"
#include "ui/hud/ChooserFigures.h"
#include "world/Orders.h"
#include "model/enums/BuildingEnums.h"
#include "model/enums/MapEnums.h"
#include "model/enums/ResourceEnums.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitDimensionEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::UI {
namespace {

using Game::UnitActionEnum;
using Game::UnitTypeEnum;
using Hex::HexCell;

struct Army : Testing::ChooserFixture {
  HexCell* cell = nullptr;
  Game::Unit* a = nullptr;
  Game::Unit* b = nullptr;

  // The base SetUp comes first, as it makes the game that Inland and User rely on. A fatal failure
  // in here keeps the test body from running.
  void SetUp() override {
    ChooserFixture::SetUp();
    cell = Inland();
    ASSERT_TRUE(cell);
    User().maxArmySize = 3;
    // Both warriors stand on one cell because the builder lists the units of a cell. The first one
    // placed is the one a tap on the cell selects.
    a = &Place(UnitTypeEnum::Warrior, User(), *cell);
    b = &Place(UnitTypeEnum::Warrior, User(), *cell);
  }
  // Both return the panel's own lists by reference, so each call sees the rows as they are now.
  const std::vector<Engine::Handle<UIUnitInArmy>>& Left() { return panels.army->LeftRows(); }
  const std::vector<Engine::Handle<UIUnitInArmy>>& Right() { return panels.army->RightRows(); }
};

TEST_F(Army, MergingTwoWarriorsAddsThemUpAsTheArmyRulesCompute) {
  // Set by hand so that the sums below do not depend on the warrior's figures in the rules.
  a->SetPower(10);
  a->defense = 5;
  b->SetPower(11);
  b->defense = 5;
  TapCell(*cell);
  ASSERT_EQ(Selected(), a);
  Press(UnitActionEnum::Army);
  ASSERT_TRUE(panels.army->IsShown());
  // Each side offers both units; a pair is formed by picking one from each.
  ASSERT_EQ(Left().size(), 2u);
  ASSERT_EQ(Right().size(), 2u);
  ASSERT_TRUE(panels.army->LeftSelected());
  EXPECT_EQ(panels.army->LeftSelected()->RowUnit(), a) << "the ordering unit is picked on the left";
  // A choice on the left alone is not enough to merge.
  EXPECT_FALSE(Pressable("Army/Merge"));

  // The second row on the right is b, the unit that will be absorbed, while a on the left lives on
  // as the army.
  ClickOn(Right()[1]);
  ASSERT_TRUE(panels.army->RightSelected());
  EXPECT_TRUE(Pressable("Army/Merge"));
  EXPECT_EQ(Left()[0]->imgBackground->GetColor(), Engine::Color(0, 1, 0, 1));
  EXPECT_EQ(Left()[1]->imgBackground->GetColor(), Engine::Color(0.5f, 0.5f, 0.5f, 1));
  const Engine::Handle<Game::Unit> merged(b);  // its object goes at the end of the frame
  Click("Army/Merge");
  EXPECT_FALSE(panels.army->IsShown());
  EXPECT_EQ(a->armySize, 2);
  EXPECT_EQ(a->Power(), 15) << "(10 + 11) x 0.75, truncated";
  EXPECT_EQ(a->defense, 6) << "(5 + 5) x 0.6";
  // No frame has run since the merge, so the handle may be empty already or still lead to an
  // object marked as destroyed. Either counts as gone.
  EXPECT_TRUE(!merged || merged->IsDestroyed());
  // The cell lets go of the absorbed unit at once, without waiting for the frame to end.
  EXPECT_EQ(cell->units.size(), 1u);
}

TEST_F(Army, APairThatCannotMergeDoesNotStaySelected) {
  struct Case {
    const char* what;
    int leftSize, rightSize;
    bool sameUnit, otherType, staysSelected;
  };
  // The limit applies to the sum of both sizes: 2 + 1 = 3 still fits a limit of 3, while 2 + 2 = 4
  // does not, although each of those units alone is below it and so is listed.
  const Case cases[] = {
      {"sizes 1 and 1", 1, 1, false, false, true},
      {"sizes 2 and 1 within a limit of 3", 2, 1, false, false, true},
      {"sizes 2 and 2 over a limit of 3", 2, 2, false, false, false},
      {"the same unit on both sides", 1, 1, true, false, false},
      {"two unit types", 1, 1, false, true, false},
  };
  Game::Unit& spearman = Place(UnitTypeEnum::Spearman, User(), *cell);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    a->armySize = c.leftSize;
    b->armySize = c.rightSize;
    // Sizes are set before the showing, which decides who is listed. With no ordering unit given,
    // neither the left choice nor the previous round's pick is carried over.
    panels.army->ShowFor(*cell, nullptr);
    ASSERT_FALSE(panels.army->LeftSelected());
    // Finds a row by its unit, so the test does not depend on the order of the rows. An empty
    // handle means the unit is not listed.
    auto rowOf = [](const auto& rows, const Game::Unit* u) {
      auto it = std::ranges::find_if(rows, [&](const auto& h) { return h && h->RowUnit() == u; });
      return it == rows.end() ? Engine::Handle<UIUnitInArmy>() : *it;
    };
    // The same unit takes precedence over the other type; with neither flag set the partner is b.
    const Game::Unit* right = c.sameUnit ? a : c.otherType ? &spearman : b;
    // The right side is picked first, so the click on the left completes the pair and has it
    // judged. When the pair cannot merge, the right choice is dropped and the left one stays.
    ClickOn(rowOf(Right(), right));
    ClickOn(rowOf(Left(), a));
    EXPECT_EQ(panels.army->RightSelected() != nullptr, c.staysSelected);
    EXPECT_EQ(Pressable("Army/Merge"), c.staysSelected);
    ASSERT_TRUE(panels.army->LeftSelected());
    EXPECT_EQ(panels.army->LeftSelected()->RowUnit(), a) << "the left choice always stands";
  }
}

TEST_F(Army, TheBuilderListsOnlyTheUsersUnitsThatMayStillJoin) {
  Place(UnitTypeEnum::Worker, User(), *cell);  // a civilian
  a->armySize = 3;                             // at the limit
  panels.army->ShowFor(*cell, nullptr);
  // Of the three units on the cell only b is left: the worker is a civilian and a has reached the
  // limit of 3.
  ASSERT_EQ(Left().size(), 1u);
  EXPECT_EQ(Left()[0]->RowUnit(), b);
  EXPECT_EQ(Right().size(), 1u);
  // The limit itself refuses the order, whatever the panel shows.
  EXPECT_EQ(Game::Orders::CreateArmy(*a, *b), Game::OrderOutcome::Invalid);
}

TEST_F(Army, ARowShowsTheUnitsNumbersAndItsArmyBadge) {
  b->armySize = 2;
  // The texts are computed once, here. That is why the change to size 3 further down needs a fresh
  // call to UnitRow.
  const UnitRowTexts single = UnitRow(*a), army = UnitRow(*b);
  EXPECT_EQ(single.name, "Warrior");
  EXPECT_EQ(single.hp, std::to_string(a->CurrentHitPoints()) + " / " + std::to_string(a->HitPoints()));
  EXPECT_EQ(single.move, std::to_string(a->CurrentMovePoints())) << "in tenths of a step, as stored";
  EXPECT_EQ(single.armyIcon, "");
  EXPECT_EQ(army.armyIcon, "Icons/UI/Army2");
  b->armySize = 3;
  EXPECT_EQ(UnitRow(*b).armyIcon, "Icons/UI/Army3");
  EXPECT_EQ(single.rankIcon, Game::GameData::instance->GetRanking(0)->icon);
}

// ---- promotions ----
}  // namespace

// gtest prints compared values through an operator found by argument-dependent lookup, which does
// not search the unnamed namespace. That is why the namespace is closed above and opened again
// below. Without this operator a failed comparison would not show the texts in readable form.
std::ostream& operator<<(std::ostream& out, const PromotionTexts& t) {
  return out << "{" << t.name << " | " << t.bonus1 << " " << t.bonus1Icon << " | " << t.bonus2 << " " << t.bonus2Icon
             << " | " << t.info << "}";
}

namespace {

// The fixed name is the "Test" that heads every expected row. The ability is taken by value, so
// the caller's copy stays as it was.
Game::UnitPromotion PromotionWith(Game::UnitAbility ability) {
  Game::UnitPromotion p;
  p.name = "Test";
  p.ability = std::make_shared<Game::UnitAbility>(std::move(ability));
  return p;
}

struct Promotions : Testing::ChooserFixture {
  Game::Unit* unit = nullptr;
  void SetUp() override {
    ChooserFixture::SetUp();
    HexCell* cell = Inland();
    ASSERT_TRUE(cell);
    unit = &Place(UnitTypeEnum::Warrior, User(), *cell);
    // Experience enough for a promotion to be offered, which the test on granting asserts before
    // it goes on.
    unit->xp = 8;
    // Well below full health, so that the healing that comes with a promotion can be seen.
    unit->SetCurrentHitPoints(3);
  }
};

TEST_F(Promotions, ARowShowsTheFirstAndLastBonusAndTheEffectInWords) {
  using T = Game::UnitAbilityTypeEnum;
  struct Case {
    const char* what;
    Game::UnitAbility ability;
    PromotionTexts expected;
  };
  // Three bonuses for two places: power comes first and visibility last, so the defense of 2
  // between them is not shown.
  Game::UnitAbility bonus;
  bonus.type = T::BaseBonus;
  bonus.power = 10;
  bonus.powerIsPercent = true;
  bonus.defense = 2;
  bonus.visibilityRange = 1;
  // Movement comes before attack range in the row, whatever order they are set in here. The
  // percent sign belongs to movement alone: "+5%" and then "+1".
  Game::UnitAbility ranges;
  ranges.attackRange = 1;
  ranges.mp = 5;
  ranges.mpIsPercent = true;
  // Carries both a category and a combat type; the category is the one that gets named.
  Game::UnitAbility mounted;
  mounted.type = T::BonusAgainstUnitType;
  mounted.againstCategory = Game::UnitCategoryEnum::Mounted;
  mounted.againstCombatType = Game::UnitCombatTypeEnum::Melee;
  Game::UnitAbility naval;
  naval.type = T::BonusAgainstUnitType;
  naval.againstUnitDimension = Game::UnitDimensionEnum::Naval;
  // Names no opponent at all, which leaves the bare "Against " with its trailing space.
  Game::UnitAbility against;
  against.type = T::BonusAgainstUnitType;
  // Builds the kinds whose sentence is made from value. The last case gives a value to BaseBonus,
  // which has no such sentence, so its row stays empty.
  auto valued = [](T type, int value) {
    Game::UnitAbility a;
    a.type = type;
    a.value = value;
    return a;
  };
  Game::UnitAbility cities;
  cities.type = T::CityBonus;
  const Case cases[] = {
      {"bonuses", bonus, {"Test", "+10%", "Icons/UI/Power", "+1", "Icons/UI/Visibility", ""}},
      {"no percent on a range", ranges, {"Test", "+5%", "Icons/UI/Move", "+1", "Icons/UI/AttackRange", ""}},
      {"nothing positive", Game::UnitAbility{}, {"Test", "", "", "", "", ""}},
      {"against a category first", mounted, {"Test", "", "", "", "", "Against Mounted units"}},
      {"against a dimension", naval, {"Test", "", "", "", "", "Against Naval units"}},
      {"against nothing named", against, {"Test", "", "", "", "", "Against "}},
      {"cities", cities, {"Test", "", "", "", "", "Against Cities"}},
      {"interception", valued(T::Interception, 20), {"Test", "", "", "", "", "+20% Interception"}},
      {"evasion", valued(T::Evasion, 15), {"Test", "", "", "", "", "+15% Evasion"}},
      {"heals others", valued(T::HealUnits, 10), {"Test", "", "", "", "", "Heals 10 HP to other units each turn"}},
      {"heals", valued(T::Heal, 5), {"Test", "", "", "", "", "Heals 5 HP each turn"}},
      {"attacks", valued(T::NumAttackBonus, 1), {"Test", "", "", "", "", "Can attack 1 more time each turn"}},
      {"another kind", valued(T::BaseBonus, 3), {"Test", "", "", "", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(PromotionRow(PromotionWith(c.ability)), c.expected);
  }
}

TEST_F(Promotions, AChosenPromotionIsGrantedAndHealsTheUnit) {
  TapCell(*unit->Location());
  Press(UnitActionEnum::Promotion);
  ASSERT_TRUE(panels.promotions->IsShown());
  // Taken before the promotion is granted, since what is on offer may change with it. The rows are
  // expected in the same order, which lets the last row stand for the last offer.
  const auto offered = unit->GetAvailablePromotions();
  ASSERT_EQ(panels.promotions->Rows().size(), offered.size());
  ASSERT_FALSE(offered.empty());
  EXPECT_FALSE(Pressable("Promotions/Promote"));
  // Pressed without a choice it does nothing.
  panels.promotions->Promote();
  EXPECT_TRUE(panels.promotions->IsShown());
  EXPECT_EQ(unit->rank, 0);

  const auto& row = panels.promotions->Rows().back();
  ClickOn(row);
  EXPECT_TRUE(Pressable("Promotions/Promote"));
  EXPECT_EQ(row->imgBackground->GetColor(), Engine::Color(0, 1, 0, 1));
  // Noted before the click, so the check afterwards compares with the choice as it was made.
  const Game::UnitPromotionEnum chosen = offered.back()->promotion;
  Click("Promotions/Promote");
  EXPECT_FALSE(panels.promotions->IsShown());
  EXPECT_EQ(unit->rank, 1);
  EXPECT_NE(std::ranges::find(unit->promotions, chosen), unit->promotions.end());
  EXPECT_EQ(unit->CurrentHitPoints(), unit->HitPoints());
}

TEST_F(Promotions, ChoosingAnotherRowMovesTheGreen) {
  panels.promotions->Show(*unit);
  ASSERT_GE(panels.promotions->Rows().size(), 2u);
  // Copies of the handles, so both rows can still be checked after the clicks.
  const auto first = panels.promotions->Rows()[0], second = panels.promotions->Rows()[1];
  ClickOn(first);
  ClickOn(second);
  // White is the colour of a row not chosen; the earlier row has to return to it when another is
  // picked.
  EXPECT_EQ(first->imgBackground->GetColor(), Engine::Color(1, 1, 1, 1));
  EXPECT_EQ(second->imgBackground->GetColor(), Engine::Color(0, 1, 0, 1));
  EXPECT_EQ(panels.promotions->Selected(), second.Get());
  panels.promotions->Show(*unit);
  EXPECT_FALSE(panels.promotions->Selected()) << "each showing starts without a choice";
}

// ---- upgrades ----

struct Upgrades : Testing::ChooserFixture {
  HexCell* cell = nullptr;
  Game::City* city = nullptr;
  Game::Unit* unit = nullptr;
  const Game::UnitType* swordsman = nullptr;

  // Leaves the warrior ready for its upgrade, with no requirement unmet. Each test then takes away
  // what it wants to see missing.
  void SetUp() override {
    ChooserFixture::SetUp();
    HexCell* centre = Inland();
    ASSERT_TRUE(centre);
    city = &CityOn(User(), *centre);
    // The unit stands beside the city, not in it: being inside the city's territory is enough for
    // the upgrade, and the iron is looked for in that city.
    cell = centre->GetNeighbor(Hex::HexDirection::E);
    ASSERT_TRUE(cell && cell->territory.Get() == city);
    unit = &Place(UnitTypeEnum::Warrior, User(), *cell);
    swordsman = &Type(UnitTypeEnum::Swordsman);
    // Everything in place: the iron, the technology, the gold.
    city->resourcesAvailable.push_back(Game::ResourceTypeEnum::Iron);
    // Added only if absent, so the list never holds the swordsman twice.
    if (std::ranges::find(User().availableUnits, swordsman) == User().availableUnits.end())
      User().availableUnits.push_back(swordsman);
    User().gold = 1000;
  }
  // Enters the building straight into the player's list, with no construction.
  void Pentagon() { User().uniqueBuildings.push_back(Game::GameData::instance->GetBuildingType(Game::BuildingTypeEnum::Pentagon)); }
};

TEST_F(Upgrades, TheDialogShowsBothTypesAndBuysTheUpgrade) {
  // Puts the unit 2 above its type, so the dialog has a gain to carry over to the swordsman.
  unit->SetPower(unit->Power() + 2);  // raised by a promotion
  TapCell(*cell);
  ASSERT_EQ(Selected(), unit);
  Press(UnitActionEnum::Upgrade);
  ASSERT_TRUE(panels.upgrade->IsShown());
  const UpgradeFigures& f = panels.upgrade->Figures();
  EXPECT_EQ(TextAt("UnitUpgrade/From/Name"), "Warrior");
  EXPECT_EQ(TextAt("UnitUpgrade/To/Name"), "Swordsman");
  const Game::UnitType& warrior = Type(UnitTypeEnum::Warrior);
  EXPECT_EQ(TextAt("UnitUpgrade/From/Power/Value"), std::to_string(warrior.power + 2));
  EXPECT_EQ(TextAt("UnitUpgrade/To/Power/Value"), std::to_string(swordsman->power + 2))
      << "the unit keeps what it gained over its type";
  // Movement is shown as the new type has it; only the power was raised on this unit.
  EXPECT_EQ(TextAt("UnitUpgrade/To/Move/Value"), std::to_string(swordsman->movePoints));
  EXPECT_EQ(TextAt("UnitUpgrade/Cost/Value"), "145") << "(50 - 20) x 4 + 25";
  EXPECT_EQ(TextAt("UnitUpgrade/Resource/Name"), "Iron");
  EXPECT_TRUE(Find("UnitUpgrade/Resource/Icon").ActiveSelf());
  // An empty line here means that no requirement is unmet.
  EXPECT_EQ(TextAt("UnitUpgrade/Info"), "");
  EXPECT_TRUE(f.allowed);
  Click("UnitUpgrade/Upgrade");
  EXPECT_FALSE(panels.upgrade->IsShown());
  EXPECT_EQ(unit->type, swordsman);
  EXPECT_EQ(User().gold, 1000 - 145);
  // Buying the upgrade also clears the selection.
  EXPECT_EQ(Selected(), nullptr);
}

TEST_F(Upgrades, ThePentagonTakesAThirdOff) {
  Pentagon();
  EXPECT_EQ(UpgradeFor(*unit).cost, 97) << "145 x 67 / 100, truncated";
}

TEST_F(Upgrades, TheFirstUnmetRequirementRefusesTheUpgrade) {
  struct Case {
    const char* what;
    bool outside, noIron, noTechnology;
    int gold;
    std::string info;
  };
  // The first three rows break more than one requirement and expect only the first to be named, in
  // the order territory, resource, technology, gold. In the last row only gold is short: the price
  // is 145, so 100 leaves 45 missing.
  const Case cases[] = {
      {"outside the territory, and poor", true, false, false, 10, "Must be inside your territory or an allied territory"},
      {"no iron in the city", false, true, true, 10, "Resource required: Iron"},
      {"no technology, and poor", false, false, true, 10, "Required technology: Iron Working"},
      {"poor", false, false, false, 100, "Missing gold: 45"},
  };
  // Dry, empty and unclaimed land, so that the territory is what is wrong with it.
  HexCell* outside = FindCell([](const HexCell& c) { return !c.IsUnderwater() && Empty(c) && !c.territory; });
  ASSERT_TRUE(outside);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    unit->SetLocation(c.outside ? outside : cell);
    // Iron and technology are taken away and given back in every round, so no case inherits the
    // state of the one before.
    city->resourcesAvailable.clear();
    if (!c.noIron) city->resourcesAvailable.push_back(Game::ResourceTypeEnum::Iron);
    std::erase(User().availableUnits, swordsman);
    if (!c.noTechnology) User().availableUnits.push_back(swordsman);
    User().gold = c.gold;
    panels.upgrade->Show(*unit);
    // An unmet requirement does not keep the dialog closed: it opens to give the reason, with its
    // button off.
    ASSERT_TRUE(panels.upgrade->IsShown());
    EXPECT_EQ(TextAt("UnitUpgrade/Info"), c.info);
    EXPECT_FALSE(Pressable("UnitUpgrade/Upgrade"));
    // The order checks the requirements for itself and does not rely on the button being off.
    EXPECT_EQ(Game::Orders::Upgrade(*unit, *swordsman), Game::OrderOutcome::Invalid);
    EXPECT_EQ(unit->type, &Type(UnitTypeEnum::Warrior));
    panels.upgrade->Hide();
  }
}

TEST_F(Upgrades, ATypeNoTechnologyUnlocksNamesNoRequirement) {
  std::erase(User().availableUnits, swordsman);
  // The rules as a mod might leave them: no technology lists the swordsman.
  auto& technologies = Game::GameData::instance->technologies;
  // A full copy, since auto drops the reference. The rules are shared through GameData, so they
  // are put back before the first check, where a failure could no longer leave them changed.
  const auto kept = technologies;
  for (Game::TechnologyType& t : technologies) std::erase(t.units, UnitTypeEnum::Swordsman);
  // Held by value, so the figures outlast the restoring of the rules.
  const UpgradeFigures f = UpgradeFor(*unit);
  technologies = kept;
  EXPECT_FALSE(f.allowed);
  EXPECT_EQ(f.info, "") << "no technology to name: not a requirement reading nothing";
}

TEST_F(Upgrades, AUnitWithoutAnUpgradeOpensNoDialog) {
  // A settler has no type to become, so Show has nothing to present and leaves the dialog closed.
  Game::Unit& settler = Place(UnitTypeEnum::Settler, User(), *cell);
  panels.upgrade->Show(settler);
  EXPECT_FALSE(panels.upgrade->IsShown());
}

TEST_F(Upgrades, AnEndOfTurnClosesThePanelsAndRefusesTheirOrders) {
  Game::Unit& other = Place(UnitTypeEnum::Warrior, User(), *cell);
  Game::Unit& worker = Place(UnitTypeEnum::Worker, User(), *cell);
  // Two single warriors just fit, 1 + 1 = 2, so the army order below is refused for the end of
  // turn and not for its size.
  User().maxArmySize = 2;
  unit->xp = 8;
  // Fetched while orders are still open, so Promote is later called with a promotion that was
  // really on offer.
  const auto promotions = unit->GetAvailablePromotions();
  ASSERT_FALSE(promotions.empty());
  panels.upgrade->Show(*unit);
  panels.army->ShowFor(*cell, unit);
  panels.promotions->Show(*unit);
  panels.improvement->Show({}, {}, worker);
  panels.terraforming->Show(worker);
  panels.cellInfo->Show(*cell);
  // Seen through their common base, the panels can be checked in one loop before the end of turn
  // and again after it.
  const UIScreen* all[] = {panels.upgrade, panels.army, panels.promotions, panels.improvement, panels.terraforming,
                           panels.cellInfo};
  for (const UIScreen* s : all) ASSERT_TRUE(s->IsShown());

  // The worker's order before the refusals, to compare with at the end.
  const UnitActionEnum workerOrder = worker.currentAction;
  game->world->isEndOfTurn = true;
  engine->Frame();
  for (const UIScreen* s : all) EXPECT_FALSE(s->IsShown()) << ClassName(*s);
  const auto refused = Game::OrderOutcome::Refused;
  EXPECT_EQ(Game::Orders::Upgrade(*unit, *swordsman), refused);
  EXPECT_EQ(Game::Orders::CreateArmy(*unit, other), refused);
  EXPECT_EQ(Game::Orders::Promote(*unit, *promotions.front()), refused);
  EXPECT_EQ(Game::Orders::Improve(worker, Game::GameData::instance->GetTerrainImprovementType(
                                              Game::TerrainImprovementTypeEnum::Farm),
                                  nullptr),
            refused);
  EXPECT_EQ(Game::Orders::Terraform(worker, Hex::HexBiomeEnum::Grassland, 4), refused);
  game->world->isEndOfTurn = false;
  // A refused order must leave no trace: type, army size, rank and the worker's order are all as
  // before.
  EXPECT_EQ(unit->type, &Type(UnitTypeEnum::Warrior));
  EXPECT_EQ(unit->armySize, 1);
  EXPECT_EQ(unit->rank, 0);
  EXPECT_EQ(worker.currentAction, workerOrder);
}

TEST_F(Upgrades, PicturesOfTheThreePanels) {
  TapCell(*cell);
  Press(UnitActionEnum::Upgrade);
  Picture(*panels.upgrade);
  // Each panel is hidden before the next one opens, so it does not appear in the next picture.
  panels.upgrade->Hide();
  Game::Unit& other = Place(UnitTypeEnum::Warrior, User(), *cell);
  // 2 + 1 = 3 is within the limit set below, so the pair stays selected and the picture shows a
  // merge that is possible.
  other.armySize = 2;
  User().maxArmySize = 3;
  panels.army->Show(*cell, *unit);
  ClickOn(panels.army->RightRows().back());
  Picture(*panels.army);
  panels.army->Hide();
  // Without experience there might be no promotion to list, and the click below needs a first row.
  unit->xp = 8;
  panels.promotions->Show(*unit);
  ClickOn(panels.promotions->Rows().front());
  Picture(*panels.promotions);
}

}  // namespace
}  // namespace Kelvarin::UI
