/*
 * Checks the wire text of the fight, space strike, embark and disembark commands. A small world
 * supplies two players with a unit each and a city, the client's methods are called directly, and
 * the entries they add to its sent list are compared in call order. The client must also have
 * taken the combat and embark slots on creation.
 */
#include <gtest/gtest.h>

#include "model/combat/CombatInfo.h"
#include "net/VDNClient.h"
#include "tests/support/TestWorld.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::Net {
namespace {

using Game::Testing::TestWorld;

TEST(VDNClient, FightStrikeAndEmbarkCommands) {
  TestWorld w;
  VDNClient client;
  Game::Player& p = w.AddPlayer(3, "dev-3");
  Game::Player& q = w.AddPlayer(-1, "dev-q");
  Game::Unit& a = w.AddUnit(Game::UnitTypeEnum::Warrior, p, 0, 3);
  // Both units come out with id 1, one per player, so a unit id means something only together with
  // its player's id and device id.
  Game::Unit& d = w.AddUnit(Game::UnitTypeEnum::Warrior, q, 1, 3);
  Game::City& c = w.AddCity(q, {&w.Cell(2, 3)}, 9);
  Game::CombatInfo info;
  info.damageToDefender = 4;
  Game::SpaceCombatInfo strike;
  strike.type = 12;
  strike.weapons.push_back({&w.Cell(2, 3), 150});
  // Exactly one target is given per call: a unit writes toUnitId, a city toCityId, and the
  // target's owner fills the toPlayer fields.
  client.Combat(a, &d, nullptr, info);
  client.Combat(a, nullptr, &c, info);
  client.SpaceCombat(strike);
  client.EmbarkUnit(a, d);
  client.DisembarkUnit(a, w.Cell(4, 5));
  ASSERT_EQ(client.sent.size(), 5u);
  EXPECT_EQ(client.sent[0].json, "{'cmd':'C29','fromUnitId':1,'fromPlayerId':3,'fromPlayerDeviceId':'dev-3',"
                                 "'toUnitId':1,'toPlayerId':-1,'toPlayerDeviceId':'dev-q','info':" +
                                     info.ToJson() + "}");
  EXPECT_EQ(client.sent[1].json, "{'cmd':'C29','fromUnitId':1,'fromPlayerId':3,'fromPlayerDeviceId':'dev-3',"
                                 "'toCityId':9,'toPlayerId':-1,'toPlayerDeviceId':'dev-q','info':" +
                                     info.ToJson() + "}");
  EXPECT_EQ(client.sent[2].json, "{'cmd':'C46','info':" + strike.ToJson() + "}");
  EXPECT_EQ(client.sent[3].json, "{'cmd':'C44','unitId':1,'playerId':3,'playerDeviceId':'dev-3','targetUnitId':1}");
  EXPECT_EQ(client.sent[4].json, "{'cmd':'C45','unitId':1,'playerId':3,'playerDeviceId':'dev-3','target':'4;5'}");
  EXPECT_EQ(Game::CombatProtocolSlot::Instance(), &client);
  EXPECT_EQ(Game::EmbarkProtocolSlot::Instance(), &client);
}

}  // namespace
}  // namespace Kelvarin::Net
