/*
 * Checks the rules a unit keeps apart from movement: its share in the owner's score, its place in
 * the cell lists, promotions, upgrades, founding cities, improvement work, orders and removal.
 * Where a rule depends on catalogue values, the test edits the rules of its own world before
 * placing the unit, then asks one of the Can methods. Thresholds are tested in pairs, just enough
 * and one short. Cases that need a clean score or rank build a new world in each turn of the loop.
 */
#include <gtest/gtest.h>

#include "tests/support/TestWorld.h"
#include "model/enums/BuildingEnums.h"
#include "model/enums/MapEnums.h"
#include "model/enums/ResourceEnums.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::Game {
namespace {

using Hex::HexBiomeEnum;
using Hex::HexCell;
using Testing::TestWorld;
using Testing::WorldOptions;

TEST(Unit, PowerKeepsTheOwnersScore) {
  TestWorld w;
  Player& p = w.AddPlayer(1);
  Unit& u = w.AddUnit(UnitTypeEnum::Warrior, p, 0, 0);
  EXPECT_EQ(p.powerScore, 2);
  // The score moves by the difference: 2 - 2 + 5 = 5, then 5 - 5 + 5 = 5. Adding the full value on
  // each call would give 12.
  u.SetPower(5);
  u.SetPower(5);
  EXPECT_EQ(p.powerScore, 5);
  // A unit without an owner has no score to adjust, and SetPower has to cope with that.
  Unit& loose = w.engine().CreateObject("Loose").AddComponent<Unit>();
  loose.SetPower(9);
  EXPECT_EQ(p.powerScore, 5);
}

TEST(Unit, LocationMovesTheUnitBetweenCellLists) {
  TestWorld w;
  Player& p = w.AddPlayer(1);
  Unit& a = w.AddUnit(UnitTypeEnum::Warrior, p, 0, 0);
  Unit& b = w.AddUnit(UnitTypeEnum::Warrior, p, 1, 0);
  a.SetLocation(&w.Cell(1, 0));
  EXPECT_TRUE(w.Cell(0, 0).units.empty());
  ASSERT_EQ(w.Cell(1, 0).units.size(), 2u);
  // A newcomer goes to the end of the cell's list, so b, which was there first, keeps index 0.
  EXPECT_EQ(UnitOf(w.Cell(1, 0).units[0]), &b);
  EXPECT_EQ(UnitOf(w.Cell(1, 0).units[1]), &a);
  EXPECT_EQ(a.GetTransform().Position(), w.Cell(1, 0).GetTransform().Position());
}

TEST(Unit, BaseBonusPromotionsRaiseTheNumbers) {
  struct Case {
    int mp;
    bool mpIsPercent;
    int power;
    bool powerIsPercent;
    int expectedMove;
    int expectedPower;
  } cases[] = {
      {10, false, 0, false, 30, 7},
      {10, true, 0, false, 22, 7},
      {0, false, 10, true, 20, 7},  // 7 x 10 / 100 truncates to 0
      {0, false, 50, true, 20, 10},
      {0, false, 3, false, 20, 10},
  };
  for (const Case& c : cases) {
    TestWorld w;
    Player& p = w.AddPlayer(1);
    Unit& u = w.AddUnit(UnitTypeEnum::Warrior, p, 0, 0);
    // A power of 7 makes the cut visible: 50 percent is 3.5, of which 3 is added, giving 10. Move
    // points start at 20, so 10 percent gives 22 and a flat 10 gives 30.
    u.SetPower(7);
    UnitPromotion promo;
    promo.promotion = UnitPromotionEnum::Combat1;
    auto a = w.Ability(UnitAbilityTypeEnum::BaseBonus);
    a->mp = c.mp;
    a->mpIsPercent = c.mpIsPercent;
    a->power = c.power;
    a->powerIsPercent = c.powerIsPercent;
    promo.ability = a;
    u.AddPromotion(promo);
    EXPECT_EQ(u.MovePoints(), c.expectedMove);
    EXPECT_EQ(u.Power(), c.expectedPower);
    // The raise has to reach the owner's score too; changing the unit's number alone would leave
    // the score behind.
    EXPECT_EQ(p.powerScore, c.expectedPower);
    EXPECT_TRUE(u.abilities.empty()) << "a raise is not kept as an ability";
    EXPECT_EQ(u.promotions, std::vector{UnitPromotionEnum::Combat1});
    EXPECT_EQ(u.rank, 1);
  }
}

TEST(Unit, OtherPromotionsAddTheCataloguesOwnAbility) {
  TestWorld w;
  Player& p = w.AddPlayer(1);
  Unit& u = w.AddUnit(UnitTypeEnum::Warrior, p, 0, 0);
  UnitPromotion promo;
  promo.promotion = UnitPromotionEnum::Shock1;
  promo.ability = w.Ability(UnitAbilityTypeEnum::Withdraw);
  u.AddPromotion(promo);
  ASSERT_EQ(u.abilities.size(), 1u);
  // Compares addresses: the unit shares the ability object and does not get a copy.
  EXPECT_EQ(u.abilities[0].get(), promo.ability.get());
}

TEST(Unit, PromotionNeedsEightMoreExperiencePerRank) {
  // The threshold is 8 x (rank + 1), so rank 0 needs 8 and rank 1 needs 16. The last row has far
  // more than enough, but its type does not offer the Promotion action.
  struct Case {
    int xp, rank;
    bool offered, can;
  } cases[] = {{15, 1, true, false}, {16, 1, true, true}, {7, 0, true, false},
               {8, 0, true, true},   {80, 0, false, false}};
  for (const Case& c : cases) {
    TestWorld w;
    if (c.offered) w.rules->unitTypes[0].actions = {UnitActionEnum::Promotion};
    Player& p = w.AddPlayer(1);
    Unit& u = w.AddUnit(UnitTypeEnum::Warrior, p, 0, 0);
    u.xp = c.xp;
    u.rank = c.rank;
    EXPECT_EQ(u.CanPromote(), c.can) << c.xp << "/" << c.rank;
  }
}

TEST(Unit, AvailablePromotionsFollowEligibilityAndRequirements) {
  TestWorld w;
  auto add = [&](UnitPromotionEnum key, std::vector<UnitCategoryEnum> categories,
                 std::vector<UnitPromotionEnum> required) {
    UnitPromotion p;
    p.promotion = key;
    p.categories = std::move(categories);
    p.requiredPromo = std::move(required);
    w.rules->unitPromotions.push_back(p);
  };
  add(UnitPromotionEnum::Combat1, {UnitCategoryEnum::Infantry}, {});
  add(UnitPromotionEnum::Combat2, {UnitCategoryEnum::Infantry}, {UnitPromotionEnum::Combat1});
  add(UnitPromotionEnum::Combat3, {UnitCategoryEnum::Mounted}, {});
  add(UnitPromotionEnum::Shock1, {}, {});  // eligible for nothing
  Player& p = w.AddPlayer(1);
  Unit& u = w.AddUnit(UnitTypeEnum::Warrior, p, 0, 0);
  auto keys = [&] {
    std::vector<UnitPromotionEnum> out;
    for (const UnitPromotion* promo : u.GetAvailablePromotions()) out.push_back(promo->promotion);
    return out;
  };
  EXPECT_EQ(keys(), std::vector{UnitPromotionEnum::Combat1});
  // Holding Combat1 unlocks Combat2 and takes Combat1 itself off the list, so nothing is offered
  // twice. Combat3 stays out because the Warrior is infantry, Shock1 because an empty category
  // list fits no unit.
  u.promotions.push_back(UnitPromotionEnum::Combat1);
  EXPECT_EQ(keys(), std::vector{UnitPromotionEnum::Combat2});
}

TEST(Unit, UpgradeCostsGoldAndNeedsTheTerritorysCity) {
  // With construction costs of 10 and 40 the price is 145, or 97 for a player who has the
  // Pentagon. The rows with 500 gold rule out money as the cause of the refusal.
  struct Case {
    const char* name;
    int gold;
    bool pentagon;
    bool inOwnTerritory;
    bool available;
    bool upgrades;
  } cases[] = {
      {"enough gold", 145, false, true, true, true},
      {"one short", 144, false, true, true, false},
      {"pentagon discount", 97, true, true, true, true},
      {"pentagon, one short", 96, true, true, true, false},
      {"outside any territory", 500, false, false, true, false},
      {"upgrade not available", 500, false, true, false, false},
  };
  for (const Case& c : cases) {
    TestWorld w;
    UnitType& warrior = w.rules->unitTypes[0];
    warrior.unitUpgrade = UnitTypeEnum::Worker;
    warrior.constructionCost = 10;
    w.rules->unitTypes[1].constructionCost = 40;
    Player& p = w.AddPlayer(1);
    p.gold = c.gold;
    // The player is given only the address, so the building must still exist when CanUpgrade runs.
    // Declaring it outside the if ensures that.
    BuildingType pentagon;
    pentagon.type = BuildingTypeEnum::Pentagon;
    if (c.pentagon) p.uniqueBuildings.push_back(&pentagon);
    if (c.available) p.availableUnits.push_back(&w.rules->unitTypes[1]);
    if (c.inOwnTerritory) {
      City& city = w.AddCity(p, {&w.Cell(2, 2)});
      // The unit will stand beside the city, on land belonging to it: the territory is enough to
      // find the city that pays.
      w.Cell(3, 2).SetTerritory(&city);
    }
    Unit& u = w.AddUnit(UnitTypeEnum::Warrior, p, 3, 2);
    EXPECT_EQ(u.CanUpgrade() != nullptr, c.upgrades) << c.name;
  }
}

TEST(Unit, UpgradeNeedsTheResourceAndBuildingInTheCity) {
  TestWorld w;
  UnitType& warrior = w.rules->unitTypes[0];
  warrior.unitUpgrade = UnitTypeEnum::Worker;
  UnitType& worker = w.rules->unitTypes[1];
  worker.resourceRequired = ResourceTypeEnum::Iron;
  worker.buildingRequired = BuildingTypeEnum::Barracks;
  Player& p = w.AddPlayer(1);
  // Plenty of gold, so that the null answers below come from the missing resource or building.
  p.gold = 1000;
  p.availableUnits.push_back(&worker);
  City& city = w.AddCity(p, {&w.Cell(2, 2)});
  Unit& u = w.AddUnit(UnitTypeEnum::Warrior, p, 2, 2);
  EXPECT_EQ(u.CanUpgrade(), nullptr);
  city.resourcesAvailable.push_back(ResourceTypeEnum::Iron);
  EXPECT_EQ(u.CanUpgrade(), nullptr);
  BuildingType barracks;
  barracks.type = BuildingTypeEnum::Barracks;
  city.buildings.push_back(&barracks);
  EXPECT_EQ(u.CanUpgrade(), &worker);
}

TEST(Unit, CitiesKeepTheirDistance) {
  TestWorld w;
  Player& p = w.AddPlayer(1);
  w.AddCity(p, {&w.Cell(4, 4)});
  Unit& settler = w.AddUnit(UnitTypeEnum::Worker, p, 6, 4);
  // Passing nullptr asks about the cell the unit stands on.
  EXPECT_FALSE(settler.CanBuildCity(nullptr)) << "two cells away";
  EXPECT_TRUE(settler.CanBuildCity(&w.Cell(7, 4))) << "three cells away";
  w.SetWater(w.Cell(10, 10));
  EXPECT_FALSE(settler.CanBuildCity(&w.Cell(10, 10))) << "at sea";
  Unit& drone = w.AddUnit(UnitTypeEnum::DroneWorker, p, 10, 10);
  EXPECT_TRUE(drone.CanBuildCity(nullptr));
  EXPECT_FALSE(drone.CanBuildFloatingCity(nullptr)) << "shallow sea";
  // Only the biome changes here, from ocean to deep ocean; the cell stays under water.
  w.Cell(10, 10).SetBiome(HexBiomeEnum::DeepOcean);
  EXPECT_TRUE(drone.CanBuildFloatingCity(nullptr));
  Unit& ship = w.AddUnit(UnitTypeEnum::Trireme, p, 10, 10);
  // The floating city was accepted on this very cell a moment ago, so being carried is what makes
  // the difference.
  w.Carry(ship, drone);
  EXPECT_FALSE(drone.CanBuildFloatingCity(nullptr)) << "carried";
  EXPECT_FALSE(drone.CanBuildCity(nullptr)) << "carried";
}

TEST(Unit, ImprovingNeedsACellNobodyIsWorking) {
  TestWorld w;
  Player& p = w.AddPlayer(1);
  Player& q = w.AddPlayer(2);
  Unit& worker = w.AddUnit(UnitTypeEnum::Worker, p, 1, 1);
  EXPECT_TRUE(worker.CanImprove(&w.Cell(2, 2)));
  // An automatic worker may still consider its own cell while it has no improvement chosen. Once
  // one is set, the cell counts as being worked, even for the worker itself.
  worker.AutoImprove();
  EXPECT_TRUE(worker.CanImprove(&w.Cell(1, 1))) << "automatic, nothing chosen yet";
  worker.currentImprovement = w.rules->GetTerrainImprovementType(TerrainImprovementTypeEnum::Farm);
  EXPECT_FALSE(worker.CanImprove(&w.Cell(1, 1)));
  Unit& other = w.AddUnit(UnitTypeEnum::Worker, p, 3, 3);
  // An order to improve marks the cell as taken for other workers of the same player as well.
  other.Improve();
  EXPECT_FALSE(worker.CanImprove(&w.Cell(3, 3)));
  City& foreign = w.AddCity(q, {&w.Cell(8, 8)});
  w.Cell(8, 9).SetTerritory(&foreign);
  EXPECT_FALSE(worker.CanImprove(&w.Cell(8, 9)));
}

TEST(Unit, OrdersSetTheActionAndRoadTheTarget) {
  TestWorld w;
  Player& p = w.AddPlayer(1);
  Unit& u = w.AddUnit(UnitTypeEnum::Worker, p, 1, 1);
  // Each order replaces the action before it, so one unit can run through them all.
  u.RoadTo(&w.Cell(5, 5));
  EXPECT_EQ(u.currentAction, UnitActionEnum::RoadTo);
  EXPECT_EQ(u.targetCell.Get(), &w.Cell(5, 5));
  u.Rest();
  EXPECT_EQ(u.currentAction, UnitActionEnum::Rest);
  u.Alert();
  EXPECT_EQ(u.currentAction, UnitActionEnum::Alert);
  u.NoAction();
  EXPECT_EQ(u.currentAction, UnitActionEnum::Nothing);
  u.Trade();
  EXPECT_EQ(u.currentAction, UnitActionEnum::Trade);
}

TEST(Unit, DestroyLeavesOwnerAndCell) {
  TestWorld w;
  Player& p = w.AddPlayer(1);
  Unit& u = w.AddUnit(UnitTypeEnum::Warrior, p, 1, 1);
  Engine::Handle<Unit> handle(&u);
  u.Destroy();
  // Checked before any frame runs: Destroy itself has to take the unit out of the owner's list,
  // the score (from 2 to 0) and the cell. The handle is asked one frame later.
  EXPECT_TRUE(p.units.empty());
  EXPECT_EQ(p.powerScore, 0);
  EXPECT_TRUE(w.Cell(1, 1).units.empty());
  w.RunFrames(1);
  EXPECT_FALSE(handle);
}

}  // namespace
}  // namespace Kelvarin::Game
