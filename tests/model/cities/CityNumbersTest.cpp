/*
 * Checks the figures a city derives from its cells, buildings, owner and trade: yields, happiness,
 * upkeep, defence, turn estimates and available resources. Most tests use a small city whose raw
 * yields are set through one adjustable building, then call UpdateNumbers and compare the results.
 * Fields written directly take effect in the yields only after that call, so the order of setting
 * and updating matters. Expected values show integer rounding, so the inputs are chosen to make
 * the cut visible.
 */
#include <gtest/gtest.h>

#include "model/units/Unit.h"
#include "tests/support/TestWorld.h"
#include "model/enums/CityEnums.h"
#include "model/enums/CivilizationEnums.h"
#include "model/enums/PartyEnums.h"

namespace Kelvarin::Game::Testing {
namespace {

// A city that works only its grassland centre (food 3, production 1, gold 0, research =
// size) and is not the capital, plus one building whose flat amounts the test sets.
struct PlainCity {
  TestWorld w{WorldOptions::Cities()};
  City* city = nullptr;
  // The city keeps a pointer to this building, so later changes to its amounts count at the next
  // UpdateNumbers.
  BuildingType bonus;

  explicit PlainCity(Player* owner = nullptr, int size = 1) {
    // Radius 0 leaves only the centre to work, so the cell yields stay the same whatever the size.
    city = &w.Found(owner ? *owner : *w.human, 3, 3, size, 0, CityManageEnum::Custom);
    city->isCapital = false;
    bonus.type = B::Monument;
    city->buildings.push_back(&bonus);
    city->UpdateNumbers();
  }
  // Sets the values the yields reach before the citizens eat.
  void Yields(int food, int production, int gold, int search) {
    // Subtracts what the city makes without the building. At size 1, Yields(3, 24, 33, 44) sets
    // the bonus to 0 food, 23 production, 33 gold and 43 research. The research part depends on
    // the size at the time of the call.
    bonus.food = food - 3;
    bonus.production = production - 1;
    bonus.gold = gold;
    bonus.search = search - city->size;
    city->UpdateNumbers();
  }
};

TEST(CityInit, FoundingSetsHitPointsScoreWaterAndHappiness) {
  TestWorld w{WorldOptions::Cities()};
  // Three cells from the centre and so outside the radius-1 territory. It adds nothing to the
  // score, which is 10 for each of 3 citizens and 7 cells.
  w.Cell(6, 3).SetResourceType(w.Resource(R::Wheat));
  w.SetWater(w.Cell(3, 6));
  City& city = w.Found(*w.human, 3, 3, 3, 1);
  EXPECT_EQ(city.maxHP, 27);
  EXPECT_EQ(city.currentHP, 27);
  EXPECT_EQ(city.territory.size(), 7u);
  EXPECT_EQ(city.score, 30 + 70);
  EXPECT_EQ(city.distanceToWater, 3);
  EXPECT_EQ(city.cityHappyChange, 7);
  EXPECT_EQ(w.Cell(3, 3).city.Get(), &city);
  EXPECT_EQ(w.Cell(4, 3).territory.Get(), &city);

  w.human->abilities = {Ability(CivilizationAbilityEnum::UnhappinessCitiesHalved)};
  City& inland = w.Found(*w.human, 12, 12, 1, 0);
  // There is water on this map at (3,6), but it is too far away to count. 100 is the value for a
  // city without water near it, not a measured distance.
  EXPECT_EQ(inland.distanceToWater, 100);
  EXPECT_EQ(inland.cityHappyChange, 14);
}

TEST(CityProperties, HitPointsClampAndKeepTheDamage) {
  TestWorld w{WorldOptions::Cities()};
  City& city = w.Found(*w.human, 3, 3);
  city.SetCurrentHP(100);
  EXPECT_EQ(city.currentHP, 25);
  city.SetCurrentHP(-3);
  EXPECT_EQ(city.currentHP, 0);
  // 20 of 25 means 5 damage. Raising the maximum to 35 keeps those 5, which gives 30, and the
  // health bar shows the same ratio.
  city.SetCurrentHP(20);
  city.SetMaxHP(35);
  EXPECT_EQ(city.currentHP, 30) << "5 damage kept";
  EXPECT_FLOAT_EQ(city.imgHealthBar, 30.0f / 35.0f);
  const int bigger = w.human->biggerScore;
  city.SetSize(3);
  EXPECT_EQ(w.human->biggerScore, bigger + 2);
  EXPECT_EQ(city.txtCitySize, "3");
}

TEST(CityNumbers, BaseHappinessByCitizens) {
  // Each full seven citizens cost one happiness, in integer division: 13 / 7 = 1 and 14 / 7 = 2.
  for (auto [size, happy] : {std::pair{6, 0}, {7, -1}, {13, -1}, {14, -2}}) {
    PlainCity c(nullptr, size);
    EXPECT_EQ(c.city->happy, happy) << "size " << size;
  }
}

TEST(CityNumbers, HappinessScalesProductionGoldAndResearch) {
  struct Case {
    int happy;
    bool globe;
    int production, gold, search;
  };
  // Each point below zero takes 10 percent, but at least 10 percent remains, so -9 and -15 give
  // the same. At -3, 24 becomes 16.8 and is cut to 16. Above zero each full three points add 5
  // percent, so 2 changes nothing, 3 and 5 give 105 percent, and 6 gives 110.
  const Case cases[] = {
      {0, false, 24, 33, 44},  {-3, false, 16, 23, 30}, {-9, false, 2, 3, 4},
      {-15, false, 2, 3, 4},   {-15, true, 24, 33, 44}, {2, false, 24, 33, 44},
      {3, false, 25, 34, 46},  {5, false, 25, 34, 46},  {6, false, 26, 36, 48},
  };
  for (const Case& c : cases) {
    PlainCity p;
    if (c.globe) p.city->buildings.push_back(&p.w.Building(B::GlobeTheatre));
    p.bonus.happy = c.happy;
    p.Yields(3, 24, 33, 44);
    EXPECT_EQ(p.city->production, c.production) << "happy " << c.happy;
    EXPECT_EQ(p.city->gold, c.gold) << "happy " << c.happy;
    EXPECT_EQ(p.city->search, c.search) << "happy " << c.happy;
    // The theatre lifts the negative happiness to 0, which is why its row shows the unreduced
    // yields.
    if (c.globe) {
      EXPECT_EQ(p.city->happy, 0);
    }
  }
}

TEST(CityNumbers, CivilDisorderTakesHappiness) {
  PlainCity p;
  // Disorder is subtracted from happiness and so lowers yields in the same way: at -3, 70 percent
  // of 24 is 16.
  p.city->civilDisorderPower = 3;
  p.Yields(3, 24, 33, 44);
  EXPECT_EQ(p.city->happy, -3);
  EXPECT_EQ(p.city->production, 16);
}

TEST(CityNumbers, UnitUpkeepBeyondSizePlusFive) {
  for (auto [units, upkeep] : {std::pair{8, 0}, {9, 1}, {11, 3}}) {
    // Size 3 keeps 3 + 5 = 8 units for free, and each further one costs 1 gold, so 11 units cost
    // 3.
    PlainCity p(nullptr, 3);
    p.Yields(3, 1, 10, 3);
    const int gold = p.city->gold;
    for (int i = 0; i < units; ++i) {
      Unit& u = p.w.engine().CreateObject("Unit").AddComponent<Unit>();
      p.city->units.emplace_back(u);
    }
    p.city->UpdateNumbers();
    EXPECT_EQ(p.city->gold, gold - upkeep) << units << " units";
  }
}

TEST(CityNumbers, MaintenanceAndTradeBalances) {
  PlainCity p;
  p.Yields(3, 5, 10, 1);
  p.city->buildings.push_back(&p.w.Building(B::Barracks));
  // The trade balances are added to the city's own yields, and a negative one is a loss. Food
  // starts at 3, the citizen eats 2 and the trade takes 2, which leaves -1: food may go below
  // zero.
  p.city->goldComm = 4;
  p.city->foodComm = -2;
  p.city->prodComm = 3;
  p.city->UpdateNumbers();
  EXPECT_EQ(p.city->goldMaintenance, 2);
  EXPECT_EQ(p.city->gold, 10 + 4 - 2);
  EXPECT_EQ(p.city->food, 3 - 2 - 2);
  EXPECT_EQ(p.city->production, 8);
  p.city->freeBuildings.push_back(&p.w.Building(B::Barracks));
  p.city->UpdateNumbers();
  EXPECT_EQ(p.city->goldMaintenance, 0) << "a free building pays nothing";
  // Emptied so that the ability set next is the only thing that can waive the upkeep.
  p.city->freeBuildings.clear();
  auto free = Ability(CivilizationAbilityEnum::NoMaintenanceCost);
  free->buildingType = B::Barracks;
  p.w.human->abilities = {free};
  p.city->UpdateNumbers();
  EXPECT_EQ(p.city->goldMaintenance, 0);
}

TEST(CityNumbers, ComputerLevelsChangeOnlyComputerCities) {
  struct Case {
    AILevelEnum level;
    int food, production, gold, search;            // before
    int foodAfter, productionAfter, goldAfter, searchAfter;
  };
  // Prince adds a fifth but at least 2, so 30 becomes 36 and 3 becomes 5. King adds 4 to the small
  // figures and 10 to the 30. Rookie takes at least 1, so 1 falls to 0 and 25 to 23, but leaves
  // the negative food as it is. Equal changes nothing.
  const Case cases[] = {
      {AILevelEnum::King, 0, 30, 6, 3, 4, 40, 10, 7},
      {AILevelEnum::Prince, 3, 3, 10, 30, 5, 5, 12, 36},
      {AILevelEnum::Equal, 3, 3, 10, 30, 3, 3, 10, 30},
      {AILevelEnum::Rookie, -3, 9, 25, 1, -3, 8, 23, 0},
  };
  for (const Case& c : cases) {
    PlainCity p(nullptr);
    p.w.party->aiLevel = c.level;
    p.city->SetOwner(*p.w.ai, true);
    // Cleared again after the change of owner, so that the city is not a capital when the yields
    // are computed.
    p.city->isCapital = false;
    p.Yields(c.food, c.production, c.gold, c.search);
    const std::string label = std::string(EnumName(c.level));
    // Adds back the 2 food the single citizen eats, since the table lists food before eating.
    EXPECT_EQ(p.city->food + 2, c.foodAfter) << label;
    EXPECT_EQ(p.city->production, c.productionAfter) << label;
    EXPECT_EQ(p.city->gold, c.goldAfter) << label;
    EXPECT_EQ(p.city->search, c.searchAfter) << label;
  }
  PlainCity human;
  human.w.party->aiLevel = AILevelEnum::King;
  human.Yields(3, 30, 6, 3);
  EXPECT_EQ(human.city->production, 30) << "a human city is untouched";
}

TEST(CityNumbers, WealthAndScienceTurnProductionIntoGoldOrResearch) {
  PlainCity p;
  // Started before the yields are set, because the conversion takes place within UpdateNumbers. A
  // quarter of the production is converted: 20 gives 5.
  p.city->StartConstruction(p.w.Building(B::Wealth));
  p.Yields(3, 20, 4, 2);
  EXPECT_EQ(p.city->gold, 4 + 5);
  p.Yields(3, 20, -2, 2);
  EXPECT_EQ(p.city->gold, -2) << "no help for a city in debt";
  // Replaces Wealth as the current construction, so the gold returns to the plain 4 while research
  // gains the 5.
  p.city->StartConstruction(p.w.Building(B::Science));
  p.Yields(3, 20, 4, 2);
  EXPECT_EQ(p.city->search, 2 + 5);
  EXPECT_EQ(p.city->gold, 4);
}

TEST(CityNumbers, CityBonusAbilitiesPerBuildingOrForWonders) {
  PlainCity p;
  p.Yields(3, 1, 0, 1);
  auto perBuilding = Ability(CivilizationAbilityEnum::CityBonus);
  perBuilding->gold = 5;
  p.w.human->abilities = {perBuilding};
  // The second building beside the fixture's own, so the 5 gold count twice.
  p.city->buildings.push_back(&p.w.Building(B::Granary));
  p.city->UpdateNumbers();
  EXPECT_EQ(p.city->gold, 10) << "once per building, nothing in the ability pass";

  // The player holds this same object, so changing it here changes the ability in force. The
  // buildings no longer earn it, and the city gets it once.
  perBuilding->onlyForWonder = true;
  p.city->UpdateNumbers();
  EXPECT_EQ(p.city->gold, 5) << "no wonder here: only the ability pass adds it";
}

TEST(CityNumbers, BuildingPercentsDefenceAndTheKremlin) {
  PlainCity p;
  p.Yields(3, 10, 10, 1);
  p.city->buildings.push_back(&p.w.Building(B::Market));  // +1 gold, +25 %
  p.city->buildings.push_back(&p.w.Building(B::Walls));   // +8 defence
  p.city->UpdateNumbers();
  // The flat gold is added before the percentage: 11 * 125 / 100 is 13, with the fraction cut off.
  EXPECT_EQ(p.city->gold, (10 + 1) * 125 / 100);
  EXPECT_EQ(p.city->defense, 5 + 8);
  EXPECT_EQ(p.city->txtCityShield, "13");
  // Goes into the owner's list and not the city's, yet raises this city's defence by 2.
  p.w.human->uniqueBuildings.push_back(&p.w.Building(B::Kremlin));
  p.city->UpdateNumbers();
  EXPECT_EQ(p.city->defense, 5 + 8 + 2);

  BuildingProductionInfo info = p.city->GetBuildingProductionInfo();
  EXPECT_EQ(info.goldPercent, 125);
  // Percentages start from 100. No UpdateNumbers is needed here, as the info is worked out from
  // the building list at the call.
  p.city->buildings.push_back(&p.w.Building(B::Colosseum));
  EXPECT_EQ(p.city->GetBuildingProductionInfo().happyPercent, 150);
}

TEST(CityNumbers, UnitInConstructionTakesItsDimensionBonus) {
  PlainCity p;
  // Applies to land units only, so the warrior gets 100 + 50 percent and the galley stays at 100.
  p.bonus.bonusProductionLandUnit = 50;
  p.city->StartConstruction(p.w.UnitKind(U::Warrior));
  EXPECT_EQ(p.city->GetBuildingProductionInfo().productionPercent, 150);
  p.city->StartConstruction(p.w.UnitKind(U::Galley));
  EXPECT_EQ(p.city->GetBuildingProductionInfo().productionPercent, 100);
}

TEST(CityNumbers, OwnerIncomeIsTheSumOverItsCities) {
  TestWorld w{WorldOptions::Cities()};
  City& a = w.Found(*w.human, 3, 3, 2);
  City& b = w.Found(*w.human, 10, 10, 3);
  // Repeated on purpose: each update must replace the city's earlier share of the owner's income.
  // If it added the share again, the totals would exceed the sums below.
  for (int i = 0; i < 3; ++i) {
    a.UpdateNumbers();
    b.UpdateNumbers();
  }
  EXPECT_EQ(w.human->goldPerTurn, a.gold + b.gold);
  EXPECT_EQ(w.human->searchPerTurn, a.search + b.search);
}

TEST(CityTimes, TurnsRoundUpAndMinusOneWithoutRate) {
  PlainCity p(nullptr, 2);
  // Two citizens eat 4 of the 7. Growth needs 22, so with 12 stored the missing 10 at 3 per turn
  // take 3.33 turns, rounded up to 4.
  p.Yields(4 + 3, 3, 0, 2);  // 3 food left after eating
  EXPECT_EQ(p.city->GetRequiredFoodForGrowth(), 22);
  p.city->totalFood = 12;
  EXPECT_EQ(p.city->GetRequiredTimeToGrowth(), 4);
  // 22 - 30 = -8, and -8 / 3 rounds up to -2. For growth a negative result can therefore mean an
  // overdue one, while -1 is also the answer when no food is left over.
  p.city->totalFood = 30;
  EXPECT_EQ(p.city->GetRequiredTimeToGrowth(), -2) << "not bounded below";
  p.Yields(4, 3, 0, 2);
  EXPECT_EQ(p.city->GetRequiredTimeToGrowth(), -1);

  // Set directly and not followed by an update, since the estimate reads the field itself: 20
  // culture at 4 per turn is 5 turns.
  p.city->culture = 4;
  p.city->nbCityExpansions = 1;
  EXPECT_EQ(p.city->GetRequiredCultureForExpand(), 20);
  EXPECT_EQ(p.city->GetRequiredTimeToExpand(), 5);
  p.city->culture = 0;
  EXPECT_EQ(p.city->GetRequiredTimeToExpand(), -1);

  const BuildingType& granary = p.w.Building(B::Granary);  // costs 40
  p.Yields(4, 3, 0, 2);
  // 40 at 3 per turn is 13.33, rounded up to 14.
  EXPECT_EQ(p.city->GetRequiredTimeToConstruct(granary), 14);
  // More than the cost is stored. Unlike growth, the construction time stops at 0.
  p.city->totalProduction = 50;
  EXPECT_EQ(p.city->GetRequiredTimeToConstruct(granary), 0);
  EXPECT_EQ(p.city->GetRequiredTimeToConstruct(p.w.Building(B::Wealth)), -1);
  EXPECT_EQ(p.city->GetRequiredTimeToConstruct(p.w.UnitKind(U::Warrior)), 0);
  // Without production the answer is -1, even though the 50 stored would cover the cost.
  p.Yields(4, 0, 0, 2);
  EXPECT_EQ(p.city->GetRequiredTimeToConstruct(granary), -1);
  EXPECT_EQ(p.city->GetRequiredTimeToConstruct(p.w.UnitKind(U::Warrior)), -1);
}

TEST(CityResources, TerritoryExploitedResourcesAndPartnerShares) {
  TestWorld w{WorldOptions::Cities()};
  City& city = w.Found(*w.human, 3, 3, 1, 1);
  HexCell& iron = w.Cell(4, 3);
  iron.SetResourceType(w.Resource(R::Iron));
  // A resource on the city's land counts only if the owner has it revealed and the improvement
  // suits it. The steps below switch these conditions one at a time.
  iron.improvementType = w.Improvement(I::Mine);
  city.RefreshAvailableResources();
  EXPECT_TRUE(city.resourcesAvailable.empty()) << "not revealed";
  w.Reveal(*w.human, R::Iron);
  city.RefreshAvailableResources();
  EXPECT_EQ(city.resourcesAvailable, std::vector<R>{R::Iron});
  iron.improvementType = w.Improvement(I::Farm);
  city.RefreshAvailableResources();
  EXPECT_TRUE(city.resourcesAvailable.empty()) << "a farm does not work iron";

  City& partner = w.Found(*w.ai, 10, 10);
  auto route = std::make_shared<TradeRoute>();
  route->fromCity.city = Engine::Handle<City>(partner);
  route->fromCity.resources = {R::Horse, R::Iron};
  route->withCity.city = Engine::Handle<City>(city);
  route->withCity.resources = {R::Wheat};
  // The same route is entered in both cities' lists, and each end receives what the other end
  // gives. The city gets iron this way although its own iron lies under a farm.
  city.tradeRoutes.push_back(route);
  partner.tradeRoutes.push_back(route);
  city.RefreshAvailableResources();
  partner.RefreshAvailableResources();
  EXPECT_EQ(city.resourcesAvailable, (std::vector<R>{R::Horse, R::Iron}));
  EXPECT_EQ(partner.resourcesAvailable, std::vector<R>{R::Wheat});
}

}  // namespace
}  // namespace Kelvarin::Game::Testing
