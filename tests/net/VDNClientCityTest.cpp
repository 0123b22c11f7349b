/*
 * Checks the exact wire text that VDNClient produces for city, spy, cell and notification
 * commands. Creating the client puts it into the model's protocol slots; the test then sets up its
 * city, empties the sent list and calls the commands directly. Each call adds one entry, and the
 * entries are compared in call order, so a changed field order or a missing field fails. No
 * connection is opened, as the text is read from the sent list.
 */
#include <gtest/gtest.h>

#include "model/cities/Spy.h"
#include "net/VDNClient.h"
#include "tests/support/TestWorld.h"
#include "model/enums/BuildingEnums.h"
#include "model/enums/NotificationEnums.h"
#include "model/enums/TechnologyEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::Net {
namespace {

// The city commands carry the owner before any change, so that receivers find the city
// in the right player's list.
TEST(VDNClient, CityCommands) {
  Game::Testing::TestWorld w{Game::Testing::WorldOptions::Cities()};
  VDNClient client;
  ASSERT_EQ(Game::CityProtocolSlot::Instance(), &client);
  Game::City& city = w.Found(*w.human, 4, 4);
  // The city is founded after the client has taken the slot, so anything sent up to here is
  // discarded and the indexes below start at CreateCity.
  client.sent.clear();
  client.CreateCity(city);
  client.UpdateCity(city);
  client.DeleteCity(city);
  client.SetCityOwner(city, *w.ai);
  // Still sent with human as the owner, although SetCityOwner named the ai player just before:
  // these calls only write commands and leave the change to the caller.
  client.MoveCity(city, w.Cell(5, 6));
  // Asserted rather than expected, because the lines below index into the list.
  ASSERT_EQ(client.sent.size(), 5u);
  // The record is written again here, after all five calls, so it matches only if none of them
  // altered the city. Deleting, changing owner and moving carry ids in place of the record.
  EXPECT_EQ(client.sent[0].json, "{'cmd':'C21','city':" + city.ToJson() + "}");
  EXPECT_EQ(client.sent[1].json, "{'cmd':'C26','city':" + city.ToJson() + "}");
  EXPECT_EQ(client.sent[2].json,
            "{'cmd':'C24','playerId':1,'playerDeviceId':'human','cityId':" +
                std::to_string(city.id) + "}");
  EXPECT_EQ(client.sent[3].json, "{'cmd':'C30','cityId':" + std::to_string(city.id) +
                                     ",'playerId':1,'playerDeviceId':'human','newOwnerId':-1,"
                                     "'newOwnerDeviceId':'ai'}");
  EXPECT_EQ(client.sent[4].json,
            "{'cmd':'C38','playerId':1,'playerDeviceId':'human','cityId':" +
                std::to_string(city.id) + ",'cell':'5;6'}");
}

// Optional fields are left out, not written as zero: receivers read an absent kind as none.
TEST(VDNClient, SpyCellAndNotificationCommands) {
  Game::Testing::TestWorld w{Game::Testing::WorldOptions::Cities()};
  VDNClient client;
  ASSERT_EQ(Game::MapProtocolSlot::Instance(), &client);
  // The city belongs to the ai player and the spy to the human one, so the record shows two
  // different owners and mixing them up would be noticed.
  Game::City& city = w.Found(*w.ai, 4, 4);
  Game::Spy spy;
  spy.id = 7;
  spy.name = "O'Neil";
  spy.level = 2;
  spy.player = w.human;
  spy.city = Engine::Handle<Game::City>(&city);
  client.sent.clear();
  client.CreateSpy(spy);
  client.UpdateSpy(spy);
  client.DeleteSpy(spy);
  client.EndActionSpy(spy, 30, true);
  client.UpdateCell(w.Cell(5, 6));
  client.SendNotification(Game::NotificationTypeEnum::SpySurveillance, &w.Cell(5, 6), w.human, w.ai,
                          Game::BuildingTypeEnum::None, Game::TechnologyTypeEnum::None,
                          Game::UnitTypeEnum::AtomicBomb);
  // A null cell and a null second player drop their fields entirely, as do the three None kinds.
  // The call before keeps unitType but leaves out the building and technology kinds.
  client.SendNotification(Game::NotificationTypeEnum::SpySurveillance, nullptr, w.human, nullptr,
                          Game::BuildingTypeEnum::None, Game::TechnologyTypeEnum::None,
                          Game::UnitTypeEnum::None);
  ASSERT_EQ(client.sent.size(), 7u);
  // The apostrophe in O'Neil arrives escaped. The test sets neither xp, currentAction nor
  // nbTurnsLeft, so 0, 7 and 0 are the values a new Spy starts with.
  const std::string record = "{'id':7,'name':'O\\'Neil','level':2,'xp':0,'playerId':1,'playerDeviceId':'human',"
                             "'cityId':" + std::to_string(city.id) +
                             ",'cityPlayerId':-1,'cityPlayerDeviceId':'ai','currentAction':7,'nbTurnsLeft':0}";
  EXPECT_EQ(client.sent[0].json, "{'cmd':'C40','spy':" + record + "}");
  EXPECT_EQ(client.sent[1].json, "{'cmd':'C41','spy':" + record + "}");
  // With the checked C41 entry removed, later entries move down by one: DeleteSpy, third in call
  // order, is now at index 1, and the last notification is at index 5.
  client.sent.erase(client.sent.begin() + 1);
  EXPECT_EQ(client.sent[1].json, "{'cmd':'C42','spyId':7,'playerId':1,'playerDeviceId':'human'}");
  EXPECT_EQ(client.sent[2].json, "{'cmd':'C43','spy':" + record + ",'value':30,'discovered':'True'}");
  EXPECT_EQ(client.sent[3].json, "{'cmd':'C28','xPos':5,'zPos':6,'biome':" +
                                     std::to_string(static_cast<int>(w.Cell(5, 6).biome)) + "}");
  EXPECT_EQ(client.sent[4].json,
            "{'cmd':'C34','type':15,'xPos':5,'zPos':6,'player1Id':1,'player1DeviceId':'human',"
            "'player2Id':-1,'player2DeviceId':'ai','unitType':44}");
  EXPECT_EQ(client.sent[5].json, "{'cmd':'C34','type':15,'player1Id':1,'player1DeviceId':'human'}");
}

}  // namespace
}  // namespace Kelvarin::Net
