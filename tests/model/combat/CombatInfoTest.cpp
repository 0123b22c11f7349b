// The record forms of fights and orbital strikes, and what a receiving device refuses.
#include <gtest/gtest.h>

#include "tests/support/TestWorld.h"
#include "model/enums/CombatEnums.h"
#include "model/enums/PartyEnums.h"

namespace Kelvarin::Game {
namespace {

using Codec::JsonError;
using Codec::ParseJson;
using Testing::TestWorld;
using Testing::WorldOptions;

// Numbers are always written, while an empty interception list and a missing result type are left
// out. Flags travel as the quoted words True and False. The text is compared whole, so the order
// of keys is part of the form.
TEST(CombatInfoJson, WritesThePlainForm) {
  CombatInfo info;
  info.damageToDefender = 4;
  info.damageToAttacker = 1;
  info.bonusToAttacker = 2;
  info.attackerHP = 9;
  info.defenderHP = 6;
  EXPECT_EQ(info.ToJson(),
            "{'damageToDefender':4,'damageToAttacker':1,'bonusToAttacker':2,'bonusToDefender':0,"
            "'attackerHP':9,'defenderHP':6,'attackerDied':'False','defenderDied':'False',"
            "'isIntercepted':'False'}");
  // Reading needs a party even for this plain record, because interceptors and result types are
  // looked up in the running game.
  TestWorld w{WorldOptions::Fights()};
  const CombatInfo back = CombatInfo::FromJson(ParseJson(info.ToJson()), *w.party);
  EXPECT_EQ(back.ToJson(), info.ToJson());
  EXPECT_TRUE(back.interceptions.empty());
  EXPECT_EQ(back.resultType, nullptr);
}

TEST(CombatInfoJson, RoundTripsInterceptionsAndResultType) {
  TestWorld w{WorldOptions::Fights()};
  w.TwoSides();
  // The apostrophe is the quote character of the record form, so it must come out escaped and be
  // restored on reading.
  w.defenderOwner->deviceId = "it's";
  CombatResultType win;
  win.type = CombatResultTypeEnum::HighVictory;
  w.rules->combatResultTypes.push_back(win);
  Unit& a = w.AddUnit(w.Type(1, 1), *w.defenderOwner, 0, 0);
  Unit& b = w.AddUnit(w.Type(1, 1), *w.defenderOwner, 1, 0);
  CombatInfo info;
  // Taken after the push, as growing the vector could move its elements. The record stores the
  // type's number, 3 here, and reading turns it back into a pointer to the rules entry.
  info.resultType = &w.rules->combatResultTypes.back();
  // The lowest int, written as a subtraction because 2147483648 alone doesn't fit an int.
  info.attackerHP = -2147483647 - 1;
  info.attackerDied = info.isIntercepted = true;
  info.interceptions = {{&a, 3}, {&b, 7}};
  const std::string text = info.ToJson();
  EXPECT_NE(text.find(",'resultType':3,'interceptions':[{'playerId':2,'playerDeviceId':'it\\'s','unitId':1,"
                      "'damageToAttacker':3},{'playerId':2,"),
            std::string::npos)
      << text;
  const CombatInfo back = CombatInfo::FromJson(ParseJson(text), *w.party);
  EXPECT_EQ(back.ToJson(), text);
  ASSERT_EQ(back.interceptions.size(), 2u);
  EXPECT_EQ(back.interceptions[1].unit.Get(), &b);
}

// On a local network the device id names the player, and a wrong playerId of 99 does no harm.
// Online it is the other way round. A player without the named unit gives an empty handle, not an
// exception.
TEST(CombatInfoJson, InterceptorsAreMatchedAsThePartyNamesPlayers) {
  struct Case {
    PartyModeEnum mode;
    const char* json;
    bool found;
  };
  const Case cases[] = {
      {PartyModeEnum::Lan, "{'playerId':99,'playerDeviceId':'device2','unitId':1}", true},
      {PartyModeEnum::Lan, "{'playerId':2,'playerDeviceId':'other','unitId':1}", false},
      {PartyModeEnum::Online, "{'playerId':2,'playerDeviceId':'other','unitId':1}", true},
      {PartyModeEnum::Online, "{'playerId':99,'playerDeviceId':'device2','unitId':1}", false},
      {PartyModeEnum::Online, "{'playerId':2,'unitId':5}", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    TestWorld w{WorldOptions::Fights()};
    w.TwoSides();
    w.party->mode = c.mode;
    Unit& u = w.AddUnit(w.Type(1, 1), *w.defenderOwner, 0, 0);
    const InterceptionInfo info = InterceptionInfo::FromJson(ParseJson(c.json), *w.party);
    EXPECT_EQ(info.unit.Get(), c.found ? &u : nullptr);
  }
}

// The defender owns units 1 and 2. The record names 2, 7 and 1, so the middle entry is dropped and
// damages 5 and 4 remain in the order received, not sorted by unit.
TEST(CombatInfoJson, AVanishedInterceptorIsDroppedAndTheOthersKeepTheirOrder) {
  TestWorld w{WorldOptions::Fights()};
  w.TwoSides();
  w.AddUnit(w.Type(1, 1), *w.defenderOwner, 0, 0);
  w.AddUnit(w.Type(1, 1), *w.defenderOwner, 0, 0);
  const auto json = ParseJson(
      "{'interceptions':[{'playerId':2,'unitId':2,'damageToAttacker':5},"
      "{'playerId':2,'unitId':7,'damageToAttacker':6},{'playerId':2,'unitId':1,'damageToAttacker':4}],"
      "'unknownKey':[1,2]}");
  const CombatInfo info = CombatInfo::FromJson(json, *w.party);
  ASSERT_EQ(info.interceptions.size(), 2u);
  EXPECT_EQ(info.interceptions[0].damageToAttacker, 5);
  EXPECT_EQ(info.interceptions[1].damageToAttacker, 4);
}

// A vanished unit is tolerated, but a wrong shape or range is not. The list covers a non-object,
// text for a number, negative damage, one more than the largest int, a fraction, an unknown flag
// word, an unknown result type and broken interception lists.
TEST(CombatInfoJson, RefusesMalformedRecords) {
  TestWorld w{WorldOptions::Fights()};
  w.TwoSides();
  w.AddUnit(w.Type(1, 1), *w.defenderOwner, 0, 0);
  for (const char* json : {
           "[]",
           "{'damageToDefender':'four'}",
           "{'damageToDefender':-1}",
           "{'damageToAttacker':2147483648}",
           "{'attackerHP':1.5}",
           "{'attackerDied':'Yes'}",
           "{'resultType':8}",
           "{'interceptions':{}}",
           "{'interceptions':[{'playerId':2,'unitId':1,'damageToAttacker':-3}]}",
           "{'interceptions':[3]}",
       }) {
    SCOPED_TRACE(json);
    EXPECT_THROW(CombatInfo::FromJson(ParseJson(json), *w.party), JsonError);
  }
  // Flag words are read without regard to case. Hit points, unlike damages, may be negative, down
  // to the lowest int.
  const CombatInfo ok = CombatInfo::FromJson(ParseJson("{'defenderDied':'tRuE','defenderHP':-2147483648}"), *w.party);
  EXPECT_TRUE(ok.defenderDied);
}

// Unit ids count per owner, so both sides have a unit 1 here. Each id has meaning only together
// with its player id.
TEST(NetCombatJson, NeedsAKnownAttackerAndTarget) {
  TestWorld w{WorldOptions::Fights()};
  w.TwoSides();
  w.AddUnit(w.Type(1, 1), *w.attackerOwner, 0, 0);
  Unit& target = w.AddUnit(w.Type(1, 1), *w.defenderOwner, 1, 0);
  City& city = w.AddCity(*w.defenderOwner, {&w.Cell(2, 0)}, 5);
  // Closes both the info object and the record around it, so each head below is left open on
  // purpose.
  const std::string info = ",'info':{'damageToDefender':3}}";
  const NetCombat onUnit = NetCombat::FromJson(
      ParseJson("{'cmd':'C29','fromUnitId':1,'fromPlayerId':1,'toUnitId':1,'toPlayerId':2" + info), *w.party);
  EXPECT_EQ(onUnit.targetUnit, &target);
  EXPECT_EQ(onUnit.info.damageToDefender, 3);
  // This record has no command key and the one before it has: the reader doesn't depend on it.
  const NetCombat onCity = NetCombat::FromJson(
      ParseJson("{'fromUnitId':1,'fromPlayerId':1,'toCityId':5,'toPlayerId':2" + info), *w.party);
  EXPECT_EQ(onCity.targetCity, &city);

  // In order: unknown attacker, unknown attacking player, unknown target unit, the attacker as its
  // own target, unknown city, unknown city owner, both a unit and a city, and no target. Each one
  // must throw, since a fight can't be played without exactly one target.
  for (const std::string head : {
           "{'fromUnitId':2,'fromPlayerId':1,'toUnitId':1,'toPlayerId':2",
           "{'fromUnitId':1,'fromPlayerId':3,'toUnitId':1,'toPlayerId':2",
           "{'fromUnitId':1,'fromPlayerId':1,'toUnitId':4,'toPlayerId':2",
           "{'fromUnitId':1,'fromPlayerId':1,'toUnitId':1,'toPlayerId':1",
           "{'fromUnitId':1,'fromPlayerId':1,'toCityId':6,'toPlayerId':2",
           "{'fromUnitId':1,'fromPlayerId':1,'toCityId':5,'toPlayerId':7",
           "{'fromUnitId':1,'fromPlayerId':1,'toCityId':5,'toUnitId':1,'toPlayerId':2",
           "{'fromUnitId':1,'fromPlayerId':1",
       }) {
    SCOPED_TRACE(head);
    EXPECT_THROW(NetCombat::FromJson(ParseJson(head + info), *w.party), JsonError);
  }
  // Both sides are known here, but the result of the fight is absent. Zeros are not assumed in its
  // place.
  EXPECT_THROW(NetCombat::FromJson(ParseJson("{'fromUnitId':1,'fromPlayerId':1,'toUnitId':1,'toPlayerId':2}"),
                                   *w.party),
               JsonError);
}

TEST(SpaceCombatInfoJson, WritesAndReadsShots) {
  // The size matters below: columns run from 0 to 15 and rows from 0 to 7, so 0;7 is on the map
  // while 16;0 and 1;8 lie just outside.
  TestWorld w{WorldOptions::Fights(16, 8)};
  SpaceCombatInfo info;
  info.type = 12;
  EXPECT_EQ(info.ToJson(), "{'type':12,'weapons':[]}");
  info.weapons = {{&w.Cell(3, 2), 150}, {&w.Cell(0, 7), 150}};
  const std::string text = info.ToJson();
  EXPECT_EQ(text, "{'type':12,'weapons':[{'target':'3;2','power':150},{'target':'0;7','power':150}]}");
  const SpaceCombatInfo back = SpaceCombatInfo::FromJson(ParseJson(text), w.grid());
  EXPECT_EQ(back.ToJson(), text);

  // A well-formed shot at a cell off the map is dropped and the others are kept, so one of four
  // remains.
  const SpaceCombatInfo dropped = SpaceCombatInfo::FromJson(
      ParseJson("{'type':12,'weapons':[{'target':'-1;2','power':1},{'target':'16;0','power':2},"
                "{'target':'1;8','power':3},{'target':'1;1','power':4}]}"),
      w.grid());
  ASSERT_EQ(dropped.weapons.size(), 1u);
  EXPECT_EQ(dropped.weapons[0].power, 4);

  // A target that isn't two numbers around a semicolon makes the whole record fail, unlike one
  // that is merely off the map. Type 12 was accepted above and 13 is refused.
  for (const char* json : {"{'type':13}", "{'type':'x'}", "{'weapons':[{'target':'12'}]}",
                           "{'weapons':[{'target':'1;a'}]}", "{'weapons':[{'target':';'}]}",
                           "{'weapons':[{'target':'1;1','power':-5}]}", "{'weapons':'none'}"}) {
    SCOPED_TRACE(json);
    EXPECT_THROW(SpaceCombatInfo::FromJson(ParseJson(json), w.grid()), JsonError);
  }
}

}  // namespace
}  // namespace Kelvarin::Game
