#include <gtest/gtest.h>

#include "net/VDNClient.h"
#include "tests/model/cities/CityTestWorld.h"

namespace Kelvarin::Net {
namespace {

// The city commands carry the owner before any change, so that receivers find the city
// in the right player's list.
TEST(VDNClient, CityCommands) {
  Game::CityTesting::CityWorld w;
  VDNClient client;
  ASSERT_EQ(Game::CityProtocolHooks::Instance(), &client);
  Game::City& city = w.Found(*w.human, 4, 4);
  client.sent.clear();
  client.CreateCity(city);
  client.UpdateCity(city);
  client.DeleteCity(city);
  client.SetCityOwner(city, *w.ai);
  client.MoveCity(city, w.Cell(5, 6));
  ASSERT_EQ(client.sent.size(), 5u);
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

}  // namespace
}  // namespace Kelvarin::Net
