/*
 * Checks what a party and its world parameters send to another device, what they keep local, and
 * which received values are refused. A constructed party has a user player but no creator and an
 * empty player list; Reset makes that user the only player and the creator, which ToJson needs.
 * Reading starts again from constructor values, fills in what the text holds, and links the
 * creator and the player on turn to entries of the player list just read. Numbers outside a game's
 * range raise an error while reading.
 */
#include "model/party/Party.h"

#include <gtest/gtest.h>

#include "codec/Text.h"
#include "model/party/HexWorldParam.h"
#include "tests/model/party/PartyTestSupport.h"
#include "model/enums/MapEnums.h"
#include "model/enums/PartyEnums.h"

namespace Kelvarin::Game::testing {
namespace {

// ---- world parameters ----

TEST(HexWorldParam, DefaultObjectText) {
  EXPECT_EQ(Hex::HexWorldParam{}.ToJson(),
            "{'xSize':0,'zSize':0,'climat':0,'worldType':0,'useFogOfWar':'False','resourceAmount':0}");
}

TEST(HexWorldParam, OnlyTheSixSentFieldsTravel) {
  Hex::HexWorldParam p;
  p.xSize = 64;
  p.zSize = 40;
  p.climat = Hex::HexWorldClimatEnum::Normal;
  p.worldType = Hex::HexWorldTypeEnum::Continents;
  p.useFogOfWar = true;
  p.resourceAmount = 50;
  p.worldSeed = 1234;
  // These three fields are set to non-default values so that their absence from the text below
  // proves something.
  p.numBigIslands = 3;
  p.worldMapFile = "maps/a.vdnm";
  const std::string json = p.ToJson();
  EXPECT_EQ(json, "{'xSize':64,'zSize':40,'climat':1,'worldType':1,'useFogOfWar':'True','resourceAmount':50}");

  auto back = Hex::HexWorldParam::FromJson(Parse(json));
  // The expected result is the original with the unsent fields back at their defaults, compared as
  // a whole so that a change in any sent field would show.
  Hex::HexWorldParam sent = p;
  sent.worldSeed = 0;
  sent.numBigIslands = 0;
  sent.worldMapFile.clear();
  EXPECT_EQ(back, sent);

  // The reader ignores the seed even when the text supplies one, so a sender cannot set it this
  // way.
  EXPECT_EQ(Hex::HexWorldParam::FromJson(Parse("{'worldSeed':99,'xSize':8}")).worldSeed, 0u);
  EXPECT_EQ(Hex::HexWorldParam::FromJson(Parse("{}")), Hex::HexWorldParam{});
  EXPECT_THROW(Hex::HexWorldParam::FromJson(Parse("{'xSize':'wide'}")), Codec::JsonError);
}

// ---- party ----

TEST_F(PartyTest, ConstructorAndResetDiffer) {
  // A party straight from its constructor has no id, players or creator yet, and its computer
  // level differs from the one Reset chooses.
  EXPECT_TRUE(party->id.empty());
  EXPECT_EQ(party->aiLevel, AILevelEnum::Rookie);
  EXPECT_TRUE(party->players.empty());
  ASSERT_TRUE(party->userPlayer);
  EXPECT_EQ(party->creator, nullptr);
  EXPECT_EQ(party->startGold, 50);
  EXPECT_EQ(party->timePerTurn, 120);
  EXPECT_EQ(party->startEra, EraEnum::Ancient);

  // Each value set here differs from its default, so the checks after Reset can tell the fields it
  // overwrites from those it leaves alone, which are tutorial and worldParam.
  party->tutorial = true;
  party->worldParam.xSize = 64;
  party->mode = PartyModeEnum::Lan;
  party->noSpy = true;
  party->testPerformances = true;
  party->turnNumber = 30;
  party->players.push_back(std::make_shared<Player>());
  party->playerTurn = party->players.back();
  // Held so that the checks can tell whether Reset reuses this player object or replaces it.
  auto user = party->userPlayer;
  user->gold = 99;

  party->Reset();

  // 36 characters is the length of a UUID with its hyphens.
  EXPECT_EQ(party->id.size(), 36u);
  // The old list is dropped and rebuilt from the user player alone. The object stays the same, but
  // its state is cleared, as the gold going from 99 to 0 shows.
  ASSERT_EQ(party->players.size(), 1u);
  EXPECT_EQ(party->players[0], user);
  EXPECT_EQ(party->userPlayer, user);
  EXPECT_EQ(party->creator, user);
  EXPECT_EQ(party->playerTurn, nullptr);
  EXPECT_EQ(party->aiLevel, AILevelEnum::Equal);
  EXPECT_EQ(party->version, "2.8");
  EXPECT_EQ(party->mode, PartyModeEnum::Standalone);
  EXPECT_FALSE(party->noSpy);
  EXPECT_FALSE(party->testPerformances);
  EXPECT_EQ(party->turnNumber, 1);
  EXPECT_EQ(user->gold, 0);
  EXPECT_TRUE(party->tutorial);
  EXPECT_EQ(party->worldParam.xSize, 64);
  EXPECT_FALSE(user->deviceId.empty());

  // A second Reset stands for starting another game: the party id must change, while the device id
  // must survive because it identifies the device and not the game.
  const std::string firstId = party->id;
  const std::string device = user->deviceId;
  party->Reset();
  EXPECT_NE(party->id, firstId);
  EXPECT_EQ(user->deviceId, device);
}

// Reset fills in the device id only when it is empty.
TEST_F(PartyTest, ResetKeepsADeviceIdAlreadySet) {
  party->userPlayer->deviceId = "tablet-7";
  party->Reset();
  EXPECT_EQ(party->userPlayer->deviceId, "tablet-7");
}

TEST_F(PartyTest, GoldenText) {
  party->Reset();
  // Reset draws a new id each time, so it is replaced by a fixed one to make the whole text
  // predictable.
  party->id = "6f1c2b9e-0000-4000-8000-000000000001";
  party->name = "Bob's game";
  party->userPlayer->id = 12;
  party->userPlayer->deviceId = "dev-a";
  party->userPlayer->name = "Bob";
  auto ai = AddPlayer(-1, "dev-ai");
  ai->control = PlayerControlEnum::AI;
  party->playerTurn = ai;
  party->numAI = 1;
  party->worldParam.xSize = 64;
  party->worldParam.zSize = 40;

  // The creator and the player on turn are written as id and device id only, since their full
  // records are already in 'players'. The apostrophe in the name is escaped with one backslash in
  // the text, because the text uses single quotes for strings.
  EXPECT_EQ(party->ToJson(),
            "{'id':'6f1c2b9e-0000-4000-8000-000000000001','name':'Bob\\'s game','version':'2.8','mode':0,"
            "'visibility':0,'startGold':50,'productionSpeed':1,'hackTechnologies':'False','alwaysAtWar':'False',"
            "'noSpy':'False','noBarbarians':'False','numAI':1,'numHumans':1,'aiLevel':1,'turnNumber':1,"
            "'startEra':1,'status':0,'timePerTurn':120,"
            "'players':[{'id':12,'deviceId':'dev-a','name':'Bob','control':0,'status':0,'civilization':0,"
            "'abilities':[]},{'id':-1,'deviceId':'dev-ai','name':'','control':1,'status':0,'civilization':0,"
            "'abilities':[]}],"
            "'creator':{'id':12,'deviceId':'dev-a'},'playerTurn':{'id':-1,'deviceId':'dev-ai'},"
            "'worldParam':{'xSize':64,'zSize':40,'climat':0,'worldType':0,'useFogOfWar':'False',"
            "'resourceAmount':0}}");
}

TEST_F(PartyTest, RoundTripCarriesTheSentFields) {
  party->Reset();
  // The name holds both a backslash and quotes, the two characters whose escaping could break the
  // text or come back doubled.
  party->name = "Back\\slash 'quoted'";
  party->mode = PartyModeEnum::Lan;
  party->visibility = PartyVisibilityEnum::Secret;
  party->startGold = 300;
  party->productionSpeed = 3;
  party->hackTechnologies = true;
  party->alwaysAtWar = true;
  party->noSpy = true;
  party->noBarbarians = true;
  party->numAI = 2;
  party->numHumans = 3;
  party->aiLevel = AILevelEnum::King;
  party->turnNumber = 17;
  party->startEra = EraEnum::Medieval;
  party->status = PartyStatusEnum::Playing;
  party->timePerTurn = 45;
  party->worldParam.useFogOfWar = true;
  // These three switches are turned on so that finding them off after reading shows they were not
  // sent.
  party->tutorial = true;
  party->onlyAI = true;
  party->testPerformances = true;
  party->userPlayer->id = 4;
  auto second = AddPlayer(2, "dev-2");
  party->playerTurn = second;

  auto back = Party::FromJson(Parse(party->ToJson()));

  EXPECT_EQ(back->id, party->id);
  EXPECT_EQ(back->name, party->name);
  EXPECT_EQ(back->version, "2.8");
  EXPECT_EQ(back->mode, PartyModeEnum::Lan);
  EXPECT_EQ(back->visibility, PartyVisibilityEnum::Secret);
  EXPECT_EQ(back->startGold, 300);
  EXPECT_EQ(back->productionSpeed, 3);
  EXPECT_TRUE(back->hackTechnologies && back->alwaysAtWar && back->noSpy && back->noBarbarians);
  EXPECT_EQ(back->numAI, 2);
  EXPECT_EQ(back->numHumans, 3);
  EXPECT_EQ(back->aiLevel, AILevelEnum::King);
  EXPECT_EQ(back->turnNumber, 17);
  EXPECT_EQ(back->startEra, EraEnum::Medieval);
  EXPECT_EQ(back->status, PartyStatusEnum::Playing);
  EXPECT_EQ(back->timePerTurn, 45);
  EXPECT_EQ(back->worldParam, party->worldParam);
  ASSERT_EQ(back->players.size(), 2u);
  EXPECT_EQ(back->players[1]->deviceId, "dev-2");
  // Both must be the same objects as in the list and not copies, or a change made through one
  // would not reach the other.
  EXPECT_EQ(back->creator, back->players[0]);
  EXPECT_EQ(back->playerTurn, back->players[1]);
  // Not carried: local switches, the dates, and the user player stays unattached.
  EXPECT_FALSE(back->tutorial || back->onlyAI || back->testPerformances);
  EXPECT_FALSE(back->createDate || back->updateDate);
  EXPECT_NE(back->userPlayer, back->players[0]);
}

// After Reset nobody is on turn. The key is then omitted altogether, and its absence reads back as
// no player.
TEST_F(PartyTest, NoPlayerTurnNoKey) {
  party->Reset();
  const std::string json = party->ToJson();
  EXPECT_EQ(json.find("playerTurn"), std::string::npos);
  EXPECT_EQ(Party::FromJson(Parse(json))->playerTurn, nullptr);
}

// A party that has not been through Reset has no creator, so writing it throws.
TEST_F(PartyTest, ToJsonNeedsACreator) { EXPECT_THROW(party->ToJson(), std::logic_error); }

// A positive id is decisive: 5 leads to index 1 although device 'a' sits at index 0, and 9 finds
// nobody even though device 'a' exists. Id 0 is shared by two players, so there the device
// decides, and 'c' gives index 2. The last case fails because keys are handled in the order they
// arrive, and the list is still empty when the creator is read.
TEST_F(PartyTest, CreatorAndTurnResolution) {
  const std::string players =
      "'players':[{'id':0,'deviceId':'a'},{'id':5,'deviceId':'b'},{'id':0,'deviceId':'c'}]";
  struct Case {
    const char* name;
    std::string json;
    int creatorIndex;  // -1 for none
  };
  const Case cases[] = {
      {"id 0 goes by device", "{" + players + ",'creator':{'id':0,'deviceId':'c'}}", 2},
      {"a positive id wins over the device", "{" + players + ",'creator':{'id':5,'deviceId':'a'}}", 1},
      {"an unknown positive id matches nobody", "{" + players + ",'creator':{'id':9,'deviceId':'a'}}", -1},
      {"absent fields default to id 0 and no device", "{" + players + ",'creator':{}}", -1},
      {"creator before players finds nobody", "{'creator':{'id':5,'deviceId':'b'}," + players + "}", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto p = Party::FromJson(Parse(c.json));
    // Checked first because the next line indexes the list; it also shows that an unmatched
    // creator does not stop the players from being read.
    ASSERT_EQ(p->players.size(), 3u);
    EXPECT_EQ(p->creator, c.creatorIndex < 0 ? nullptr : p->players[c.creatorIndex]);
  }
}

TEST_F(PartyTest, ReaderKeepsConstructorValuesAndReadsDates) {
  // The unknown key holds a nested list and object, so the reader has to skip the whole value to
  // reach the date after it.
  auto p = Party::FromJson(Parse("{'name':'x','unknown':[1,{'a':2}],'createDate':'2024-02-29 13:05:09'}"));
  EXPECT_EQ(p->name, "x");
  EXPECT_EQ(p->startGold, 50);
  EXPECT_EQ(p->timePerTurn, 120);
  EXPECT_EQ(p->aiLevel, AILevelEnum::Rookie);
  EXPECT_TRUE(p->userPlayer);
  ASSERT_TRUE(p->createDate);
  EXPECT_EQ(Codec::FormatUtcTime(*p->createDate), "2024-02-29 13:05:09");
  EXPECT_FALSE(p->updateDate);

  // The date needs a space between day and time, so the 'T' form is refused. The two lines below
  // show a wrong kind of value refused for a number and for the list of players.
  EXPECT_THROW(Party::FromJson(Parse("{'updateDate':'2024-02-29T13:05:09'}")), Codec::CodecError);
  EXPECT_THROW(Party::FromJson(Parse("{'startGold':'many'}")), Codec::JsonError);
  EXPECT_THROW(Party::FromJson(Parse("{'players':{'id':1}}")), Codec::JsonError);
}

// A party arrives from another device with its players, their abilities and the world
// parameters inside it; every number in it must be one a game reaches, or the generator,
// the rules lookups and the turn arithmetic would run on it.
TEST_F(PartyTest, ReceivedNumbersNoGameReachesAreMalformed) {
  // Kept as a separate string so that the accepted text below includes a filled ability record,
  // and not just an empty list.
  const std::string ability = "{'ability':2,'production':25,'pproduction':'True','unitType':6}";
  const std::string good = "{'startGold':50,'productionSpeed':2,'numAI':3,'numHumans':2,'turnNumber':1,"
                           "'timePerTurn':120,'mode':2,'aiLevel':1,'startEra':1,'status':1,'visibility':0,"
                           "'players':[{'id':3,'control':1,'status':1,'civilization':2,'abilities':[" + ability +
                           "]}],'creator':{'id':3},'worldParam':{'xSize':64,'zSize':48,'climat':1,"
                           "'worldType':8,'useFogOfWar':'True','resourceAmount':50}}";
  // This has to pass before the refusals mean anything: it shows that ordinary values in these
  // same fields are accepted.
  EXPECT_NO_THROW(Party::FromJson(Parse(good)));
  // Sizes of 0 mean no world has been chosen, so the size check must let 0 through while still
  // refusing -8.
  EXPECT_EQ(Hex::HexWorldParam::FromJson(Parse(Hex::HexWorldParam{}.ToJson())), Hex::HexWorldParam{})
      << "a world not chosen yet still travels";

  // Each text holds one bad value and leaves the other fields out, so the error can only come from
  // that value. Several sit close to accepted ones: world type 9 is refused where 8 passes above,
  // and a width of 60 is refused where 64 passes. The values 2147483647 and -2147483648 are the
  // ends of the 32-bit range, where later arithmetic could overflow.
  const std::pair<const char*, std::string> cases[] = {
      {"negative start gold", "{'startGold':-1}"},
      {"no production speed", "{'productionSpeed':0}"},
      {"huge production speed", "{'productionSpeed':2147483647}"},
      {"negative computer players", "{'numAI':-1}"},
      {"huge humans", "{'numHumans':100000}"},
      {"huge turn", "{'turnNumber':2147483647}"},
      {"negative turn timer", "{'timePerTurn':-5}"},
      {"unknown mode", "{'mode':4}"},
      {"unknown level", "{'aiLevel':9}"},
      {"unknown era", "{'startEra':8}"},
      {"unknown party status", "{'status':-1}"},
      {"unknown visibility", "{'visibility':3}"},
      {"huge player id", "{'players':[{'id':2147483647}]}"},
      {"unknown control", "{'players':[{'control':3}]}"},
      {"unknown player status", "{'players':[{'status':5}]}"},
      {"unknown civilization", "{'players':[{'civilization':9999}]}"},
      {"an ability that is not a record", "{'players':[{'abilities':[7]}]}"},
      {"an ability of no kind", "{'players':[{'abilities':[{'ability':28}]}]}"},
      {"an ability filter of no kind", "{'players':[{'abilities':[{'buildingCategory':7}]}]}"},
      {"a huge bonus", "{'players':[{'abilities':[{'gold':2147483647}]}]}"},
      {"a huge negative bonus", "{'players':[{'abilities':[{'move':-2147483648}]}]}"},
      {"huge creator id", "{'creator':{'id':2147483647}}"},
      {"a world with no width", "{'worldParam':{'xSize':-8}}"},
      {"a width off the chunks", "{'worldParam':{'xSize':60}}"},
      {"a world too tall", "{'worldParam':{'zSize':2147483640}}"},
      {"an unknown climate", "{'worldParam':{'climat':5}}"},
      {"an unknown world type", "{'worldParam':{'worldType':9}}"},
      {"resources beyond every cell", "{'worldParam':{'resourceAmount':101}}"},
  };
  for (const auto& [label, text] : cases)
    EXPECT_THROW(Party::FromJson(Parse(text)), Codec::JsonError) << label << ": " << text;
  std::string many = "{'players':[";
  // Builds 65 empty player records, with a comma before each one but the first. Nothing in a
  // record is out of range, so it is the number of players that gets refused.
  for (int i = 0; i < 65; ++i) many += (i ? ",{}" : "{}");
  EXPECT_THROW(Party::FromJson(Parse(many + "]}")), Codec::JsonError) << "more players than a party holds";
}

// Uses no fixture, so the test looks at the global party without the fixture's setup having run
// for it. The first check is an ASSERT because the second one dereferences the pointer.
TEST(GlobalParty, TheApplicationStartsWithAConstructedParty) {
  ASSERT_TRUE(Global::party);
  EXPECT_TRUE(Global::party->userPlayer);
}

}  // namespace
}  // namespace Kelvarin::Game::testing
