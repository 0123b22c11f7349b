/*
 * Checks how relations between two players, and the offers they send each other, are written to
 * text and read back. The text names players by id and device id, and the readers turn those into
 * the player objects of the current party, so players must be added and the party's mode set
 * before FromJson is called. In Lan mode the device decides first, while elsewhere the id does.
 * Relations refer to their players weakly, and one relation object is shared by both sides, which
 * matters for lifetime and for turn counting.
 */
#include "model/party/Diplomacy.h"

#include <gtest/gtest.h>

#include "model/cities/City.h"
#include "tests/model/party/PartyTestSupport.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/PartyEnums.h"

namespace Kelvarin::Game::testing {
namespace {

// Gives each test two players, one with a positive id and one with a negative id, so that both
// signs pass through the text and the lookups.
class DiplomacyTest : public PartyTest {
 protected:
  void SetUp() override {
    PartyTest::SetUp();
    a = AddPlayer(3, "dev-a");
    b = AddPlayer(-1, "dev-b");
  }
  std::shared_ptr<Player> a, b;
};

// Pins the exact key order and spelling, including booleans written as quoted 'True' and 'False'
// and the relation type written as its number, 2 for Friend.
TEST_F(DiplomacyTest, GoldenTextAndRoundTrip) {
  Diplomacy d;
  d.player1 = a;
  d.player2 = b;
  d.diplomacy = Rules().GetDiplomacyType(DiplomacyTypeEnum::Friend);
  d.nbTurns = 7;
  d.openBorders = true;
  d.affinity = -2;
  const std::string json = d.ToJson();
  EXPECT_EQ(json,
            "{'player1Id':3,'player1DeviceId':'dev-a','player2Id':-1,'player2DeviceId':'dev-b','diplomacy':2,"
            "'nbTurns':7,'openBorders':'True','affinity':-2}");

  auto back = Diplomacy::FromJson(Parse(json));
  // The sides come back as the very objects a and b, because the reader looks them up in the party
  // instead of building new players.
  EXPECT_EQ(back->player1.lock(), a);
  EXPECT_EQ(back->player2.lock(), b);
  EXPECT_EQ(back->diplomacy, d.diplomacy);
  EXPECT_EQ(back->nbTurns, 7);
  EXPECT_TRUE(back->openBorders);
  EXPECT_EQ(back->affinity, -2);
  EXPECT_EQ(back->ToJson(), json);
}

// In the second case both ids are 0, so an id lookup could not separate c from e; 'dev-e' and
// 'dev-c' give e for side one and c for side two. In the first case 'dev-e' is ignored, because
// outside Lan the id 3 alone leads to a.
TEST_F(DiplomacyTest, SidesResolveByModeWithIdFallback) {
  // Two humans without accounts share id 0; only their devices tell them apart.
  auto c = AddPlayer(0, "dev-c");
  auto e = AddPlayer(0, "dev-e");
  struct Case {
    const char* name;
    PartyModeEnum mode;
    std::string json;
    std::shared_ptr<Player> side1, side2;
  };
  const Case cases[] = {
      {"by id outside Lan", PartyModeEnum::Standalone,
       "{'player1Id':3,'player1DeviceId':'dev-e','player2Id':-1,'player2DeviceId':'x'}", a, b},
      {"by device in Lan, even with id 0", PartyModeEnum::Lan,
       "{'player1Id':0,'player1DeviceId':'dev-e','player2Id':0,'player2DeviceId':'dev-c'}", e, c},
      {"Lan falls back to ids when no device matches", PartyModeEnum::Lan,
       "{'player1Id':3,'player1DeviceId':'gone','player2Id':-1,'player2DeviceId':'gone'}", a, b},
      {"an unknown side stays empty", PartyModeEnum::Online, "{'player1Id':3,'player2Id':77}", a, nullptr},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    // The mode is read from the party and not from the text, so it has to be set before parsing.
    party->mode = k.mode;
    auto d = Diplomacy::FromJson(Parse(k.json));
    EXPECT_EQ(d->player1.lock(), k.side1);
    EXPECT_EQ(d->player2.lock(), k.side2);
  }
}

TEST_F(DiplomacyTest, ReaderDefaultsAndFailures) {
  // A key the reader does not know is skipped, and absent fields keep their defaults, with Unknown
  // reported when no relation type was given.
  auto d = Diplomacy::FromJson(Parse("{'mood':'sunny'}"));
  EXPECT_EQ(d->Type(), DiplomacyTypeEnum::Unknown);
  EXPECT_EQ(d->nbTurns, 0);
  EXPECT_FALSE(d->openBorders);
  EXPECT_EQ(d->player1.lock(), nullptr);
  // A known key with a value of the wrong kind is an error and does not fall back to the default.
  EXPECT_THROW(Diplomacy::FromJson(Parse("{'nbTurns':'many'}")), Codec::JsonError);
  EXPECT_THROW(Diplomacy::FromJson(Parse("{'openBorders':3}")), Codec::JsonError);
}

// A player owns its relations through shared pointers, so a strong pointer back from the relation
// would form a cycle and neither object would be freed.
TEST_F(DiplomacyTest, ARelationDoesNotKeepItsPlayersAlive) {
  auto d = std::make_shared<Diplomacy>();
  {
    auto gone = std::make_shared<Player>();
    gone->id = 8;
    gone->diplomacies.push_back(d);
    d->player1 = gone;
  }
  EXPECT_EQ(d->player1.lock(), nullptr);
  // The first 36 characters cover exactly the two keys of side one. A side whose player has gone
  // is written as id 0 with an empty device id.
  EXPECT_EQ(d->ToJson().substr(0, 36), "{'player1Id':0,'player1DeviceId':'',");
}

// The relation ab is in the lists of both a and b. Counting once per list entry would give 4 after
// two calls, so the expected 2 shows that a shared relation is counted once per call.
TEST_F(DiplomacyTest, EachSharedRelationAgesOncePerTurn) {
  auto c = AddPlayer(4, "dev-c");
  auto ab = std::make_shared<Diplomacy>();
  auto ac = std::make_shared<Diplomacy>();
  a->diplomacies = {ab, ac};
  b->diplomacies = {ab};
  c->diplomacies = {ac};
  Diplomacy::IncreaseDiplomacyTurns(party->players);
  Diplomacy::IncreaseDiplomacyTurns(party->players);
  EXPECT_EQ(ab->nbTurns, 2);
  EXPECT_EQ(ac->nbTurns, 2);
}

// ---- offers ----

TEST_F(DiplomacyTest, BareOfferHasOnlyTheKeysItCarries) {
  // Cities, technologies, the two third-party players and the answer are left out of the text when
  // unset, while gold, the two flags and the relation type are written even at zero or False.
  DiplomacyProposition o;
  o.fromPlayer = a;
  o.toPlayer = b;
  o.fromPlayerGold = 100;
  o.diplomacy = DiplomacyTypeEnum::None;
  const std::string json = o.ToJson();
  EXPECT_EQ(json,
            "{'fromPlayerId':3,'fromPlayerDeviceId':'dev-a','fromPlayerGold':100,'toPlayerId':-1,"
            "'toPlayerDeviceId':'dev-b','toPlayerGold':0,'openBorders':'False','exchangeMaps':'False',"
            "'diplomacy':1}");

  auto back = DiplomacyProposition::FromJson(Parse(json));
  EXPECT_EQ(back->fromPlayer, a);
  EXPECT_EQ(back->toPlayer, b);
  EXPECT_EQ(back->fromPlayerGold, 100);
  EXPECT_EQ(back->diplomacy, DiplomacyTypeEnum::None);
  EXPECT_FALSE(back->fromPlayerCity);
  EXPECT_FALSE(back->toPlayerCity);
  EXPECT_EQ(back->fromPlayerTech, nullptr);
  EXPECT_EQ(back->toPlayerTech, nullptr);
  EXPECT_EQ(back->toPlayerDeclareWar, nullptr);
  EXPECT_EQ(back->toPlayerStopCommercial, nullptr);
  // The answer has three states: unset means not answered yet, which is different from a refusal.
  EXPECT_FALSE(back->isAccepted.has_value());

  for (bool answer : {true, false}) {
    o.isAccepted = answer;
    const std::string answered = o.ToJson();
    // Drops the closing brace of the unanswered text and appends the answer, which shows that the
    // answer is the last key and changes nothing before it.
    EXPECT_EQ(answered, json.substr(0, json.size() - 1) + ",'isAccepted':'" + (answer ? "True'}" : "False'}"));
    EXPECT_EQ(DiplomacyProposition::FromJson(Parse(answered))->isAccepted, answer);
  }
}

TEST_F(DiplomacyTest, FullOfferGoldenTextAndRoundTrip) {
  auto third = AddPlayer(9, "dev-t");
  auto fourth = AddPlayer(10, "dev-f");
  City fromCity, toCity, otherCity;
  fromCity.id = 11;
  otherCity.id = 12;
  toCity.id = 21;
  // The offered city stands second in the list, so a reader that simply took the player's first
  // city would return id 12 instead of 11.
  a->cities = {Engine::Handle<City>(otherCity), Engine::Handle<City>(fromCity)};
  b->cities = {Engine::Handle<City>(toCity)};

  DiplomacyProposition o;
  o.fromPlayer = a;
  o.fromPlayerCity = Engine::Handle<City>(fromCity);
  o.fromPlayerTech = &Tech(T::Writing);
  o.fromPlayerGold = 5;
  o.toPlayer = b;
  o.toPlayerCity = Engine::Handle<City>(toCity);
  o.toPlayerTech = &Tech(T::Pottery);
  o.toPlayerGold = 6;
  o.toPlayerDeclareWar = third;
  o.toPlayerStopCommercial = fourth;
  o.openBorders = true;
  o.exchangeMaps = true;
  o.diplomacy = DiplomacyTypeEnum::Ally;
  o.isAccepted = false;
  const std::string json = o.ToJson();
  EXPECT_EQ(json,
            "{'fromPlayerId':3,'fromPlayerDeviceId':'dev-a','fromPlayerCityId':11,'fromPlayerTech':" +
                std::to_string(ToInt(T::Writing)) +
                ",'fromPlayerGold':5,'toPlayerId':-1,'toPlayerDeviceId':'dev-b','toPlayerCityId':21,"
                "'toPlayerTech':" +
                std::to_string(ToInt(T::Pottery)) +
                ",'toPlayerGold':6,'toPlayerDeclareWarId':9,'toPlayerDeclareWarDeviceId':'dev-t',"
                "'toPlayerStopCommercialId':10,'toPlayerStopCommercialDeviceId':'dev-f','openBorders':'True',"
                "'exchangeMaps':'True','diplomacy':3,'isAccepted':'False'}");

  auto back = DiplomacyProposition::FromJson(Parse(json));
  // Cities are found by id among the cities of the player on the same side, so the lists filled
  // above must still hold them when the text is read.
  EXPECT_EQ(back->fromPlayerCity.Get(), &fromCity);
  EXPECT_EQ(back->toPlayerCity.Get(), &toCity);
  EXPECT_EQ(back->fromPlayerTech, &Tech(T::Writing));
  EXPECT_EQ(back->toPlayerTech, &Tech(T::Pottery));
  EXPECT_EQ(back->toPlayerDeclareWar, third);
  EXPECT_EQ(back->toPlayerStopCommercial, fourth);
  EXPECT_TRUE(back->openBorders);
  EXPECT_TRUE(back->exchangeMaps);
  EXPECT_EQ(back->ToJson(), json);
}

// Ids 3 and 0 are chosen to mislead. In Lan, 'dev-twin' picks twin although a has the same id, and
// 'dev-a' finds a although the text gives id 0. Online the devices are ignored, so id 3 gives a,
// the player added first.
TEST_F(DiplomacyTest, OfferPlayersResolveByDeviceInLanOnly) {
  auto twin = AddPlayer(3, "dev-twin");  // same id as a, other device
  const std::string json =
      "{'fromPlayerId':3,'fromPlayerDeviceId':'dev-twin','toPlayerId':-1,'toPlayerDeviceId':'dev-b',"
      "'toPlayerCityId':40,'toPlayerDeclareWarId':0,'toPlayerDeclareWarDeviceId':'dev-a'}";
  party->mode = PartyModeEnum::Lan;
  auto lan = DiplomacyProposition::FromJson(Parse(json));
  EXPECT_EQ(lan->fromPlayer, twin);
  EXPECT_EQ(lan->toPlayerDeclareWar, a);
  EXPECT_FALSE(lan->toPlayerCity);  // b has no city 40

  party->mode = PartyModeEnum::Online;
  auto online = DiplomacyProposition::FromJson(Parse(json));
  EXPECT_EQ(online->fromPlayer, a);
  EXPECT_EQ(online->toPlayerDeclareWar, nullptr);  // id 0 names nobody here
}

}  // namespace
}  // namespace Kelvarin::Game::testing
