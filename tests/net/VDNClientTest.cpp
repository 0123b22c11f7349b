/*
 * Checks the exact text VDNClient records in client.sent for unit and civilization commands when
 * no connection is open, and that a living client is the one Game::UnitProtocolSlot holds. One
 * test moves a unit and lets the command reach the client by itself; the next calls the client's
 * methods directly.
 */
#include <gtest/gtest.h>

#include "net/VDNClient.h"
#include "tests/support/TestWorld.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::Net {
namespace {

using Game::Testing::TestWorld;

TEST(VDNClient, RecordsOneMoveCommandWithThePathAsText) {
  TestWorld w;
  w.party->mode = Game::PartyModeEnum::Lan;
  VDNClient client;
  Game::Player& p = w.AddPlayer(3, "dev-3");
  Game::Unit& u = w.AddUnit(Game::UnitTypeEnum::Warrior, p, 0, 3);
  // The unit is not handed the client, yet its move is recorded there. The whole path makes one
  // command, with the cells (0,3), (1,3) and (1,4) flattened to '0;3;1;3;1;4', starting cell
  // included.
  u.Move({&w.Cell(0, 3), &w.Cell(1, 3), &w.Cell(1, 4)}, true, false);
  ASSERT_EQ(client.sent.size(), 1u);
  EXPECT_EQ(client.sent[0].code, "C20");
  EXPECT_EQ(client.sent[0].json,
            "{'cmd':'C20','playerId':3,'playerDeviceId':'dev-3','unitId':1,'path':'0;3;1;3;1;4'}");
  EXPECT_FALSE(client.IsConnected());
}

TEST(VDNClient, UnitAndMeetingCommands) {
  TestWorld w;
  VDNClient client;
  Game::Player& p = w.AddPlayer(3, "dev-3");
  // A negative id must keep its sign, and the apostrophe in the device id must come out escaped as
  // it\'s.
  Game::Player& q = w.AddPlayer(-1, "it's");
  Game::Unit& u = w.AddUnit(Game::UnitTypeEnum::Warrior, p, 0, 3);
  client.CreateUnit(u);
  client.UpdateUnit(u);
  client.DestroyUnit(u);
  client.MeetCivilization(p, q);
  client.UpgradeUnit(u);
  client.EliminateCivilization(&p, q);
  ASSERT_EQ(client.sent.size(), 6u);
  // The expected text is built after all six calls, so it also relies on none of them changing the
  // unit's JSON.
  EXPECT_EQ(client.sent[0].json, "{'cmd':'C23','unit':" + u.ToJson() + "}");
  EXPECT_EQ(client.sent[1].json, "{'cmd':'C25','unit':" + u.ToJson() + "}");
  EXPECT_EQ(client.sent[2].json, "{'cmd':'C22','playerId':3,'playerDeviceId':'dev-3','unitId':1}");
  EXPECT_EQ(client.sent[3].json,
            "{'cmd':'C39','fromPlayerId':3,'fromPlayerDeviceId':'dev-3','withPlayerId':-1,"
            "'withPlayerDeviceId':'it\\'s'}");
  EXPECT_EQ(client.sent[4].json,
            "{'cmd':'C35','playerId':3,'playerDeviceId':'dev-3','unitId':1,'unitType':6}");
  EXPECT_EQ(client.sent[5].json,
            "{'cmd':'C13','fromPlayerId':3,'fromPlayerDeviceId':'dev-3','eliminatedPlayerId':-1,"
            "'eliminatedPlayerDeviceId':'it\\'s'}");
}

TEST(VDNClient, StandsInForTheProtocolOnlyWhileItLives) {
  {
    // The inner block ends the client's life before the second check, which expects the slot to be
    // empty again.
    VDNClient client;
    EXPECT_EQ(Game::UnitProtocolSlot::Instance(), &client);
  }
  EXPECT_EQ(Game::UnitProtocolSlot::Instance(), nullptr);
}

}  // namespace
}  // namespace Kelvarin::Net
