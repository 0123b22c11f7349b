/*
 * Checks the text record of a unit in both directions: ToJson writes it, FromJson reads it into a
 * NetUnit, and UpdateFromNet merges that into a living unit. Reading resolves players, cells, unit
 * types and promotions against the test's own world, so whatever a record names must be set up
 * before it is read. Bad values are refused at reading with a JsonError, while a cell outside the
 * map only becomes null. The merge must also keep two-sided links right, those between a unit and
 * its home city and between cargo and carrier, and must change nothing when the same record comes
 * again.
 */
#include <gtest/gtest.h>

#include "codec/Json.h"
#include "tests/support/TestWorld.h"
#include "model/enums/MapEnums.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/ResourceEnums.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::Game {
namespace {

using Hex::HexBiomeEnum;
using Hex::HexCell;
using Testing::TestWorld;
using Testing::WorldOptions;

// Counts triggers without their ids, enough to tell whether a merge started an animation and
// whether a repeat started it again.
class Triggers : public UnitAnimator {
 public:
  int fired = 0;
  void SetTrigger(int) override { ++fired; }
};

struct JsonWorld {
  TestWorld w;
  Player* p = nullptr;
  JsonWorld() {
    p = &w.AddPlayer(7, "dev-7");
    // The only promotions the rules of this world know, written as 1 and 18 in the records. Any
    // other number in a promotion list is therefore refused.
    for (auto key : {UnitPromotionEnum::Combat1, UnitPromotionEnum::Sentry}) {
      UnitPromotion promo;
      promo.promotion = key;
      w.rules->unitPromotions.push_back(promo);
    }
  }
  // Ids and coordinates are looked up here, at the time of the call, so players have to be added
  // and the party's mode set first.
  NetUnit Read(const std::string& text) {
    return NetUnit::FromJson(Codec::ParseJson(text), w.grid(), *w.party);
  }
};

TEST(UnitJson, APlainUnitWritesNoOptionalKey) {
  JsonWorld j;
  Unit& u = j.w.AddUnit(UnitTypeEnum::Warrior, *j.p, 3, 4);
  // The whole text is compared, so the order of the keys counts as well as their values. Home,
  // carrier, target, current work, abilities and promotions are left out when unset, while
  // improvementTime is written even at 0.
  EXPECT_EQ(u.ToJson(),
            "{'id':1,'playerId':7,'playerDeviceId':'dev-7','type':6,'currentAction':0,'armySize':1,"
            "'power':2,'defense':1,'maxHP':10,'currentHP':10,'maxMove':20,'currentMove':20,"
            "'visibilityRange':1,'attackRange':0,'xp':0,'nbTurnDefending':0,'numInterceptions':1,"
            "'xPos':3,'zPos':4,'isAttacked':'False','rank':0,'transportCapacity':0,"
            "'improvementTime':0}");
}

TEST(UnitJson, EveryOptionalKeyInItsPlace) {
  JsonWorld j;
  City& home = j.w.AddCity(*j.p, {&j.w.Cell(2, 2)}, 5);
  Unit& ship = j.w.AddUnit(UnitTypeEnum::Trireme, *j.p, 3, 4);
  Unit& u = j.w.AddUnit(UnitTypeEnum::Warrior, *j.p, 3, 4);
  // Set before the text is written, to show a large id in full. The ship was added first and keeps
  // id 1, which is what transportedInUnitId must show.
  u.id = 100001;
  j.w.Carry(ship, u);
  u.cityHome = &home;
  u.currentAction = UnitActionEnum::Defend;
  u.armySize = 2;
  u.SetCurrentHitPoints(8);
  u.SetCurrentMovePoints(10);
  u.xp = 9;
  u.nbTurnDefending = 1;
  u.isAttacked = true;
  u.rank = 1;
  u.targetCell = &j.w.Cell(5, 6);
  u.currentImprovement = j.w.rules->GetTerrainImprovementType(TerrainImprovementTypeEnum::Farm);
  u.currentUrban = j.w.rules->GetUrbanImprovementType(UrbanImprovementTypeEnum::Roads);
  u.currentTerraforming = HexBiomeEnum::Grassland;
  u.improvementTime = 2;
  u.abilities.push_back(j.w.Ability(UnitAbilityTypeEnum::CanMoveOnRiver));
  // Written as one string of numbers, '1,18', unlike the abilities, which become a list of
  // records.
  u.promotions = {UnitPromotionEnum::Combat1, UnitPromotionEnum::Sentry};
  EXPECT_EQ(u.ToJson(),
            "{'id':100001,'playerId':7,'playerDeviceId':'dev-7','type':6,'currentAction':3,"
            "'armySize':2,'cityHomeId':5,'power':2,'defense':1,'maxHP':10,'currentHP':8,"
            "'maxMove':20,'currentMove':10,'visibilityRange':1,'attackRange':0,'xp':9,"
            "'nbTurnDefending':1,'numInterceptions':1,'xPos':3,'zPos':4,'isAttacked':'True',"
            "'rank':1,'transportCapacity':0,'transportedInUnitId':1,'targetX':5,'targetZ':6,"
            "'currentImprovement':1,'currentUrban':1,'currentTerraforming':3,'improvementTime':2,"
            "'abilities':[{'type':16,'againstUnitType':0,'againstUnitDimension':0,"
            "'againstCombatType':0,'againstCategory':0,'power':0,'defense':0,'hp':0,'mp':0,"
            "'visibilityRange':0,'attackRange':0,'powerIsPercent':'False',"
            "'defenseIsPercent':'False','hpIsPercent':'False','mpIsPercent':'False','value':0,"
            "'valueIsPercent':'False'}],'promotions':'1,18'}");
}

TEST(UnitJson, AReceivedCopyMergesOnceAndThenChangesNothing) {
  JsonWorld j;
  City& oldHome = j.w.AddCity(*j.p, {&j.w.Cell(2, 2)}, 5);
  City& newHome = j.w.AddCity(*j.p, {&j.w.Cell(8, 8)}, 6);
  Unit& ship = j.w.AddUnit(UnitTypeEnum::Trireme, *j.p, 6, 6);
  Unit& u = j.w.AddUnit(UnitTypeEnum::Worker, *j.p, 1, 1);
  u.cityHome = &oldHome;
  // The city keeps its own list of units, so the old home is linked from both sides; otherwise the
  // check that the merge empties its list would prove nothing.
  oldHome.units.emplace_back(&u);
  Triggers& triggers = u.GetObject().AddComponent<Triggers>();
  u.animator = &triggers;

  // The sender's copy: elsewhere, working, stronger, homed in the other city, aboard.
  const std::string text =
      "{'id':2,'playerId':7,'playerDeviceId':'dev-7','type':2,'currentAction':6,'armySize':2,"
      "'cityHomeId':6,'power':4,'defense':3,'maxHP':12,'currentHP':11,'maxMove':30,"
      "'currentMove':5,'visibilityRange':2,'attackRange':1,'xp':3,'nbTurnDefending':0,"
      "'numInterceptions':0,'xPos':6,'zPos':6,'isAttacked':'True','rank':0,"
      "'transportCapacity':0,'transportedInUnitId':1,'currentImprovement':1,"
      "'improvementTime':4,'promotions':'18'}";
  const NetUnit received = j.Read(text);
  u.UpdateFromNet(received);
  EXPECT_EQ(u.currentAction, UnitActionEnum::Improve);
  EXPECT_EQ(triggers.fired, 1);
  EXPECT_EQ(u.Location(), &j.w.Cell(6, 6)) << "put there at once";
  // The received power of 4 enters the owner's score once. The repeat below must leave the same 5,
  // not add 4 again.
  EXPECT_EQ(j.p->powerScore, 4 + 1);
  EXPECT_EQ(u.cityHome.Get(), &newHome);
  EXPECT_TRUE(oldHome.units.empty());
  EXPECT_EQ(newHome.units.size(), 1u);
  EXPECT_EQ(u.transportedInUnit.Get(), &ship);
  EXPECT_EQ(ship.unitTransported.size(), 1u);
  EXPECT_EQ(u.numInterceptions, 1) << "interceptions are not merged";
  EXPECT_EQ(u.promotions, std::vector{UnitPromotionEnum::Sentry});
  EXPECT_EQ(j.w.units->calls, std::vector<std::string>{"army 2"});

  // The same record a second time. Comparing the text covers the unit's own fields; the checks
  // after it cover what the text does not show: triggers, the score, the lists of city and ship,
  // and calls to the view.
  const std::string after = u.ToJson();
  u.UpdateFromNet(received);
  EXPECT_EQ(u.ToJson(), after);
  EXPECT_EQ(triggers.fired, 1);
  EXPECT_EQ(j.p->powerScore, 4 + 1);
  EXPECT_EQ(newHome.units.size(), 1u);
  EXPECT_EQ(ship.unitTransported.size(), 1u);
  EXPECT_EQ(j.w.units->calls.size(), 1u);
  // The ship and the unit. A third entry would mean that the repeated merge had put the unit on
  // its cell twice.
  EXPECT_EQ(j.w.Cell(6, 6).units.size(), 2u);
}

TEST(UnitJson, HomeAndTransportLinksFollowTheReceivedIds) {
  JsonWorld j;
  auto& home = j.w.AddCity(*j.p, {&j.w.Cell(2, 2)}, 5);
  Unit& ship = j.w.AddUnit(UnitTypeEnum::Trireme, *j.p, 1, 1);
  Unit& u = j.w.AddUnit(UnitTypeEnum::Worker, *j.p, 1, 1);
  u.cityHome = &home;
  home.units.emplace_back(&u);
  j.w.Carry(ship, u);
  const int before = home.numbersUpdated;
  // The record has no transportedInUnitId, which reads as 0, not carried. Both links have to be
  // undone on both sides, and the city must refresh its numbers exactly once.
  u.UpdateFromNet(j.Read("{'playerId':7,'type':2,'cityHomeId':99,'xPos':1,'zPos':1}"));
  EXPECT_FALSE(u.cityHome) << "no city of the owner has that id";
  EXPECT_TRUE(home.units.empty());
  EXPECT_EQ(home.numbersUpdated, before + 1);
  EXPECT_FALSE(u.transportedInUnit) << "0 while carried lands it";
  EXPECT_TRUE(ship.unitTransported.empty());
}

TEST(UnitJson, AutomaticWorkWithNothingUnderWayChangesTheOrderSilently) {
  JsonWorld j;
  Unit& u = j.w.AddUnit(UnitTypeEnum::Worker, *j.p, 1, 1);
  Triggers& triggers = u.GetObject().AddComponent<Triggers>();
  u.animator = &triggers;
  // Order 15 comes without a currentImprovement, so there is no work to show and no trigger is
  // fired, unlike order 6 with an improvement in the merge test above.
  u.UpdateFromNet(j.Read("{'playerId':7,'type':2,'currentAction':15,'xPos':1,'zPos':1}"));
  EXPECT_EQ(u.currentAction, UnitActionEnum::AutoImprove);
  EXPECT_EQ(triggers.fired, 0);
}

TEST(UnitJson, ARecordWrittenIsReadBackTheSame) {
  JsonWorld j;
  Unit& u = j.w.AddUnit(UnitTypeEnum::Warrior, *j.p, 3, 4);
  u.targetCell = &j.w.Cell(9, 9);
  u.abilities.push_back(j.w.Ability(UnitAbilityTypeEnum::Withdraw));
  u.promotions = {UnitPromotionEnum::Combat1};
  u.currentTerraforming = HexBiomeEnum::Desert;
  // Starts on another cell without target, abilities or promotions, so these can match at the end
  // only if the record carried them over.
  Unit& copy = j.w.AddUnit(UnitTypeEnum::Warrior, *j.p, 0, 0);
  // The id is part of the text, so it is made equal by hand before the two texts are compared.
  copy.id = u.id;
  copy.UpdateFromNet(j.Read(u.ToJson()));
  EXPECT_EQ(copy.ToJson(), u.ToJson());
}

TEST(UnitJson, MalformedRecordsAreRefused) {
  struct Case {
    const char* name;
    std::string body;  // the keys after the owner
  } cases[] = {
      {"unknown unit type", "'type':999,'xPos':1,'zPos':1"},
      {"unit type missing from the rules", "'type':8,'xPos':1,'zPos':1"},
      {"unknown order", "'type':6,'currentAction':28,'xPos':1,'zPos':1"},
      {"unknown improvement", "'type':6,'currentImprovement':77,'xPos':1,'zPos':1"},
      {"improvement missing from the rules", "'type':6,'currentImprovement':3,'xPos':1,'zPos':1"},
      {"unknown road kind", "'type':6,'currentUrban':9,'xPos':1,'zPos':1"},
      {"unknown biome", "'type':6,'currentTerraforming':14,'xPos':1,'zPos':1"},
      {"promotion missing from the rules", "'type':6,'promotions':'1,2','xPos':1,'zPos':1"},
      {"promotion twice", "'type':6,'promotions':'1,1','xPos':1,'zPos':1"},
      {"promotion list with a hole", "'type':6,'promotions':'1,,18','xPos':1,'zPos':1"},
      {"promotion list not numbers", "'type':6,'promotions':'1;18','xPos':1,'zPos':1"},
      {"more abilities than slots", "'type':6,'abilities':[{},{},{}],'xPos':1,'zPos':1"},
      {"abilities not a list", "'type':6,'abilities':{},'xPos':1,'zPos':1"},
      {"a number too large", "'type':6,'power':99999999999,'xPos':1,'zPos':1"},
      // Numbers that fit 32 bits but no game reaches; each feeds sums, discs or searches.
      {"endless move points", "'type':6,'maxMove':2147483647"},
      {"move points far below 0", "'type':6,'currentMove':-2147483648"},
      {"a range wider than any map", "'type':6,'attackRange':100000"},
      {"a sight wider than any map", "'type':6,'visibilityRange':2147483647"},
      {"no army", "'type':6,'armySize':0"},
      {"a huge army", "'type':6,'armySize':2147483647"},
      {"negative power", "'type':6,'power':-1"},
      {"huge hit points", "'type':6,'maxHP':2147483647"},
      {"huge experience", "'type':6,'xp':2147483647"},
      {"negative work left", "'type':6,'improvementTime':-2147483648"},
      {"huge id", "'type':6,'id':2147483647"},
      {"an ability of no kind", "'type':6,'abilities':[{'type':999}]"},
      {"an ability of huge power", "'type':6,'abilities':[{'power':2147483647}]"},
      {"an ability that is not a record", "'type':6,'abilities':[3]"},
  };
  for (const Case& c : cases) {
    JsonWorld j;
    // The owner is valid in each record, so the refusal comes from the body. Some bodies give no
    // position; that alone is accepted, as the last reads of this test show.
    const std::string text = "{'playerId':7," + c.body + "}";
    EXPECT_THROW(j.Read(text), Codec::JsonError) << c.name;
  }
  JsonWorld j;
  // The reverse case: the body is good, but only player 7 exists.
  EXPECT_THROW(j.Read("{'playerId':8,'type':6,'xPos':1,'zPos':1}"), Codec::JsonError) << "no such player";
  // The accepted side of two limits: two empty ability records pass where three were refused, and
  // both known promotions may stand together.
  EXPECT_NO_THROW(j.Read("{'playerId':7,'type':6,'abilities':[{},{}],'promotions':'1,18'}"));
  // A little below 0 is allowed for the points left, while the lowest 32-bit number above is not.
  EXPECT_NO_THROW(j.Read("{'playerId':7,'type':6,'currentMove':-5}")) << "a move that stopped short";
}

// The sender's map can differ at its edge: a cell this map lacks gives no cell, and the
// rest of the record still applies.
TEST(UnitJson, CellsOffTheMapGiveNone) {
  JsonWorld j;
  struct Case {
    const char* name;
    std::string body;
  } cases[] = {
      {"cell beyond the map", "'xPos':16,'zPos':0,'targetX':2,'targetZ':3"},
      {"negative row", "'xPos':0,'zPos':-1,'targetX':2,'targetZ':3"},
      {"half a cell", "'xPos':3,'targetX':2,'targetZ':3"},
      {"no cell at all", "'targetX':2,'targetZ':3"},
  };
  for (const Case& c : cases) {
    // Each body spoils only the unit's own position. Target and power must come through all the
    // same, and column 16 must not wrap round to column 0.
    const NetUnit u = j.Read("{'playerId':7,'type':6,'power':5," + c.body + "}");
    EXPECT_EQ(u.location, nullptr) << c.name;
    EXPECT_EQ(u.targetCell, &j.w.Cell(2, 3)) << c.name;
    EXPECT_EQ(u.power, 5) << c.name;
  }
  // The target follows the same rule as the position: row 400 gives null and no error.
  EXPECT_EQ(j.Read("{'playerId':7,'type':6,'xPos':1,'zPos':1,'targetX':1,'targetZ':400}").targetCell, nullptr);

  Unit& unit = j.w.AddUnit(UnitTypeEnum::Warrior, *j.p, 4, 4);
  // With no cell in the record the merge leaves the unit where it stands but still takes over the
  // power of 9.
  unit.UpdateFromNet(j.Read("{'playerId':7,'type':6,'power':9,'xPos':40,'zPos':4}"));
  EXPECT_EQ(unit.Location(), &j.w.Cell(4, 4)) << "a unit stays where it is";
  EXPECT_EQ(unit.Power(), 9);
}

// Two records naming each other as carrier would make each carry the other, and their
// destruction would never end.
TEST(UnitJson, ACarrierCannotTravelInItsOwnCargo) {
  JsonWorld j;
  Unit& ship = j.w.AddUnit(UnitTypeEnum::Trireme, *j.p, 1, 1);
  Unit& boat = j.w.AddUnit(UnitTypeEnum::Trireme, *j.p, 1, 1);
  Unit& soldier = j.w.AddUnit(UnitTypeEnum::Warrior, *j.p, 1, 1);
  // Builds a record that says little more than who the carrier is. The type is the same for each
  // receiver, since the test looks only at the links.
  auto carriedIn = [&](const Unit& carrier) {
    return "{'playerId':7,'type':15,'xPos':1,'zPos':1,'transportedInUnitId':" + std::to_string(carrier.id) + "}";
  };
  // Builds a chain from the outside in: the soldier is in the boat and the boat is in the ship.
  boat.UpdateFromNet(j.Read(carriedIn(ship)));
  soldier.UpdateFromNet(j.Read(carriedIn(boat)));
  ASSERT_EQ(boat.transportedInUnit.Get(), &ship);
  ASSERT_EQ(soldier.transportedInUnit.Get(), &boat);

  // Three ways to close a ring: the ship in its direct cargo, in the cargo of its cargo, and in
  // itself. Comparing only with the direct cargo would let the soldier through.
  for (Unit* cargo : {&boat, &soldier, &ship}) {
    ship.UpdateFromNet(j.Read(carriedIn(*cargo)));
    EXPECT_FALSE(ship.transportedInUnit) << "carried in unit " << cargo->id;
    // The refusal must leave no half link either: no unit may list the ship as cargo while the
    // ship itself names no carrier.
    for (Unit* u : {&boat, &soldier, &ship})
      for (const auto& h : u->unitTransported) EXPECT_NE(h.Get(), &ship);
  }
  EXPECT_EQ(boat.transportedInUnit.Get(), &ship) << "the cargo stays loaded";
  EXPECT_EQ(soldier.transportedInUnit.Get(), &boat);
}

TEST(UnitJson, LanPartiesFindTheOwnerByDevice) {
  JsonWorld j;
  j.w.party->mode = PartyModeEnum::Lan;
  // Both players now have id 7, so the number alone cannot tell them apart and the device named in
  // the record has to decide.
  Player& other = j.w.AddPlayer(7, "dev-other");
  const NetUnit u = j.Read("{'playerId':7,'playerDeviceId':'dev-other','type':6}");
  EXPECT_EQ(u.player, &other);
}

}  // namespace
}  // namespace Kelvarin::Game
